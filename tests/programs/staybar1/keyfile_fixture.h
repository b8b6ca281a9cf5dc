// A scratch drive C: with "ARB1." and "ARB3." written from lines (CR LF),
// the keyword-file state reset, and standard output captured per step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/units.h"
#include "incl/arbcom.h"
#include "programs/staybar1/arb_io.h"
#include "tests/support/files.h"

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override { arbcom.reset(); }
    void TearDown() override { close_all_units(); }

    static std::string crlf(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    }
    void write(std::string_view name, const std::string& bytes) { testfiles::spit(here_ / name, bytes); }
    void open1(const std::vector<std::string>& lines) {
        write("ARB1", crlf(lines));
        int32_t flag = 0;
        Arb1_io(flag);
        ASSERT_EQ(flag, 0);
    }
    void open3(const std::vector<std::string>& lines) {
        write("ARB3", crlf(lines));
        int32_t flag = 0;
        Arb3_io(flag);
        ASSERT_EQ(flag, 0);
    }
    std::string file(std::string_view name) { return testfiles::slurp(here_ / name); }

    testfiles::ScratchDrive drive_;
    std::filesystem::path here_ = drive_.root();  // the current folder
};

// Standard output of one call.
template <typename F>
std::string said(F&& f) {
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}
