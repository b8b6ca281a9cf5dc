// The unit table.
#include "framework/files/units.h"

#include <cerrno>
#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "platform/win/fsys.h"

namespace {

// A function-local static: its destructor runs at program end, from main's
// return and from std::exit alike, and closes what is still open.
struct UnitTable {
    std::map<int32_t, std::unique_ptr<RecordFile>> files;
    ~UnitTable() { close_all(); }
    int32_t close_all() {
        int32_t first = iostat::ok;
        for (auto& [unit, file] : files) {
            const int32_t st = file->close();
            if (first == iostat::ok) first = st;
        }
        files.clear();
        return first;
    }
};

UnitTable& table() {
    static UnitTable t;
    return t;
}

}  // namespace

int32_t attach_unit(int32_t unit, std::unique_ptr<RecordFile> file) {
    if (unit < 0 || !file) return iostat::bad_argument;
    close_unit(unit);  // a failure to close the old file does not keep the unit from the new one
    table().files[unit] = std::move(file);
    return iostat::ok;
}

int32_t open_unit(int32_t unit, const std::filesystem::path& path, OpenStatus status, Form form, Access access,
                  int32_t record_length) {
    if (unit < 0) return iostat::bad_argument;
    close_unit(unit);
    std::unique_ptr<RecordFile> f;
    const int32_t st = RecordFile::open(path, status, form, access, record_length, f);
    if (st != iostat::ok) return st;
    table().files[unit] = std::move(f);
    return iostat::ok;
}

int32_t close_unit(int32_t unit) {
    auto& files = table().files;
    const auto it = files.find(unit);
    if (it == files.end()) return iostat::unit_not_open;
    const int32_t st = it->second->close();
    files.erase(it);
    return st;
}

RecordFile* find_unit(int32_t unit) {
    auto& files = table().files;
    const auto it = files.find(unit);
    return it == files.end() ? nullptr : it->second.get();
}

int32_t close_all_units() { return table().close_all(); }

namespace {

// Whether the file under the record file's name holds exactly these bytes;
// false when it cannot be read.
bool file_holds(const RecordFile& f, std::string_view bytes) {
    fsys::Fd fd;
    const int e = !f.dos_path().empty() ? fsys::open(f.dos_path(), O_RDONLY, 0, fd)
                  : !f.path().empty()   ? fsys::open_path(f.path(), O_RDONLY, 0, fd)
                                        : EINVAL;
    if (e != 0) return false;
    std::string held(bytes.size() + 1, '\0');
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t n = ::read(fd.get(), held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

}  // namespace

// Makes the lines the whole new content of the formatted file on the unit
// and closes the unit. The lines go into a file beside the old one, which
// is then renamed over it; when no file can be made beside it, the old file
// is written in place.
int32_t replace_unit_lines(int32_t unit, const std::vector<std::string>& lines, bool keep_same) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr) return iostat::unit_not_open;
    if (f->read_only()) {
        close_unit(unit);
        return iostat::access_denied;
    }
    std::string bytes;
    for (const std::string& line : lines) {
        if (line.size() > max_record_bytes) {
            close_unit(unit);
            return iostat::record_too_large;
        }
        bytes += line;
        bytes += "\r\n";
    }
    if (keep_same && f->memory_bytes() == nullptr && file_holds(*f, bytes)) return close_unit(unit);
    fsys::Replacement fresh;
    const int made = !f->dos_path().empty() ? fresh.begin(f->dos_path())
                     : !f->path().empty()   ? fresh.begin_path(f->path())
                                            : EINVAL;
    if (made != 0) {
        int32_t io = f->rewind();
        for (std::size_t i = 0; io == iostat::ok && i < lines.size(); ++i) io = f->write_line(lines[i]);
        const int32_t closed = close_unit(unit);
        return io != iostat::ok ? io : closed;
    }
    int e = fresh.write(bytes);
    close_unit(unit);
    if (e == 0) {
        fresh.keep_target_mode();  // a file system without modes still takes the lines
        e = fresh.commit(fsys::Sync::none);
    }
    if (e == 0) return iostat::ok;
    return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? iostat::disk_full : iostat::write_error;
}
