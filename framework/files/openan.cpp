#include "framework/files/openan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/chaiet.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/fsys.h"
#include "platform/win/text.h"

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool glob_match(std::string_view p, std::string_view s) {
    // Iterative match with backtracking to the last "*".
    std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || upper(p[pi]) == upper(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Splits a DOS path at its last separator: folder (with the separator) and name.
void split_dos(std::string_view full, std::string_view& folder, std::string_view& name) {
    const auto cut = full.find_last_of("\\/:");
    if (cut == std::string_view::npos) {
        folder = {};
        name = full;
    } else {
        folder = full.substr(0, cut + 1);
        name = full.substr(cut + 1);
    }
}

// Deletes every plain, writable, visible file of the folder whose name
// matches the pattern. Folders, read-only and hidden files stay.
void delete_matching(std::string_view full) {
    std::string_view folder, pattern;
    split_dos(full, folder, pattern);
    if (pattern.empty()) return;
    fsys::Folder dir;
    if (dir.open(folder.empty() ? std::string_view(".") : folder) != 0) return;
    std::vector<fsys::Entry> entries;
    if (dir.list(entries) != 0) return;
    for (const fsys::Entry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name[0] == '.') continue;
        if (!dos_pattern_match(pattern, name)) continue;
        struct stat st {};
        if (dir.stat(name, st) != 0 || !S_ISREG(st.st_mode)) continue;
        if ((st.st_mode & S_IWUSR) == 0) continue;
        dir.unlink(name);
    }
}

[[noreturn]] void fail(const std::string& full, int32_t io) {
    Error_Message_Openan(full, io);
    Chaiet("ENDE ");
    // Chaiet ends the process on "ENDE "; should a hook let it return, the
    // program must still not go on with an unopened unit.
    program_exit(kExitFailure);
}

bool begins_lposn(std::string_view name) {
    static constexpr std::string_view kLposn = "LPOSN";
    if (name.size() < kLposn.size()) return false;
    for (std::size_t i = 0; i < kLposn.size(); ++i)
        if (upper(name[i]) != kLposn[i]) return false;
    return true;
}

}  // namespace

bool dos_pattern_match(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (glob_match(pattern, name)) return true;
    // DOS: a name without an extension also matches a pattern that asks for
    // an empty one ("ARB*." and "ARB*.*" both match "ARB1").
    if (name.find('.') == std::string_view::npos) return glob_match(pattern, std::string(name) + ".");
    return false;
}

bool openan_full_path(int32_t path_index, int32_t name_length, std::string_view name, std::string& full) {
    if (path_index < 0 || path_index > ALLGPF::kEntries) return false;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::clamp<int32_t>(name_length, 0, 80)),
                                                name.size());
    full.clear();
    if (path_index > 0) full = path_entry(path_index);
    full.append(name.substr(0, n));
    full.resize(text_len_trim(full));
    return true;
}

void Openan(const int32_t& unit, int32_t& flag, const int32_t& name_length, std::string_view name,
            const int32_t& status, const int32_t& form, const int32_t& access, const int32_t& record_length,
            const int32_t& path_index, const int32_t& /*spare*/) {
    const int32_t incoming = flag;
    const Text<80> buffer(name.substr(0, std::min<std::size_t>(
                                             static_cast<std::size_t>(std::clamp<int32_t>(name_length, 0, 80)),
                                             name.size())));

    std::string full;
    if (!openan_full_path(path_index, name_length, buffer.view(), full)) fail(full, iostat::bad_argument);
    // A longer path would have been cut by the system and name another file.
    if (static_cast<int32_t>(full.size()) > open_max_path) fail(full, iostat::bad_argument);
    if (status < open_new || status > open_exists) fail(full, iostat::bad_argument);

    if (status == open_delete) {
        delete_matching(full);
        return;
    }

    if (status == open_exists) {
        flag = !full.empty() && fsys::exists(full) ? 1 : 0;
        return;
    }

    if (form != form_formatted && form != form_unformatted) fail(full, iostat::bad_argument);
    if (access < access_direct || access > access_append) fail(full, iostat::bad_argument);

    // One step finds, checks and opens the file. A unit stays as it was
    // when an old file is missing.
    flag = 0;
    std::unique_ptr<RecordFile> file;
    const int32_t io = RecordFile::open_dos(full, static_cast<OpenStatus>(status), static_cast<Form>(form),
                                            static_cast<Access>(access), record_length, file);
    if (io == iostat::ok) {
        attach_unit(unit, std::move(file));
        return;
    }
    if (status == open_old && (io == iostat::file_not_found || io == iostat::path_not_found)) {
        flag = 1;
        if (incoming == open_quiet) return;
    } else {
        close_unit(unit);
    }
    if (begins_lposn(buffer.view()) && io == iostat::access_denied) {
        flag = open_lposn_busy;
        return;
    }
    fail(full, io);
}

void openan_fail_transfer(int32_t unit, int32_t path_index, std::string_view name, int32_t io) {
    std::string full;
    if (!openan_full_path(path_index, static_cast<int32_t>(name.size()), name, full)) full = std::string(name);
    int32_t flag = 0;
    Closan(unit, flag);
    Error_Message_Openan(full, io);
    program_exit(kExitFailure);
}

void Closan(const int32_t& unit, int32_t& flag) {
    close_unit(unit);
    flag = 0;
}

void Closan2(const int32_t& unit, int32_t& flag, const int32_t& /*spare*/) { Closan(unit, flag); }
