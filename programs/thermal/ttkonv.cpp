#include "programs/thermal/ttkonv.h"

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "framework/files/openan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "platform/win/fsys.h"
#include "platform/win/text.h"

namespace {

constexpr std::string_view kCatalogues[] = {"..\\P14\\KLND2.$$$", "..\\P14\\KLNF2.$$$", "..\\P14\\KLNW2.$$$"};
constexpr int32_t kCatalogueUnit = 10;
constexpr int32_t kCataloguePath = 1;
// Bytes 1 to 69 of an old record are kept; the rest of the new one is "N".
constexpr std::size_t kKeptBytes = 69;
// Bytes 70 to 76 of record 1 of a file in the old layout.
constexpr std::string_view kOldMark = "0000000";
// The scratch file of the conversion in older versions.
constexpr std::string_view kScratch = "TTEMP";

CatalogueReader& reader() {
    static CatalogueReader r;
    return r;
}

int32_t read_old(RecordFile& f, int32_t recno, std::vector<uint8_t>& record) {
    return reader() ? reader()(f, recno, record) : f.read_record(recno, record);
}

void report(std::string_view dos_path, const std::string& what) {
    Error_Message(utf8_to_dos("Der Bauteilkatalog " + dos_to_utf8(dos_path) +
                              " konnte nicht in das Satzformat von 100 Bytes umgesetzt werden: " + what +
                              ". Er bleibt, wie er war."));
}

int32_t io_of_errno(int e) {
    return (e == ENOSPC || e == EDQUOT || e == EFBIG) ? iostat::disk_full : iostat::write_error;
}

}  // namespace

void set_catalogue_reader(CatalogueReader r) { reader() = std::move(r); }

int32_t convert_catalogue(std::string_view dos_path) {
    // A scratch file left by an interrupted conversion of an older version
    // goes first; one that cannot be removed is in nobody's way.
    fsys::unlink(kScratch);

    std::unique_ptr<RecordFile> old;
    if (const int32_t io = RecordFile::open_dos(dos_path, OpenStatus::Old, Form::Unformatted, Access::Direct,
                                                kOldCatalogueRecord, old);
        io != iostat::ok) {
        report(dos_path, "er kann nicht geöffnet werden (Status " + std::to_string(io) + ")");
        return io;
    }

    // Every old record, read before anything is written.
    std::string fresh;
    std::vector<uint8_t> record;
    for (int32_t n = 1;; ++n) {
        const int32_t io = read_old(*old, n, record);
        if (io == iostat::no_record || io == iostat::end_of_file) break;
        if (io != iostat::ok) {
            report(dos_path, "Satz " + std::to_string(n) + " kann nicht gelesen werden (Status " + std::to_string(io) +
                                 ")");
            return io;
        }
        record.resize(kOldCatalogueRecord, 0);
        fresh.append(reinterpret_cast<const char*>(record.data()), kKeptBytes);
        fresh.append(kCatalogueRecord - kKeptBytes, 'N');
    }
    old->close();

    fsys::Replacement out;
    int e = out.begin(dos_path);
    if (e == 0) e = out.write(fresh);
    if (e == 0) e = out.keep_target_mode();
    if (e == 0) e = out.commit();
    if (e != 0) {
        const int32_t io = io_of_errno(e);
        report(dos_path, "die neue Datei kann nicht geschrieben werden (Status " + std::to_string(io) + ")");
        return io;
    }
    return iostat::ok;
}

int32_t Ttkonv(std::string_view name) {
    const std::string_view path = text_trim_right(name);
    if (path.empty() || static_cast<int32_t>(path.size()) > kTtkonvMaxName) {
        report(path, "der Name ist leer oder länger als " + std::to_string(kTtkonvMaxName) + " Zeichen");
        return iostat::bad_argument;
    }
    return convert_catalogue(path);
}

void Ttest() {
    for (const std::string_view name : kCatalogues) {
        const auto len = static_cast<int32_t>(name.size());
        int32_t flag = 0;
        Openan(kCatalogueUnit, flag, len, name, open_exists, form_unformatted, access_direct, kOldCatalogueRecord,
               kCataloguePath, 0);
        if (flag != 1) continue;
        // Only record 1 is read: "OLD" also opens a catalogue that may not
        // be written, which "UNKNOWN" would refuse (and end the program).
        flag = 0;
        Openan(kCatalogueUnit, flag, len, name, open_old, form_unformatted, access_direct, kOldCatalogueRecord,
               kCataloguePath, 0);
        if (flag != 0) continue;
        std::vector<uint8_t> first;
        RecordFile* f = find_unit(kCatalogueUnit);
        const bool old_layout = f != nullptr && f->read_record(1, first) == iostat::ok &&
                                first.size() >= kOldCatalogueRecord &&
                                std::string_view(reinterpret_cast<const char*>(first.data()) + kKeptBytes,
                                                 kOldMark.size()) == kOldMark;
        Closan(kCatalogueUnit, flag);
        std::string full;
        if (old_layout && openan_full_path(kCataloguePath, len, name, full)) convert_catalogue(full);
    }
}
