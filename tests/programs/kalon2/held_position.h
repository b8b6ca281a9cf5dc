// The position as a KALON2 run holds it in the middle of its listing: taken
// over with locking on (the real lock file in the plan folder), the
// output-file counter moved on by the listing. Whatever runs then must leave
// the lock, the plan folder and the position state as they are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/project/handover.h"
#include "framework/project/posfiles.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/omnilib/omnilib_linux.h"
#include "support/files.h"

namespace kalon2_test {

// The real lock files, with every lock and release counted.
class CountingOmnilib : public LinuxOmnilib {
public:
    int locks = 0, releases = 0;
    int32_t lock_position(int32_t plan, std::string_view user, std::string_view folder) override {
        ++locks;
        return LinuxOmnilib::lock_position(plan, user, folder);
    }
    int32_t unlock_position(int32_t plan, std::string_view folder) override {
        ++releases;
        return LinuxOmnilib::unlock_position(plan, folder);
    }
};

class HeldPosition {
public:
    // Takes over the position "arbi" names, with the plan in `plan` (the
    // folder of path-table entry 2), and lets the listing count `drawings`.
    HeldPosition(std::filesystem::path plan, int16_t drawings) : plan_(std::move(plan)) {
        testfiles::spit(plan_ / "PLANN", std::string(10 * 400, ' '));
        set_omnilib(&omni_);
        skd_pos.set(plan_locking, 1);
        handover_read(unit_handover, compos);
        compos.ints[0] = drawings;
        before_ = compos;
        entry2_ = std::string(path_entry(2));
        params_ = comdru.param;
        folder_ = files();
        omni_.locks = omni_.releases = 0;
    }
    ~HeldPosition() {
        release_taken_lock();
        skd_pos.set(plan_locking, 0);
        set_omnilib(nullptr);
    }
    HeldPosition(const HeldPosition&) = delete;
    HeldPosition& operator=(const HeldPosition&) = delete;

    // The plan and the lock files beside it, with their bytes and times of
    // change.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files() const {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> out;
        for (const auto& e : std::filesystem::directory_iterator(plan_)) {
            const std::string name = e.path().filename().string();
            if (name == "PLANN" || name.ends_with(".lck"))
                out[name] = {testfiles::slurp(e.path()), e.last_write_time()};
        }
        return out;
    }
    std::size_t lock_files() const {
        std::size_t n = 0;
        for (const auto& [name, file] : files()) n += name.ends_with(".lck") ? 1 : 0;
        return n;
    }

    void expect_as_taken(std::string_view what) const {
        SCOPED_TRACE(what);
        EXPECT_EQ(omni_.locks, 0);
        EXPECT_EQ(omni_.releases, 0);
        EXPECT_EQ(lock_files(), 1u);
        EXPECT_TRUE(files() == folder_) << "the plan or its lock changed";
        EXPECT_EQ(posfiles.lock_number, before_.number);
        EXPECT_EQ(std::string(path_entry(2)), entry2_);
        EXPECT_TRUE(comdru.param == params_);
        EXPECT_EQ(compos.ints, before_.ints);
        EXPECT_EQ(compos.number, before_.number);
        EXPECT_EQ(compos.handed_on, before_.handed_on);
        EXPECT_EQ(compos.file_flags, before_.file_flags);
        EXPECT_EQ(compos.name, before_.name);
        EXPECT_EQ(compos.title1, before_.title1);
        EXPECT_EQ(compos.title2, before_.title2);
        EXPECT_EQ(compos.names14, before_.names14);
        EXPECT_EQ(compos.project_path, before_.project_path);
        EXPECT_EQ(compos.position_path, before_.position_path);
    }

private:
    std::filesystem::path plan_;
    CountingOmnilib omni_;
    COMPOS before_;
    std::string entry2_;
    decltype(comdru.param) params_{};
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> folder_;
};

}  // namespace kalon2_test
