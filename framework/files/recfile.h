// The record layer: every file of the suite is read and written through a
// RecordFile, so that records are framed the same way in all programs.
//
// Three kinds of file:
//
// * Unformatted sequential. The first byte is 0x4B. A record is cut into
//   segments: a length byte, the data, the same length byte again. Every
//   segment but the last holds exactly 128 bytes and carries the length byte
//   0x81; the last holds 0 to 128 bytes and carries its count. A record of n
//   bytes therefore takes n + 2 * max(1, ceil(n / 128)) bytes: an empty record
//   is 00 00, a record of exactly 128 bytes is the single segment
//   80 <128 bytes> 80, one of 256 bytes is 81 <128> 81 80 <128> 80.
//   The byte 0x82 where a record's first length byte would stand ends the
//   file. It is written when a file that is being written is closed, rewound
//   or read again, and at program end (the unit table closes every unit).
//   Writing on a file that is not already being written first cuts the file
//   at the current position, so after reading records 1 and 2 of a file a
//   write leaves records 1, 2, the new one and the end mark.
//   Opening writes nothing: the 0x4B goes out with the first record. A file
//   opened and closed without a write keeps its bytes (a new file stays
//   empty); an empty file reads as a file without records.
//   A file that breaks these rules reads as an error status, never more.
//
// * Direct access. No header, no framing: record n (from 1) occupies bytes
//   (n-1)*L to n*L-1. A short write is padded (zero bytes, blanks for a
//   formatted file), a longer one is refused. A transfer without a record
//   number goes on with the next record: record 1 after opening, n+1 after
//   record n was read or written. Writing beyond the end extends the file and
//   fills the gap with zero bytes. Reading a record that starts at or beyond
//   the end of the file is the status no_record; the last record of a file
//   whose size is not a multiple of L is read with its missing bytes padded
//   (the bytes that are there are data, and the end-of-file test does not
//   count that record as past the end either).
//
// * Formatted sequential. One line a record, each followed by CR LF.
//   write_line writes its text as given (the layout writer has already dropped
//   the blanks that only column positioning left at the end of a line). On
//   reading, a line ends at LF, a CR just before the LF is not data, and a
//   last line without LF is a line. When writing starts behind a last line
//   that has no LF (a file cut short, or appended to), CR LF is put first so
//   that the new line does not run into the old one. Formatted direct-access
//   files hold fixed records of L text bytes, blank-padded, without CR LF.
//
// Opening: "OLD" fails on a missing file, "NEW" on an existing one, "UNKNOWN"
// keeps an existing file and creates a missing one. The file is opened for
// reading and writing and is not locked, so other processes share it for both.
// A file that may not be written is still opened when its status is "OLD"
// (catalogue and help files can be read-only); writing on it then answers
// access_denied. With "NEW" or "UNKNOWN" such a file is refused with
// access_denied, because the caller means to write it.
//
// Every operation returns an I/O status: 0 success, -1 end of file, a
// positive number an error (the iostat constants below). No exception leaves
// this layer for an I/O condition. open() takes a Linux path; open_dos() a
// DOS path, which the file layer (platform/win/fsys.h) resolves and opens in
// one step, so the file opened lies in its drive's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/beneath.h"

namespace iostat {
inline constexpr int32_t ok = 0;
inline constexpr int32_t end_of_file = -1;

// Opening.
inline constexpr int32_t file_not_found = 6401;       // "OLD" on a missing file
inline constexpr int32_t file_exists = 6402;          // "NEW" on an existing file
inline constexpr int32_t path_not_found = 6403;       // a folder of the path is missing
inline constexpr int32_t not_a_file = 6404;           // a folder, device or pipe
inline constexpr int32_t bad_argument = 6405;         // status, form, access, record length or unit out of range
inline constexpr int32_t open_failed = 6406;          // any other refusal of the system
// The file or its folder may not be opened for reading and writing (a
// write-protected project), or it is held by another process; also the
// answer to a write on a unit that could only be opened for reading.
inline constexpr int32_t access_denied = 6414;

// Use of a unit.
inline constexpr int32_t unit_not_open = 6420;
inline constexpr int32_t wrong_kind = 6421;           // e.g. a line read on an unformatted unit
inline constexpr int32_t record_too_long = 6430;      // a direct-access write longer than L
inline constexpr int32_t record_too_short = 6431;     // more items asked than the record holds
inline constexpr int32_t no_record = 6432;            // a direct-access record beyond the end
inline constexpr int32_t bad_record_number = 6433;    // record number below 1 or out of reach
inline constexpr int32_t record_too_large = 6434;     // a record or line above max_record_bytes

// Structure of an unformatted sequential file.
inline constexpr int32_t bad_header = 6440;           // the first byte is not 0x4B
inline constexpr int32_t bad_length_byte = 6441;      // a length byte out of range, or the two disagree
inline constexpr int32_t truncated_record = 6442;     // the file ends inside a record

// The system refused a transfer.
inline constexpr int32_t read_error = 6450;
inline constexpr int32_t write_error = 6451;
inline constexpr int32_t disk_full = 6452;
}  // namespace iostat

// Largest record (or line) the layer reads or writes; beyond it the status is
// record_too_large. Work files hold records of some kilobytes, the plan file
// is read as one record of its whole size.
inline constexpr std::size_t max_record_bytes = std::size_t{16} << 20;

// The values as the opener passes them.
enum class OpenStatus : int32_t { New = 1, Old = 2, Unknown = 3 };
enum class Form : int32_t { Formatted = 1, Unformatted = 2 };
enum class Access : int32_t { Direct = 1, Sequential = 2, Append = 3 };

// Sequential files are formatted and direct-access files unformatted unless
// the caller says otherwise.
constexpr Form default_form(Access a) { return a == Access::Direct ? Form::Unformatted : Form::Formatted; }

class ByteDevice;  // the bytes under a RecordFile: a buffered file or memory

class RecordFile {
public:
    // Opens a file. record_length counts only for direct access (1 to
    // max_record_bytes). On failure out stays empty and the status says why.
    static int32_t open(const std::filesystem::path& path, OpenStatus status, Form form, Access access,
                        int32_t record_length, std::unique_ptr<RecordFile>& out);
    // The same for a DOS path; a path the DOS rules refuse, or one that leads
    // outside its drive through a link, is path_not_found, and "OLD" on a
    // path whose folder is missing file_not_found.
    static int32_t open_dos(std::string_view dos_path, OpenStatus status, Form form, Access access,
                            int32_t record_length, std::unique_ptr<RecordFile>& out);
    // The same over bytes in memory (tests, fuzzing); memory_bytes() shows them.
    static int32_t open_memory(std::vector<uint8_t> bytes, Form form, Access access, int32_t record_length,
                               std::unique_ptr<RecordFile>& out);

    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Writes the end mark when the file is being written, writes the buffer
    // out and lets the file go. Later calls on the object answer unit_not_open.
    int32_t close();
    // Writes the buffer out (the end mark is not written).
    int32_t flush();

    // Unformatted sequential: the next record, whole. Direct access: the next
    // record (L bytes).
    int32_t read_record(std::vector<uint8_t>& record);
    // Direct access: record recno (from 1).
    int32_t read_record(int32_t recno, std::vector<uint8_t>& record);
    // Unformatted sequential: appends a record. Direct access: the next record.
    int32_t write_record(std::span<const uint8_t> record);
    // Direct access: record recno (from 1).
    int32_t write_record(int32_t recno, std::span<const uint8_t> record);

    // Formatted: the next line without CR LF (sequential), or the next
    // record's L bytes (direct).
    int32_t read_line(std::string& line);
    // The same, padded with blanks up to width (a longer line is kept whole).
    int32_t read_line(std::string& line, std::size_t width);
    // Formatted: writes text and CR LF (sequential), or the next record (direct).
    int32_t write_line(std::string_view text);

    // Back to the first record; the end mark is written first when the file
    // was being written.
    int32_t rewind();
    // The end-of-file test: true when no record follows the current position
    // (direct access: when the next record starts at or beyond the end).
    bool at_end();

    Form form() const { return form_; }
    Access access() const { return access_; }
    int32_t record_length() const { return record_length_; }
    // Direct access: the record the next transfer without a number takes.
    int32_t next_record() const { return next_record_; }
    bool is_open() const { return device_ != nullptr; }
    bool read_only() const;
    // The Linux path (for a DOS path: as found).
    const std::filesystem::path& path() const { return path_; }
    // The DOS path it was opened by (empty when opened by a Linux path).
    const std::string& dos_path() const { return dos_path_; }
    // The bytes of a file opened with open_memory (nullptr for a real file).
    const std::vector<uint8_t>* memory_bytes() const;

private:
    RecordFile(std::unique_ptr<ByteDevice> device, Form form, Access access, int32_t record_length);
    static int32_t check_kind(Form form, Access access, int32_t record_length);
    static int32_t adopt(fsys::Fd fd, bool writable, const std::filesystem::path& path, std::string dos_path,
                         Form form, Access access, int32_t record_length, std::unique_ptr<RecordFile>& out);
    int32_t start_append();

    int32_t begin_read();
    int32_t begin_write();
    int32_t check_header(bool& empty);
    int32_t write_end_mark();
    int32_t read_sequential(std::vector<uint8_t>& record);
    int32_t write_sequential(std::span<const uint8_t> record);
    int32_t read_direct(int32_t recno, std::vector<uint8_t>& record);
    int32_t write_direct(int32_t recno, std::span<const uint8_t> record);
    int32_t read_text_line(std::string& line);
    int32_t write_text_line(std::string_view text);

    std::unique_ptr<ByteDevice> device_;
    std::filesystem::path path_;
    std::string dos_path_;
    Form form_;
    Access access_;
    int32_t record_length_;
    int64_t pos_ = 0;           // sequential: byte position of the next record
    bool writing_ = false;      // sequential: the last transfer was a write
    int32_t next_record_ = 1;   // direct access
};

// Builds the bytes of an unformatted record: little-endian two's-complement
// integers, little-endian IEEE reals, texts as blank-padded bytes.
class RecordBuilder {
public:
    RecordBuilder& put_i32(int32_t v);
    RecordBuilder& put_i16(int16_t v);
    RecordBuilder& put_f32(float v);
    RecordBuilder& put_f64(double v);
    RecordBuilder& put_u8(uint8_t v);
    // Exactly width bytes: text cut or padded with blanks.
    RecordBuilder& put_text(std::string_view text, std::size_t width);
    // The text's own bytes.
    RecordBuilder& put_text(std::string_view text) { return put_text(text, text.size()); }
    RecordBuilder& put_bytes(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::span<const uint8_t> view() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    void clear() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

// Takes items out of a record in order. A get that asks for more bytes than
// remain answers record_too_short and leaves its target and the cursor alone.
class RecordCursor {
public:
    explicit RecordCursor(std::span<const uint8_t> record) : rec_(record) {}

    int32_t get_i32(int32_t& v);
    int32_t get_i16(int16_t& v);
    int32_t get_f32(float& v);
    int32_t get_f64(double& v);
    int32_t get_u8(uint8_t& v);
    // width bytes as text.
    int32_t get_text(std::string& text, std::size_t width);
    int32_t get_bytes(std::span<uint8_t> out);
    int32_t skip(std::size_t n);

    std::size_t offset() const { return off_; }
    std::size_t remaining() const { return rec_.size() - off_; }

private:
    std::span<const uint8_t> rec_;
    std::size_t off_ = 0;
};
