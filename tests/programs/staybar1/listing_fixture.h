// The bracing listing in a scratch installation: the built STAYBARA.MSK in
// the work folder (the current folder), position 7 with its plan folder,
// "ARB1." and "ARB3." from lines, the listing into a file of unit 10.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/screen/rdmsk.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/stayba.h"
#include "programs/staybar1/staybara.h"
#include "support/bconf.h"
#include "tests/programs/staybar1/keyfile_fixture.h"

// The lines with the lines of some keys replaced ("key= value"); a key that
// is not there is added at the end.
inline std::vector<std::string> with_changes(std::vector<std::string> lines, const std::vector<std::string>& changes) {
    for (const std::string& c : changes) {
        const std::string key = c.substr(0, c.find('='));
        bool found = false;
        for (std::string& l : lines) {
            if (l.rfind(key, 0) == 0 && l.substr(0, l.find('=')).find_last_not_of(' ') + 1 == key.size()) {
                l = c;
                found = true;
            }
        }
        if (!found) lines.push_back(c);
    }
    return lines;
}

class ListingTest : public KeyFileTest {
protected:
    void SetUp() override {
        KeyFileTest::SetUp();
        close_all_units();
        compos.reset();
        stayba.reset();
        compos.number = 7;
        // The work folder C:\SKELDAU\P1W\ is current; the print masks lie
        // above it.
        const std::filesystem::path seed = std::filesystem::path(SKD_BUILD_DIR) / "seed/install/SKELDAU";
        here_ = drive_.root() / "SKELDAU" / "P1W";
        std::filesystem::create_directories(here_);
        std::filesystem::copy_file(seed / "P1W/STAYBARA.MSK", here_ / "STAYBARA.MSK");
        std::filesystem::copy_file(seed / "DRURZ.MSK", drive_.root() / "SKELDAU" / "DRURZ.MSK");
        // The screen configuration the drawings' plot start reads.
        ASSERT_TRUE(testfiles::copy_bconf_640x350(std::filesystem::path(SKD_BUILD_DIR) / "seed" / "BCONF", here_ / "BCONF"));
        dos_set_current('C', "\\SKELDAU\\P1W\\");
        std::filesystem::create_directories(drive_.root() / "PLAN");
        set_path_entry(2, "C:\\PLAN\\");
        RdmskHooks reader;
        reader.wait_event = [this] { ++missing_masks_; };
        set_rdmsk_hooks(std::move(reader));
    }
    void TearDown() override {
        close_all_units();
        set_rdmsk_hooks({});
        comdru.list_unit = comdru.default_list_unit;
    }

    // Runs the listing on the two files and returns what it wrote.
    std::string list(const std::vector<std::string>& arb1, const std::vector<std::string>& arb3,
                     int32_t& status) {
        write("ARB1", crlf(arb1));
        write("ARB3", crlf(arb3));
        return list(status);
    }
    std::string list(int32_t& status) {
        comdru.list_unit = unit_list;
        std::filesystem::remove(here_ / "liste");
        EXPECT_EQ(open_unit(unit_list, here_ / "liste", OpenStatus::Unknown, Form::Formatted,
                            Access::Sequential, 0),
                  0);
        status = 0;
        compos.ints[0] = 0;  // the drawings start at 101
        Staybara(unit_list, status);
        close_unit(unit_list);
        return testfiles::slurp(here_ / "liste");
    }

    int missing_masks_ = 0;
};
