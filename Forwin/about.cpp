/*
 * Fetches one fixed-length record of a direct-access file and splits it into a version and a date,
 * both trimmed on the right.
 */
#include "Forwin/about.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/recfile.h"
#include "platform/win/text.h"

bool versv_record(int32_t record, VersionRecord& out) {
    out = VersionRecord{};
    if (record < 1) return false;
    std::unique_ptr<RecordFile> f;
    const std::string path = std::string(path_entry(1)) + "versv";
    if (RecordFile::open_dos(path, OpenStatus::Old, Form::Unformatted, Access::Direct, 15, f) != iostat::ok) {
        return false;
    }
    std::vector<uint8_t> rec;
    // The outcome is kept in read so that the file is closed after a failed read too; the fields
    // are taken only after a good one.
    const bool read = f->read_record(record, rec) == iostat::ok;
    f->close();
    std::string version, date;
    RecordCursor c(rec);
    if (!read || c.get_text(version, 5) != iostat::ok || c.get_text(date, 10) != iostat::ok) return false;
    out.version = std::string(text_trim_right(version));
    out.date = std::string(text_trim_right(date));
    return true;
}
