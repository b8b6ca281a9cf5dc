/*
 * Two threads meet here in the posted-event record. On the shell side, window messages and menu
 * commands are either posted to the record or carried out at once. On the program side, qwpump
 * fetches one event per poll, and Reakbd loops over it until a key, a click or an end code can go
 * back to field input through key, skd_mqw and mskcom. Mouse data takes its own path: the message
 * is noted in the record and read later through qwmouse, reamau and Lmdrag, which turn it into a
 * position in skd_mqw. The headless part at the end feeds the same two entry points from a script.
 */
#include "framework/input/qwpump.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "framework/files/layout.h"
#include "framework/screen/lmstat.h"
#include "Forwin/menu.h"
#include "Forwin/winsetup.h"
#include "incl/loadcomm.h"
#include "incl/loadmenu.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/omnilib/omnilib.h"
#include "platform/qwin/clipboard.h"
#include "platform/qwin/keys.h"
#include "platform/qwin/shell.h"
#include "platform/res/res.h"
#include "platform/win/calculator.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"
#include "platform/win/profile.h"

WindowHooks window_hooks;
ProjectDialogState project_dialog;

// The static inside the function is built at the first call, so hooks can be put in during
// start-up whatever the order in which globals are constructed.
InputHooks& input_hooks() {
    static InputHooks hooks;
    return hooks;
}

namespace {

// Bounds one idle wait of qwpump. With 100 ms, Reakbd refreshes the clock and looks at the mouse
// about ten times a second while nothing is posted.
std::atomic<int64_t> g_poll_timeout_ms{100};
// Not owned: whoever installs a list must keep it alive until another one, or null, is set. Null
// means that no list is open.
ReakbdList* g_list = nullptr;
std::function<void()> g_rebind;
std::function<int64_t()> g_now_ms;
std::function<void()> g_pause;
ChildKeys g_child_keys;

bool list_open() { return g_list != nullptr && g_list->open(); }

// Extents of the text area in pixels (640 x 350 before any set-up).
int32_t text_xmax() {
    // The set-up gives the last pixel, not a width, so the fallback takes one off: xpixels 640
    // gives 639. Code that needs the width adds the one again.
    if (skd_mqw.text_right > 0) return skd_mqw.text_right;
    return skd_mqw.xpixels > 0 ? skd_mqw.xpixels - 1 : 639;
}
int32_t text_ymax() {
    if (skd_mqw.text_bottom > 0) return skd_mqw.text_bottom;
    return skd_mqw.ypixels > 0 ? skd_mqw.ypixels - 1 : 349;
}

// Keeping the pixel inside the area also bounds the cell computed from it in Reakbd to rows 1 to
// 25 and columns 1 to 80.
void clamp_mouse() {
    skd_mqw.mouse_x = std::clamp(skd_mqw.mouse_x, 0, text_xmax());
    skd_mqw.mouse_y = std::clamp(skd_mqw.mouse_y, 0, text_ymax());
}

// Saturates instead of wrapping: a difference of 40000 becomes 32767, not a negative step.
int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// A text of at most n bytes, up to its first NUL.
std::string_view up_to_nul(std::string_view s, std::size_t n) {
    s = s.substr(0, std::min(n, s.size()));
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// Relies on utf8_decode moving pos past what it read. An empty text counts as valid.
bool valid_utf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (!utf8_decode(s, pos)) return false;
    }
    return true;
}

// One real number read list-directed: leading blanks skipped, the value
// ends at a blank, a comma, a slash or the end; nothing else may follow it
// but blanks.
bool read_real(std::string_view s, float& value) {
    // A comma or slash ends the number and what stands behind it is not looked at: "3,4" gives 3,
    // and so does "3 ,4", while "3 4" is refused because a second word follows the blank.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return false;
    std::size_t e = s.find_first_of(" ,/", b);
    if (e == std::string_view::npos) e = s.size();
    const std::string word(s.substr(b, e - b));
    // Empty when the first character that is not a blank is already a comma or slash, as in ",5".
    if (word.empty()) return false;
    if (e < s.size() && s[e] == ' ' && s.find_first_not_of(' ', e) != std::string_view::npos) {
        const std::size_t n = s.find_first_not_of(' ', e);
        if (s[n] != ',' && s[n] != '/') return false;
    }
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // strtof must use up the whole word, so "12x" is refused. An overflow gives infinity and is
    // refused as well, and value keeps its old content in each failing case.
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Fills exactly len characters, cutting a longer text and padding a shorter one with blanks; field
// must hold at least len. The unsigned character matters: as signed values, letters above 127
// could be negative, fall below 32 and be blanked.
void put_field(std::span<char> field, std::size_t len, std::string_view text) {
    for (std::size_t i = 0; i < len; ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        field[i] = c < 32 ? ' ' : static_cast<char>(c);
    }
}

// The paste into the open field: the exchange text (window character set)
// is converted to the DOS code page and put into the field.
void paste_into_field(std::span<char> field, std::size_t len, std::string_view exchange) {
    // The field is blanked before the number has been read, so this copy is what a failed paste
    // puts back.
    const std::string saved(field.data(), len);
    std::fill_n(field.begin(), len, ' ');
    const std::string dos = ansi_to_dos(up_to_nul(exchange, kExchangeLen));
    // A text field takes the characters as they are; the steps below serve number fields.
    if (mskcom.text_field == 1) {
        put_field(field, len, dos);
        return;
    }
    std::string number = dos;
    char separator = '.';
    punkt_line(separator);
    // Must come before read_real, which stops at a comma. With a decimal comma, "2,5" becomes
    // "2.5"; left alone it would be read as 2.
    if (separator != '.') std::replace(number.begin(), number.end(), separator, '.');
    float value = 0.0f;
    std::string written;
    bool ok = read_real(number, value);
    if (ok) {
        const std::string format(text_trim_right(loadmenu.number_format.view()));
        // Steps over the bracket and blanks to the first edit letter: "(I5)" is an integer format,
        // "(F8.2)" is not.
        const std::size_t letter = format.find_first_not_of("( ");
        const bool integer = letter != std::string::npos && (format[letter] == 'I' || format[letter] == 'i');
        // A format that cannot be applied raises LayoutError. It is treated like a text that does
        // not read, so the field is restored and the exception does not leave Reakbd.
        try {
            if (integer) {
                // Halves go away from zero, 2.5 to 3 and -2.5 to -3. The bound of 2.0e9 lies below
                // the largest int32_t, 2147483647, so the cast that follows is always in range.
                const double r = std::round(static_cast<double>(value));
                ok = std::fabs(r) < 2.0e9;
                if (ok) written = fmt_line(format, static_cast<int32_t>(r));
            } else {
                written = fmt_line(format, value);
            }
        } catch (const LayoutError&) {
            ok = false;
        }
    }
    if (!ok) {
        std::copy(saved.begin(), saved.end(), field.begin());
        return;
    }
    put_field(field, len, written);
}

int64_t now_ms() {
    if (g_now_ms) return g_now_ms();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void pause_a_little() {
    if (g_pause) {
        g_pause();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// For files opened here, hence the Linux path. open_help passes the DOS path on to the viewer
// instead.
std::filesystem::path help_path(std::string_view file) {
    const std::string dos = help_root() + "\\" + std::string(file);
    return dos_to_linux(dos);
}

std::function<void(const std::string&)>& help_viewer() {
    static std::function<void(const std::string&)> v;
    return v;
}

void open_help(std::string_view file) {
    const std::string dos = help_root() + "\\" + std::string(file);
    if (help_viewer()) {
        help_viewer()(dos);
        return;
    }
    shell().message_box(res_string(res_help_title), res_fill(res_string(res_help_missing), dos_to_utf8(dos)),
                        BoxKind::ok);
}

// Runs on the shell thread and does not touch the field itself: it takes the text qwpump handed
// over at its last poll. Reakbd puts a NUL at the field's length, so the copy ends there.
void copy_command() {
    std::string text(up_to_nul(posted_events().exchange_text(), kExchangeLen - 1));
    if (!clipboard().set_text(dos_to_utf8(text))) {
        shell().message_box("CHYBA !!!", "Otvorenie Clipboardu", BoxKind::ok);
    }
}

void paste_command() {
    std::string text;
    switch (clipboard().get_text(text)) {
        // Nothing is posted, so the open field does not notice the command.
        case ClipboardRead::no_text:
            return;
        // The paste is posted without a new text, so Reakbd still goes through its paste branch
        // and then returns Enter.
        case ClipboardRead::cannot_open:
            posted_events().post(13, 0, event_kind_paste, 110);
            return;
        case ClipboardRead::text: {
            // One rule for whatever the clipboard holds: UTF-8 from the
            // shell (a text that is no valid UTF-8 is taken byte for byte as
            // the window character set), then the text up to its first NUL
            // or line break, cut to 80 characters.
            std::string ansi = valid_utf8(text) ? utf8_to_ansi(text) : text;
            // The explicit length 3 is needed: built from the literal alone, the view would end at
            // its leading NUL and be empty.
            const std::size_t end = ansi.find_first_of(std::string_view("\0\r\n", 3));
            if (end != std::string::npos) ansi.resize(end);
            // The cut comes after the conversion, so it counts characters of the window set and
            // cannot split a UTF-8 sequence.
            if (ansi.size() > static_cast<std::size_t>(kExchangeLen)) ansi.resize(kExchangeLen);
            // Text and event go in through one call, so the poll that sees the paste also gets its
            // text.
            posted_events().post_with_text(ansi, 13, 0, event_kind_paste, 110);
            return;
        }
    }
}


void about_command() {
    // The number written in the program number from its third character on.
    int32_t n = 0;
    // Characters that are not digits are passed over: "AB070" gives 70, and "AB1 2" gives 12. With
    // no digit n stays 0.
    for (int32_t i = 3; i <= 5; ++i) {
        const char c = window_hooks.program_number(i);
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    }
    AboutSkeldauQuickWinDlg(0, n - 64);
}

// The desktop's calculator; a box when there is none.
void calculator_command() {
    std::string reason;
    switch (start_calculator(reason)) {
        case CalculatorStart::started: return;
        case CalculatorStart::none:
            shell().message_box(res_string(res_calculator_title), res_string(res_calculator_missing), BoxKind::ok);
            return;
        case CalculatorStart::failed:
            shell().message_box(res_string(res_calculator_title),
                                res_fill(res_string(res_calculator_failed), reason), BoxKind::ok);
            return;
    }
}

void program_help_command() {
    const std::string number(text_trim_right(window_hooks.program_number.view()));
    // The trimmed program number is the section looked up; onld0000.hlp is the default when it has
    // no entry.
    const std::string file =
        profile_get_string(help_path("hilfdex.ini"), number, "name", "onld0000.hlp", 80);
    open_help(file);
}

}  // namespace

void set_help_viewer(std::function<void(const std::string& dos_path)> viewer) { help_viewer() = std::move(viewer); }

// --- program thread --------------------------------------------------------

void set_poll_timeout(std::chrono::milliseconds timeout) { g_poll_timeout_ms.store(timeout.count()); }

// The three results are written just when 1 is returned, so a caller must preset them before each
// call, as Reakbd and Lmtama do.
int32_t qwpump(int32_t& scan, int32_t& character, int32_t& kind, std::span<char> exchange) {
    EventRecord& record = posted_events();
    record.begin_poll(up_to_nul(std::string_view(exchange.data(), exchange.size()), kExchangeLen));
    PolledEvent ev;
    std::string text;
    if (!record.wait(ev, text, std::chrono::milliseconds(g_poll_timeout_ms.load()))) return 0;
    scan = ev.scan;
    character = ev.character;
    kind = ev.kind;
    // An empty span has to be ruled out first, since its size minus one would wrap to a huge
    // count. One place is kept back for the NUL.
    if (ev.ready != 0 && !exchange.empty()) {
        const std::size_t n = std::min(text.size(), exchange.size() - 1);
        std::copy_n(text.begin(), n, exchange.begin());
        exchange[n] = '\0';
    }
    return 1;
}

void set_reakbd_list(ReakbdList* list) { g_list = list; }
void set_rebind_hook(std::function<void()> hook) { g_rebind = std::move(hook); }

void Reakbd(int32_t& key, std::span<char> text, const int32_t& length) {
    SKD_MQW& m = skd_mqw;
    // The normal state; the clicks that leave the field change it to 2 before returning.
    m.mask_state = 1;
    int32_t repeated = 0;
    // No button state equals -1, so a button already down on entry counts as a new click, not as a
    // held one.
    int32_t last_state = -1;
    const std::size_t len = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size())));

    // The field text for the copy command: 80 characters, a NUL behind the
    // field's length.
    std::array<char, kExchangeLen + 1> exchange{};
    std::fill_n(exchange.begin(), kExchangeLen, ' ');
    std::copy_n(text.begin(), std::min<std::size_t>(len, kExchangeLen), exchange.begin());
    exchange[std::min<std::size_t>(len, kExchangeLen)] = '\0';
    m.field_row = mskcom.row;
    m.field_col = mskcom.first_column;

    for (;;) {
        Lmtime();
        int32_t scan = 0, character = 0, kind = 0;
        bool mouse_came = false;
        // Reset at every pass, because many branches go on with the loop and a value from an
        // earlier pass would pick the wrong path below.
        key = 0;
        if (qwpump(scan, character, kind, exchange) == 1) {
            if (kind == event_special_timer) continue;
            if (kind == event_kind_project_switched) {
                kind = 1;
                m.project_changed = 1;
            } else if (kind == event_kind_rebind) {
                if (input_hooks().save) input_hooks().save();
                if (g_rebind) g_rebind();
                continue;
            } else if (kind == event_kind_mouse) {
                // Just a mark: the coordinates stay in the record, and Lmdrag fetches them further
                // down.
                mouse_came = true;
            } else if (kind == event_kind_paste) {
                // Changes the caller's text in place. Kind 1 then sends the event down the key
                // path, where the posted character 13 becomes the returned Enter.
                paste_into_field(text, len, std::string_view(exchange.data(), kExchangeLen));
                kind = 1;
            } else if (kind == event_kind_load_positive) {
                // The posted kind is negative, so without this change the event would be taken for
                // "no key" and end in the mouse part, losing its Enter.
                kind = 1;
                loadmenu.reference = 1;
            } else if (kind == event_kind_load_negative) {
                kind = 1;
                loadmenu.reference = -1;
            }
            // Until the key part sets the real character, key holds the event's kind and serves to
            // choose the path: below 1 means that no key came and the mouse is looked at.
            key = kind;
        }

        if (key < 1 || mouse_came) {
            int16_t dx = 0, dy = 0, button = 0;
            if (m.mouse_switch == 1) Lmdrag(dx, dy, button);
            const int32_t state = button;
            // With a list open, a held button goes on, since the highlight follows it and choose
            // is told about the repetition.
            if (!list_open() && state == last_state && state > 0) continue;  // a held button
            repeated = state == last_state ? 1 : 0;
            last_state = state;
            m.click_state = state;
            const bool moved = m.mouse_x != m.last_mouse_x || m.mouse_y != m.last_mouse_y;
            if (state == 0) {
                // Clearing the flag on release lets Lmtast run its hold test again at the next
                // press.
                m.click_consumed = 0;
                if (!moved) continue;
            }
            clamp_mouse();
            if (m.mouse_switch == 1) {
                // Multiplied before dividing to keep the precision. With 640 x 350 pixels, x 79
                // gives 6320 / 640 = 9 and so column 10, x 80 gives column 11, and y 349 gives row
                // 25.
                m.cursor_row = 25 * m.mouse_y / (text_ymax() + 1) + 1;
                m.cursor_col = m.mouse_x * 80 / (text_xmax() + 1) + 1;
            }
            m.last_mouse_x = m.mouse_x;
            m.last_mouse_y = m.mouse_y;
            const int32_t entry = list_open() ? g_list->entry_at(m.cursor_row, m.cursor_col) : 0;
            if (entry > 0) g_list->follow(entry);
            if (state == 0) continue;  // movement only

            // Tested before the list, so the status line answers clicks while a list is open.
            if (m.cursor_row == 25) {
                // A button held here would otherwise switch clock and date back and forth at every
                // pass.
                if (repeated != 0) continue;
                if (m.cursor_col <= 10) {
                    // Swaps the two modes: 0 becomes 1 and 1 becomes 0.
                    int32_t mode = std::abs(m.clock_mode - 1);
                    Lmgpma(1, mask_item_clock_mode, mode);
                    continue;
                }
                if (m.cursor_col >= 71 && m.cursor_col <= 75) {
                    m.scan_code = 73;
                    key = 0;
                    return;
                }
                if (m.cursor_col >= 76) {
                    mskcom.end_code = 1;
                    m.mask_state = 2;
                    key = 0;
                    return;
                }
                continue;
            }
            if (list_open()) {
                if (entry > 0) {
                    const int32_t k = g_list->choose(entry, true, repeated != 0);
                    if (k >= 0) {
                        key = k;
                        return;
                    }
                    continue;
                }
                if (repeated != 0) continue;
                // A result of 0 falls through on purpose: a click beside the list is then handled
                // like one elsewhere in the mask.
                if (const int32_t bar = g_list->bar_click(); bar != 0) {
                    if (bar == 1) continue;
                    key = 0;
                    return;
                }
            }
            if (state == 2) {
                m.scan_code = 28;
                key = 13;
                return;
            }
            m.mask_state = 2;
            mskcom.end_code = (mskcom.row == 25 && mskcom.first_column == 76) ? 5 : 4;
            key = 0;
            return;
        }

        // A key.
        repeated = 0;
        m.scan_code = scan;
        // For a kind above 1 the character is dropped, and scan_code, set just before, is what
        // tells the caller which key it was.
        key = kind > 1 ? 0 : character;
        if (key != 13 || !list_open()) return;
        // Enter takes the entry under the cursor cell, which the mouse may have moved. Without an
        // entry there, the key goes back as a plain 13.
        const int32_t entry = g_list->entry_at(m.cursor_row, m.cursor_col);
        if (entry <= 0) return;
        const int32_t k = g_list->choose(entry, false, false);
        if (k >= 0) {
            key = k;
            return;
        }
    }
}

void Lmtama() {
    Lmtime();
    // Stays filled with NULs, so the text handed to the shell during this wait is empty.
    std::array<char, kExchangeLen + 1> exchange{};
    for (;;) {
        int32_t scan = 0, character = 0, kind = 0;
        // Kinds of zero or below do not end the wait, which includes the negative load-reference
        // kinds.
        if (qwpump(scan, character, kind, exchange) == 1 && kind > 0 && kind != event_kind_mouse &&
            kind != event_special_timer && kind != event_kind_rebind) {
            return;
        }
        if (skd_mqw.mouse_switch == 1) {
            int16_t dx = 0, dy = 0, button = 0;
            Lmdrag(dx, dy, button);
            skd_mqw.last_mouse_x = skd_mqw.mouse_x;
            skd_mqw.last_mouse_y = skd_mqw.mouse_y;
            if (button > 0) return;
        }
    }
}

void Lmtast(int32_t& button) {
    Lmtime();
    int16_t dx = 0, dy = 0, b = 0;
    reamau(dx, dy, b);
    if (b > 0 && skd_mqw.click_consumed == 0) {
        // The first wait takes 1 to 2 seconds and the later ones start just after a full second,
        // so they take nearly 2 each: about 9 to 10 seconds in all before the press counts as
        // consumed.
        for (int32_t i = 0; i < 5; ++i) {
            wdelay(2);
            reamau(dx, dy, b);
            if (b == 0) {
                button = 0;
                return;
            }
        }
        skd_mqw.click_consumed = 1;
    }
    button = b;
}

void set_wdelay_clock(std::function<int64_t()> now, std::function<void()> pause) {
    g_now_ms = std::move(now);
    g_pause = std::move(pause);
}

// Started at 5.9 s with n 2, it ends when the clock reaches 7.0 s, after 1.1 s. An n of zero or
// less returns at once.
void wdelay(const int16_t& n) {
    // Whole seconds: the second in which the wait starts counts as begun.
    const int64_t start = now_ms() / 1000;
    while (now_ms() / 1000 - start < n) pause_a_little();
}

void qwmouse(int32_t& x, int32_t& y, int32_t& state) {
    EventRecord& record = posted_events();
    const MouseMessage msg = record.last_mouse();
    // A noted message goes before the pointer query, so a short click between two calls is still
    // seen after the button is up.
    if (msg.message != mouse_message_none) {
        x = msg.x;
        y = msg.y;
        switch (msg.message) {
            // The left button must be the sole bit set in wparam. Other values give -1, which
            // reamau reports as movement with button 0.
            case msg_mouse_move: state = msg.wparam == mk_left_button ? 1 : -1; break;
            case msg_left_down: state = 1; break;
            // The right button counts when it is released; its press message falls to the default
            // and gives 0.
            case msg_right_up: state = 2; break;
            default: state = 0; break;
        }
    } else {
        const PointerState p = record.query_pointer();
        x = p.x;
        y = p.y;
        state = p.left_down ? 1 : (p.right_down && p.right_pressed ? 2 : 0);
    }
    // Makes a message count once. Left in place, one click would be reported again at every call.
    record.clear_last_mouse();
}

void reamau(int16_t& dx, int16_t& dy, int16_t& button) {
    int32_t x = 0, y = 0, state = 0;
    qwmouse(x, y, state);
    // With state 0 the new coordinates are ignored, so a resting pointer read by query does not
    // shift the stored position.
    if (state == 0) {
        dx = dy = button = 0;
        return;
    }
    // Relative to the stored position, which is not changed here: Lmdrag adds the step afterwards,
    // while Lmtast reads the button and leaves the position alone.
    dx = to16(x - skd_mqw.mouse_x);
    dy = to16(y - skd_mqw.mouse_y);
    button = to16(state > 0 ? state : 0);
}

void Lmdrag(int16_t& dx, int16_t& dy, int16_t& button) {
    dx = dy = button = 0;
    if (skd_mqw.mouse_switch == 1) reamau(dx, dy, button);
    skd_mqw.mouse_x += dx;
    skd_mqw.mouse_y += dy;
    clamp_mouse();
}

void Belmsk(const int32_t& n) {
    for (int32_t i = 0; i < n; ++i) shell().beep();
}

// --- shell thread ----------------------------------------------------------

int32_t child_window_message(int32_t msg, uint32_t wparam, int64_t lparam) {
    EventRecord& record = posted_events();
    switch (msg) {
        case msg_timer:
            record.post_timer();
            return 0;
        case msg_mouse_move:
        case msg_left_down:
        case msg_left_up:
        case msg_right_down:
        case msg_right_up: {
            MouseMessage m;
            m.message = msg;
            m.wparam = wparam;
            // lparam packs both coordinates, x in the low 16 bits and y in the next 16: 0x00C80064
            // gives x 100 and y 200.
            m.x = static_cast<int32_t>(lparam & 0xFFFF);
            m.y = static_cast<int32_t>((lparam >> 16) & 0xFFFF);
            record.post_mouse(m);
            return 0;
        }
        default:
            break;
    }
    // The key table keeps a note between messages, so key messages must come through here in the
    // order they occurred.
    const KeyEffect e = g_child_keys.effect({msg, wparam, lparam});
    switch (e.type) {
        case KeyEffect::Type::post:
            record.post(e.scan, e.character, e.kind, e.ready);
            return 0;
        case KeyEffect::Type::command:
            // A gated command whose menu item is grey is not run, yet 0 is returned, so the
            // keystroke is used up and does not reach the shell's own handling.
            if (!e.gated || !menu_item_grey(e.command)) frame_window_command(e.command);
            return 0;
        case KeyEffect::Type::none:
            return 0;
        case KeyEffect::Type::pass:
            return 1;
    }
    return 1;
}

int32_t frame_window_command(int32_t id) {
    EventRecord& record = posted_events();
    switch (id) {
        case 108:
        case ready_close:
            record.post(27, 0, event_kind_character, ready_close);
            return 0;
        case 109: copy_command(); return 0;
        case 110: paste_command(); return 0;
        case 111:
            record.post(59, 112, event_kind_extended, 111);
            return 0;
        case 112: open_help("onld0012.hlp"); return 0;
        case 113: calculator_command(); return 0;
        case 115: program_help_command(); return 0;
        case 118:
            record.post(0, 0, event_kind_rebind, 118);
            return 0;
        case 119:
            if (input_hooks().project_command) input_hooks().project_command();
            return 0;
        case 120: load_transfer_command(); return 0;
        case 124: open_help("Onld0104.hlp"); return 0;
        case 126: open_help("onld0011.hlp"); return 0;
        case 127: about_command(); return 0;
        default: return 1;
    }
}

void window_procedures_reset() { g_child_keys.reset(); }

void qwattach(int32_t menu, const Text<5>& program_number, std::string_view plan_folder) {
    if (menu == 0) return;
    window_hooks.program_number = program_number;
    window_hooks.plan_folder = std::string(plan_folder);
    window_hooks.attached = 1;
    project_dialog.switch_lock = 1;
    // window_plan_folder asks project_dialog first, so a given folder must be stored there too to
    // take effect over one from an earlier project switch. An empty one leaves that entry as it
    // was.
    if (!plan_folder.empty()) project_dialog.plan_folder = std::string(plan_folder);
}

void set_project_switch_lock(int32_t lock) {
    if (lock == 0 || lock == 1) project_dialog.switch_lock = lock;
}

// Clears the flag alone; the program number and the plan folder stay until the next qwattach or a
// reset.
void qwdestroy() { window_hooks.attached = 0; }

// --- headless ---------------------------------------------------------------

namespace {
std::mutex g_headless_mutex;
std::unique_ptr<HeadlessEvents> g_headless;
}  // namespace

HeadlessEvents& install_headless_events(HeadlessShell& shell) {
    std::lock_guard lock(g_headless_mutex);
    HeadlessSink sink;
    sink.child = [](const WindowMessage& m) { child_window_message(m.msg, m.wparam, m.lparam); };
    sink.command = [](int32_t id) { frame_window_command(id); };
    sink.tick = [] { posted_events().post_timer(); };
    sink.cell_pixel = [](int32_t row, int32_t col, int32_t& x, int32_t& y) {
        const int32_t w = text_xmax() + 1;
        const int32_t h = text_ymax() + 1;
        // The half cell added aims at the middle, so Reakbd's division finds the same cell again.
        // With 640 pixels, column 10 gives 72 + 4 = 76, and 76 * 80 / 640 + 1 is 10.
        x = (col - 1) * w / 80 + w / 160;
        y = ((row - 1) * h) / 25 + h / 50;
    };
    g_headless = std::make_unique<HeadlessEvents>(shell, std::move(sink));
    HeadlessEvents* events = g_headless.get();
    // The source holds a bare pointer to the object owned by g_headless, so it must not outlive
    // that object. The returned reference has the same limit.
    posted_events().set_source([events] { return events->step(); });
    return *events;
}

void remove_headless_events() {
    std::lock_guard lock(g_headless_mutex);
    // The source is taken out before the object is destroyed; in the other order a poll could step
    // through a dead pointer.
    posted_events().set_source(nullptr);
    g_headless.reset();
}
