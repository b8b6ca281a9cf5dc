// The conversion of the component catalogues to the current record layout.
//
// The component database keeps one file a component kind, one direct-access
// record a layer: ceilings and roofs "..\P14\KLND2.$$$", windows
// "..\P14\KLNF2.$$$", walls "..\P14\KLNW2.$$$" (from path-table entry 1).
// Older installations wrote records of 76 bytes:
//    1-25 text   26-41 four 4-byte values   42-68 text   69 one character
//   70-76 seven characters, "0000000" in record 1 marking the old layout
// The current layout has 100 bytes: bytes 1 to 69 of the old record as they
// are, then 31 characters "N" (so "NNNNNNN" in bytes 70 to 76); the old
// bytes 70 to 76 are not carried over. The converted file has the old
// file's records in their order (a last record cut short is read as the
// record layer reads it, with zero bytes for the missing ones).
//
// A conversion never leaves a catalogue half written: the new file is
// written beside the old one and renamed over it, with the old file's mode.
// A record that cannot be read, or a new file that cannot be written, keeps
// the old file as it was; the failure is reported (omnilib Error_Message)
// and the program goes on. A scratch file "TTEMP" that an interrupted
// conversion of an older version left in the current folder is removed
// first; the conversion itself needs none.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class RecordFile;

// Record lengths of the two layouts.
inline constexpr int32_t kOldCatalogueRecord = 76;
inline constexpr int32_t kCatalogueRecord = 100;
// Longest name Ttkonv takes (a catalogue named with its drive).
inline constexpr int32_t kTtkonvMaxName = 23;

// Checks the three catalogues in the order above and converts each whose
// record 1 ends in "0000000": the file is tested and opened "OLD" on unit
// 10 (unformatted, direct access, record length 76, path-table entry 1), so
// that a write-protected catalogue is checked too, and converted in the
// same folder. A missing file, or one whose record 1 cannot be read, is
// left alone without a message; a file that cannot be opened other than by
// not existing ends the program (Openan).
void Ttest();

// Converts the catalogue named (a DOS path of up to 23 characters, trailing
// blanks cut; relative names from the current folder); the caller has
// closed it. Returns 0, or the I/O status of the failure that kept the old
// file (iostat::bad_argument for a longer or empty name), which has been
// reported.
int32_t Ttkonv(std::string_view name);

// The conversion of the file at a DOS path of any length (Ttest's full
// path); as Ttkonv otherwise.
int32_t convert_catalogue(std::string_view dos_path);

// How the conversion reads record n of the old file (tests put in a reader
// that fails); an empty reader restores RecordFile::read_record.
using CatalogueReader = std::function<int32_t(RecordFile& file, int32_t recno, std::vector<uint8_t>& record)>;
void set_catalogue_reader(CatalogueReader reader);
