// The unit table.
#include "framework/files/units.h"

#include <map>
#include <memory>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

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

// Makes the lines the whole new content of the formatted file on the unit
// and closes the unit. The lines go into a file beside the old one, which
// is then renamed over it; when no file can be made beside it, the old file
// is written in place.
int32_t replace_unit_lines(int32_t unit, const std::vector<std::string>& lines) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr) return iostat::unit_not_open;
    if (f->read_only()) {
        close_unit(unit);
        return iostat::access_denied;
    }
    const fs::path target = f->path();
    auto write_all = [&lines](RecordFile& file) {
        for (const std::string& line : lines) {
            if (const int32_t io = file.write_line(line); io != iostat::ok) return io;
        }
        return iostat::ok;
    };
    std::unique_ptr<RecordFile> fresh;
    fs::path beside;
    if (!target.empty()) {
        beside = target;
        beside += "." + std::to_string(::getpid()) + ".new";
        std::error_code ec;
        fs::remove(beside, ec);
        if (RecordFile::open(beside, OpenStatus::New, Form::Formatted, Access::Sequential, 0, fresh) != iostat::ok) {
            fresh.reset();
        }
    }
    if (!fresh) {
        int32_t io = f->rewind();
        if (io == iostat::ok) io = write_all(*f);
        const int32_t closed = close_unit(unit);
        return io != iostat::ok ? io : closed;
    }
    int32_t io = write_all(*fresh);
    const int32_t closed = fresh->close();
    if (io == iostat::ok) io = closed;
    close_unit(unit);
    std::error_code ec;
    if (io == iostat::ok) {
        const fs::perms perms = fs::status(target, ec).permissions();
        if (!ec) fs::permissions(beside, perms, ec);
        ec.clear();
        fs::rename(beside, target, ec);
        if (ec) io = iostat::write_error;
    }
    if (io != iostat::ok) fs::remove(beside, ec);
    return io;
}
