/*
 * Shows a help box of text lines with an optional picture that is drawn from a metafile. The lines
 * set by SetHelpLine and the state of the one dialog are static; the lines outlive a dialog, while
 * ShowHelpDialog starts its state afresh. ShowHelpDialog sends HelpDialogProc the init, paint and
 * command messages in that order: init fixes the cell sizes that paint needs, and paint fills the
 * request handed to the shell. DrawMetafileDC replays the records of the file through a DcPainter,
 * which holds mapping, pen, font and current point between them.
 */
#include "framework/plot/helpdlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "framework/plot/metread.h"
#include "framework/plot/picture.h"
#include "framework/plot/plotnum.h"
#include "framework/screen/rdmsk.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/font.h"
#include "platform/win/codepage.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kLineLen = 80;
constexpr int32_t kCancel = 2;
constexpr double kArcStep = 2.0 * std::numbers::pi / 180.0;  // chords of 2 degrees
constexpr int32_t kMaxArcChords = 3600;
const Rgb kWindowColour{255, 255, 255};
const Rgb kInk{0, 0, 0};

// The dialog between ShowHelpDialog and its end.
struct DialogState {
    int32_t col = 0, row = 0, width = 0, height = 0;      // text area: column - 1, row - 1, cells
    int32_t pcol = 0, prow = 0, pwidth = 0, pheight = 0;  // picture frame
    std::string picture;
    int32_t mode = 0;
    bool ended = false;
    int32_t end_code = 0;
    HelpBoxRequest request;
};
// One state serves the whole program, so a second ShowHelpDialog replaces the request and the end
// code of the one before.
DialogState& dlg() {
    static DialogState d;
    return d;
}
std::array<std::string, kHelpDialogLines>& lines() {
    static std::array<std::string, kHelpDialogLines> l;
    return l;
}

// Falls back to an 80-column screen when no cell width is set, so 640 pixels give 8; max keeps a
// very narrow screen from giving 0. cell_height does the same with 25 rows, where 350 pixels give
// 14.
int32_t cell_width() {
    if (skd_mqw.cell_width > 0) return skd_mqw.cell_width;
    return skd_mqw.xpixels > 0 ? std::max(1, skd_mqw.xpixels / 80) : 8;
}
int32_t cell_height() {
    if (skd_mqw.cell_height > 0) return skd_mqw.cell_height;
    return skd_mqw.ypixels > 0 ? std::max(1, skd_mqw.ypixels / 25) : 14;
}

// The line-drawing font of the resolution class: height and width.
std::pair<int32_t, int32_t> line_font() {
    switch (skd_mqw.resolution_class) {
    case 0: return {10, 8};
    case 1: return {13, 8};
    case 2: return {17, 10};
    case 3: return {20, 12};
    case 4: return {27, 16};
    default: return {13, 8};
    }
}

// ---- painting a metafile ------------------------------------------------

// The drawing state of DrawMetafileDC: the mapping from the file's logical
// points to the image, the pen, the font and the current point.
class DcPainter {
public:
    DcPainter(Surface& image, int32_t cw, int32_t ch, int32_t w, int32_t h)
        : img_(image), cw_(cw), ch_(ch), w_(w), h_(h) {
        // The font is made here already, with the default height of 8 and a scale of 1, so text
        // drawn before a record 9 has a font to use.
        img_.set_color(kInk);
        make_font();
    }

    // 1 when the record was an error.
    int32_t record(const MetaRecord& r) {
        if (r.status != MetaStatus::ok) return 1;
        const float x = r.v[0], y = r.v[1];
        switch (r.opcode) {
        case 1: {
            const double sw = skd_mqw.xpixels > 0 ? skd_mqw.xpixels : 640.0;
            const double sh = skd_mqw.ypixels > 0 ? skd_mqw.ypixels : 350.0;
            // The factor is 1 on a screen of 4 to 3: 640 by 480 gives 1.0, while 640 by 350 gives
            // about 1.37 and widens the picture accordingly. Record 2 needs this size and counts
            // as an error before it.
            const double a = sw / sh * 0.75;
            pw_ = a * x * 2.54;
            ph_ = y * 2.54;
            return 0;
        }
        case 2: return mapping(r);
        case 4: cur_ = {x * sx_, y * sy_}; return 0;
        case 5: line_to({cur_[0] + x * sx_, cur_[1] + y * sy_}); return 0;
        case 6: line_to({x * sx_, y * sy_}); return 0;
        case 7: cur_ = {cur_[0] + x * sx_, cur_[1] + y * sy_}; return 0;
        case 8: text(r.text); return 0;
        case 9: {
            // Uses the orientation in force now, so a record 91 affects the font height only if it
            // comes before record 9.
            const double divisor = orientation_ == 0 ? -2.54 : -10.0;
            font_height_ = plotnum::trunc(sy_ * r.v[1] / divisor, 1e6);
            // The angle arrives in radians and is kept in tenths of a degree: 1.57 gives 900,
            // which is 90 degrees.
            escapement_ = plotnum::trunc(double{r.v[2]} * 1800.0 / 3.14, 1e9);
            make_font();
            return 0;
        }
        // Draws like opcode 5 and then marks the picture as ended, so DrawMetafileDC ignores the
        // records after it.
        case 10: line_to({cur_[0] + x * sx_, cur_[1] + y * sy_}); ended_ = true; return 0;
        case 11:
            // The current point moves first, so the line starts and ends on the same spot and
            // leaves a mark instead of a stroke from the old position.
            cur_ = {x * sx_, y * sy_};
            line_to(cur_);
            return 0;
        case 12:
            cur_ = {cur_[0] + x * sx_, cur_[1] + y * sy_};
            line_to(cur_);
            return 0;
        case 13:
            // Number 0 is an error, while a number outside 1 to 6 keeps the width set before.
            // Widths are logical units that segment turns into pixels.
            if (r.number == 0) return 1;
            if (r.number >= 1 && r.number <= 3) pen_width_ = 0;
            if (r.number == 4 || r.number == 5) pen_width_ = 10;
            if (r.number == 6) pen_width_ = 20;
            return 0;
        case 14:
            switch (r.number) {
            case 1: style_ = 0xFFFF; break;
            case 2: style_ = 0xCCCC; break;
            case 3:
            case 4: style_ = 0xFF00; break;
            case 5: style_ = 0xC7F8; break;
            default: break;
            }
            return 0;
        case 15: arc(r); return 0;
        case 91:
            if (r.number == 0) return 1;
            orientation_ = r.number - 1;
            return 0;
        case 140:
            if (r.number == 0) return 1;
            if (r.number >= 1 && r.number <= 15) img_.set_color(palette_rgb(r.number));
            return 0;
        default: return 0;  // 0, 3, 67 and any other opcode
        }
    }
    bool ended() const { return ended_; }

private:
    using Pt = std::array<double, 2>;

    int32_t mapping(const MetaRecord& r) {
        const double x1 = r.v[0], x2 = r.v[1], y1 = r.v[2], y2 = r.v[3];
        const double X = static_cast<double>(cw_) * w_, Y = static_cast<double>(ch_) * h_;
        // Rejects what would make device or the fits below divide by zero, including a missing
        // record 1. The mapping set before stays in force then.
        if (x2 == x1 || y2 == y1 || !(pw_ > 0.0) || !(ph_ > 0.0) || X <= 0.0 || Y <= 0.0) return 1;
        // The vertical extent is negative when y2 is above y1, which turns the upward y of the
        // file into the downward y of the image.
        wext_ = {(x2 - x1) * 10.0, (y1 - y2) * 10.0};
        worg_ = {x1 * 10.0, -std::abs(y1) * 10.0};
        vext_ = {X, Y};
        double fx = 1.0, fy = 1.0, ox = 0.0, oy = 0.0;
        if (Y / ph_ >= X / pw_) {
            fy = ph_ * X / pw_ / Y;
            oy = (1.0 - fy) * Y / 2.0;
            fy = fy / 1.176;
        } else {
            // The height is the tighter side here, so x is narrowed and the spare width halved to
            // both sides. With X 400, Y 100 and a square picture fx is 0.25 and ox 150, so for x1
            // = 0 the picture spans 150 to 250.
            fx = pw_ * Y / ph_ / X;
            ox = (1.0 - fx) * X / 2.0;
        }
        vorg_ = {ox, Y + oy};
        // Records multiply their coordinates by these factors before device sees them; the 10
        // cancels the 10 in the window extents and fx or fy does the fitting.
        sx_ = 10.0 * fx;
        sy_ = 10.0 * fy;
        return 0;
    }

    // A logical point on the image.
    std::array<double, 2> device(const Pt& p) const {
        return {vorg_[0] + (p[0] - worg_[0]) * vext_[0] / wext_[0], vorg_[1] + (p[1] - worg_[1]) * vext_[1] / wext_[1]};
    }
    double scale_x() const { return std::abs(vext_[0] / wext_[0]); }

    void segment(const Pt& a, const Pt& b) {
        const auto da = device(a), db = device(b);
        const int32_t ax = plotnum::nint(da[0]), ay = plotnum::nint(da[1]);
        const int32_t bx = plotnum::nint(db[0]), by = plotnum::nint(db[1]);
        // The width scales with the horizontal mapping only and is at least 1, so pen width 0
        // still draws. Pen 10 at a scale of 0.4 gives 4 pixels.
        const int32_t width = std::max(1, plotnum::nint(pen_width_ * scale_x(), 64.0));
        // A thick line is several thin ones side by side, shifted in y when it runs mostly across
        // and in x when mostly upright. Width 3 uses the offsets -1, 0 and 1. The differences are
        // taken in 64 bits so that far-off points cannot overflow.
        const bool flat = std::abs(int64_t{bx} - ax) >= std::abs(int64_t{by} - ay);
        const uint16_t old = img_.set_line_style(style_);
        for (int32_t i = 0; i < width; ++i) {
            const int32_t off = i - width / 2;
            img_.move_to(flat ? ax : ax + off, flat ? ay + off : ay);
            img_.line_to(flat ? bx : bx + off, flat ? by + off : by);
        }
        img_.set_line_style(old);
    }
    void line_to(const Pt& p) {
        segment(cur_, p);
        cur_ = p;
    }

    void arc(const MetaRecord& r) {
        const double cx = r.v[1] * sx_, cy = r.v[2] * sy_, rx = r.v[3] * sx_, ry = r.v[4] * sy_;
        const double start = r.v[5];
        // From the start counter-clockwise to start + sweep; a whole turn
        // or more is the whole ellipse.
        double sweep = r.v[6];
        if (std::abs(sweep) >= 2.0 * std::numbers::pi) {
            sweep = 2.0 * std::numbers::pi;
        } else {
            // Brings the sweep into 0 to a full turn; a sweep of minus a quarter turn becomes
            // three quarters.
            sweep = std::fmod(sweep, 2.0 * std::numbers::pi);
            if (sweep < 0.0) sweep += 2.0 * std::numbers::pi;
        }
        // Rounded up, so no chord spans more than 2 degrees: 45 degrees gives 23 chords. A sweep
        // of 0 still gets one.
        const int32_t n = std::clamp(static_cast<int32_t>(std::ceil(sweep / kArcStep)), 1, kMaxArcChords);
        Pt prev{cx + rx * std::cos(start), cy + ry * std::sin(start)};
        for (int32_t i = 1; i <= n; ++i) {
            const double t = start + sweep * i / n;
            const Pt p{cx + rx * std::cos(t), cy + ry * std::sin(t)};
            segment(prev, p);
            prev = p;
        }
        cur_ = prev;  // the arc's end
    }

    void make_font() {
        // The sign of the font height is dropped and the vertical mapping of this moment applied.
        // A later record 2 does not resize the font; only the next record 9 does.
        const double h = std::abs(font_height_) * std::abs(vext_[1] / wext_[1]);
        const int32_t ph = std::clamp(plotnum::nint(h), 1, 255);
        // Character width is 0.6 of the height, so 20 pixels high gives 12 wide.
        const int32_t pw = std::clamp(plotnum::nint(ph * 0.6), 1, 255);
        font_ = Font::open("t'Courier New'h" + std::to_string(ph) + "w" + std::to_string(pw) + "e");
    }

    void text(const std::string& t) {
        if (t.empty() || !font_) return;
        img_.set_font(font_);
        const auto d = device(cur_);
        // The text stands on the current point: its cells start one ascent
        // (the cell height) above it, turned with the text.
        const double a = escapement_ / 10.0 * std::numbers::pi / 180.0;
        const double up = font_->cell_height();
        // Upright text keeps x and moves up by the cell height. At 90 degrees with a cell height
        // of 20 the start lies 20 pixels to the left and y stays.
        const int32_t x = plotnum::nint(d[0] - up * std::sin(a));
        const int32_t y = plotnum::nint(d[1] - up * std::cos(a));
        img_.draw_text_turned(x, y, t, a);
    }

    Surface& img_;
    int32_t cw_, ch_, w_, h_;
    double pw_ = 0.0, ph_ = 0.0;
    Pt wext_{1.0, 1.0}, worg_{0.0, 0.0}, vext_{1.0, 1.0}, vorg_{0.0, 0.0};
    double sx_ = 1.0, sy_ = 1.0;
    Pt cur_{0.0, 0.0};
    int32_t pen_width_ = 0;
    uint16_t style_ = 0xFFFF;
    int32_t font_height_ = -8;
    int32_t escapement_ = 0;
    int32_t orientation_ = 0;
    std::shared_ptr<const Font> font_;
    bool ended_ = false;
};

void paint() {
    DialogState& d = dlg();
    HelpBoxRequest& q = d.request;
    q.lines.clear();
    // Stops at the smaller of the box height and the lines stored, so a height beyond the table
    // reads nothing outside it. A line never set is shown empty.
    for (int32_t i = 0; i < std::min(d.height, kHelpDialogLines); ++i) {
        const std::string& l = lines()[static_cast<std::size_t>(i)];
        const std::string_view shown = std::string_view(l).substr(0, l.find('\0'));
        q.lines.push_back(dos_to_utf8(shown));
    }
    // Cleared before the name is looked at, so a dialog without a picture, or one whose picture
    // fails, carries no image in its request.
    q.image_width = q.image_height = 0;
    q.image_rgb.clear();
    const std::string name(text_trim_right(d.picture));
    if (name.empty() || d.pwidth <= 0 || d.pheight <= 0) return;
    Surface image(q.cell_width * d.pwidth, q.cell_height * d.pheight);
    if (DrawMetafileDC(image, q.cell_width, q.cell_height, d.pwidth, d.pheight, name) != 0) {
        // This is how a failed picture is reported: HelpDialogProc returns 1 for the paint message
        // once ended is set.
        d.ended = true;
        d.end_code = 0;
        return;
    }
    // The picture is placed relative to the box, not to the screen. Text column 10, picture column
    // 50 and cells of 8 pixels give 320.
    q.image_x = q.cell_width * (d.pcol - d.col);
    q.image_y = q.cell_height * (d.prow - d.row);
    q.image_width = image.width();
    q.image_height = image.height();
    q.image_rgb = image.pixels();
}

}  // namespace

void SetHelpLine(std::string_view text, const int32_t& line) {
    if (line < 0 || line >= kHelpDialogLines) return;
    // find gives npos without a NUL, so min then cuts at 80. The buffer of 81 characters leaves
    // room for the NUL behind a full line.
    text = text.substr(0, std::min<std::size_t>(text.find('\0'), kLineLen));
    std::string l(kLineLen + 1, ' ');
    l.replace(0, text.size(), text);
    l[text.size()] = '\0';
    lines()[static_cast<std::size_t>(line)] = l;
}

int32_t ShowHelpDialog(const int32_t& col, const int32_t& row, const int32_t& width, const int32_t& height,
                       const int32_t& pcol, const int32_t& prow, const int32_t& pwidth, const int32_t& pheight,
                       std::string_view picture, const int32_t& mode) {
    DialogState& d = dlg();
    // Clears ended and the end code of the last dialog; otherwise the paint message would report a
    // failure at once. The help lines are kept, so they can be set before this call.
    d = DialogState{};
    d.col = col - 1;
    d.row = row - 1;
    d.width = width;
    d.height = height;
    d.pcol = pcol - 1;
    d.prow = prow - 1;
    d.pwidth = pwidth;
    d.pheight = pheight;
    d.picture = std::string(picture.substr(0, picture.find('\0')));
    d.mode = mode;
    HelpDialogProc(help_msg_init, 0);
    // ended was cleared above, so a result other than 0 here means that the picture failed. The
    // box is not shown then and 0 is returned.
    if (HelpDialogProc(help_msg_paint, 0) != 0) {
        shell().message_box("Fehler:", "Fehler beim Öffnen von Metafile!", BoxKind::ok);
        return 0;
    }
    const int32_t answer = shell().help_box(d.request);
    HelpDialogProc(help_msg_command, answer);
    return d.end_code;
}

int32_t HelpDialogProc(const int32_t& message, const int32_t& wparam) {
    DialogState& d = dlg();
    switch (message) {
    case help_msg_init: {
        HelpBoxRequest& q = d.request;
        q = HelpBoxRequest{};
        // Mode 1 alone selects the smaller dialog; any other mode gives the large one.
        q.id = d.mode == 1 ? dialog_picture : dialog_picture_large;
        q.cell_width = cell_width();
        q.cell_height = cell_height();
        const auto [fh, fw] = line_font();
        q.font_height = fh;
        q.font_width = fw;
        q.x = q.cell_width * d.col;
        q.y = q.cell_height * d.row;
        q.width = q.cell_width * std::max(d.width, 0) + 1;
        // Below the text rows there is room for one and a half button heights, computed in whole
        // numbers.
        q.height = q.cell_height * std::max(d.height, 0) + kHelpButtonHeight * 3 / 2 + 1;
        return 0;
    }
    case help_msg_paint:
        paint();
        return d.ended ? 1 : 0;
    case help_msg_command:
        // Any other answer leaves the end code at 0, which ShowHelpDialog then returns.
        if (wparam == kCancel || wparam == help_box_button) {
            d.ended = true;
            d.end_code = wparam;
            return 1;
        }
        return 0;
    default: return 0;
    }
}

int32_t DrawMetafileDC(Surface& image, const int32_t& cell_width, const int32_t& cell_height, const int32_t& width,
                       const int32_t& height, std::string_view name) {
    name = text_trim_right(name.substr(0, name.find('\0')));
    if (name.empty()) return 0;
    // Done before the checks, so a picture that cannot be read leaves a blank image. An empty name
    // returns earlier and does not touch the image.
    image.clear(kWindowColour);
    Metafile m;
    if (!rdmsk_picture_name_ok(name) || metafile_read(name, m) != 0 || m.end == MetaEnd::no_header) return 1;
    DcPainter painter(image, cell_width, cell_height, width, height);
    int32_t result = 0;
    for (const MetaRecord& r : m.records) {
        // A bad record is remembered but does not stop the drawing. paint still throws the image
        // away when the result is not 0.
        if (painter.record(r) != 0) result = 1;
        if (painter.ended()) return result;
    }
    // A record whose lines the file no longer holds.
    if (m.end == MetaEnd::truncated) result = 1;
    return result;
}

HelpDialog plot_help_dialog() {
    HelpDialog d;
    d.set_help_line = [](std::string_view text, int32_t line) { SetHelpLine(text, line); };
    // The interface returns nothing, so the end code of ShowHelpDialog is dropped here.
    d.show_help_dialog = [](int32_t c, int32_t r, int32_t w, int32_t h, int32_t pc, int32_t pr, int32_t pw, int32_t ph,
                            std::string_view picture, int32_t mode) {
        ShowHelpDialog(c, r, w, h, pc, pr, pw, ph, picture, mode);
    };
    d.show_picture = [](std::string_view name) { ShowPicture(name); };
    return d;
}

// Refers to the static state, so the contents change with the next ShowHelpDialog or
// help_dialog_reset.
const HelpBoxRequest& help_dialog_request() { return dlg().request; }

std::string help_dialog_text(int32_t k) {
    if (k < 0 || k >= kHelpDialogLines) return {};
    const std::string& l = lines()[static_cast<std::size_t>(k)];
    // Gives 80 characters for a valid index. For a shorter text these include the NUL that
    // SetHelpLine put behind it; a line never set comes back as blanks.
    return l.empty() ? std::string(kLineLen, ' ') : l.substr(0, kLineLen);
}

// Unlike ShowHelpDialog this drops the help lines as well.
void help_dialog_reset() {
    dlg() = DialogState{};
    for (std::string& l : lines()) l.clear();
}
