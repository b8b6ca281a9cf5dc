// The metafile reader: one parser of the text metafile (written by the
// plot interface, framework/plot/mplot.h) that both picture viewers draw
// from, the help dialog (helpdlg.h) and the picture on the mask screen
// (picture.h).
//
// The file: two header lines ("ANFANG METAFILE" and "0 0", not looked at),
// then records: an opcode line, taken as the integer its blanks surround,
// and the lines of the opcode:
//   67                                   none
//   8                                    two: the count line (its integer)
//                                        and the text line
//   0                                    one line, passed over
//   13, 14, 91, 140                      one line holding an integer
//   1 to 7, 9 to 12, 15, 100 and any     one value line
//   other opcode
// A value line holds numbers separated by blanks; a record takes as many
// as its opcode needs (1, 3, 4 to 7, 10 to 12: 2; 2: 4; 9: 3; 15: 8;
// 100: 1) and passes over any further ones. A number that cannot be read,
// or that is not a finite single-precision value ("nan", "inf", 1e39),
// makes the record unreadable; so does a missing one.
//
// What breaks the file's frame: a missing header line; a record whose
// lines the file no longer holds (the file ends inside it): the reading
// ends there; an opcode line that is not an integer: that line is passed
// over alone and the next line is taken as an opcode line. A count below 0
// counts 0, one beyond the text line counts the text line's characters.
//
// Bounds: at most kMetaMaxRecords records and lines of at most
// kMetaMaxLine characters are taken (the rest of the file, the rest of a
// line, are not read); text lines keep at most 255 characters.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kMetaMaxRecords = 200'000;
inline constexpr std::size_t kMetaMaxLine = 4096;
inline constexpr std::size_t kMetaMaxText = 255;

// How a record was read.
enum class MetaStatus : int32_t {
    ok = 0,
    unreadable,   // its lines are there, but a number in them cannot be read
};

struct MetaRecord {
    int32_t opcode = 0;
    MetaStatus status = MetaStatus::ok;
    int32_t line = 0;                 // line number of the opcode line (from 1)
    std::array<float, 8> v{};         // the values of a value line
    int32_t count = 0;                // values read into v
    int32_t number = 0;               // the integer of records 13, 14, 91, 140; for 8 the characters of text
    std::string text;                 // the text of record 8 (DOS code page), number characters
};

// How the file ended.
enum class MetaEnd : int32_t {
    complete = 0,      // every record whole
    no_header,         // the file holds fewer than two lines
    truncated,         // the file ends inside a record (the last opcode's lines are missing)
};

struct Metafile {
    std::vector<MetaRecord> records;
    MetaEnd end = MetaEnd::complete;
    int32_t bad_opcode_lines = 0;     // opcode lines that are not an integer, passed over
    int32_t truncated_opcode = 0;     // the opcode whose lines are missing (MetaEnd::truncated)
};

// Lines that follow an opcode line: 0, 1 or 2.
int32_t metafile_lines_after(int32_t opcode);
// Values a value line of the opcode must give (0 for the integer records
// and record 8).
int32_t metafile_values_of(int32_t opcode);

// Parses the bytes of a metafile.
void metafile_parse(std::string_view bytes, Metafile& out);
// Reads and parses a metafile (a DOS path, as a picture name gives it)
// without a unit: 0, or the I/O status of the open or of a read
// (out.records holds what was read before a read failed).
int32_t metafile_read(std::string_view dos_path, Metafile& out);
