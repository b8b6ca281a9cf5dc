// Batch state: the run settings the programs hand to each other through
// three text files, and the batch progress window.
//
//  - "stapcom" (program folder): the batch control file, 43 lines;
//  - "steuern" (plan folder): the project control file, five integers;
//  - "LPOSN" (plan folder): number, name, titles and program type of the
//    current position;
//  - "stap" (work folder): the batch list, read by the progress window.
//
// Integer lines: a written integer is left-aligned in the smallest width
// ("(I1)" up to 9, "(I2)" up to 99, ... "(I5)" up to 99999, "(I10)" above;
// a negative value is written "*"), followed by blanks up to 14 characters.
// A read integer line is taken as 14 characters (5 for "steuern") up to its
// last character that is neither blank nor NUL (at least one), read with an
// integer layout of that width.
//
// Whole files ("stapcom", "LPOSN") are written beside the old file and
// renamed over it, so that a failed write leaves the old file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "incl/commal.h"
#include "platform/win/text.h"

// The fields of "stapcom" (line numbers in brackets).
struct BatchControl {
    static constexpr int32_t kParams = 20;
    static constexpr int32_t kIntegers = 8;
    static constexpr int32_t kReals = 3;

    int32_t print_mode = 0;                     // [1] batch print mode
    std::array<int32_t, kParams> param{};       // [2-21] print parameter i is param[i - 1]; 8 is written 0
    int32_t batch_mode = 0;                     // [22]
    int32_t step1 = 0;                          // [23] step counters
    int32_t step2 = 0;                          // [24]
    int32_t position_number = 0;                // [25]
    std::array<int32_t, kIntegers> integer{};   // [26-29] integers 1 to 4, [40-43] 5 to 8
    int32_t batch_flag = 0;                     // [30] read back from its first character only
    std::array<float, kReals> real{};           // [31-33] "(F7.3)"
    Text<16> position_name;                     // [34]
    Text<12> program_file;                      // [35]
    Text<50> title1;                            // [36]
    Text<50> title2;                            // [37]
    Text<14> data_file;                         // neither written nor read
    std::array<Text<80>, 2> text;               // [38, 39] always written blank
};

// Reads the 43 lines of "stapcom" from the open unit and closes it. A field
// whose line cannot be read keeps its value; the reading goes on with the
// next line. Returns 0, or the status of the first line that failed
// (-1 when the file ends early).
int32_t Lstapcom(BatchControl& batch, const int32_t& unit);
// Sets print parameter 8 to 0 and blanks the two 80-character texts of the
// caller's set, writes the 43 lines as the new content of the file on the
// unit and closes it. Returns the I/O status (a write-protected file:
// iostat::access_denied, the file unchanged).
int32_t Sstapcom(BatchControl& batch, const int32_t& unit);

// Reads one integer line into value. When the unit is at its end or the
// line cannot be read, value is left unchanged and unit becomes negative
// (it stays negative when it already was).
void Lstapi(int32_t& value, Text<14>& work, int32_t& unit);
// Writes one integer line (work receives its 14 characters). Returns the
// I/O status.
int32_t Sstapi(const int32_t& value, Text<14>& work, const int32_t& unit);

// Reads "steuern" from the open unit: line 1 to a1, 2 to a2, 3 to a4, 4 to
// a5 and 5 to a3. A line that cannot be read leaves its argument unchanged.
// The unit stays open. Returns 0 or the status of the first failed line.
int32_t Lsteun(int32_t& a1, int32_t& a2, int32_t& a3, int32_t& a4, int32_t& a5, const int32_t& unit);
// Writes "steuern" in the same order, each value left-aligned in a
// 5-character line in the width of its digits. The unit stays open.
int32_t Ssteun(const int32_t& a1, const int32_t& a2, const int32_t& a3, const int32_t& a4, const int32_t& a5,
               const int32_t& unit);

// Reads "LPOSN" of the plan folder: status 0 and the unit left open for the
// caller. When the file is missing or a line cannot be read, the unit is
// closed, the number becomes 1 and the texts blank, and these defaults are
// written with Lposnw (status: its status). A file that may only be read
// is read all the same.
void Lposnr(const int32_t& unit, int32_t& status, int32_t& number, Text<16>& name, Text<50>& title1,
            Text<50>& title2, Text<5>& program_type);
// Writes "LPOSN" of the plan folder and closes the unit. status: 0, 6414
// when the file may not be written (nothing is written), or the I/O status
// of a failed write (the old file stays).
void Lposnw(const int32_t& unit, int32_t& status, const int32_t& number, const Text<16>& name,
            const Text<50>& title1, const Text<50>& title2, const Text<5>& program_type);

// ---------------------------------------------------------------- progress

// Records of the batch list and the name of a free record.
inline constexpr int32_t kBatchListRecords = 60;
inline constexpr int32_t kBatchListRecordLength = 36;
inline constexpr std::string_view kBatchListFree = "xxxxxxxxxxxxxxxx";

// State of the progress window, cleared by the start-up.
struct BatchProgress {
    int32_t first_call = 0;     // 1 once the batch list was counted
    Text<16> name;              // the window's position name
    int32_t used = 0;           // used records of the batch list
    int32_t percent = 0;        // share already done, 0 to 100
    Text<16> second_name;
    Text<25> text1;             // the texts of the last call
    Text<25> text2;

    void reset() { *this = BatchProgress{}; }
};
extern BatchProgress batch_progress;

// The drawing the progress window needs of the mask screen. The default
// draws on the mask screen (Lmfens, Lmprin, Lmphel, Fnw, Lmtief, Lmxypi,
// Lmline), which draws nothing while there is no screen; tests record the
// calls instead. The base class draws nothing and places cells on the 640
// by 350 grid.
class BatchWindowScreen {
public:
    virtual ~BatchWindowScreen() = default;
    // A window with its frame and shadow.
    virtual void window(int32_t /*row*/, int32_t /*col*/, int32_t /*rows*/, int32_t /*cols*/) {}
    // Text in the colour pair fg on bg, len characters.
    virtual void label(int32_t /*fg*/, int32_t /*bg*/, int32_t /*col*/, int32_t /*row*/, int32_t /*len*/,
                       int32_t /*mode*/, std::string_view /*text*/) {}
    // The edges of a raised panel.
    virtual void panel_edges(int32_t /*row*/, int32_t /*col*/, int32_t /*rows*/, int32_t /*cols*/,
                             int32_t /*flag*/) {}
    // Text in the current colour pair.
    virtual void text(int32_t /*row*/, int32_t /*col*/, int32_t /*len*/, std::string_view /*text*/) {}
    // A sunken field holding the text.
    virtual void sunken(int32_t /*row*/, int32_t /*col*/, int32_t /*len*/, std::string_view /*text*/) {}
    // The pixel box of n cells from (row, col).
    virtual void cell_box(int32_t row, int32_t col, int32_t n, int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2);
    // A line (mode 1) in colour number c.
    virtual void line(int32_t /*x1*/, int32_t /*y1*/, int32_t /*x2*/, int32_t /*y2*/, int32_t /*c*/,
                      int32_t /*mode*/) {}
};
// nullptr restores the default.
void set_batch_window_screen(BatchWindowScreen* screen);

// The current position's name for the window (default: the position
// state's, compos.name).
using PositionNameSource = std::function<Text<16>()>;
void set_batch_position_name_source(PositionNameSource source);

// Shows the progress window. The first call of the run counts the batch
// list "stap" (direct access, record length 36, path-table entry 4; a
// missing file counts as one used record, so that the window shows without
// a share or bar): a record whose name is not free is used, and done when its second 4-character field (columns 26 to
// 29) is not blank. Percentage := (done - 1) * 100 / used, truncated and
// kept within 0 to 100 (0 for an empty list).
void Berwin(const Text<25>& text1, const Text<25>& text2);
// Shows only the two text lines.
void Berwin0(const Text<25>& text1, const Text<25>& text2);
// Draws the window for n positions: n > 0 the frames, titles and labels;
// n != 0 the position name; always the two texts; |n| > 1 the bar (n > 0
// also its window and scale). A negative n redraws without the windows.
void Stapaus(const Text<25>& text1, const Text<25>& text2, const int32_t& n);

// Line p (1 to 35) of the configuration text := blanks, then its first n
// characters := the text's.
void Uwbcx(const int32_t& p, const int32_t& n, std::string_view text);
// The text's first n characters := those of line p (1 to 35).
void Urbcx(const int32_t& p, const int32_t& n, std::span<char> text);
template <std::size_t N>
void Urbcx(const int32_t& p, const int32_t& n, Text<N>& text) {
    Urbcx(p, n, std::span<char>(text.data(), N));
}
