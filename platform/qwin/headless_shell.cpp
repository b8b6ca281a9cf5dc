/*
 * Answers message boxes, dialogs and help boxes from a queue of scripted answers and records each
 * request as an event. load_script sorts a script into answers_ and lines_; the request methods
 * look only at the head of answers_, take it or fall back to a default, while take_line hands out
 * lines_ in order. note_mask marks the screen as due, and a later snapshot_if_due compares it with
 * the last one written and saves it. One non-recursive mutex guards this state, so a method that
 * holds it must not call another that locks it.
 */
#include "platform/qwin/headless_shell.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"

namespace {

// Only the view is cut; no text is copied. A '\r' is dropped at the end, so scripts with CR LF
// line ends parse too.
std::string_view strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<int32_t> parse_int(std::string_view s) {
    int32_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // The number must fill the whole word: for "12a" the parse stops at 'a', p differs from end
    // and the result is nullopt. An empty word, a leading '+' and a value beyond int32_t fail too.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<int32_t> parse_box_word(std::string_view w) {
    if (w == "ok") return box_ok;
    if (w == "cancel") return box_cancel;
    if (w == "yes") return box_yes;
    if (w == "no") return box_no;
    auto n = parse_int(w);
    if (n && (*n == box_ok || *n == box_cancel || *n == box_yes || *n == box_no)) return n;
    return std::nullopt;
}

// A mask file's name as part of a file name: without its path, and only
// letters, digits, '.', '_' and '-'.
std::string file_name_part(std::string_view file) {
    // Cuts after the last separator or drive colon: "C:\M\A B.MSK" leaves "A B.MSK", which becomes
    // "A_B.MSK". The test below works on bytes, so a two-byte UTF-8 letter turns into two '_'.
    const auto slash = file.find_last_of("\\/:");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::string s;
    for (const char c : file) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        s += keep ? c : '_';
    }
    return s.empty() ? std::string("_") : s;
}

std::string_view first_word(std::string_view line) {
    const auto end = line.find_first_of(" \t");
    return line.substr(0, end);
}

}  // namespace

// A quote groups only at the start of a word: ab"c d" gives the words ab"c and d". When the result
// is false, words still holds those read before the open quote.
bool shell_script_words(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') { closed = true; break; }
                // A backslash before any other character is kept as text, so a quoted "C:\dir"
                // needs no doubling.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else {
                    w += c;
                }
            }
            if (!closed) return false;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        // An empty pair of quotes is pushed as an empty word, which is how a script clears a
        // dialog field.
        words.push_back(std::move(w));
    }
    return true;
}

std::optional<ShellAnswer> parse_shell_answer(std::string_view line) {
    std::vector<std::string> w;
    if (!shell_script_words(strip(line), w) || w.empty()) return std::nullopt;
    ShellAnswer a;
    if (w[0] == "box") {
        if (w.size() != 2) return std::nullopt;
        auto v = parse_box_word(w[1]);
        if (!v) return std::nullopt;
        a.type = ShellAnswer::Type::box;
        a.answer = *v;
        return a;
    }
    if (w[0] == "dialog") {
        if (w.size() < 3) return std::nullopt;
        auto id = parse_int(w[1]);
        auto v = parse_int(w[2]);
        if (!id || !v) return std::nullopt;
        a.type = ShellAnswer::Type::dialog;
        a.dialog_id = *id;
        a.answer = *v;
        // For dialog 113 1 D "Haus 7" the list w has five words and fields becomes D and Haus 7.
        // With just three words set_fields is false and the dialog keeps its texts.
        a.set_fields = w.size() > 3;
        a.fields.assign(w.begin() + 3, w.end());
        return a;
    }
    if (w[0] == "help") {
        if (w.size() != 2) return std::nullopt;
        auto v = parse_int(w[1]);
        if (!v || (*v != help_box_button && *v != box_cancel)) return std::nullopt;
        a.type = ShellAnswer::Type::help;
        a.answer = *v;
        return a;
    }
    return std::nullopt;
}

int32_t HeadlessShell::message_box(std::string_view title, std::string_view text, BoxKind kind, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    ShellEvent e;
    e.type = ShellEvent::Type::box;
    e.kind = kind;
    e.icon = icon;
    e.title = title;
    e.text = text;
    // Only the head is looked at, which keeps the answers in script order. One that does not fit
    // blocks those behind it until a fitting request comes or reset clears the queue.
    if (!answers_.empty() && answers_.front().type == ShellAnswer::Type::box &&
        box_answer_fits(kind, answers_.front().answer)) {
        e.answer = answers_.front().answer;
        answers_.pop_front();
    } else {
        e.answer = box_default_answer(kind);
        e.defaulted = true;
        e.mismatch = !answers_.empty();
    }
    events_.push_back(e);
    return e.answer;
}

int32_t HeadlessShell::dialog(int32_t id, std::vector<std::string>& fields) {
    bool defaulted = false;
    return answer_dialog(id, fields, defaulted);
}

int32_t HeadlessShell::answer_dialog(int32_t id, std::vector<std::string>& fields, bool& defaulted) {
    std::lock_guard lock(mutex_);
    ShellEvent e;
    e.type = ShellEvent::Type::dialog;
    e.dialog_id = id;
    e.fields_in = fields;
    if (!answers_.empty() && answers_.front().type == ShellAnswer::Type::dialog &&
        answers_.front().dialog_id == id) {
        const ShellAnswer& a = answers_.front();
        e.answer = a.answer;
        if (a.set_fields) {
            // Grows the list but does not shrink it: two scripted texts for a dialog of five
            // fields replace fields 0 and 1 and leave 2 to 4.
            if (fields.size() < a.fields.size()) fields.resize(a.fields.size());
            for (std::size_t i = 0; i < a.fields.size(); ++i) fields[i] = a.fields[i];
        }
        // a refers into the queue, so it must not be used after this pop.
        answers_.pop_front();
    } else {
        e.answer = 1;
        e.defaulted = true;
        e.mismatch = !answers_.empty();
    }
    defaulted = e.defaulted;
    e.fields_out = fields;
    events_.push_back(e);
    return e.answer;
}

// Feeds one answer per round to the logic until it returns something other than dialog_stays_open.
// A scripted round uses up an answer and the first defaulted round returns, so a logic that keeps
// the dialog open cannot loop on defaults.
int32_t HeadlessShell::run_dialog(int32_t id, std::vector<std::string>& fields, DialogLogic& logic) {
    for (;;) {
        bool defaulted = false;
        const int32_t used = answer_dialog(id, fields, defaulted);
        // The logic runs without the lock: it may open further dialogs.
        const int32_t end = logic.control(used, fields);
        if (end != dialog_stays_open) return end;
        if (defaulted) {
            const int32_t closed = logic.control(box_cancel, fields);
            // A logic that stays open even on box_cancel is overruled with end code 0.
            return closed == dialog_stays_open ? 0 : closed;
        }
    }
}

namespace {

void say_snapshots_stop(const std::filesystem::path& folder) {
    std::fprintf(stderr, "Die Bildschirmbilder können nicht in den Ordner \"%s\" geschrieben werden; es "
                         "werden keine weiteren geschrieben.\n",
                 folder.string().c_str());
}

}  // namespace

int32_t HeadlessShell::help_box(const HelpBoxRequest& request) {
    std::lock_guard lock(mutex_);
    ShellEvent e;
    e.type = ShellEvent::Type::help;
    e.dialog_id = request.id;
    e.help = request;
    // Any help answer at the head fits, whatever its number; parse_shell_answer has already
    // limited scripted ones to help_box_button and box_cancel.
    if (!answers_.empty() && answers_.front().type == ShellAnswer::Type::help) {
        e.answer = answers_.front().answer;
        answers_.pop_front();
    } else {
        e.answer = help_box_button;
        e.defaulted = true;
        e.mismatch = !answers_.empty();
    }
    events_.push_back(e);
    if (!snapshot_folder_.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "help-%03d.txt", static_cast<int>(++help_snapshots_));
        std::error_code ec;
        std::filesystem::create_directories(snapshot_folder_, ec);
        std::ofstream text(snapshot_folder_ / name, std::ios::binary | std::ios::trunc);
        for (const std::string& line : request.lines) text << line << '\n';
        // Closing flushes the buffer, so that a failed write shows in the stream state tested
        // next.
        text.close();
        if (ec || !text) {
            say_snapshots_stop(snapshot_folder_);
            snapshot_folder_.clear();
        }
    }
    return e.answer;
}

void HeadlessShell::push_help(int32_t answer) {
    std::lock_guard lock(mutex_);
    ShellAnswer a;
    a.type = ShellAnswer::Type::help;
    a.answer = answer;
    answers_.push_back(std::move(a));
}

void HeadlessShell::beep() {
    std::lock_guard lock(mutex_);
    ShellEvent e;
    e.type = ShellEvent::Type::beep;
    events_.push_back(e);
}

void HeadlessShell::push_box(int32_t answer) {
    std::lock_guard lock(mutex_);
    ShellAnswer a;
    a.type = ShellAnswer::Type::box;
    a.answer = answer;
    answers_.push_back(std::move(a));
}

void HeadlessShell::push_dialog(int32_t id, int32_t answer) {
    std::lock_guard lock(mutex_);
    ShellAnswer a;
    a.type = ShellAnswer::Type::dialog;
    a.dialog_id = id;
    a.answer = answer;
    answers_.push_back(std::move(a));
}

void HeadlessShell::push_dialog(int32_t id, int32_t answer, std::vector<std::string> fields) {
    std::lock_guard lock(mutex_);
    ShellAnswer a;
    a.type = ShellAnswer::Type::dialog;
    a.dialog_id = id;
    a.answer = answer;
    a.set_fields = true;
    a.fields = std::move(fields);
    answers_.push_back(std::move(a));
}

// Lines are counted before blanks and comments are dropped, so the number returned matches the
// script text: "box ok", an empty line and "box maybe" give 3. A second load adds behind what is
// still queued.
int32_t HeadlessShell::load_script(std::string_view script) {
    std::lock_guard lock(mutex_);
    int32_t first_bad = 0;
    int32_t number = 0;
    while (!script.empty()) {
        const auto nl = script.find('\n');
        const std::string_view raw = script.substr(0, nl);
        script = nl == std::string_view::npos ? std::string_view() : script.substr(nl + 1);
        ++number;
        const std::string_view line = strip(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string_view w = first_word(line);
        if (w == "box" || w == "dialog" || w == "help") {
            auto a = parse_shell_answer(line);
            if (a) {
                answers_.push_back(std::move(*a));
            } else if (first_bad == 0) {
                first_bad = number;
            }
            // A malformed answer line ends here; it must not reach lines_, where take_line would
            // hand it out as an event.
            continue;
        }
        lines_.emplace_back(line);
    }
    return first_bad;
}

int32_t HeadlessShell::load_script_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return -1;
    return load_script(ss.str());
}

std::optional<std::string> HeadlessShell::take_line() {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return std::nullopt;
    std::string s = std::move(lines_.front());
    lines_.pop_front();
    return s;
}

std::size_t HeadlessShell::pending_lines() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::size_t HeadlessShell::pending_answers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::vector<ShellEvent> HeadlessShell::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t HeadlessShell::beeps() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : events_) n += e.type == ShellEvent::Type::beep ? 1 : 0;
    return n;
}

// Leaves answers_ and lines_ alone, so earlier events can be dropped in the middle of a script.
void HeadlessShell::clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
    missing_.clear();
}

void HeadlessShell::note_missing(const MissingText& missing) {
    std::lock_guard lock(mutex_);
    missing_.push_back(missing);
    if (missing_log_.empty()) return;
    std::ofstream log(missing_log_, std::ios::app | std::ios::binary);
    log << missing.text() << '\n';
}

std::vector<MissingText> HeadlessShell::missing() const {
    std::lock_guard lock(mutex_);
    return missing_;
}

void HeadlessShell::set_missing_log(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    missing_log_ = std::move(file);
}

void HeadlessShell::note_mask(std::string_view file, int32_t number, bool drew) {
    std::lock_guard lock(mutex_);
    if (snapshot_folder_.empty()) return;
    // A mask that drew keeps its name against later ones that did not: A-1 drew, B-2 did not, the
    // name stays A-1; if C-3 then draws, it becomes C-3.
    if (drew || !snapshot_drawn_) snapshot_mask_ = file_name_part(file) + "-" + std::to_string(number);
    snapshot_drawn_ = snapshot_drawn_ || drew;
    snapshot_due_ = true;
}

void HeadlessShell::set_snapshot_folder(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    snapshot_folder_ = std::move(folder);
    snapshot_due_ = false;
    snapshot_drawn_ = false;
    snapshots_ = 0;
    help_snapshots_ = 0;
    // Without this the first screen in a new folder would be left out when it equals the last one
    // written to the old folder.
    snapshot_cells_.clear();
}

// Works in stages so that mutex_ and the screen's mutex are not held together, and neither is held
// while the files are written.
std::optional<std::filesystem::path> HeadlessShell::snapshot_if_due() {
    std::filesystem::path folder;
    std::string mask;
    int32_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (!snapshot_due_ || snapshot_folder_.empty()) return std::nullopt;
        snapshot_due_ = false;
        snapshot_drawn_ = false;
        folder = snapshot_folder_;
        mask = snapshot_mask_;
        // Only proposed here; snapshots_ takes it over after both files are written, so an
        // unchanged screen leaves no gap in the numbering.
        number = snapshots_ + 1;
    }
    const std::shared_ptr<Screen> s = screen_shared();
    if (!s) return std::nullopt;
    std::string cells;
    Surface picture;
    {
        // Cells and surface are read under one lock, so the .txt and the .png show the same state.
        std::lock_guard g(s->mutex);
        cells = s->cells.dump_cells();
        picture = s->surface;
    }
    {
        std::lock_guard lock(mutex_);
        if (cells == snapshot_cells_) return std::nullopt;
    }
    char counter[16];
    std::snprintf(counter, sizeof counter, "%03d", static_cast<int>(number));
    const std::string stem = std::string(counter) + "-" + mask;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool written = !ec;
    if (written) {
        std::ofstream text(folder / (stem + ".txt"), std::ios::binary | std::ios::trunc);
        text << cells;
        text.close();
        written = static_cast<bool>(text) && write_png(picture, folder / (stem + ".png"));
    }
    std::lock_guard lock(mutex_);
    if (!written) {
        say_snapshots_stop(folder);
        snapshot_folder_.clear();
        return std::nullopt;
    }
    snapshots_ = number;
    snapshot_cells_ = std::move(cells);
    return folder / (stem + ".png");
}

// The snapshot folder, its counters and the log file setting stay, so a new script goes on
// numbering.
void HeadlessShell::reset() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    lines_.clear();
    events_.clear();
    missing_.clear();
}
