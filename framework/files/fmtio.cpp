/*
 * Carries formatted statements between typed values and a unit's file: the layout code makes or
 * consumes the lines, the record file stores or supplies them.
 */
#include "framework/files/fmtio.h"

int32_t unit_write(int32_t unit, const Layout& layout, std::span<const LayoutItem> items, LayoutError* error) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr) return iostat::unit_not_open;
    std::vector<std::string> lines;
    // All lines are made before the first is written, so a layout error leaves the file as it was.
    try {
        lines = layout_write(layout, items);
    } catch (const LayoutError& e) {
        if (error != nullptr) *error = e;
        return iostat::bad_field;
    }
    for (const auto& line : lines) {
        if (const int32_t io = f->write_line(line); io != iostat::ok) return io;
    }
    return iostat::ok;
}

int32_t unit_read(int32_t unit, const Layout& layout, std::span<const LayoutTarget> targets, LayoutError* error) {
    RecordFile* f = find_unit(unit);
    if (f == nullptr) return iostat::unit_not_open;
    int32_t io = iostat::ok;
    const LayoutLineSource source = [f, &io](std::string& line) {
        io = f->read_line(line);
        return io == iostat::ok;
    };
    const int32_t st = layout_read(layout, source, targets, error);
    // Comes first because layout_read sees a failed line merely as the end of the lines.
    if (io > 0) return io;
    if (st == kLayoutEnd) return iostat::end_of_file;
    return st == kLayoutOk ? iostat::ok : iostat::bad_field;
}
