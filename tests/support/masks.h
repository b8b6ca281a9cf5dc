// A mask file of the installation as the build lays it down: the UTF-8
// source from data/install in the DOS code page with CR LF.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/win/codepage.h"
#include "support/files.h"

namespace testfiles {

// The source data/install/<relative> of the checkout.
inline std::filesystem::path install_source(std::string_view relative) {
    return std::filesystem::path(SKD_FIXTURES).parent_path().parent_path() / "data" / "install" / relative;
}

// Writes data/install/<relative> converted into target (its folder is made);
// false when the source cannot be read.
inline bool lay_mask_file(std::string_view relative, const std::filesystem::path& target) {
    std::ifstream in(install_source(relative), std::ios::binary);
    if (!in) return false;
    std::string out, line;
    while (std::getline(in, line)) out += utf8_to_dos(line) + "\r\n";
    std::filesystem::create_directories(target.parent_path());
    spit(target, out);
    return true;
}

}  // namespace testfiles
