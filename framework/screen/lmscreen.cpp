/*
 * Maps text cells to pixels and draws text, boxes and lines on the current screen, recording text
 * and fills in the cell shadow as well. Cell positions go through Lmxypi; text then passes through
 * a shared routine that paints pixels and stores characters with colour codes. Geometry, colours
 * and font slots live in skd_mqw and must be set up before drawing. The text colour and the
 * selected font persist between calls, so order matters. Internal helpers handed a Screen or
 * Surface expect the caller to hold the mutex, while the entry points that draw text, boxes or
 * lines take it themselves.
 */
#include "framework/screen/lmscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/qwin/screen.h"
#include "platform/win/codepage.h"

namespace {

// Longest text one call writes: a row holds 80 cells.
constexpr int32_t kMaxTextCells = kScreenCols;

// A function-local static is built on first use, so a hook may be set even during static
// initialisation.
std::function<ChoiceListView()>& list_view_hook() {
    static std::function<ChoiceListView()> hook;
    return hook;
}

// The current text colour (tcolor): palette index and the code it leaves
// in the cell shadow.
struct TextColour {
    int32_t palette = 15;
    int32_t code = 15;
};
// Left behind by seti, tcolor and screen_text_cells; outte68x has no colour argument and draws
// with it.
TextColour text_colour;

// The font description selected last on which surface, so that the slot
// changes of every text call do not look the font up again.
const Surface* font_surface = nullptr;
std::string font_selected;

int32_t text_width() { return skd_mqw.text_right + 1; }
int32_t text_height() { return skd_mqw.text_bottom + 1; }
// Falls back to the full grid while no row count is set.
int32_t rows_in_use() { return skd_mqw.rows > 0 ? skd_mqw.rows : kScreenRows; }

// Converting a double outside the int32 range is undefined, so such values are clamped first. NaN
// is the one value unequal to itself and becomes 0.
int32_t clamp_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t safe_abs(int32_t v) {
    if (v == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
    return v < 0 ? -v : v;
}

// Pixel offset of the text's top edge below y1 + 1, by font kind and
// resolution class.
int32_t text_top_offset(int32_t kind, int32_t cls) {
    // Indexed by kind - 1 and class: kind 1 in class 4 gives 4, kind 3 in class 0 gives -2. An
    // unknown kind gives 0, an unknown class uses the first column.
    static constexpr int32_t kTable[3][5] = {
        {0, 2, 2, 3, 4},
        {2, 2, 3, 4, 5},
        {-2, 0, 0, 0, 0},
    };
    if (kind < 1 || kind > 3) return 0;
    if (cls < 0 || cls > 4) cls = 0;
    return kTable[kind - 1][cls];
}

// Second vertical offset of outte68x by resolution class.
int32_t outte_offset(int32_t cls) {
    switch (cls) {
        case 2: return -2;
        case 3: return 4;
        case 4: return 1;
        default: return 0;
    }
}

// The len characters of a text as shown: blank-padded, cut at a NUL.
std::string shown_text(std::string_view text, int32_t len) {
    // Blanks are added by padded, for the cells alone; the pixels need just the characters
    // present. "AB", a NUL and "CD" with len 5 yield "AB".
    const std::size_t n = static_cast<std::size_t>(std::clamp(len, 0, kMaxTextCells));
    std::string s(text.substr(0, std::min(n, text.size())));
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::string padded(std::string s, int32_t len) {
    s.resize(static_cast<std::size_t>(std::clamp(len, 0, kMaxTextCells)), ' ');
    return s;
}

// Draws text at a pixel position in palette index fg (no cell shadow).
void draw_pixels_text(Surface& surf, int32_t x, int32_t y, std::string_view dos, int32_t fg) {
    // Puts the previous drawing colour back, so a text call does not change the colour of lines
    // drawn after it.
    if (dos.empty()) return;
    const Rgb prev = surf.set_color(palette_rgb(fg));
    surf.draw_text(x, y, dos);
    surf.set_color(prev);
}

// palette colours the pixels while code goes into the cells, since the two may be numbered
// differently. The surface keeps this colour afterwards. The caller holds the mutex.
void fill_box(Screen& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t palette, int32_t code) {
    s.surface.set_color(palette_rgb(palette));
    s.surface.set_fill_mask(std::nullopt);
    s.surface.rectangle(Draw::fill, x1, y1, x2, y2);
    s.cells.fill_pixels(x1, y1, x2, y2, code);
}

void draw_line(Screen& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c, int32_t mode) {
    Surface& surf = s.surface;
    surf.set_color(palette_rgb(colour_palette(c)));
    surf.move_to(x1, y1);
    // Mode 1 is a single line; other modes go round the rectangle and end at the starting corner.
    // The cells are not touched.
    if (mode == 1) {
        surf.line_to(x2, y2);
        return;
    }
    surf.line_to(x2, y1);
    surf.line_to(x2, y2);
    surf.line_to(x1, y2);
    surf.line_to(x1, y1);
}

// Text at a cell in palette indices with the colour codes of the caller.
void seti(int32_t row, int32_t col, std::string_view text, int32_t len, int32_t fg, int32_t bg,
          int32_t fg_code, int32_t bg_code) {
    // The sign of row carries a flag: negative asks for a background over the full cell height,
    // and the text still goes to row |row|.
    const int32_t r = safe_abs(row);
    // The last row in use is refused here: with 25 rows, both 25 and -25 return without drawing.
    if (r == rows_in_use()) return;
    const ChoiceListView list = choice_list_view();
    const int32_t kind = list.working_kind;
    // These kinds suppress the text altogether. Kinds 1, 2 and 5 suppress it just while the
    // current field is the list's own cell; the remaining kinds draw.
    if (kind == 3 || kind == 4 || kind > 5) return;
    if ((kind == 1 || kind == 2 || kind == 5) && skd_mqw.field_row == list.list_row &&
        skd_mqw.field_col == list.list_col)
        return;
    if (len < 1) return;
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);

    const int32_t n = std::min(len, kMaxTextCells);
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Lmxypi(col, n, x1, x2, r, y1, y2);
    s->surface.set_color(palette_rgb(bg));
    s->surface.set_fill_mask(std::nullopt);
    // For a cell from pixel row 14 to 27 a negative row fills 14 to 27, otherwise 15 to 26,
    // leaving the border rows alone. The test on y2 keeps very low cells from giving an inverted
    // rectangle.
    if (row < 0)
        s->surface.rectangle(Draw::fill, x1, y1, x2, y2);
    else if (y2 - 1 >= y1 + 1)
        s->surface.rectangle(Draw::fill, x1, y1 + 1, x2, y2 - 1);

    const int32_t fg_palette = safe_abs(fg);
    // Stored before drawing, so a later outte68x continues in this colour.
    text_colour = TextColour{fg_palette, fg_code};
    const int32_t top = y1 + 1 + text_top_offset(skd_mqw.font_kind, skd_mqw.resolution_class);

    std::string shown;
    // A yes/no field shows one letter in place of its value: "1" becomes J, and anything else,
    // including an empty text, N. The rest of the field is padded with blanks in the cells.
    if (list.yes_no != 0)
        shown = (!text.empty() && text[0] == '1') ? "J" : "N";
    else
        shown = shown_text(text, n);
    draw_pixels_text(s->surface, x1, top + outte_offset(skd_mqw.resolution_class), shown, fg_palette);
    s->cells.put_text(r, col, padded(shown, n), fg_code, bg_code);
}

// Selects font 1 before seti, because seti reads the font kind for its vertical offset, and leaves
// font 2 selected. The negated row asks for the full-height background. Colours 1 and 2 are looked
// up at call time, which Lmprin relies on.
void fnw_codes(int32_t col, int32_t row, int32_t len, std::string_view text, int32_t fg_code, int32_t bg_code) {
    screen_select_font(1);
    seti(-row, col, text, len, colour_palette(1), colour_palette(2), fg_code, bg_code);
    screen_select_font(2);
}

}  // namespace

// ---- Set-up -------------------------------------------------------------

int32_t screen_read_colour_line(std::string_view line) {
    // Returns -1 at the first missing or malformed number; entries stored before that point keep
    // their new values. Words after the last colour are not looked at.
    std::size_t pos = 0;
    for (int32_t k = 0; k < SKD_MQW::kColours; ++k) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size()) return -1;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        const std::string_view word = line.substr(pos, end - pos);
        pos = end;
        // At most two digits, so v stays below 100 and cannot overflow: "07" gives 7, while "16"
        // fails the range test and "012" fails here.
        if (word.size() > 2) return -1;
        int32_t v = 0;
        for (char ch : word) {
            if (ch < '0' || ch > '9') return -1;
            v = v * 10 + (ch - '0');
        }
        if (v > 15) return -1;
        skd_mqw.colour[static_cast<std::size_t>(k)] = v;
    }
    return 0;
}

std::string screen_default_font(int32_t resolution_class, int32_t cell_width, int32_t cell_height) {
    const int32_t w = std::clamp(cell_width, 1, 255);
    // Uses the offsets of kind 2, the slot that stays selected between texts. For class 0 and
    // cells of 8 by 14, top is 1 + 2 + 0 = 3 and the height min(16, 14 - 3 - 1) = 10, giving
    // "t'Terminal'h10w8".
    const int32_t top = 1 + text_top_offset(2, resolution_class) + outte_offset(resolution_class);
    const int32_t h = std::clamp(std::min(2 * w, cell_height - top - 1), 1, 255);
    return "t'Terminal'h" + std::to_string(h) + "w" + std::to_string(w);
}

// Gives the cell shadow the area and margins that Lmxypi uses, so that pixels and cells agree.
// Setup calls it after filling those fields; without a cell shadow it does nothing.
void screen_sync_geometry() {
    CellShadow* cells = cell_shadow();
    if (cells == nullptr) return;
    cells->set_text_area(text_width(), text_height(), skd_mqw.left_margin, skd_mqw.top_margin);
}

int32_t screen_setup_default(int32_t xpixels, int32_t ypixels, int32_t resolution_class) {
    // On failure skd_mqw is left as it was.
    if (screen_create(xpixels, ypixels) == nullptr) return -1;
    // A new surface may get the address of an old one, so the remembered font has to be dropped or
    // the selection would be skipped.
    font_surface = nullptr;
    font_selected.clear();
    SKD_MQW& m = skd_mqw;
    m.resolution_class = resolution_class;
    m.xpixels = xpixels;
    m.ypixels = ypixels;
    m.left_margin = 0;
    m.top_margin = 0;
    m.text_right = xpixels - 1;
    m.text_bottom = ypixels - 1;
    // Whole pixels per cell: 640 by 350 gives 8 by 14. A remainder is dropped here, whereas Lmxypi
    // spreads it over the grid.
    m.cell_width = xpixels / kScreenCols;
    m.cell_height = ypixels / kScreenRows;
    m.rows = kScreenRows;
    const std::string font = screen_default_font(resolution_class, m.cell_width, m.cell_height);
    for (auto& slot : m.font) slot = Text<SKD_MQW::kFontLen>(font);
    screen_read_colour_line(kDefaultColourLine);
    // A mouse switch that is already set is kept, as is a status line state of -2 below.
    if (m.mouse_switch == 0) m.mouse_switch = 1;
    m.mask_state = 1;
    if (m.status_line_state != -2) m.status_line_state = -1;
    m.clock_mode = 0;
    m.hot_key = 0;
    screen_sync_geometry();
    // Comes last because it needs the surface, the filled font slots and the cleared font memory.
    screen_select_font(2);
    return 0;
}

namespace {
bool select_description(const std::string& desc) {
    Surface* surf = surface();
    if (surf == nullptr || desc.empty()) return false;
    // Both the surface and the description must match. The pair is updated after a successful
    // selection only, so a failed one is tried again next time.
    if (font_surface == surf && font_selected == desc) return true;
    if (surf->select_font(desc) != 0) return false;
    font_surface = surf;
    font_selected = desc;
    return true;
}
}  // namespace

bool screen_select_font(int32_t slot) {
    if (slot < 1 || slot > SKD_MQW::kFontSlots) slot = 1;
    // Set even if the font cannot be selected, since the vertical text offsets follow the slot
    // asked for.
    skd_mqw.font_kind = slot;
    const auto& text = skd_mqw.font[static_cast<std::size_t>(slot - 1)];
    std::string desc(text.view());
    const std::size_t nul = desc.find('\0');
    // Cutting at a NUL and trimming blanks makes equal descriptions compare equal in
    // select_description.
    if (nul != std::string::npos) desc.resize(nul);
    return select_description(std::string(text_trim_right(desc)));
}

// Leaves font_kind alone, so the offsets of the slot chosen last stay in force.
void screen_select_default_font() {
    select_description(screen_default_font(skd_mqw.resolution_class, skd_mqw.cell_width, skd_mqw.cell_height));
}

void set_choice_list_view(std::function<ChoiceListView()> view) { list_view_hook() = std::move(view); }

ChoiceListView choice_list_view() {
    const auto& hook = list_view_hook();
    // Without a hook the view is default-constructed.
    return hook ? hook() : ChoiceListView{};
}

// ---- Geometry -----------------------------------------------------------

void Lmxypi(const int32_t& col, const int32_t& n, int32_t& x1, int32_t& x2, const int32_t& row,
            int32_t& y1, int32_t& y2) {
    // Cells count from 1. At 640 by 350 without margins, col 3, n 5, row 2 gives left 16, span 40,
    // x2 = 16 + 39 = 55, y1 = 14 and y2 = 14 + 13 = 27. Fractions are cut only at the end: at
    // width 700, column 2 starts at 8.75, so pixel 8, and column 3 at 17.5, so pixel 17. Single
    // cells may thus leave a one-pixel gap between them.
    const int32_t x = text_width();
    const int32_t y = text_height();
    const float left = static_cast<float>(skd_mqw.left_margin) +
                       static_cast<float>(static_cast<int64_t>(col) - 1) * static_cast<float>(x) / 80.0F;
    const float top = static_cast<float>(skd_mqw.top_margin) +
                      static_cast<float>(static_cast<int64_t>(row) - 1) * static_cast<float>(y) / 25.0F;
    const int64_t span = static_cast<int64_t>(x) * n / 80;
    x1 = clamp_i32(std::trunc(static_cast<double>(left)));
    x2 = clamp_i32(std::trunc(static_cast<double>(left + static_cast<float>(span - 1))));
    y1 = clamp_i32(std::trunc(static_cast<double>(top)));
    y2 = clamp_i32(std::trunc(static_cast<double>(top + static_cast<float>(y / 25 - 1))));
}

namespace {
// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t nint(double v) { return clamp_i32(v >= 0.0 ? v + 0.5 : v - 0.5); }
}  // namespace

// Scales from a 640 by 350 drawing: 100 becomes 200 on a surface 1280 pixels wide.
int32_t dostoqw(const int32_t& v) { return nint(static_cast<double>(skd_mqw.xpixels) / 640.0 * v); }
int32_t dostoqy(const int32_t& v) { return nint(static_cast<double>(skd_mqw.ypixels) / 350.0 * v); }

// Colour numbers count from 1; a number outside the table gives palette index 0.
int32_t colour_palette(int32_t c) {
    if (c < 1 || c > SKD_MQW::kColours) return 0;
    return skd_mqw.colour[static_cast<std::size_t>(c - 1)];
}

// ---- Text ---------------------------------------------------------------

void Lmseti(const int32_t& row, const int32_t& col, std::string_view text, const int32_t& len,
            const int32_t& fg, const int32_t& bg) {
    // Here the colours are palette indices already, and the same numbers serve as cell codes.
    seti(row, col, text, len, fg, bg, safe_abs(fg), bg);
}

void Fnw(const int32_t& col, const int32_t& row, const int32_t& len, std::string_view text) {
    fnw_codes(col, row, len, text, 1, 2);
}

void Lmprin(const int32_t& fg, const int32_t& bg, const int32_t& col, const int32_t& row,
            const int32_t& len, std::string_view text, const int32_t& mode) {
    int32_t pf = 0, pb = 0, cf = 0, cb = 0;
    // One negative number is enough for both to be read as palette indices, which are then
    // recorded in the cells too. Otherwise both are colour numbers, and the cells keep those
    // numbers.
    if (fg < 0 || bg < 0) {
        pf = safe_abs(fg);
        pb = safe_abs(bg);
        cf = pf;
        cb = pb;
    } else {
        pf = colour_palette(fg);
        pb = colour_palette(bg);
        cf = fg;
        cb = bg;
    }
    switch (mode) {
        case 0:
        case 2: {
            // fnw_codes reads colours 1 and 2 from the table, so the wanted colours are lent to
            // these entries and taken out again afterwards. pf and pb were looked up earlier, so
            // fg 2 still means the real colour 2.
            auto& table = skd_mqw.colour;
            const int32_t keep1 = table[0];
            const int32_t keep2 = table[1];
            table[0] = pf;
            table[1] = pb;
            fnw_codes(col, row, len, text, cf, cb);
            table[0] = keep1;
            table[1] = keep2;
            break;
        }
        // These modes draw in whatever font is selected; mode 4 switches to font 3 and ends on
        // font 2.
        case 1:
        case 3: seti(row, col, text, len, pf, pb, cf, cb); break;
        case 4:
            screen_select_font(3);
            seti(row, col, text, len, pf, pb, cf, cb);
            screen_select_font(2);
            break;
        default: break;
    }
}

void tcolor(const int32_t& fg, const int32_t& /*bg*/) { text_colour = TextColour{fg, fg}; }

// Takes y before x, both in pixels, and paints no background.
void outte68x(const int16_t& y, const int16_t& x, std::string_view text, const int16_t& len) {
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    const std::string shown = shown_text(text, len);
    const int32_t top = y + outte_offset(skd_mqw.resolution_class);
    draw_pixels_text(s->surface, x, top, shown, text_colour.palette);
    const std::optional<CellPos> at = s->cells.cell_at(x, y);
    // Text starting outside the grid is still drawn, but leaves no trace in the cells.
    if (!at) return;
    // Goes cell by cell because each cell keeps its own background code, which may differ along
    // the text.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int32_t c = at->col + static_cast<int32_t>(i);
        s->cells.put_text(at->row, c, shown.substr(i, 1), text_colour.code, s->cells.at(at->row, c).bg);
    }
}

void oemchr(std::string_view text, std::span<char> out, const int32_t& len) {
    // The smallest of the three lengths bounds the copy, so the rest of out stays untouched.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(len, 0)), text.size(), out.size()});
    const auto& desc = skd_mqw.font[0];
    const bool terminal = desc(3) == 'T';
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(terminal ? b : dos_to_ansi_char(b));
    }
}

int32_t Lmstrl(const int32_t& len, std::string_view text) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(len, 0)), text.size());
    for (std::size_t i = n; i > 0; --i)
        if (text[i - 1] != ' ') return static_cast<int32_t>(i);
    // A blank or empty text counts as length 1, not 0; "AB  " with len 4 gives 2.
    return 1;
}

// Pads with blanks up to len; buffer positions beyond len keep their contents.
void Lmspr2(const int32_t& len, std::string_view text, std::span<char> buffer) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(len, 0)), buffer.size());
    for (std::size_t i = 0; i < n; ++i) buffer[i] = i < text.size() ? text[i] : ' ';
}

// ---- Boxes and lines ----------------------------------------------------

void Lmfill(const int32_t& row, const int32_t& col, const int32_t& rows, const int32_t& cols,
            const int32_t& c) {
    if (rows < 1 || cols < 1) return;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0, u1 = 0, u2 = 0;
    Lmxypi(col, 1, x1, u1, row, y1, u1);
    // Formed in double and clamped, so a large row plus rows cannot overflow.
    const int32_t last_row = clamp_i32(static_cast<double>(row) + rows - 1);
    const int32_t last_col = clamp_i32(static_cast<double>(col) + cols - 1);
    Lmxypi(last_col, 1, u1, x2, last_row, u2, y2);
    // The text area ends at its margin plus its size; without margins that
    // is pixel x - 1 and y - 1.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    // With 14-pixel rows, row 24 and 5 rows would reach pixel 391; on a 350-pixel text area it is
    // cut to 349.
    x2 = std::min(x2, skd_mqw.left_margin + skd_mqw.text_right);
    y2 = std::min(y2, skd_mqw.top_margin + skd_mqw.text_bottom);
    if (x2 < x1 || y2 < y1) return;
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    fill_box(*s, x1, y1, x2, y2, colour_palette(c), c);
}

void Lmumra(const int32_t& row1, const int32_t& col1, const int32_t& row2, const int32_t& col2,
            const int32_t& dx1, const int32_t& dy1, const int32_t& dx2, const int32_t& dy2,
            const int32_t& c, const int32_t& mode) {
    // The offsets count from about the middle of a cell. With cells of 8 by 14, hx is 4 and hy is
    // 6, so zero offsets at row 2, column 3 give the point (16 + 4, 14 + 6) = (20, 20).
    const int32_t hx = text_width() / 160;
    const int32_t hy = (text_height() / 25) / 2 - 1;
    int32_t ax1 = 0, ax2 = 0, ay1 = 0, ay2 = 0, bx1 = 0, bx2 = 0, by1 = 0, by2 = 0;
    Lmxypi(col1, 1, ax1, ax2, row1, ay1, ay2);
    Lmxypi(col2, 1, bx1, bx2, row2, by1, by2);
    const int32_t px1 = clamp_i32(static_cast<double>(ax1) + hx + dx1);
    const int32_t py1 = clamp_i32(static_cast<double>(ay1) + hy + dy1);
    const int32_t px2 = clamp_i32(static_cast<double>(bx1) + hx + dx2);
    const int32_t py2 = clamp_i32(static_cast<double>(by1) + hy + dy2);
    // Must return before the lock below, since Lmline takes the same mutex. Modes of 0 and less
    // fill instead.
    if (mode > 0) {
        Lmline(px1, py1, px2, py2, c, mode);
        return;
    }
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    fill_box(*s, px1, py1, px2, py2, colour_palette(c), c);
}

void Lmline(const int32_t& x1, const int32_t& y1, const int32_t& x2, const int32_t& y2,
            const int32_t& c, const int32_t& mode) {
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    draw_line(*s, x1, y1, x2, y2, c, mode);
}

// p is a palette index and is recorded unchanged as the cells' colour code.
void eboxf(const int16_t& x1, const int16_t& y1, const int16_t& x2, const int16_t& y2,
           const int16_t& p) {
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    fill_box(*s, x1, y1, x2, y2, p, p);
}

void cgraftof(const int32_t& p) {
    Surface* surf = surface();
    if (surf != nullptr) surf->set_color(palette_rgb(p));
}

// The position stays on the surface for the next cg_line_to, just as the colour set by cgraftof
// does.
void cg_move_to(const int32_t& x, const int32_t& y) {
    Surface* surf = surface();
    if (surf != nullptr) surf->move_to(x, y);
}

void cg_line_to(const int32_t& x, const int32_t& y) {
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    s->surface.line_to(x, y);
}

int32_t cgwinv() { return 0; }
int32_t bitspix() { return 24; }

void Lmdelc() {}
void Lmclbf() {}

// Pixel position and cell are passed separately, so a glyph shifted inside a button is still
// recorded in its proper cell. The background is not painted; bg_code goes to the cells only.
// Unlike seti, it checks neither the choice list nor the last row.
void screen_text_cells(int32_t x, int32_t y, std::string_view text, int32_t len, int32_t fg,
                       int32_t row, int32_t col, int32_t fg_code, int32_t bg_code) {
    // Set ahead of the length test, so even a call with len 0 changes the colour for a later
    // outte68x.
    text_colour = TextColour{fg, fg_code};
    if (len < 1) return;
    Screen* s = screen();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mutex);
    const std::string shown = shown_text(text, len);
    draw_pixels_text(s->surface, x, y + outte_offset(skd_mqw.resolution_class), shown, fg);
    s->cells.put_text(row, col, padded(shown, std::min(len, kMaxTextCells)), fg_code, bg_code);
}
