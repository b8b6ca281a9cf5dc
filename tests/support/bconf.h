// The shipped screen configuration BCONF describes the screen of class 3
// (960 x 750 pixels). Tests that draw on the 640 x 350 screen of their
// fixture take it with the graphics lines of that screen, so that what they
// draw lies where it would on a screen of its own size.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "support/files.h"

namespace testfiles {

// Copies BCONF from source to target with the pixel extent (line 3), the
// pixel ratio (line 4) and the centre (line 32) of a 640 x 350 screen;
// false when source lacks one of the lines it replaces.
inline bool copy_bconf_640x350(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::string conf = slurp(source);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"0 749 959 0", "0 349 639 0"},
                                   {"   1.042", "   0.729"},
                                   {"480 375", "320 175"}}) {
        const auto at = conf.find(from);
        if (at == std::string::npos) return false;
        conf.replace(at, from.size(), to);
    }
    spit(target, conf);
    return true;
}

}  // namespace testfiles
