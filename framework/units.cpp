// The unit table.
#include "framework/units.h"

#include <map>
#include <memory>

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
