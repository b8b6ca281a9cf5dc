#include "framework/project/chaining.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/project/pfad.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib_linux.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/win/dospath.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// "Q.407": record 343 of "pronamew".
constexpr int32_t kRecord = 343;

class ChainingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testfiles::test_folder("chaining");
        fs::create_directories(root_ / "SKELDAU" / "W1" / "D1");
        dos_clear_drives();
        dos_set_drive('C', root_);
        dos_set_current('C', "\\");
        allgpf.reset();
        set_entry(2, "C:\\SKELDAU\\W1\\D1\\");
        set_entry(4, "C:\\SKELDAU\\");
        commal.reset();
        commal.program_number = "Q.407";
        compos.reset();
        compos.name = "WAND1";
        comdru.reset();
        chain_state.reset();
        write_program_names("KALON1.EXE", "KALON1");
        write_editor_calls({"$NAME:             Haus", "$PFAD:             W1\\"});
        set_omnilib(&omni_);
        throw_on_exit();
    }
    // Units are closed while their drive is still mapped. The library pointer has to go because
    // omni_ dies with the fixture, and chain_state may still hold a hook that refers to a local
    // variable of the finished test.
    void TearDown() override {
        close_all_units();
        set_exit_hook({});
        set_omnilib(nullptr);
        dos_clear_drives();
        chain_state.reset();
    }

    static void set_entry(int32_t i, std::string_view p) { set_path_entry(i, p); }

    // Builds the file anew with a single record at the given number. The fields add up to the
    // record length: 12 + 12 + 30 + 4 = 58. The old file is removed first because the open asks
    // for a new one. A failed ASSERT leaves only this helper, not the calling test.
    void write_program_names(std::string_view file_name, std::string_view short_name, int32_t record = kRecord) {
        const fs::path p = root_ / "SKELDAU" / "pronamew";
        fs::remove(p);
        std::unique_ptr<RecordFile> f;
        ASSERT_EQ(RecordFile::open(p, OpenStatus::New, Form::Unformatted, Access::Direct, 58, f), 0);
        RecordBuilder b;
        b.put_text(file_name, 12).put_text(short_name, 12).put_text("WAERMESCHUTZ", 30).put_text("", 4);
        ASSERT_EQ(f->write_record(record, b.view()), 0);
        ASSERT_EQ(f->close(), 0);
    }
    // Binary mode keeps the written CR LF as it is on every platform. Truncating replaces the
    // lines of an earlier case, and an empty list leaves an existing file of length zero, which is
    // not the same as a missing one.
    void write_editor_calls(const std::vector<std::string>& lines) {
        std::ofstream out(root_ / "SKELDAU" / "cpr00000.000", std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << "\r\n";
    }

    // Runs Chai30 and gives the exit status it ended with.
    int32_t chain(std::string_view command) {
        try {
            Chai30(command);
        } catch (const ProgramExit& e) {
            return e.code;
        }
        // Chai30 must end the program on each path tested here, so coming back normally is itself
        // a failure.
        ADD_FAILURE() << "Chai30 returned";
        return -1;
    }

    // Gives the first argument of each recorded call of that name, in order. A call without
    // arguments yields an empty string, so the size still equals the number of calls.
    std::vector<std::string> started(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& c : omni_.calls(name)) out.push_back(c.args.empty() ? std::string() : c.args[0]);
        return out;
    }

    fs::path root_;
    RecordingOmnilib omni_;
};

// An empty command, a leading blank, ENDE and START all end with status 0 and bring the manager to
// the front. A program name behind ENDE or behind the blank is not started.
TEST_F(ChainingTest, ManagerCommandsStartNothing) {
    for (const char* cmd : {"", "ENDE", "ENDE  KALON2.EXE", "START", " KALON2.EXE"}) {
        SCOPED_TRACE(cmd);
        omni_.clear();
        int32_t mask_state = 0;
        // Set again in each pass because it refers to that pass's own mask_state.
        chain_state.set_mask_state5 = [&mask_state](int32_t v) { mask_state = v; };
        EXPECT_EQ(chain(cmd), 0);
        EXPECT_EQ(mask_state, 2);
        ASSERT_EQ(omni_.calls().size(), 1u);
        EXPECT_EQ(omni_.calls()[0].name, "SetForeground_SkeldauRZManager");
    }
}

// A nonzero param[3] drops /p and makes Chai30 try Run_MDI_Window before Redak32. The /s argument
// with the short name disappears only when both batch flags are set. OUTQQW replaces the project
// folder and position with fixed values.
TEST_F(ChainingTest, OutputCommandLines) {
    struct Case {
        const char* what;
        const char* command;
        int32_t output_mode;
        const char* position;
        int32_t command_line_flag;
        int32_t batch_flag5;
        const char* expected;
    };
    const Case cases[] = {
        {"print", "OUTQ", 0, "WAND1", 0, 0, "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos WAND1"},
        {"show only", "OUTQ", 1, "WAND1", 0, 0, "Redak32.exe /s KALON1 /prj C:\\Haus /pos WAND1"},
        {"blank in the name", "OUTQ", 0, "WAND 1", 0, 0, "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos \"WAND 1\""},
        {"print list", "OUTQQW", 0, "WAND1", 0, 0, "Redak32.exe /p /s KALON1 /prj c:\\skeldau /pos druck.lst"},
        {"rest of command unused", "OUTQ  KALON2.EXE", 0, "WAND1", 0, 0,
         "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos WAND1"},
        {"batch from command line", "OUTQ", 0, "WAND1", 1, 1, "Redak32.exe /p /prj C:\\Haus /pos WAND1"},
        {"batch from command line, show", "OUTQ", 1, "WAND1", 1, 1, "Redak32.exe /prj C:\\Haus /pos WAND1"},
        {"command line flag alone", "OUTQ", 0, "WAND1", 1, 0, "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos WAND1"},
        {"batch flag alone", "OUTQ", 0, "WAND1", 0, 1, "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos WAND1"},
        // DOS 0x84 (a umlaut) goes out in the window character set.
        {"umlaut", "OUTQ", 0, "W\x84ND", 0, 0, "Redak32.exe /p /s KALON1 /prj C:\\Haus /pos W\xe4ND"},
    };
    // The umlaut case has to stay last, since the check after the loop reads the position name
    // left by the final pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        omni_.clear();
        comdru.param[3] = c.output_mode;
        compos.name = c.position;
        chain_state.command_line_flag = c.command_line_flag;
        chain_state.batch_flag5 = c.batch_flag5;
        EXPECT_EQ(chain(c.command), 0);
        EXPECT_EQ(started("Run_Next_Windows_Program"), std::vector<std::string>{c.expected});
        EXPECT_EQ(omni_.count("Run_MDI_Window"), c.output_mode != 0 ? 1u : 0u);
        EXPECT_EQ(omni_.count("Run_Next_Program"), 0u);
        EXPECT_EQ(omni_.count("SetForeground_SkeldauRZManager"), 0u);
    }
    // The position state keeps its DOS text.
    EXPECT_EQ(compos.name, "W\x84ND");
}

// An answer of 1 from Run_MDI_Window means the file was taken, so Redak32 is not started. The path
// is a single argument here and not part of a command line, so its blank needs no quotes.
TEST_F(ChainingTest, ShowOnlyOffersTheFileToTheManagerFirst) {
    comdru.param[3] = 1;
    compos.name = "WAND 1";
    omni_.set_result("Run_MDI_Window", 1);
    EXPECT_EQ(chain("OUTQ"), 0);
    EXPECT_EQ(started("Run_MDI_Window"), std::vector<std::string>{"C:\\Haus\\WAND 1"});
    EXPECT_EQ(omni_.count("Run_Next_Windows_Program"), 0u);

    omni_.clear();
    omni_.set_result("Run_MDI_Window", 1);
    EXPECT_EQ(chain("OUTQQW"), 0);
    EXPECT_EQ(started("Run_MDI_Window"), std::vector<std::string>{"druck.lst"});
    EXPECT_EQ(omni_.count("Run_Next_Windows_Program"), 0u);
}

// KVDZ starts the manager with the short name and ignores the rest of the command. A command that
// is no keyword is passed on unchanged as the program to start, with or without an extension.
TEST_F(ChainingTest, ManagerCallAndNextProgram) {
    EXPECT_EQ(chain("KVDZ  whatever"), 0);
    EXPECT_EQ(started("Run_Next_Windows_Program"), std::vector<std::string>{"RZMAN.EXE /s KALON1"});

    omni_.clear();
    EXPECT_EQ(chain("KALON2.EXE"), 0);
    EXPECT_EQ(started("Run_Next_Program"), std::vector<std::string>{"KALON2.EXE"});
    EXPECT_EQ(omni_.calls().size(), 1u);

    omni_.clear();
    EXPECT_EQ(chain("STAPEL"), 0);
    EXPECT_EQ(started("Run_Next_Program"), std::vector<std::string>{"STAPEL"});
}

TEST_F(ChainingTest, FailedStartEndsAsFailure) {
    struct Case {
        const char* command;
        const char* call;
        int32_t answer;
    };
    const Case cases[] = {
        {"KALON2.EXE", "Run_Next_Program", omni_not_available},
        {"KALON2.EXE", "Run_Next_Program", omni_start_failed},
        {"OUTQ", "Run_Next_Windows_Program", omni_not_available},
        {"KVDZ", "Run_Next_Windows_Program", omni_start_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        omni_.clear();
        omni_.push_result(c.call, c.answer);
        EXPECT_EQ(chain(c.command), kExitFailure);
        // Exactly one call shows that a failed start is not tried again.
        EXPECT_EQ(omni_.count(c.call), 1u);
    }
}

TEST_F(ChainingTest, BlanksStayInsideTheirArguments) {
    write_editor_calls({"$NAME:             Mein Haus", "$PFAD:             W1\\"});
    compos.name = "WAND 1";
    EXPECT_EQ(chain("OUTQ"), 0);
    const auto lines = started("Run_Next_Windows_Program");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Redak32.exe /p /s KALON1 /prj \"C:\\Mein Haus\" /pos \"WAND 1\"");
    // Parsing the line back proves that the quoting holds: both names with blanks return as one
    // argument each. The program name comes back in lower case and without its extension.
    const auto pc = parse_program_command(lines[0]);
    ASSERT_TRUE(pc.has_value());
    EXPECT_EQ(pc->program, "redak32");
    EXPECT_EQ(pc->args, (std::vector<std::string>{"/p", "/s", "KALON1", "/prj", "C:\\Mein Haus", "/pos", "WAND 1"}));
}

// A quote inside the position name would break the quoting of the command line, so the start is
// refused with a message.
TEST_F(ChainingTest, ArgumentThatCannotBePassedIsRefused) {
    compos.name = "WAND\"1";
    EXPECT_EQ(chain("OUTQ"), kExitFailure);
    EXPECT_EQ(omni_.count("Run_Next_Windows_Program"), 0u);
    EXPECT_EQ(omni_.count("Error_Message"), 1u);
}

TEST_F(ChainingTest, UnreadableProgramNameEndsAsFailure) {
    struct Case {
        const char* what;
        const char* program_number;
        bool file_present;
    };
    // The record number is the program number less 64: 407 gives 343, the only record written. 408
    // gives 344, past the end, and 064 gives 0, below the first record.
    const Case cases[] = {
        {"missing file", "Q.407", false},
        {"record beyond the file", "Q.408", true},
        {"number not numeric", "Q.ABC", true},
        {"record number below 1", "Q.064", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        omni_.clear();
        if (!c.file_present) fs::remove(root_ / "SKELDAU" / "pronamew");
        commal.program_number = c.program_number;
        for (const char* cmd : {"OUTQ", "KVDZ"}) {
            EXPECT_EQ(chain(cmd), kExitFailure);
        }
        // Two commands run per case, each reporting once.
        EXPECT_EQ(omni_.count("Error_Message_Openan"), 2u);
        EXPECT_EQ(omni_.count("Run_Next_Windows_Program"), 0u);
        // The unit must be closed on the failure path too, because here the exit is an exception
        // and the process lives on.
        EXPECT_EQ(find_unit(unit_step_files), nullptr);
        // Restores the file for the next case, which expects it to be present.
        write_program_names("KALON1.EXE", "KALON1");
    }
}

TEST_F(ChainingTest, ProjectFolderFromEditorCallFile) {
    // The folder text holds 40 characters. Drive and backslashes take 4, so 36 letters just fit
    // and these 37 would need 41.
    const std::string long_name(37, 'L');
    struct Case {
        const char* what;
        const char* plan_folder;
        std::vector<std::string> lines;
        int32_t result;
        const char* folder;
    };
    const Case cases[] = {
        {"found", "C:\\SKELDAU\\W1\\D1\\", {"$NAME:             Haus", "$PFAD:             W1\\"}, 0, "C:\\Haus\\"},
        {"the name before its path line",
         "C:\\SKELDAU\\W12\\D1\\",
         {"$NAME:             Haus", "$PFAD:             W1\\", "$NAME:             Schule  ",
          "sonst", "$PFAD:             W12", "$NAME:             Halle", "$PFAD:             W12"},
         0,
         "C:\\Schule\\"},
        {"other drive", "D:\\SKELDAU\\W1\\D1\\", {"$NAME:             Haus", "$PFAD:             W1\\"}, 0,
         "D:\\Haus\\"},
        {"no matching path line", "C:\\SKELDAU\\W2\\D1\\", {"$NAME:             Haus", "$PFAD:             W1\\"},
         1, "C:\\SKELDAU\\W2\\"},
        {"empty file", "C:\\SKELDAU\\W1\\D1\\", {}, 1, "C:\\SKELDAU\\W1\\"},
        {"path line without a name", "C:\\SKELDAU\\W1\\D1\\", {"$PFAD:             W1\\"}, 1, "C:\\SKELDAU\\W1\\"},
        {"blank name", "C:\\SKELDAU\\W1\\D1\\", {"$NAME:", "$PFAD:             W1\\"}, 1, "C:\\SKELDAU\\W1\\"},
        {"name longest that fits", "C:\\SKELDAU\\W1\\D1\\",
         {"$NAME:             " + long_name.substr(1), "$PFAD:             W1\\"}, 0, nullptr},
        {"name too long", "C:\\SKELDAU\\W1\\D1\\", {"$NAME:             " + long_name, "$PFAD:             W1\\"}, 1,
         "C:\\SKELDAU\\W1\\"},
        {"line longer than 128", "C:\\SKELDAU\\W1\\D1\\",
         {"$NAME:             Haus", "$PFAD:             W1\\" + std::string(200, 'x')}, 0, "C:\\Haus\\"},
    };
    fs::create_directories(root_ / "D" / "SKELDAU");
    dos_set_drive('D', root_ / "D");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_entry(2, c.plan_folder);
        write_editor_calls(c.lines);
        // With the same lines on both drives, the result does not depend on which copy is read.
        fs::copy_file(root_ / "SKELDAU" / "cpr00000.000", root_ / "D" / "SKELDAU" / "cpr00000.000",
                      fs::copy_options::overwrite_existing);
        Text<40> folder;
        int32_t length = -1;
        EXPECT_EQ(Chaipf(folder, length), c.result);
        // A null folder marks the longest name that fits, whose expected path is built here from
        // 36 letters.
        const std::string expected = c.folder != nullptr ? c.folder : "C:\\" + long_name.substr(1) + "\\";
        EXPECT_EQ(std::string(folder.slice(1, static_cast<std::size_t>(length))), expected);
        EXPECT_EQ(folder, expected);
        EXPECT_EQ(find_unit(unit_mask_files), nullptr);
    }
}

// A missing file ends the program, unlike a file without a matching entry, for which Chaipf falls
// back to the plan folder's parent.
TEST_F(ChainingTest, MissingEditorCallFileEndsAsFailure) {
    fs::remove(root_ / "SKELDAU" / "cpr00000.000");
    EXPECT_EQ(chain("OUTQ"), kExitFailure);
    EXPECT_EQ(omni_.count("Error_Message_Openan"), 1u);
    EXPECT_EQ(omni_.count("Run_Next_Windows_Program"), 0u);
}

// Here ENDE ends with the failure status and does not call the library, whereas Chai30 ends it
// with 0 and brings the manager forward. Any hook call must still pass 2.
TEST_F(ChainingTest, ShortEndOfTheOpeningFailurePath) {
    int32_t mask_state = 0;
    chain_state.set_mask_state5 = [&mask_state](int32_t v) { mask_state = v; };
    try {
        Chaiet("ENDE ");
        ADD_FAILURE() << "Chaiet returned on ENDE";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, kExitFailure);
    }
    EXPECT_EQ(mask_state, 2);
    EXPECT_EQ(omni_.calls().size(), 0u);

    // Another command returns to the caller after the start, and its trailing blanks are dropped.
    Chaiet("KMP  ");
    EXPECT_EQ(started("Run_Next_Program"), std::vector<std::string>{"KMP"});
}

}  // namespace
