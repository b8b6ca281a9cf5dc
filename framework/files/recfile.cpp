// The record layer over a buffered file descriptor or a block of memory.
#include "framework/files/recfile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/fsys.h"

namespace {

// Stands at offset 0 of an unformatted sequential file, so the first record starts at offset 1.
// check_header refuses a file that begins with another byte.
constexpr uint8_t header_byte = 0x4B;
// The byte in front of a segment tells its kind by its value: 0 to 128 is the length of a last
// segment, 129 (continued) a full segment with more to follow, 130 the end of the records. The two
// marks must therefore stay above segment_bytes.
constexpr uint8_t end_mark = 0x82;
constexpr uint8_t continued = 0x81;
constexpr std::size_t segment_bytes = 128;

// A memory file grows by writes only; this keeps a wild record number from
// asking for an absurd block.
constexpr int64_t max_memory_bytes = int64_t{256} << 20;

// A full disk, a used-up quota and the file size limit all count as disk_full; every other error
// number becomes write_error.
int32_t write_status(int e) {
    return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? iostat::disk_full : iostat::write_error;
}

}  // namespace

// The bytes under a RecordFile.
class ByteDevice {
public:
    // RecordFile deletes its device through this base, so the destructor must be virtual for
    // FileDevice to write out its buffer and close the descriptor.
    virtual ~ByteDevice() = default;
    // Reads up to n bytes at pos; got < n only at the end of the bytes.
    virtual int32_t read(int64_t pos, uint8_t* out, std::size_t n, std::size_t& got) = 0;
    // Writes n bytes at pos; a gap behind the old end reads as zero bytes.
    virtual int32_t write(int64_t pos, const uint8_t* in, std::size_t n) = 0;
    virtual int64_t size() const = 0;
    virtual int32_t truncate(int64_t length) = 0;
    virtual int32_t flush() = 0;
    virtual int32_t close() = 0;
    virtual bool writable() const = 0;
    // Takes in a change of size made by another process sharing the file.
    virtual void refresh() {}
    // Null for a device that does not hold its bytes in memory; RecordFile::memory_bytes passes
    // that null on.
    virtual const std::vector<uint8_t>* memory() const { return nullptr; }
};

namespace {

// Keeps the whole file in one vector, so a write is at once visible to reads, and flush and close
// have nothing to do.
class MemoryDevice final : public ByteDevice {
public:
    explicit MemoryDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int32_t read(int64_t pos, uint8_t* out, std::size_t n, std::size_t& got) override {
        got = 0;
        if (pos < 0) return iostat::read_error;
        if (pos >= size()) return iostat::ok;
        got = std::min(n, static_cast<std::size_t>(size() - pos));
        if (got > 0) std::memcpy(out, bytes_.data() + pos, got);
        return iostat::ok;
    }
    int32_t write(int64_t pos, const uint8_t* in, std::size_t n) override {
        if (pos < 0) return iostat::write_error;
        if (n == 0) return iostat::ok;
        // The limit is tested by subtraction, after pos itself was found within it, so that no sum
        // of pos and n can overflow.
        if (pos > max_memory_bytes || static_cast<int64_t>(n) > max_memory_bytes - pos) return iostat::disk_full;
        const auto end = static_cast<std::size_t>(pos) + n;
        if (end > bytes_.size()) bytes_.resize(end, 0);
        std::memcpy(bytes_.data() + pos, in, n);
        return iostat::ok;
    }
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    // Only shortens: a length at or above the present size leaves the bytes as they are and still
    // returns ok.
    int32_t truncate(int64_t length) override {
        if (length < 0) return iostat::write_error;
        if (length < size()) bytes_.resize(static_cast<std::size_t>(length));
        return iostat::ok;
    }
    int32_t flush() override { return iostat::ok; }
    int32_t close() override { return iostat::ok; }
    bool writable() const override { return true; }
    const std::vector<uint8_t>* memory() const override { return &bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A file descriptor with one window of buffered bytes. The window always
// holds the file's current bytes from win_pos_ on (win_len_ of them); the
// part from dirty_lo_ to dirty_hi_ has not been written out yet.
class FileDevice final : public ByteDevice {
public:
    FileDevice(int fd, bool writable, int64_t size, std::string name)
        : fd_(fd), writable_(writable), size_(size), buf_(capacity), name_(std::move(name)) {}
    ~FileDevice() override { close(); }

    // Serves the request piece by piece from the window and reloads the window at the first byte
    // it lacks. With an empty window and a large file, reading 200 bytes at 0 loads 65536 bytes
    // and copies 200; the next read at 200 needs no system call.
    int32_t read(int64_t pos, uint8_t* out, std::size_t n, std::size_t& got) override {
        got = 0;
        if (pos < 0) return iostat::read_error;
        bool refreshed = false;
        while (got < n) {
            const int64_t p = pos + static_cast<int64_t>(got);
            // Another process may have made the file longer since size_ was taken, so the size is
            // asked for again before the end is reported, but at most once in a call.
            if (p >= size_ && !refreshed) {
                refresh();
                refreshed = true;
            }
            if (p >= size_) break;
            if (p >= win_pos_ && p < win_pos_ + static_cast<int64_t>(win_len_)) {
                const auto off = static_cast<std::size_t>(p - win_pos_);
                const std::size_t k = std::min(n - got, win_len_ - off);
                std::memcpy(out + got, buf_.data() + off, k);
                got += k;
                continue;
            }
            // The window is about to be replaced, or passed by in the direct transfer below, so
            // unwritten bytes must reach the file first; otherwise they would be lost or the
            // transfer would return old data.
            if (int32_t st = flush(); st != iostat::ok) return st;
            const std::size_t want = n - got;
            if (want >= capacity) {
                // A big transfer goes straight to the caller's buffer.
                std::size_t r = 0;
                if (int32_t st = pread_all(p, out + got, want, r); st != iostat::ok) return st;
                got += r;
                // pread_all stops short only at the end of the file, so there is nothing left to
                // loop for; a short count in got tells the caller.
                break;
            }
            std::size_t r = 0;
            if (int32_t st = pread_all(p, buf_.data(), capacity, r); st != iostat::ok) {
                // The failed read may have overwritten part of the buffer, so the window is
                // emptied and no later read can take its bytes for file data.
                win_len_ = 0;
                return st;
            }
            win_pos_ = p;
            win_len_ = r;
            // The file has become shorter than size_ says; without this exit the loop would ask
            // for the same position forever.
            if (r == 0) break;
        }
        return iostat::ok;
    }

    // Collects neighbouring writes in the window and leaves the output to flush, so an ok here
    // does not yet mean that the bytes are in the file. A later flush, truncate or close may be
    // the call that reports the error.
    int32_t write(int64_t pos, const uint8_t* in, std::size_t n) override {
        if (!writable_) return iostat::access_denied;
        if (pos < 0) return iostat::write_error;
        if (n == 0) return iostat::ok;
        // The new bytes must overlap the window or follow it directly, and the result must fit the
        // buffer. With a window of 100 bytes at position 0, a write at 100 joins, but one at 101
        // does not: byte 100 would count as file content without ever having been loaded.
        const bool joins = pos >= win_pos_ && pos <= win_pos_ + static_cast<int64_t>(win_len_) &&
                           static_cast<std::size_t>(pos - win_pos_) + n <= capacity;
        if (!joins) {
            if (int32_t st = flush(); st != iostat::ok) return st;
            win_pos_ = pos;
            win_len_ = 0;
            // A block as large as the buffer gains nothing from it and goes straight to the file;
            // the window stays empty at pos.
            if (n >= capacity) {
                if (int32_t st = pwrite_all(pos, in, n); st != iostat::ok) return st;
                size_ = std::max(size_, pos + static_cast<int64_t>(n));
                return iostat::ok;
            }
        }
        const auto off = static_cast<std::size_t>(pos - win_pos_);
        std::memcpy(buf_.data() + off, in, n);
        if (!dirty_) {
            dirty_lo_ = off;
            dirty_hi_ = off + n;
            dirty_ = true;
        } else {
            // One range covers all unwritten parts. Writes to 10-20 and 50-60 make it 10-60; the
            // bytes between belong to the window and already equal the file's, so writing them
            // again changes nothing.
            dirty_lo_ = std::min(dirty_lo_, off);
            dirty_hi_ = std::max(dirty_hi_, off + n);
        }
        win_len_ = std::max(win_len_, off + n);
        size_ = std::max(size_, pos + static_cast<int64_t>(n));
        return iostat::ok;
    }

    int64_t size() const override { return size_; }

    int32_t truncate(int64_t length) override {
        if (!writable_) return iostat::access_denied;
        // A file that already ends there is not cut: the call changes
        // nothing, and a file system may take a file cut to nothing as one
        // being replaced and write it out when it is closed.
        if (length == size_) {
            // size_ also counts bytes that are still in the buffer, so the size of the real file
            // is asked for before the cut is left out. Unwritten bytes stay in the window for the
            // next flush.
            struct stat sb {};
            if (::fstat(fd_, &sb) == 0 && static_cast<int64_t>(sb.st_size) == length) return iostat::ok;
        }
        // The buffer goes out before the cut. Done the other way round, a later flush could write
        // bytes behind the new end and lengthen the file again.
        if (int32_t st = flush(); st != iostat::ok) return st;
        if (const int e = fsys::truncate(fd_, length, name_); e != 0) return write_status(e);
        size_ = length;
        // The window must not reach beyond the new end, or a later write could join bytes that the
        // file no longer has. With a window of 100 bytes at 1000, a cut to 1040 leaves 40 of them,
        // a cut to 900 none.
        if (win_pos_ >= length) {
            win_pos_ = length;
            win_len_ = 0;
        } else {
            win_len_ = std::min(win_len_, static_cast<std::size_t>(length - win_pos_));
        }
        return iostat::ok;
    }

    // Writes out only the changed range. The window itself stays valid, so reads can go on from
    // it.
    int32_t flush() override {
        if (!dirty_) return iostat::ok;
        dirty_ = false;  // a failed write is reported once, not at every later call
        return pwrite_all(win_pos_ + static_cast<int64_t>(dirty_lo_), buf_.data() + dirty_lo_, dirty_hi_ - dirty_lo_);
    }

    // May be called again: after the first call fd_ is -1 and the result is ok, which the
    // destructor relies on. The descriptor is given up even when something fails, and an error of
    // the flush takes precedence over one of the close.
    int32_t close() override {
        if (fd_ < 0) return iostat::ok;
        int32_t st = flush();
        if (::close(fd_) != 0 && st == iostat::ok) st = iostat::write_error;
        fd_ = -1;
        return st;
    }

    bool writable() const override { return writable_; }

    // While bytes wait in the buffer, size_ may rightly be above the size on disk, so it can only
    // grow here. With nothing waiting, the size on disk counts, and the window is cut back if the
    // file now ends inside or before it.
    void refresh() override {
        struct stat sb {};
        if (fd_ < 0 || ::fstat(fd_, &sb) != 0) return;
        const auto now = static_cast<int64_t>(sb.st_size);
        if (dirty_) {
            size_ = std::max(size_, now);
        } else {
            size_ = now;
            if (win_pos_ + static_cast<int64_t>(win_len_) > now)
                win_len_ = win_pos_ >= now ? 0 : static_cast<std::size_t>(now - win_pos_);
        }
    }

private:
    static constexpr std::size_t capacity = 64 * 1024;

    // A single pread may deliver fewer bytes than asked for or be interrupted by a signal. The
    // loop goes on through both, so that ok with got below n means the end of the file and nothing
    // else.
    int32_t pread_all(int64_t pos, uint8_t* out, std::size_t n, std::size_t& got) {
        got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out + got, n - got, pos + static_cast<int64_t>(got));
            if (r < 0) {
                if (errno == EINTR) continue;
                return iostat::read_error;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return iostat::ok;
    }

    int32_t pwrite_all(int64_t pos, const uint8_t* in, std::size_t n) {
        const int e = fsys::write_at(fd_, pos, in, n, name_);
        return e == 0 ? iostat::ok : write_status(e);
    }

    // -1 once the device is closed.
    int fd_;
    bool writable_;
    // The size as the callers see it: the file's own, extended by bytes that are still waiting in
    // the window.
    int64_t size_;
    std::vector<uint8_t> buf_;
    int64_t win_pos_ = 0;
    std::size_t win_len_ = 0;
    bool dirty_ = false;
    // Offsets into buf_, the upper one exclusive; they mean something only while dirty_ is set.
    std::size_t dirty_lo_ = 0;
    std::size_t dirty_hi_ = 0;
    std::string name_;  // the file's name, for the file layer's test seam
};

// ENOENT depends on the status. A file to be created cannot itself be the missing part, so for New
// and Unknown it must be a folder of the path; for Old it is reported as the file.
int32_t open_status(int e, OpenStatus status) {
    switch (e) {
        case ENOENT: return status == OpenStatus::Old ? iostat::file_not_found : iostat::path_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return iostat::path_not_found;
        case EEXIST: return iostat::file_exists;
        case EISDIR:
        case ENXIO:
        case ENODEV: return iostat::not_a_file;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EWOULDBLOCK: return iostat::access_denied;
        default: return iostat::open_failed;
    }
}

}  // namespace

// ---------------------------------------------------------------- opening

RecordFile::RecordFile(std::unique_ptr<ByteDevice> device, Form form, Access access, int32_t record_length)
    : device_(std::move(device)), form_(form), access_(access),
      record_length_(access == Access::Direct ? record_length : 0) {}

// A file dropped without close still gets its end mark and its buffered bytes, but the status is
// lost. A caller who must know whether the data arrived calls close first.
RecordFile::~RecordFile() {
    if (device_) close();
}

// Checked before a file is touched, so that wrong arguments neither create nor change one. The
// record length counts only for direct access, where it must lie between 1 and max_record_bytes;
// for the other kinds the constructor stores 0.
int32_t RecordFile::check_kind(Form form, Access access, int32_t record_length) {
    if (form != Form::Formatted && form != Form::Unformatted) return iostat::bad_argument;
    if (access != Access::Direct && access != Access::Sequential && access != Access::Append)
        return iostat::bad_argument;
    if (access == Access::Direct &&
        (record_length < 1 || static_cast<std::size_t>(record_length) > max_record_bytes))
        return iostat::bad_argument;
    return iostat::ok;
}

namespace {

// The flags of open(2) for a status; false for a status out of range.
bool open_flags(OpenStatus status, int& flags) {
    flags = O_RDWR | O_NONBLOCK;  // O_NONBLOCK: a pipe must not hang the open
    switch (status) {
        case OpenStatus::New: flags |= O_CREAT | O_EXCL; return true;
        case OpenStatus::Unknown: flags |= O_CREAT; return true;
        case OpenStatus::Old: return true;
    }
    return false;
}

// These errors can mean that only the writing is refused, so a second attempt for reading alone
// may succeed.
bool read_only_refusal(int e) { return e == EACCES || e == EPERM || e == EROFS || e == ETXTBSY; }

// Opens through the given routine, for reading and writing; a file that
// may not be written is still opened for reading when it is "OLD".
template <typename OpenFn>
int open_either_way(OpenFn open_fn, int flags, OpenStatus status, fsys::Fd& fd, bool& writable) {
    writable = true;
    int e = open_fn(flags, fd);
    if (e != 0 && status == OpenStatus::Old && read_only_refusal(e)) {
        // The second attempt drops O_RDWR. No creating flag is lost, because open_flags sets none
        // for Old. The device then remembers that it is read-only, and begin_write and
        // write_direct answer access_denied.
        e = open_fn(O_RDONLY | O_NONBLOCK, fd);
        writable = false;
    }
    return e;
}

}  // namespace

int32_t RecordFile::open(const std::filesystem::path& path, OpenStatus status, Form form, Access access,
                         int32_t record_length, std::unique_ptr<RecordFile>& out) {
    out.reset();
    if (int32_t st = check_kind(form, access, record_length); st != iostat::ok) return st;
    int flags = 0;
    if (path.empty() || !open_flags(status, flags)) return iostat::bad_argument;
    fsys::Fd fd;
    bool writable = true;
    const int e = open_either_way(
        [&path](int fl, fsys::Fd& f) { return fsys::open_path(path, fl, 0666, f); }, flags, status, fd, writable);
    if (e != 0) return open_status(e, status);
    return adopt(std::move(fd), writable, path, {}, form, access, record_length, out);
}

int32_t RecordFile::open_dos(std::string_view dos_path, OpenStatus status, Form form, Access access,
                             int32_t record_length, std::unique_ptr<RecordFile>& out) {
    out.reset();
    if (int32_t st = check_kind(form, access, record_length); st != iostat::ok) return st;
    int flags = 0;
    if (!open_flags(status, flags)) return iostat::bad_argument;
    fsys::Fd fd;
    bool writable = true;
    std::filesystem::path shown;
    const int e = open_either_way(
        [dos_path, &shown](int fl, fsys::Fd& f) { return fsys::open(dos_path, fl, 0666, f, &shown); }, flags, status,
        fd, writable);
    if (e != 0) {
        // Asked before the error number is looked at in any other way, so that a refused path
        // gives path_not_found for Old as well.
        if (fsys::refused(e)) return iostat::path_not_found;
        // "OLD" on anything that is not there, a folder of the path included.
        if (status == OpenStatus::Old && (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG))
            return iostat::file_not_found;
        return open_status(e, status);
    }
    return adopt(std::move(fd), writable, shown, std::string(dos_path), form, access, record_length, out);
}

// The common end of both ways to open. The descriptor passes to the FileDevice through release,
// and out is set only when everything has succeeded; both callers emptied it before, so a failure
// leaves it null.
int32_t RecordFile::adopt(fsys::Fd fd, bool writable, const std::filesystem::path& path, std::string dos_path,
                          Form form, Access access, int32_t record_length, std::unique_ptr<RecordFile>& out) {
    // The test looks at the open descriptor and not at the path, so it concerns the very file that
    // will be used. Only a regular file has the size and the positions that the record layer works
    // with.
    struct stat sb {};
    if (::fstat(fd.get(), &sb) != 0 || !S_ISREG(sb.st_mode)) return iostat::not_a_file;
    const int fl = ::fcntl(fd.get(), F_GETFL);
    // O_NONBLOCK was wanted for the open alone and is taken off before the first transfer.
    if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);

    std::unique_ptr<RecordFile> f(new RecordFile(
        std::make_unique<FileDevice>(fd.release(), writable, static_cast<int64_t>(sb.st_size), path.filename().string()),
        form, access, record_length));
    f->path_ = path;
    f->dos_path_ = std::move(dos_path);
    if (access == Access::Append) {
        // For an unformatted file this reads every record, so a damaged one fails here, before
        // anything was written to it.
        if (int32_t st = f->start_append(); st != iostat::ok) return st;
    }
    out = std::move(f);
    return iostat::ok;
}

// Works like open but on a copy of a file's bytes given by the caller; an empty vector is an empty
// file. The result can be fetched with memory_bytes as long as the file is not closed.
int32_t RecordFile::open_memory(std::vector<uint8_t> bytes, Form form, Access access, int32_t record_length,
                                std::unique_ptr<RecordFile>& out) {
    out.reset();
    if (int32_t st = check_kind(form, access, record_length); st != iostat::ok) return st;
    std::unique_ptr<RecordFile> f(
        new RecordFile(std::make_unique<MemoryDevice>(std::move(bytes)), form, access, record_length));
    if (access == Access::Append) {
        if (int32_t st = f->start_append(); st != iostat::ok) return st;
    }
    out = std::move(f);
    return iostat::ok;
}

// Append: a formatted file goes on at its end, an unformatted one in front
// of its end mark, after every record was checked.
int32_t RecordFile::start_append() {
    if (form_ == Form::Formatted) {
        pos_ = device_->size();
        return iostat::ok;
    }
    std::vector<uint8_t> scratch;
    // read_sequential moves pos_ only past a good record, so at the end it stands on the end mark,
    // or where the mark would be. The first write cuts the file there and so removes the mark. An
    // empty file leaves pos_ at 0, and begin_write then supplies the header.
    for (;;) {
        const int32_t st = read_sequential(scratch);
        if (st == iostat::end_of_file) return iostat::ok;
        if (st != iostat::ok) return st;
    }
}

// The end mark has to be written while the device is still open. The first error is the one
// returned, but the device is released in any case, and a second call gives unit_not_open.
int32_t RecordFile::close() {
    if (!device_) return iostat::unit_not_open;
    int32_t st = iostat::ok;
    if (writing_ && form_ == Form::Unformatted) st = write_end_mark();
    writing_ = false;
    const int32_t cs = device_->close();
    if (st == iostat::ok) st = cs;
    device_.reset();
    return st;
}

// Brings the buffered bytes to the file but adds no end mark; that comes with close, rewind or the
// next read. read_sequential also takes the bare end of the bytes after a whole record as the end
// of the file.
int32_t RecordFile::flush() {
    if (!device_) return iostat::unit_not_open;
    return device_->flush();
}

bool RecordFile::read_only() const { return device_ && !device_->writable(); }

const std::vector<uint8_t>* RecordFile::memory_bytes() const { return device_ ? device_->memory() : nullptr; }

// ------------------------------------------------------- sequential state

int32_t RecordFile::write_end_mark() {
    // pos_ stays on the mark instead of moving behind it: a read now finds the end there, and a
    // further write cuts at that place and replaces the mark by a record.
    const uint8_t b = end_mark;
    if (int32_t st = device_->write(pos_, &b, 1); st != iostat::ok) return st;
    // Cuts off whatever might still stand behind the mark.
    return device_->truncate(pos_ + 1);
}

// Changes a sequential file from writing to reading. The position is kept, so a read directly
// after a write gives end_of_file; rewind comes first if the records are to be read back.
int32_t RecordFile::begin_read() {
    if (!device_) return iostat::unit_not_open;
    if (access_ == Access::Direct || !writing_) return iostat::ok;
    writing_ = false;
    return form_ == Form::Unformatted ? write_end_mark() : iostat::ok;
}

// The first write after reading, rewinding or opening cuts the file at the
// current position.
int32_t RecordFile::begin_write() {
    if (!device_) return iostat::unit_not_open;
    if (!device_->writable()) return iostat::access_denied;
    // Direct records are replaced in place, so such a file is not cut. In a sequential file the
    // cut is made once, and further writes just go on at pos_.
    if (access_ == Access::Direct || writing_) return iostat::ok;
    if (form_ == Form::Unformatted) {
        // Position 0 means that not even the header has been passed, so the file is emptied and
        // gets a new header; the first record then goes to offset 1.
        if (pos_ == 0) {
            if (int32_t st = device_->truncate(0); st != iostat::ok) return st;
            const uint8_t h = header_byte;
            if (int32_t st = device_->write(0, &h, 1); st != iostat::ok) return st;
            pos_ = 1;
        } else if (int32_t st = device_->truncate(pos_); st != iostat::ok) {
            return st;
        }
    } else {
        if (int32_t st = device_->truncate(pos_); st != iostat::ok) return st;
        // The last line of the part that is kept may lack its line end. It gets one here, since
        // otherwise the new text would become part of that line: "AB" followed by a written "CD"
        // must give two lines, not "ABCD".
        if (pos_ > 0) {
            uint8_t last = 0;
            std::size_t got = 0;
            if (int32_t st = device_->read(pos_ - 1, &last, 1, got); st != iostat::ok) return st;
            if (got == 1 && last != '\n') {
                static constexpr uint8_t crlf[2] = {'\r', '\n'};
                if (int32_t st = device_->write(pos_, crlf, 2); st != iostat::ok) return st;
                pos_ += 2;
            }
        }
    }
    writing_ = true;
    return iostat::ok;
}

// Acts only at position 0 and then moves pos_ to 1, so the header is tested once after an open or
// a rewind. A file of no bytes is reported as empty and not as a bad header.
int32_t RecordFile::check_header(bool& empty) {
    empty = false;
    if (pos_ != 0) return iostat::ok;
    uint8_t h = 0;
    std::size_t got = 0;
    if (int32_t st = device_->read(0, &h, 1, got); st != iostat::ok) return st;
    if (got == 0) {
        empty = true;
        return iostat::ok;
    }
    if (h != header_byte) return iostat::bad_header;
    pos_ = 1;
    return iostat::ok;
}

// Only the position goes back; the file is cut by the next write, not here. A direct file goes
// back to record 1. After a failed end mark the position is still 0.
int32_t RecordFile::rewind() {
    if (!device_) return iostat::unit_not_open;
    next_record_ = 1;
    int32_t st = iostat::ok;
    if (writing_ && form_ == Form::Unformatted) st = write_end_mark();
    writing_ = false;
    pos_ = 0;
    return st;
}

// Looks ahead without moving the position, by the same rules as the reads.
bool RecordFile::at_end() {
    if (!device_) return true;
    if (access_ == Access::Direct) {
        // A record that has begun counts as present. With a record length of 100 and record 3
        // next, the offset is 200: a size of 200 is the end, 201 is not, and read_direct fills up
        // the rest.
        const int64_t next = (static_cast<int64_t>(next_record_) - 1) * record_length_;
        if (next >= device_->size()) device_->refresh();
        return next >= device_->size();
    }
    // begin_write cut the file at the position, so nothing lies behind the last record written.
    if (writing_) return true;
    // At position 0 the header is still unread, so the first record's byte is looked for at offset
    // 1.
    const int64_t p = (form_ == Form::Unformatted && pos_ == 0) ? 1 : pos_;
    if (p >= device_->size()) device_->refresh();
    if (p >= device_->size()) return true;
    if (form_ == Form::Formatted) return false;
    uint8_t b = 0;
    std::size_t got = 0;
    // A read error counts as the end too, so that a loop on at_end stops; the next read reports
    // the error itself.
    return device_->read(p, &b, 1, got) != iostat::ok || got == 0 || b == end_mark;
}

// ------------------------------------------------- unformatted sequential

int32_t RecordFile::read_sequential(std::vector<uint8_t>& record) {
    record.clear();
    if (int32_t st = begin_read(); st != iostat::ok) return st;
    bool empty = false;
    if (int32_t st = check_header(empty); st != iostat::ok) return st;
    if (empty) return iostat::end_of_file;

    // The segments are followed with a copy of the position. pos_ takes it over only when the
    // whole record is good, so after an error the file still stands in front of that record.
    int64_t p = pos_;
    bool first = true;
    int32_t st = iostat::ok;
    for (;;) {
        uint8_t lead = 0, tail = 0;
        std::size_t got = 0;
        if ((st = device_->read(p, &lead, 1, got)) != iostat::ok) break;
        if (got == 0) {
            // Running out of bytes between two records is a normal end, even without the end mark.
            // After a continued segment it means that the rest of the record is missing.
            st = first ? iostat::end_of_file : iostat::truncated_record;
            break;
        }
        // The mark is valid only where a record may begin. After a continued segment it is neither
        // a length nor a continuation and ends below as bad_length_byte.
        if (first && lead == end_mark) {
            st = iostat::end_of_file;
            break;
        }
        std::size_t len = 0;
        bool more = false;
        if (lead == continued) {
            len = segment_bytes;
            more = true;
        } else if (lead <= segment_bytes) {
            len = lead;
        } else {
            st = iostat::bad_length_byte;
            break;
        }
        // Tested before the buffer grows, so that a long chain of continued segments cannot make
        // it larger than the limit.
        if (record.size() + len > max_record_bytes) {
            st = iostat::record_too_large;
            break;
        }
        const std::size_t old = record.size();
        record.resize(old + len);
        if ((st = device_->read(p + 1, record.data() + old, len, got)) != iostat::ok) break;
        if (got < len) {
            st = iostat::truncated_record;
            break;
        }
        if ((st = device_->read(p + 1 + static_cast<int64_t>(len), &tail, 1, got)) != iostat::ok) break;
        if (got == 0) {
            st = iostat::truncated_record;
            break;
        }
        // Each segment repeats its first byte behind the data. A difference shows that the
        // position or the data is wrong, and the whole record is refused.
        if (tail != lead) {
            st = iostat::bad_length_byte;
            break;
        }
        // Past the data and its two length bytes: a segment of 44 bytes takes 46 in the file.
        p += static_cast<int64_t>(len) + 2;
        if (!more) break;
        first = false;
    }
    if (st != iostat::ok) {
        record.clear();
        return st;
    }
    pos_ = p;
    return iostat::ok;
}

int32_t RecordFile::write_sequential(std::span<const uint8_t> record) {
    const std::size_t n = record.size();
    if (n > max_record_bytes) return iostat::record_too_large;
    if (int32_t st = begin_write(); st != iostat::ok) return st;
    // Rounds up, with one segment for an empty record, which becomes two zero bytes. 300 bytes
    // give 3 segments of 128, 128 and 44 and take 306 bytes in the file. 256 bytes give exactly 2;
    // the last carries the length 128, which the reader accepts as a last segment, so no empty one
    // has to follow.
    const std::size_t segments = n == 0 ? 1 : (n + segment_bytes - 1) / segment_bytes;
    std::vector<uint8_t> framed(n + 2 * segments);
    std::size_t off = 0, out = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        const bool last = s + 1 == segments;
        const std::size_t len = last ? n - off : segment_bytes;
        const uint8_t lb = last ? static_cast<uint8_t>(len) : continued;
        framed[out] = lb;
        if (len > 0) std::memcpy(framed.data() + out + 1, record.data() + off, len);
        framed[out + 1 + len] = lb;
        out += len + 2;
        off += len;
    }
    // The framed record goes out in one write, and pos_ moves on only when it succeeded.
    if (int32_t st = device_->write(pos_, framed.data(), framed.size()); st != iostat::ok) return st;
    pos_ += static_cast<int64_t>(framed.size());
    return iostat::ok;
}

// ----------------------------------------------------------- direct access

int32_t RecordFile::read_direct(int32_t recno, std::vector<uint8_t>& record) {
    record.clear();
    if (recno < 1) return iostat::bad_record_number;
    // Computed in 64 bits, since record number times length can exceed 32 bits long before either
    // value does.
    const int64_t off = (static_cast<int64_t>(recno) - 1) * record_length_;
    if (off >= device_->size()) device_->refresh();
    if (off >= device_->size()) return iostat::no_record;
    // The record is filled first and then overwritten by what the file holds, so a last record cut
    // short comes back at full length: blanks at its end when formatted, zero bytes otherwise.
    record.assign(static_cast<std::size_t>(record_length_), form_ == Form::Formatted ? ' ' : 0);
    std::size_t got = 0;
    if (int32_t st = device_->read(off, record.data(), record.size(), got); st != iostat::ok) {
        record.clear();
        return st;
    }
    // Reading or writing by number also sets where the next transfer without a number goes on. At
    // the largest number it stays there instead of overflowing.
    next_record_ = recno == std::numeric_limits<int32_t>::max() ? recno : recno + 1;
    return iostat::ok;
}

// Replaces one record in place and leaves the others alone. A number beyond the end is allowed and
// lengthens the file; the records skipped read as zero bytes, in a formatted file too. A text
// longer than the record is refused, not cut.
int32_t RecordFile::write_direct(int32_t recno, std::span<const uint8_t> record) {
    if (!device_->writable()) return iostat::access_denied;
    if (recno < 1) return iostat::bad_record_number;
    if (record.size() > static_cast<std::size_t>(record_length_)) return iostat::record_too_long;
    const int64_t off = (static_cast<int64_t>(recno) - 1) * record_length_;
    int32_t st = iostat::ok;
    if (record.size() == static_cast<std::size_t>(record_length_)) {
        st = device_->write(off, record.data(), record.size());
    } else {
        // A short record is filled up to the full length, so that nothing of the record it
        // replaces remains behind it.
        std::vector<uint8_t> padded(static_cast<std::size_t>(record_length_), form_ == Form::Formatted ? ' ' : 0);
        std::copy(record.begin(), record.end(), padded.begin());
        st = device_->write(off, padded.data(), padded.size());
    }
    if (st != iostat::ok) return st;
    next_record_ = recno == std::numeric_limits<int32_t>::max() ? recno : recno + 1;
    return iostat::ok;
}

// ---------------------------------------------------------- public transfers

int32_t RecordFile::read_record(std::vector<uint8_t>& record) {
    if (!device_) return iostat::unit_not_open;
    // Without a number, a direct file is read in sequence: each success moves next_record_ on by
    // one, starting from the last record used.
    if (access_ == Access::Direct) return read_direct(next_record_, record);
    if (form_ != Form::Unformatted) return iostat::wrong_kind;
    return read_sequential(record);
}

int32_t RecordFile::read_record(int32_t recno, std::vector<uint8_t>& record) {
    if (!device_) return iostat::unit_not_open;
    if (access_ != Access::Direct) return iostat::wrong_kind;
    return read_direct(recno, record);
}

int32_t RecordFile::write_record(std::span<const uint8_t> record) {
    if (!device_) return iostat::unit_not_open;
    if (access_ == Access::Direct) return write_direct(next_record_, record);
    if (form_ != Form::Unformatted) return iostat::wrong_kind;
    return write_sequential(record);
}

int32_t RecordFile::write_record(int32_t recno, std::span<const uint8_t> record) {
    if (!device_) return iostat::unit_not_open;
    if (access_ != Access::Direct) return iostat::wrong_kind;
    return write_direct(recno, record);
}

// -------------------------------------------------------------- formatted

int32_t RecordFile::read_text_line(std::string& line) {
    // Reads in pieces of 512 bytes until a line feed turns up. pos_ is set only at the end, so a
    // failed read leaves the file in front of the same line.
    line.clear();
    if (int32_t st = begin_read(); st != iostat::ok) return st;
    int64_t p = pos_;
    if (p >= device_->size()) device_->refresh();
    if (p >= device_->size()) return iostat::end_of_file;
    uint8_t chunk[512];
    bool ended = false;
    while (!ended) {
        std::size_t got = 0;
        if (int32_t st = device_->read(p, chunk, sizeof chunk, got); st != iostat::ok) {
            line.clear();
            return st;
        }
        if (got == 0) break;  // a last line without LF
        const auto* lf = static_cast<const uint8_t*>(std::memchr(chunk, '\n', got));
        const std::size_t take = lf ? static_cast<std::size_t>(lf - chunk) : got;
        if (line.size() + take > max_record_bytes) {
            line.clear();
            return iostat::record_too_large;
        }
        line.append(reinterpret_cast<const char*>(chunk), take);
        p += static_cast<int64_t>(take);
        if (lf) {
            ++p;
            ended = true;
            // Only a CR directly before the LF belongs to the line end; one elsewhere, or at the
            // end of a last line without LF, stays in the text. "AB", CR, LF gives "AB" and moves
            // the position by 4, because p was advanced before the CR was dropped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
        }
    }
    pos_ = p;
    return iostat::ok;
}

int32_t RecordFile::write_text_line(std::string_view text) {
    if (text.size() > max_record_bytes) return iostat::record_too_large;
    if (int32_t st = begin_write(); st != iostat::ok) return st;
    // Text and line end go out in a single write, and the position moves only when it succeeds, so
    // pos_ does not come to stand between a text and its line end.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    if (int32_t st = device_->write(pos_, bytes.data(), bytes.size()); st != iostat::ok) return st;
    pos_ += static_cast<int64_t>(bytes.size());
    return iostat::ok;
}

int32_t RecordFile::read_line(std::string& line) {
    line.clear();
    if (!device_) return iostat::unit_not_open;
    if (form_ != Form::Formatted) return iostat::wrong_kind;
    if (access_ != Access::Direct) return read_text_line(line);
    // A direct record has no line end: the line is the whole record, with the blanks that fill it.
    std::vector<uint8_t> rec;
    const int32_t st = read_direct(next_record_, rec);
    if (st == iostat::ok) line.assign(rec.begin(), rec.end());
    return st;
}

int32_t RecordFile::read_line(std::string& line, std::size_t width) {
    const int32_t st = read_line(line);
    // Fills short lines with blanks up to the width but leaves longer ones whole, so the caller
    // may count on at least width characters, not on exactly that many.
    if (st == iostat::ok && line.size() < width) line.resize(width, ' ');
    return st;
}

int32_t RecordFile::write_line(std::string_view text) {
    if (!device_) return iostat::unit_not_open;
    if (form_ != Form::Formatted) return iostat::wrong_kind;
    if (access_ != Access::Direct) return write_text_line(text);
    // The limits differ by access: here the text may be no longer than the record length, and it
    // is filled with blanks; a sequential line may have up to max_record_bytes and is not filled.
    return write_direct(next_record_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// ------------------------------------------------------- item packing

RecordBuilder& RecordBuilder::put_u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

RecordBuilder& RecordBuilder::put_i16(int16_t v) {
    // Made unsigned first, so that the shift brings no sign bits in. The low byte goes first
    // whatever the machine's own order: -2 is 0xFFFE and becomes FE FF.
    const auto u = static_cast<uint16_t>(v);
    bytes_.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(u >> 8));
    return *this;
}

RecordBuilder& RecordBuilder::put_i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // Low byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
    return *this;
}

RecordBuilder& RecordBuilder::put_f32(float v) {
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
    // The bit pattern is stored, not a converted number, so get_f32 returns exactly the same
    // value. 1.0 is 0x3F800000 and becomes 00 00 80 3F.
    return put_i32(static_cast<int32_t>(std::bit_cast<uint32_t>(v)));
}

RecordBuilder& RecordBuilder::put_f64(double v) {
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    const auto u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
    return *this;
}

// Always adds exactly width bytes, so the items behind keep their places: "AB" with width 4 gives
// two blanks at the end, "ABCDE" gives "ABCD".
RecordBuilder& RecordBuilder::put_text(std::string_view text, std::size_t width) {
    const std::size_t n = std::min(width, text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.insert(bytes_.end(), width - n, ' ');
    return *this;
}

RecordBuilder& RecordBuilder::put_bytes(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Like the other routines of the cursor, it tests the remaining length first; when the record is
// too short, neither the argument nor the position changes, so the caller may try a shorter item.
int32_t RecordCursor::get_u8(uint8_t& v) {
    if (remaining() < 1) return iostat::record_too_short;
    v = rec_[off_++];
    return iostat::ok;
}

int32_t RecordCursor::get_i16(int16_t& v) {
    if (remaining() < 2) return iostat::record_too_short;
    // Put together as unsigned and only then given its sign: FE FF becomes 0xFFFE and so -2.
    const auto u = static_cast<uint16_t>(rec_[off_] | (rec_[off_ + 1] << 8));
    v = static_cast<int16_t>(u);
    off_ += 2;
    return iostat::ok;
}

int32_t RecordCursor::get_i32(int32_t& v) {
    if (remaining() < 4) return iostat::record_too_short;
    uint32_t u = 0;
    // Each byte is widened to 32 bits before the shift, so the fourth one can go up to the sign
    // bit without overflowing a signed int.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(rec_[off_ + static_cast<std::size_t>(i)]) << (8 * i);
    v = static_cast<int32_t>(u);
    off_ += 4;
    return iostat::ok;
}

int32_t RecordCursor::get_f32(float& v) {
    int32_t i = 0;
    // get_i32 does the length test and the step of 4 bytes; on failure v keeps its old value.
    if (int32_t st = get_i32(i); st != iostat::ok) return st;
    v = std::bit_cast<float>(static_cast<uint32_t>(i));
    return iostat::ok;
}

int32_t RecordCursor::get_f64(double& v) {
    if (remaining() < 8) return iostat::record_too_short;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(rec_[off_ + static_cast<std::size_t>(i)]) << (8 * i);
    v = std::bit_cast<double>(u);
    off_ += 8;
    return iostat::ok;
}

int32_t RecordCursor::get_text(std::string& text, std::size_t width) {
    if (remaining() < width) return iostat::record_too_short;
    // The blanks that put_text added stay in the text, which has exactly width characters; taking
    // them off is left to the caller.
    text.assign(reinterpret_cast<const char*>(rec_.data() + off_), width);
    off_ += width;
    return iostat::ok;
}

int32_t RecordCursor::get_bytes(std::span<uint8_t> out) {
    // The size of out says how many bytes are wanted; it is filled completely or not at all.
    if (remaining() < out.size()) return iostat::record_too_short;
    std::copy_n(rec_.begin() + static_cast<std::ptrdiff_t>(off_), out.size(), out.begin());
    off_ += out.size();
    return iostat::ok;
}

int32_t RecordCursor::skip(std::size_t n) {
    // Skipping up to exactly the end is allowed, but not past it, so off_ stays within the record
    // and remaining() cannot wrap below zero.
    if (remaining() < n) return iostat::record_too_short;
    off_ += n;
    return iostat::ok;
}
