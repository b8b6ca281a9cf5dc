/*
 * Lays out an installation in a folder that serves as DOS drive C:, creates projects and positions
 * in it, and writes the files that tell the next program start what to open. The drive has to be
 * mapped first, by one of the install_enter functions, because the later steps work with DOS
 * paths. Position work points path-table entry 2 at the project's plan folder, loads the plan into
 * slot 1 (to change it) or slot 2 (to read it), goes through the records with plan_record and
 * releases the slot with Plnfre. Results come back as InstallStatus, with a German message for the
 * user.
 */
#include "framework/project/install.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <functional>
#include <memory>
#include <system_error>

#include "framework/project/batch.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/project/plan.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/compos.h"
#include "incl/skd_pos.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Records 5 to 14 hold the ten path-table entries, so 14 - 5 + 1 = 10 has to stay equal to the
// size of kEntries, which install_layout indexes with that count.
constexpr int32_t kStateRecords = 14;
constexpr int32_t kStatePathRecord = 5;     // record of path-table entry 1
constexpr int32_t kPlanPath = 2;
// Rests on kPlanPositions being a multiple of kPositnEntries; a remainder would leave the last
// plan positions without an entry in "POSITN".
constexpr int32_t kPositnRecords = kPlanPositions / kPositnEntries;
// Marks an unused entry in "POSITN"; position_create overwrites it with the position name.
constexpr std::string_view kFreeEntry = "xxxxxxxxxxxxxxxx";
constexpr std::string_view kEditorCallFile = "cpr00000.000";
constexpr std::string_view kCurrentProjectFile = "NAMPR.TXT";

// The manager's path table: entries 1 to 10 as "RECHNEN" holds them after
// the layout (entry 2 is set when a project is made current; entry 6 is
// always made "\SKELDAU\p1w\" by the programs).
constexpr std::array<std::string_view, 10> kEntries{
    kProgramFolder, "", kDatabaseFolder, kWorkFolder, kProductFolder, "\\SKELDAU\\p1w\\", "", kWorkFolder, "", ""};
// The code table of "RECHNEN": the program numbers of the suite.
constexpr std::array<std::string_view, 2> kCodes{"Q.407", "Q.318"};

// "refused" mostly means that the request does not fit the input or the present state, "failed"
// mostly that a step on files or the plan went wrong. The message goes to the user as it stands.
InstallStatus refused(std::string m) { return {install_refused, std::move(m)}; }
InstallStatus failed(std::string m) { return {install_failed, std::move(m)}; }

// DOS text from fixed-width fields is padded with blanks, so the padding goes before the
// conversion.
std::string to_utf8(std::string_view dos) { return dos_to_utf8(text_trim_right(dos)); }

std::string project_folder_of(int32_t project) { return "C:\\SKELDAU\\W" + std::to_string(project) + "\\"; }

bool exists_dos(std::string_view dos) { return fsys::exists(dos); }

// The generic category makes system_reason go through its errno table instead of falling back to
// the library's message.
std::error_code system_error_of(int err) { return std::error_code(err, std::generic_category()); }

// Copies a file of the build (a Linux path) to a DOS path, with the source's
// mode bits, through a temp file beside the target.
int copy_in(const fs::path& from, std::string_view to) {
    // The result is 0 or an errno value. Each early return leaves before commit, so a copy that
    // breaks off is not put in place of the target.
    fsys::Fd in;
    if (const int e = fsys::open_path(from, O_RDONLY, 0, in); e != 0) return e;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno;
    fsys::Replacement out;
    if (const int e = out.begin(to); e != 0) return e;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        // A read interrupted by a signal has moved no data and is simply repeated; treating it as
        // an error would abort a good copy.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (const int e = out.write(std::string_view(buf, static_cast<std::size_t>(n))); e != 0) return e;
    }
    // The mask 07777 drops the file-type bits of st_mode and keeps the permission, set-id and
    // sticky bits. The mode is set before commit, so the file appears under its final name with
    // the right mode.
    if (const int e = out.set_mode(st.st_mode & 07777); e != 0) return e;
    return out.commit(fsys::Sync::none);
}

// Every file below tree into the same place below drive C: ("SKELDAU/P1W/X"
// becomes C:\SKELDAU\P1W\X), the folders made as needed. A missing tree
// lays in nothing.
InstallStatus lay_in_tree(const fs::path& tree) {
    // The error_code overloads keep the file system calls from throwing. A failed constructor or
    // increment ends the loop just as the end of the tree does, which is why ec is looked at once
    // more after the loop.
    std::error_code ec;
    if (!fs::is_directory(tree, ec)) return {};
    for (auto it = fs::recursive_directory_iterator(tree, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Folders are not made for their own sake: a folder of the tree without a regular file
        // below it does not appear on drive C:.
        if (!it->is_regular_file(ec)) continue;
        std::string dos = "C:";
        for (const auto& part : it->path().lexically_relative(tree)) dos += "\\" + part.string();
        // Keeps the trailing backslash: "C:\SKELDAU\P1W\X" gives "C:\SKELDAU\P1W\", and a file at
        // the top of the tree gives "C:\".
        const std::string folder = dos.substr(0, dos.rfind('\\') + 1);
        if (const int e = fsys::mkdirs(folder); e != 0)
            return failed("Der Ordner " + folder + " kann nicht angelegt werden: " + system_reason(system_error_of(e)));
        if (const int e = copy_in(it->path(), dos); e != 0)
            return failed("Die Datei " + dos + " kann nicht angelegt werden: " + system_reason(system_error_of(e)));
    }
    if (ec) return failed("Der Ordner " + tree.string() + " kann nicht gelesen werden: " + system_reason(ec));
    return {};
}

// The UTF-8 text in the DOS code page; false when a character has no place
// in it or is a control character.
bool to_dos(std::string_view utf8, std::string& dos) {
    // A character without a place in the code page becomes '\0', which the test for values below
    // the blank then catches together with real control characters. The cast to unsigned matters:
    // "ä" is 0x84 and would count as negative, and so as a control character, where char is
    // signed. Empty text passes, so callers that need a name test for blank themselves.
    dos = utf8_to_dos(utf8, CodePage::cp437, '\0');
    return std::none_of(dos.begin(), dos.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

// Writes text lines (each ended by CR LF) as the whole new file.
bool write_lines(std::string_view dos, const std::vector<std::string>& lines) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(dos, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0, f) != iostat::ok)
        return false;
    // After the first failed line no more are written, but the file is still closed, and a failure
    // of close counts too, since buffered data may reach the disk only then.
    int32_t st = iostat::ok;
    for (const auto& l : lines)
        if (st == iostat::ok) st = f->write_line(l);
    const int32_t c = f->close();
    return st == iostat::ok && c == iostat::ok;
}

// Writes `count` records of a direct-access file, record n from make(n).
template <typename F>
bool write_direct(std::string_view dos, int32_t reclen, int32_t count, F make) {
    std::unique_ptr<RecordFile> f;
    if (RecordFile::open_dos(dos, OpenStatus::New, Form::Unformatted, Access::Direct, reclen, f) != iostat::ok)
        return false;
    int32_t st = iostat::ok;
    // Records count from 1, and make(n) is called in rising order, up to the first write that
    // fails.
    for (int32_t n = 1; n <= count && st == iostat::ok; ++n) {
        const std::vector<uint8_t> rec = make(n);
        st = f->write_record(n, rec);
    }
    const int32_t c = f->close();
    return st == iostat::ok && c == iostat::ok;
}

void set_entry(int32_t index, std::string_view path) {
    set_path_entry(index, path);
}

// The integer in a 5-column field of a position record; blank is 0.
int16_t field_int(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // from_chars accepts neither leading blanks nor a plus sign, hence the trimming; it stops at
    // the first character that is no digit and leaves v at 0 when there is no number at all. So "
    // -12" gives -12, "4.10" gives 4 and a blank field 0. Five digits can exceed 16 bits: "40000"
    // is clamped to 32767 instead of wrapping to a negative value.
    s = text_trim_right(s);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Path-table entries 1 to 10 from the manager's state file.
void load_path_table() {
    // Entry i lies in record i + 4, so entry 1 comes from record 5 and entry 10 from record 14.
    // The first record that cannot be read ends the loading; entries already taken over stay set.
    for (int32_t i = 1; i <= 10; ++i) {
        int32_t len = 0;
        Text<80> text;
        int32_t status = open_quiet;
        Pfadrd(i + kStatePathRecord - 1, len, text, unit_step_files, status,
               static_cast<int32_t>(kManagerStateFile.size()), kManagerStateFile);
        if (status != 0) return;
        Pfads(i, len, text);
    }
}

// A free position: name and program type blank.
bool record_free(const PlanRecord& r) {
    // Both fields must be blank: a record with a type but no name still counts as used. The
    // columns count from 1 and include both ends, so 346 to 361 are the 16 of the name and 362 to
    // 366 the 5 of the type.
    return r.slice(346, 361).find_first_not_of(' ') == std::string_view::npos &&
           r.slice(362, 366).find_first_not_of(' ') == std::string_view::npos;
}

// Makes the plan folder of a project path-table entry 2.
InstallStatus enter_plan(int32_t project) {
    // The presence of "PLANN" decides whether a project exists here. Entry 2 is changed only after
    // that test, and it stays on this project after the caller is done.
    const std::string plan = plan_folder_of(project);
    if (!exists_dos(plan + "PLANN")) return refused("Projekt " + std::to_string(project) + " ist nicht vorhanden.");
    set_entry(kPlanPath, plan);
    return {};
}

// Takes the plan of a project in slot `slot` (entry 2 becomes its plan folder).
InstallStatus load_plan(int32_t project, int32_t slot) {
    // On success the caller owes a Plnfre(slot) on every way out, as the callers here do. The plan
    // counts as loaded only when Plnlad reports no lack of memory and skd_pos also carries the
    // plan_loaded flag.
    if (auto s = enter_plan(project); !s.ok()) return s;
    Plnini();
    if (Plnlad(slot) == plan_no_memory || !skd_pos.on(plan_loaded))
        return failed("Der Plan von Projekt " + std::to_string(project) + " kann nicht gelesen werden.");
    return {};
}

InstallStatus check_project_number(int32_t number) {
    if (number < 1 || number > kMaxProject)
        return refused("Die Projektnummer muss zwischen 1 und " + std::to_string(kMaxProject) + " liegen.");
    return {};
}

std::string now_text() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    char buf[32] = {};
    // The text has 19 characters, such as "05/03/2024 14:07:09", and so fits the 25-column date
    // fields. When the time cannot be converted the result is empty, and the date stays blank.
    if (localtime_r(&t, &tm) == nullptr || std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm) == 0) return {};
    return buf;
}

// The record of a program number in "pronamew" of the work folder: file
// name (12) and long name (30); false when there is none.
bool program_name_record(int32_t recno, std::string& file_name, std::string& long_name) {
    std::unique_ptr<RecordFile> f;
    const std::string p = std::string(kWorkFolder) + "pronamew";
    if (RecordFile::open_dos(p, OpenStatus::Old, Form::Unformatted, Access::Direct, kProgramNameRecordLen, f) !=
        iostat::ok)
        return false;
    std::vector<uint8_t> rec;
    // The file is closed before the result is judged, so both outcomes release it. A record number
    // past the end comes back as false, which program_type_of takes as the end of the list.
    const bool ok = f->read_record(recno, rec) == iostat::ok;
    f->close();
    if (!ok) return false;
    RecordCursor c(rec);
    std::string short_name;
    // The fields are taken from the record in sequence, so the unused short name has to be read as
    // well to bring the cursor to the long name.
    return c.get_text(file_name, 12) == iostat::ok && c.get_text(short_name, 12) == iostat::ok &&
           c.get_text(long_name, 30) == iostat::ok;
}

// Version and date of a program number from "versv" of the program folder;
// blank when there is no record.
Text<5> program_version(const Text<5>& type) {
    const int32_t recno = program_record(type);
    std::unique_ptr<RecordFile> f;
    const std::string p = std::string(kProgramFolder) + std::string(kVersionFile);
    // A program without a record number gives less than 1; testing that first saves opening the
    // file.
    if (recno < 1 ||
        RecordFile::open_dos(p, OpenStatus::Old, Form::Unformatted, Access::Direct, kVersionRecordLen, f) != iostat::ok)
        return Text<5>();
    std::vector<uint8_t> rec;
    const bool ok = f->read_record(recno, rec) == iostat::ok;
    f->close();
    std::string version;
    if (!ok || RecordCursor(rec).get_text(version, 5) != iostat::ok) return Text<5>();
    return Text<5>(version);
}

std::string upper(std::string_view s) {
    std::string u(s);
    // toupper is defined only for unsigned char values and EOF, so characters above 127 must not
    // reach it as negative numbers.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

std::string system_reason(const std::error_code& ec) {
    // Only these two categories carry errno values here; the same number in another category would
    // mean something else, so its own message is used. The German texts are worded to follow a
    // colon, as in "... kann nicht angelegt werden: keine Berechtigung".
    if (ec.category() != std::generic_category() && ec.category() != std::system_category()) return ec.message();
    switch (ec.value()) {
    case ENOENT: return "nicht vorhanden";
    case ENOTDIR: return "ein Teil des Pfades ist kein Ordner";
    case EISDIR: return "ist ein Ordner";
    case EEXIST: return "schon vorhanden";
    case ENOTEMPTY: return "der Ordner ist nicht leer";
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case EROFS: return "schreibgeschützt";
    case ENOSPC: return "der Datenträger ist voll";
    case EDQUOT: return "das Speicherkontingent ist erschöpft";
    case EFBIG: return "die Datei wird zu groß";
    case ENAMETOOLONG: return "der Name ist zu lang";
    case ELOOP: return "zu viele symbolische Verweise";
    case EINVAL: return "ungültige Angabe";
    case EIO: return "Ein-/Ausgabefehler";
    case EMFILE:
    case ENFILE: return "zu viele offene Dateien";
    case ENOMEM: return "nicht genug Speicher";
    default: return ec.message();
    }
}

// Project 12 gives "C:\SKELDAU\W12\D1\". The trailing backslash lets callers append a file name
// directly, and project_create relies on the 11 characters of "C:\SKELDAU\" in front.
std::string plan_folder_of(int32_t project) { return project_folder_of(project) + "D1\\"; }

void install_enter(const fs::path& root) {
    // Old mappings go first, then C: is set, because the current folder and install_present both
    // depend on it. The absolute path keeps the drive valid if the process changes its working
    // directory later. In a fresh folder there is no state file yet, and the path table is left as
    // it is.
    dos_clear_drives();
    dos_set_drive('C', fs::absolute(root));
    dos_set_current('C', kWorkFolder);
    if (install_present()) load_path_table();
}

void install_enter_from_environment() {
    dos_init_from_environment();
    const auto drive = dos_drive_folder('C');
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (drive && !ec) {
        // Both paths are resolved first, so that a symbolic link on one side does not make a
        // folder inside the drive look like one outside. A relative path that begins with ".."
        // lies outside the drive, and then the work folder becomes the current one.
        const fs::path rel = fs::weakly_canonical(cwd, ec).lexically_relative(fs::weakly_canonical(*drive, ec));
        if (!ec && !rel.empty() && *rel.begin() != "..") {
            // With C: at /srv/c and the process in /srv/c/SKELDAU/P1W the result is
            // "\SKELDAU\P1W\". In the root of the drive the relative path is ".", which is skipped
            // and leaves "\".
            std::string folder = "\\";
            for (const auto& part : rel) {
                if (part == ".") continue;
                folder += part.string() + "\\";
            }
            dos_set_current('C', folder);
            return;
        }
    }
    dos_set_current('C', kWorkFolder);
}

// The manager's state file stands for the whole installation. The path goes through the DOS drive
// mapping, so the answer concerns the drive set at the moment of the call.
bool install_present() { return exists_dos(std::string(kWorkFolder) + std::string(kManagerStateFile)); }

InstallStatus install_layout(const fs::path& root, const fs::path& seed_folder) {
    std::error_code ec;
    if (root.empty()) return refused("Der Ordner der Installation ist leer.");
    if (fs::exists(root, ec) && !fs::is_directory(root, ec)) return refused(root.string() + " ist kein Ordner.");
    // The seed files are all looked for before the first folder is made, so an incomplete build
    // leaves the target untouched. Each entry holds the file name in s[0] and its DOS folder, with
    // the trailing backslash, in s[1].
    for (const auto& s : kSeedFiles) {
        if (!fs::is_regular_file(seed_folder / s[0], ec))
            return failed("Die Grunddatei " + std::string(s[0]) + " fehlt in " + seed_folder.string() +
                          " (erst bauen).");
    }
    fs::create_directories(root, ec);
    if (ec) return failed("Der Ordner " + root.string() + " kann nicht angelegt werden: " + system_reason(ec));
    // The drive has to be mapped before install_present can look into the new root; an existing
    // installation is refused before anything in it is overwritten.
    install_enter(root);
    if (install_present()) return refused("In " + root.string() + " liegt schon eine Installation.");

    for (const std::string_view folder : {kProductFolder, kProgramFolder, kDatabaseFolder, kWorkFolder}) {
        if (const int e = fsys::mkdirs(folder); e != 0)
            return failed("Der Ordner " + std::string(folder) +
                          " kann nicht angelegt werden: " + system_reason(system_error_of(e)));
    }
    for (const auto& s : kSeedFiles) {
        if (const int e = copy_in(seed_folder / s[0], std::string(s[1]) + std::string(s[0])); e != 0)
            return failed("Die Grunddatei " + std::string(s[0]) +
                          " kann nicht kopiert werden: " + system_reason(system_error_of(e)));
    }

    // The installation tree of the seed folder (masks and the like), each
    // file into its folder of the installation.
    if (const InstallStatus t = lay_in_tree(seed_folder / "install"); !t.ok()) return t;

    // The manager's state file: records 1 to 4, then the path table through
    // the framework's record routine.
    const std::string state = std::string(kWorkFolder) + std::string(kManagerStateFile);
    // Record 1 is a 2-byte number and 50 columns of text, 52 bytes; records 2 and 3 each hold
    // seven slots of number and 5-column code, 7 * 7 + 3 = 52 bytes as well. Slot i counts through
    // both records: i = 0 gives number 1 with "Q.407", i = 1 number 2 with "Q.318", and slots 2 to
    // 13 get 0 and an empty code.
    const bool state_ok = write_direct(state, kStateRecordLen, kStatePathRecord - 1, [](int32_t n) {
        RecordBuilder b;
        if (n == 1) b.put_i16(1).put_text("", 50);
        if (n == 2 || n == 3) {
            for (std::size_t k = 0; k < 7; ++k) {
                const std::size_t i = static_cast<std::size_t>(n - 2) * 7 + k;
                const bool used = i < kCodes.size();
                b.put_i16(static_cast<int16_t>(used ? i + 1 : 0)).put_text(used ? kCodes[i] : "", 5);
            }
            b.put_text("", 3);
        }
        if (n == 4) b.put_text("", kStateRecordLen);
        return b.bytes();
    });
    if (!state_ok) return failed("Die Datei RECHNEN kann nicht angelegt werden.");
    // Writes entries 1 to 10, counted from 1, while kEntries counts from 0. The records of the
    // codes must be there already, as write_direct creates the file and Pfadsw then adds to it.
    for (int32_t i = 1; i <= kStateRecords - kStatePathRecord + 1; ++i) {
        const std::string_view e = kEntries[static_cast<std::size_t>(i - 1)];
        int32_t status = 0;
        Pfadsw(i, static_cast<int32_t>(e.size()), Text<80>(e), unit_step_files, status, 1,
               static_cast<int32_t>(kManagerStateFile.size()), kManagerStateFile);
        if (status != 0) return failed("Die Datei RECHNEN kann nicht geschrieben werden.");
    }
    // The first line is the project name, blank because no project is chosen yet.
    const std::vector<std::string> nampr{" ", std::string(kProductFolder), std::string(kWorkFolder)};
    if (!write_lines(std::string(kWorkFolder) + std::string(kCurrentProjectFile), nampr))
        return failed("Die Datei NAMPR.TXT kann nicht angelegt werden.");
    // The hand-over file must exist before a program writes it.
    if (!write_lines(std::string(kWorkFolder) + std::string(kHandoverName), {}))
        return failed("Die Übergabedatei arbi kann nicht angelegt werden.");
    // Starts empty; project_create appends two lines for each project.
    if (!write_lines(std::string(kProductFolder) + std::string(kEditorCallFile), {}))
        return failed("Die Datei cpr00000.000 kann nicht angelegt werden.");
    return {};
}

InstallStatus project_create(int32_t number, std::string_view name) {
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    if (auto s = check_project_number(number); !s.ok()) return s;
    std::string dos;
    // The length is tested after the conversion, in DOS bytes, so an umlaut counts as one
    // character although it takes two bytes in UTF-8.
    if (!to_dos(name, dos) || text_trim_right(dos).empty() || dos.size() > kProjectNameLen)
        return refused("Der Projektname muss 1 bis " + std::to_string(kProjectNameLen) +
                       " darstellbare Zeichen haben.");
    const std::string folder = project_folder_of(number);
    const std::string plan = plan_folder_of(number);
    if (exists_dos(folder)) return refused("Projekt " + std::to_string(number) + " ist schon vorhanden.");
    // Makes the project folder along with the plan folder below it, so the files of both can be
    // written next.
    if (const int e = fsys::mkdirs(plan); e != 0)
        return failed("Der Projektordner kann nicht angelegt werden: " + system_reason(system_error_of(e)));

    // The name is padded to its full width with blanks; project_name cuts them off again.
    std::string nam = dos;
    nam.resize(kProjectNameLen, ' ');
    if (!write_lines(folder + "$.NAM", {nam})) return failed("Die Datei $.NAM kann nicht angelegt werden.");
    // Records of blanks are what record_free recognises as free, so a new plan begins with all its
    // positions available.
    const bool plan_ok = write_direct(plan + "PLANN", kPlanRecordLen, kPlanPositions,
                                      [](int32_t) { return std::vector<uint8_t>(kPlanRecordLen, ' '); });
    if (!plan_ok) return failed("Der Plan PLANN kann nicht angelegt werden.");
    // Each record holds kPositnEntries entries, each of them marked free, matching the blank plan
    // records one to one.
    const bool positn_ok = write_direct(plan + "POSITN", kPositnRecordLen, kPositnRecords, [](int32_t) {
        RecordBuilder b;
        for (int32_t s = 0; s < kPositnEntries; ++s) b.put_text(kFreeEntry, kPositnEntryLen);
        return b.bytes();
    });
    if (!positn_ok) return failed("Die Positionsdatei POSITN kann nicht angelegt werden.");
    // "STEUERN": line 1 the number of "POSITN" records (read "(I4)"); the
    // start-up reads lines 2 to 5 as the second control value, the first
    // single print value, the first batch integer and the fifth control value.
    const std::vector<std::string> steuern{"  " + std::to_string(kPositnRecords), "   0", "   0", "   0", "   1"};
    if (!write_lines(plan + "STEUERN", steuern))
        return failed("Die Steuerdatei STEUERN kann nicht angelegt werden.");
    // Lposnw is handed no folder, so path-table entry 2 must already point to the new plan folder
    // when it is called.
    set_entry(kPlanPath, plan);
    int32_t status = 0;
    Lposnw(unit_step_files, status, 1, Text<16>(), Text<50>(), Text<50>(), Text<5>());
    if (status != 0) return failed("Die Datei LPOSN kann nicht angelegt werden.");

    // Its lines in the editor-call file: the project folder for the editor
    // (columns 20 on) and the plan folder's "Wn" part (columns 20 to 22).
    const std::string pad(13, ' ');
    // "$NAME:" and "$PFAD:" have 6 characters and the padding 13, so the values begin in column
    // 20. For project 12 the cut after 11 characters turns "C:\SKELDAU\W12\D1\" into "W12\D1\".
    const std::string lines =
        "$NAME:" + pad + "SKELDAU\\W" + std::to_string(number) + "\r\n" + "$PFAD:" + pad + plan.substr(11) + "\r\n";
    fsys::Fd cpr;
    // O_APPEND keeps the lines of the projects created earlier. The text goes out as raw bytes,
    // which is why it carries its own CR LF.
    if (fsys::open(std::string(kProductFolder) + std::string(kEditorCallFile), O_WRONLY | O_CREAT | O_APPEND, 0666,
                   cpr) != 0 ||
        fsys::write_all(cpr.get(), lines.data(), lines.size(), kEditorCallFile) != 0)
        return failed("Die Datei cpr00000.000 kann nicht geschrieben werden.");
    return {install_ok, "Projekt " + std::to_string(number) + " \"" + std::string(name) + "\" angelegt."};
}

InstallStatus project_name(int32_t number, std::string& name) {
    if (auto s = check_project_number(number); !s.ok()) return s;
    std::unique_ptr<RecordFile> in;
    if (RecordFile::open_dos(project_folder_of(number) + "$.NAM", OpenStatus::Old, Form::Formatted, Access::Sequential,
                             0, in) != iostat::ok)
        return refused("Projekt " + std::to_string(number) + " ist nicht vorhanden.");
    std::string line;
    // A file without a readable line gives an empty name, not an error; a project is reported as
    // missing only when "$.NAM" cannot be opened.
    if (in->read_line(line) != iostat::ok) line.clear();
    in->close();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view v(line);
    // The name stays in the DOS code page, as the framework routines take it; a caller that shows
    // it converts it with to_utf8, as project_use does.
    name = std::string(text_trim_right(v.substr(0, std::min<std::size_t>(v.size(), kProjectNameLen))));
    return {};
}

InstallStatus project_use(int32_t number) {
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    std::string name;
    if (auto s = project_name(number, name); !s.ok()) return s;
    if (!exists_dos(plan_folder_of(number) + "PLANN"))
        return refused("Projekt " + std::to_string(number) + " hat keinen Plan.");
    // The name is passed on in DOS bytes, and prjsetz reports success with 1, not with 0.
    if (prjsetz('C', name, number) != 1) return failed("Das Projekt kann nicht eingestellt werden.");
    return {install_ok, "Aktuelles Projekt: " + std::to_string(number) + " \"" + to_utf8(name) + "\"."};
}

int32_t project_current() {
    Text<5> drive;
    Text<39> name;
    int32_t number = 0;
    if (prjnamr(drive, name, number) != 1) return 0;
    // A stored project whose plan has since gone counts as no current project. Callers can test
    // for 0 alone, since valid numbers begin at 1.
    return exists_dos(plan_folder_of(number) + "PLANN") ? number : 0;
}

InstallStatus project_positions(int32_t number, std::vector<PositionEntry>& positions) {
    // Cleared before the checks, so the list is empty whenever the project is refused or its plan
    // cannot be loaded.
    positions.clear();
    if (auto s = check_project_number(number); !s.ok()) return s;
    if (auto s = load_plan(number, 2); !s.ok()) return s;
    for (int32_t n = 1; n <= skd_pos.plan_count; ++n) {
        const PlanRecord* r = plan_record(n);
        if (r == nullptr || record_free(*r)) continue;
        PositionEntry e;
        e.number = n;
        e.name = Text<16>(r->slice(346, 361));
        e.type = Text<5>(r->slice(362, 366));
        e.title1 = Text<50>(r->slice(246, 295));
        // Columns 81 to 85 hold integer 13, or the program version once a
        // program stored the position.
        const std::string_view v = text_trim_right(r->slice(81, 85));
        e.date = Text<25>(r->slice(221, 245));
        // Zero bytes are turned into blanks before the blank test below; otherwise a date field
        // filled with zeros would pass for a date.
        std::replace(e.date.data(), e.date.data() + e.date.size(), '\0', ' ');
        // One sign is enough: a character other than blank or digit in the version field, the
        // value 410, or a date. "4.10" counts through its point, while "13" without a date leaves
        // the position as not yet stored.
        e.stored = v.find_first_not_of(" 0123456789") != std::string_view::npos || field_int(v) == 410 ||
                   !e.date.blank();
        positions.push_back(e);
    }
    Plnfre(2);
    return {};
}

InstallStatus program_type_of(std::string_view program, Text<5>& type) {
    if (text_trim_right(program).empty()) return refused("Der Programmname fehlt.");
    const std::string p = upper(program);
    // A program number such as "q.407" is taken over in capitals without a look into "pronamew";
    // everything else is treated as a file name, with ".EXE" added when it is lacking.
    if (p.size() == 5 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == '.' &&
        std::all_of(p.begin() + 2, p.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        type = Text<5>(p);
        return {};
    }
    const std::string want = p.ends_with(".EXE") ? p : p + ".EXE";
    // Record n belongs to program number n + 64: record 1 is "Q.65", record 343 "Q.407". The bound
    // 935 gives "Q.999", the highest number with three digits, which still fits the 5 columns of
    // the type. The first record that cannot be read ends the search.
    for (int32_t recno = 1; recno <= 999 - 64; ++recno) {
        std::string file_name, long_name;
        if (!program_name_record(recno, file_name, long_name)) break;
        if (upper(text_trim_right(file_name)) == want && !text_trim_right(file_name).empty()) {
            type = Text<5>("Q." + std::to_string(recno + 64));
            return {};
        }
    }
    return refused("Das Programm " + std::string(program) + " ist unbekannt.");
}

InstallStatus position_create(int32_t project, std::string_view name, std::string_view program, int32_t& number) {
    number = 0;
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    if (auto s = check_project_number(project); !s.ok()) return s;
    std::string dos;
    if (!to_dos(name, dos) || text_trim_right(dos).empty() || dos.size() > 16 ||
        dos.find_first_of("*?\"") != std::string::npos)
        return refused("Der Positionsname muss 1 bis 16 darstellbare Zeichen ohne *, ? und \" haben.");
    Text<5> type;
    if (auto s = program_type_of(program, type); !s.ok()) return s;
    // The choice of the free record and its writing into the plan and into
    // "POSITN" under one hold of the plan file, so that runs at the same
    // time never choose the same record.
    if (auto s = enter_plan(project); !s.ok()) return s;
    // Held until the function returns, through the writing of "POSITN" as well; a smaller scope
    // would let another run in between the two files.
    const PlanFileHold hold;
    if (!hold.held()) return failed("Der Plan von Projekt " + std::to_string(project) + " kann nicht gesperrt werden.");
    if (auto s = load_plan(project, 1); !s.ok()) return s;
    const Text<16> wanted(dos);
    int32_t free_number = 0;
    // Runs through the whole plan even after a free record is found, because the same name may
    // still stand further on. The lowest free number is kept.
    for (int32_t n = 1; n <= skd_pos.plan_count; ++n) {
        const PlanRecord* r = plan_record(n);
        if (r == nullptr) continue;
        if (Text<16>(r->slice(346, 361)) == wanted && !record_free(*r)) {
            Plnfre(1);
            return refused("Die Position " + std::string(name) + " ist schon vorhanden.");
        }
        if (free_number == 0 && record_free(*r)) free_number = n;
    }
    if (free_number == 0) {
        Plnfre(1);
        return failed("Der Plan von Projekt " + std::to_string(project) + " hat keine freie Position mehr.");
    }
    // The user name, second text and dates are not among the arguments of Plwr; they are set in
    // the shared compos before the call, so that nothing from an earlier position stands there.
    compos.user_name = Text<50>();
    compos.second_text = Text<50>();
    compos.date1 = Text<25>(now_text());
    compos.date2 = Text<25>();
    std::array<int16_t, 15> ints{};
    std::array<float, 15> reals{};
    reals[0] = 1.0F;
    Text<50> title1, title2;
    const Text<20> flags("00000000000000000000");
    if (Plwr(free_number, unit_plan, flags, ints, reals, title1, title2, Text<34>(), wanted, type) != 0) {
        Plnfre(1);
        return failed("Die Position kann nicht in den Plan geschrieben werden.");
    }
    // Releasing slot 1 also brings the changed plan back to its file, so here its result decides
    // over success, unlike on the ways out above, where nothing is to be kept.
    if (Plnfre(1) != 0) return failed("Der Plan kann nicht zurückgeschrieben werden.");

    // Its entry in "POSITN": entry s of record q is position (q - 1) * 20 + s.
    const int32_t q = (free_number - 1) / kPositnEntries + 1;
    const std::size_t s = static_cast<std::size_t>((free_number - 1) % kPositnEntries);
    std::unique_ptr<RecordFile> f;
    std::vector<uint8_t> rec;
    const std::string positn = plan_folder_of(project) + "POSITN";
    // The size test protects the writes into rec below, which reach up to the end of entry s. The
    // record is read first because its other entries have to be written back unchanged.
    if (RecordFile::open_dos(positn, OpenStatus::Old, Form::Unformatted, Access::Direct, kPositnRecordLen, f) !=
            iostat::ok ||
        f->read_record(q, rec) != iostat::ok || rec.size() != static_cast<std::size_t>(kPositnRecordLen))
        return failed("Die Positionsdatei POSITN kann nicht gelesen werden.");
    // The whole entry is blanked first, so none of the free mark is left beside the name.
    std::fill_n(rec.begin() + static_cast<std::ptrdiff_t>(s * kPositnEntryLen), kPositnEntryLen, ' ');
    const auto at = rec.begin() + static_cast<std::ptrdiff_t>(s * kPositnEntryLen);
    std::copy(wanted.view().begin(), wanted.view().end(), at);
    const int32_t st = f->write_record(q, rec);
    // close stands on the left so that it runs even when the write has failed.
    if (f->close() != iostat::ok || st != iostat::ok)
        return failed("Die Positionsdatei POSITN kann nicht geschrieben werden.");
    // Set only once both files are written; until then the caller sees 0.
    number = free_number;
    return {install_ok, "Position " + std::to_string(number) + " \"" + std::string(name) + "\" (" +
                            std::string(type.view()) + ") angelegt."};
}

namespace {

// Reads "stapcom", lets `change` change its fields and writes it back.
InstallStatus change_stapcom(const std::function<void(BatchControl&)>& change) {
    const fs::path stapcom = dos_to_linux(std::string(kProgramFolder) + "stapcom");
    // The whole control block is read, changed in memory and written back in full, so fields that
    // the callback does not touch keep their values. The unit is opened once for reading and again
    // for writing.
    BatchControl b;
    if (open_unit(unit_step_files, stapcom, OpenStatus::Old, Form::Formatted, Access::Sequential, 0) != 0 ||
        Lstapcom(b, unit_step_files) != 0)
        return failed("Die Stapelsteuerung stapcom kann nicht gelesen werden.");
    change(b);
    if (open_unit(unit_step_files, stapcom, OpenStatus::Old, Form::Formatted, Access::Sequential, 0) != 0 ||
        Sstapcom(b, unit_step_files) != 0)
        return failed("Die Stapelsteuerung stapcom kann nicht geschrieben werden.");
    return {install_ok, ""};
}

// The batch mode of the next program start, in "stapcom".
InstallStatus set_start_batch_mode(int32_t mode) {
    return change_stapcom([mode](BatchControl& b) { b.batch_mode = mode; });
}

}  // namespace

InstallStatus position_new_request(std::string_view name, std::string& argument) {
    argument.clear();
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    const int32_t project = project_current();
    if (project == 0) return refused("Es ist kein Projekt eingestellt (rzman use).");
    std::string dos;
    if (!to_dos(name, dos) || dos.size() > 16 || dos.find_first_of("*?\"") != std::string::npos)
        return refused("Der Positionsname " + std::string(name) +
                       " ist nicht möglich (1 bis 16 Zeichen, ohne \"*\", \"?\" und Anführungszeichen).");
    // A blank name is allowed here, unlike in position_create, and skips the search for
    // duplicates.
    if (!text_trim_right(dos).empty()) {
        if (auto s = load_plan(project, 2); !s.ok()) return s;
        const Text<16> wanted(dos);
        bool used = false;
        for (int32_t n = 1; n <= skd_pos.plan_count && !used; ++n) {
            const PlanRecord* r = plan_record(n);
            used = r != nullptr && !record_free(*r) && Text<16>(r->slice(346, 361)) == wanted;
        }
        Plnfre(2);
        if (used) return refused("Die Position " + std::string(name) + " ist schon vorhanden.");
    }
    // The plan slot is already released here. argument is filled only after "stapcom" is written,
    // so it stays empty when that fails; it holds the name in DOS bytes, or sixteen "X" when no
    // name was given.
    if (auto st = set_start_batch_mode(1); !st.ok()) return st;
    argument = text_trim_right(dos).empty() ? std::string(16, 'X') : dos;
    return {install_ok, ""};
}

// The hand-over of position `number` from its plan record as KALON1 writes
// it for a position it opens or hands to a batch run; the position path is
// the program that wrote it (blank: the manager). The I/O status.
static int32_t write_handover_of(int32_t number, const PlanRecord& rec, std::string_view position_path) {
    // Fills a COMPOS of its own instead of the shared compos. Path-table entry 2 must still point
    // to the position's project, as load_plan leaves it, because the hand-over is given that
    // entry.
    COMPOS p;
    p.number = number;
    p.handed_on = 1;
    p.name = Text<16>(rec.slice(346, 361));
    p.file_flags = Text<20>(rec.slice(1, 20));
    // Fifteen integers of 5 columns each: k = 0 reads columns 21 to 25, k = 12 columns 81 to 85
    // and k = 14 columns 91 to 95. Columns 81 to 85 may hold a version instead, and field_int then
    // gives the number at its beginning, or 0.
    for (std::size_t k = 0; k < 15; ++k) p.ints[k] = field_int(rec.slice(21 + 5 * k, 25 + 5 * k));
    p.title1 = Text<50>(rec.slice(246, 295));
    p.title2 = Text<50>(rec.slice(296, 345));
    p.text34 = Text<34>(rec.slice(367, 400));
    p.type = Text<5>(rec.slice(362, 366));
    p.type_index = 1;
    p.version = program_version(p.type);
    Text<14> f1, f2, f3;
    Posnsr(number, 1, f1);
    Posnsr(number, 2, f2);
    Posnsr(number, 3, f3);
    p.file1_name = f1;
    // The order is reversed against the numbers asked for: third name, second name, then the first
    // 8 characters of the first.
    p.names14 = {f3, f2, Text<14>(f1.slice(1, 8))};
    Text<30> long_name;
    int32_t status = 0;
    Prbezl(unit_program_names, p.type, long_name, status);
    p.program_title = Text<50>(long_name.view());
    p.position_path = Text<80>(position_path);
    // The length is at least 1, even for the blank path that stands for the manager; "KALON1.EXE"
    // gives 10.
    p.position_path_len = std::max<int32_t>(1, static_cast<int32_t>(position_path.size()));
    return handover_write(unit_handover, p, kPlanPath);
}

InstallStatus position_handover(std::string_view name, int32_t& number) {
    number = 0;
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    const int32_t project = project_current();
    if (project == 0) return refused("Es ist kein Projekt eingestellt (rzman use).");
    std::string dos;
    if (text_trim_right(name).empty()) return refused("Der Positionsname fehlt.");
    if (!to_dos(name, dos) || dos.size() > 16)
        return refused("Die Position " + std::string(name) + " ist nicht vorhanden.");
    if (auto s = load_plan(project, 2); !s.ok()) return s;
    const Text<16> wanted(dos);
    // A copy, because the pointer from plan_record leads into the loaded plan, which Plnfre
    // releases before the hand-over is written.
    PlanRecord rec;
    for (int32_t n = 1; n <= skd_pos.plan_count && number == 0; ++n) {
        const PlanRecord* r = plan_record(n);
        if (r != nullptr && !record_free(*r) && Text<16>(r->slice(346, 361)) == wanted) {
            number = n;
            rec = *r;
        }
    }
    Plnfre(2);
    // number doubles as the sign of a hit, which works because plan records count from 1.
    if (number == 0) return refused("Die Position " + std::string(name) + " ist nicht vorhanden.");

    const int32_t io = write_handover_of(number, rec, "");
    if (io != 0) return failed("Die Übergabedatei arbi kann nicht geschrieben werden.");
    // The program opens the position: batch mode 0 in "stapcom", whatever
    // a program left there when it ended (1 would ask for a new position,
    // 5 for a listing).
    if (auto st = set_start_batch_mode(0); !st.ok()) return st;
    return {install_ok, "Position " + std::to_string(number) + " \"" + std::string(name) + "\" übergeben."};
}

InstallStatus position_handover_batch(int32_t number) {
    if (!install_present()) return refused("Hier liegt keine Installation (zuerst: rzman init).");
    const int32_t project = project_current();
    if (project == 0) return refused("Es ist kein Projekt eingestellt (rzman use).");
    if (auto s = load_plan(project, 2); !s.ok()) return s;
    const PlanRecord* r = plan_record(number);
    const bool there = r != nullptr && !record_free(*r);
    // Copied before the slot is released, for the same reason as in position_handover; without a
    // used record an empty one stands in and is not passed on.
    const PlanRecord rec = there ? *r : PlanRecord();
    Plnfre(2);
    if (!there) return refused("Die Position " + std::to_string(number) + " ist nicht vorhanden.");
    if (write_handover_of(number, rec, "KALON1.EXE") != 0)
        return failed("Die Übergabedatei arbi kann nicht geschrieben werden.");
    // The batch control file names the position the run goes on with.
    if (auto st = change_stapcom([number, &rec](BatchControl& b) {
            b.position_number = number;
            b.position_name = Text<16>(rec.slice(346, 361));
        });
        !st.ok())
        return st;
    return {install_ok, "Position " + std::to_string(number) + " \"" + to_utf8(rec.slice(346, 361)) + "\" übergeben."};
}
