/*
 * Turns section "Graphic" of the profile into a surface, a text area and a cell size, and sets up
 * window, screen and mask state from them. The geometry readers all go through graphic_geometry,
 * which asks the profile at each call, so sizes rewritten by iniqwres reach the calls after it.
 * iniqwwin therefore runs that adaption first, then makes the surface, the frame and the fonts.
 * Inimsk puts the same geometry into skd_mqw and adds the values of the screen configuration text.
 * Window-system work goes to the current WindowSetup, or to a default object while none is set.
 */
#include "Forwin/winsetup.h"

#include <string>
#include <utility>

#include "framework/files/fmtio.h"
#include "Forwin/menu.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "incl/mpull.h"
#include "incl/qwmeta.h"
#include "platform/qwin/screen.h"
#include "platform/win/dospath.h"
#include "platform/win/profile.h"

namespace {

constexpr std::string_view kGraphic = "Graphic";
constexpr std::string_view kSkeldauIni = "skeldau.ini";
constexpr int32_t kBconfUnit = 111;
constexpr int32_t kColumns = 80;
constexpr int32_t kRows = 25;

WindowSetup default_setup;
// Not owned: whoever sets it keeps the object alive until another one, or nullptr, takes its
// place.
WindowSetup* current_setup = nullptr;

std::vector<std::string>& arguments() {
    // Built at the first call, so the list exists even when a static initialiser elsewhere stores
    // the arguments early.
    static std::vector<std::string> args;
    return args;
}

std::filesystem::path skeldau_ini() { return config_file_path(kSkeldauIni); }

int32_t graphic(std::string_view key) { return profile_get_int(skeldau_ini(), kGraphic, key, 0); }

// A surface of the resolution adaption.
struct ResolutionRow {
    int32_t height;
    int32_t cls;
    int32_t xpixels;
    int32_t ypixels;
    std::string_view line3;
    std::string_view line4;
};
// The first four rows stand at the index of their class, and graphic_geometry picks them by that
// index; a row put in front would shift the sizes. The row for height 1024 repeats class 3 and is
// found only by the height search in iniqwres.
constexpr std::array<ResolutionRow, 5> kResolutions{{
    {480, 0, 640, 350, "0 349 639 0", "   0.729"},
    {600, 1, 640, 475, "0 474 639 0", "   0.989"},
    {768, 2, 800, 600, "0 599 799 0", "   1.000"},
    {864, 3, 960, 750, "0 749 959 0", "   1.042"},
    {1024, 3, 960, 750, "0 749 959 0", "   1.042"},
}};


// Surface and text area of section "Graphic".
struct Geometry {
    int32_t xpixels;
    int32_t ypixels;
    int32_t x;
    int32_t y;
};

// The values as configured, or, when they cannot make a usable window (a
// side below one pixel a cell, a text area larger than the surface, a
// surface larger than kMaxWindowSide), the surface of the class in the
// table (class 0's for classes outside 0..3) with the whole surface as the
// text area.
Geometry graphic_geometry() {
    const Geometry g{graphic("xpixels"), graphic("ypixels"), graphic("x"), graphic("y")};
    // At least 80 by 25 pixels of text area keep the cell divisions at 1 or more, and a text area
    // within the surface keeps the margins from going negative. A text area of 640 by 350 gives
    // cells of 8 by 14.
    const bool usable = g.x >= kColumns && g.y >= kRows && g.x <= g.xpixels && g.y <= g.ypixels &&
                        g.xpixels <= kMaxWindowSide && g.ypixels <= kMaxWindowSide;
    if (usable) return g;
    const int32_t cls = graphic("Res");
    // Class 4 has a font section but no row here, so with unusable values it gets row 0, 640 by
    // 350, as -1 does.
    const ResolutionRow& row = kResolutions[static_cast<std::size_t>(cls >= 0 && cls <= 3 ? cls : 0)];
    return {row.xpixels, row.ypixels, row.xpixels, row.ypixels};
}

}  // namespace

std::filesystem::path config_file_path(std::string_view name) {
    std::string dos(kConfigFolder);
    dos += name;
    return dos_to_linux(dos);
}

void set_window_setup(WindowSetup* setup) { current_setup = setup; }
WindowSetup& window_setup() { return current_setup != nullptr ? *current_setup : default_setup; }

void set_program_arguments(std::vector<std::string> args) { arguments() = std::move(args); }
const std::vector<std::string>& program_arguments() { return arguments(); }

std::string_view font_section(int32_t resolution_class) {
    switch (resolution_class) {
        case 1: return "VGAFont";
        case 2: return "SVGAFont";
        case 3: return "XRESFont";
        case 4: return "ZRESFont";
        default: return "EGAFont";
    }
}

std::string help_root() { return profile_get_string(skeldau_ini(), "pfade", "helpRoot", kDefaultHelpRoot, 80); }

int32_t pixels() { return graphic_geometry().xpixels; }
int32_t get_ypixels() { return graphic_geometry().ypixels; }
int32_t get_cell_width() { return graphic_geometry().x / kColumns; }
int32_t get_cell_height() { return graphic_geometry().y / kRows; }
int32_t get_left_margin() {
    const Geometry g = graphic_geometry();
    // A surface 800 wide with a text area of 640 has 80 pixels on each side; of an odd difference
    // the spare pixel falls to the right.
    return (g.xpixels - g.x) / 2;
}
int32_t get_top_margin() {
    const Geometry g = graphic_geometry();
    return (g.ypixels - g.y) / 2;
}
void get_text_area(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    const Geometry g = graphic_geometry();
    left = (g.xpixels - g.x) / 2;
    top = (g.ypixels - g.y) / 2;
    // Extents counted from the text area's own corner, not surface coordinates: x = 640 gives 639
    // whatever left is.
    right = g.x - 1;
    bottom = g.y - 1;
}

int32_t iniqwres() {
    // A missing "Res" reads as 0, and as no row has a class below 0, nothing is rewritten then.
    const int32_t read_class = graphic("Res");
    const int32_t height = window_setup().screen_height();
    const ResolutionRow* row = nullptr;
    for (const auto& r : kResolutions) {
        if (r.height == height) row = &r;
    }
    // The class is only ever lowered. On a height of 600 (class 1) a "Res" of 3 becomes 1, while 1
    // or 0 stays. Once "Res" holds the row's class, a further call ends here.
    if (row == nullptr || row->cls >= read_class) return 0;

    skd_mqw.resolution_class = row->cls;
    skd_mqw.xpixels = row->xpixels;
    skd_mqw.ypixels = row->ypixels;
    const std::string ini = std::string(kConfigFolder) + std::string(kSkeldauIni);
    // Three columns hold every size in the table (350 to 960); a row with a side of 1000 or more
    // would need a wider format here.
    const std::string xs = fmt_line("(I3)", row->xpixels);
    const std::string ys = fmt_line("(I3)", row->ypixels);
    profile_write_string_dos(ini, kGraphic, "Res", fmt_line("(I1)", row->cls));
    profile_write_string_dos(ini, kGraphic, "xpixels", xs);
    profile_write_string_dos(ini, kGraphic, "x", xs);
    profile_write_string_dos(ini, kGraphic, "ypixels", ys);
    profile_write_string_dos(ini, kGraphic, "y", ys);

    int32_t flag = 0;
    Openan(kBconfUnit, flag, 5, "bconf", open_old, form_formatted, access_sequential, 0, 0, 0);
    for (auto& line : qwmeta.bconf) {
        line = Text<QWMETA::kLineLen>();
        // A file of fewer lines leaves the rest blank.
        if (read_fmt(kBconfUnit, "(A)", line) != 0) break;
    }
    Closan(kBconfUnit, flag);
    qwmeta.bconf[2] = Text<QWMETA::kLineLen>(row->line3);
    qwmeta.bconf[3] = Text<QWMETA::kLineLen>(row->line4);
    Openan(kBconfUnit, flag, 5, "bconf", open_old, form_formatted, access_sequential, 0, 0, 0);
    // The new content goes beside the old file and is renamed over it.
    const int32_t io = replace_unit_lines(kBconfUnit, bconf_file_lines());
    if (io != 0) openan_fail_transfer(kBconfUnit, 0, "bconf", io);
    return 1;
}

void iniqwwin(std::string_view title, const Text<5>& program_number) {
    if (Is_Another_APP_Runing() != 0) {
        Endmsk();
        program_exit(kExitFailure);
    }
    iniqwres();
    // Read again because iniqwres may just have lowered it in the profile. A -1 passes through
    // iniqwres unchanged, since no row has a lower class.
    skd_mqw.resolution_class = graphic("Res");
    // Class -1 ends the program; the caller runs the clean-up.
    if (skd_mqw.resolution_class == -1) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    get_text_area(left, top, right, bottom);
    skd_mqw.xpixels = pixels();
    skd_mqw.ypixels = get_ypixels();

    // The screen, light grey all over, in the text area of the configuration.
    if (screen_create(skd_mqw.xpixels, skd_mqw.ypixels) != nullptr) {
        skd_mqw.left_margin = left;
        skd_mqw.top_margin = top;
        skd_mqw.text_right = right;
        skd_mqw.text_bottom = bottom;
        skd_mqw.cell_width = get_cell_width();
        skd_mqw.cell_height = get_cell_height();
        // Needs the skd_mqw fields set above, so it comes after them; Inimsk keeps the same order.
        screen_sync_geometry();
        // The narrowing to 16 bits loses nothing, since graphic_geometry lets no side exceed
        // kMaxWindowSide (4096).
        eboxf(0, 0, static_cast<int16_t>(skd_mqw.xpixels), static_cast<int16_t>(skd_mqw.ypixels), 7);
    }

    WindowRequest request;
    request.title = std::string(title.substr(0, std::min<std::size_t>(title.size(), SKD_MQW::kTitleLen)));
    request.program_number = program_number;
    request.resolution_class = skd_mqw.resolution_class;
    request.xpixels = skd_mqw.xpixels;
    request.ypixels = skd_mqw.ypixels;
    request.plan_folder = std::string(path_entry(2));
    const WindowHandle frame = window_setup().create(request);
    // A new menu has every item enabled: the items greyed before follow.
    for (int32_t id = kMenuFirst; id <= kMenuLast; ++id) {
        // Goes straight to the window and not through menuit, as the menu model already holds the
        // grey state.
        if (menu_item_grey(id)) window_setup().menu_item(0, id);
    }

    const auto& args = program_arguments();
    if (skd_mqw.batch_flag1 != 0 && args.size() == 1 && program_number.slice(3, 5) != std::string_view("090")) {
        // The name: at most 16 of the first 30 characters, then a NUL.
        const std::string_view arg = std::string_view(args[0]).substr(0, 30);
        Text<17> name;
        name.set_slice(1, 16, arg.substr(0, 16));
        // An argument of 5 characters gets its NUL in column 6; one of 16 or more gets it in
        // column 17, the last of name.
        name(std::min<std::size_t>(arg.size(), 16) + 1) = '\0';
        Create_Listen_der_Eingabe_Dialog(program_number.slice(3, 5), frame, name);
    } else {
        window_setup().show_frame();
    }

    Text<SKD_MQW::kFontLen> font;
    char buf[SKD_MQW::kFontLen];
    const int32_t n = profile_get_string(skeldau_ini(), font_section(skd_mqw.resolution_class), "Font_32",
                                         kDefaultFont, buf, sizeof buf);
    // Only the n characters reported by the call are taken, so the rest of buf does not get into
    // the description.
    font.assign(std::string_view(buf, static_cast<std::size_t>(n)));
    skd_mqw.font.fill(font);
    bool selected = screen_select_font(1);
    if (!selected && skd_mqw.resolution_class == 2) {
        // Columns 13 and 14 directly follow the "h" when the face name is as long as Terminal:
        // t'Terminal'h16w8b becomes t'Terminal'h18w8b. All three slots change, because menufont
        // can select any of them later.
        for (auto& f : skd_mqw.font) f.set_slice(13, 14, "18");
        selected = screen_select_font(1);
    }
    if (!selected) screen_select_default_font();
    window_setup().start_timer(kClockTimer, kClockPeriodMs);
}

void Inimsk(const int32_t& mode) {
    constexpr int32_t unit = 1;
    int32_t flag = 0;
    Openan(unit, flag, 5, "BCONF", open_old, form_formatted, access_sequential, 0, 0, 0);
    std::array<Text<QWMETA::kLineLen>, 32> line;
    // A file of fewer lines leaves the rest blank.
    for (auto& l : line) {
        if (read_fmt(unit, "(A)", l) != 0) break;
    }
    Closan(unit, flag);

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    get_text_area(left, top, right, bottom);
    skd_mqw.font_kind = 2;
    skd_mqw.xpixels = pixels();
    skd_mqw.ypixels = get_ypixels();
    skd_mqw.cell_width = get_cell_width();
    skd_mqw.cell_height = get_cell_height();
    skd_mqw.left_margin = left;
    skd_mqw.top_margin = top;
    skd_mqw.text_right = right;
    skd_mqw.text_bottom = bottom;
    screen_sync_geometry();
    get_name(skd_mqw.user_name);

    // A word that is not a number leaves its value 0.
    for (int32_t k = 1; k <= SKD_MQW::kColours; ++k)
        Idp13(skd_mqw.colour[static_cast<std::size_t>(k - 1)], k, QWMETA::kLineLen, line[18]);
    int32_t mouse = 0;
    if (fmt_read("(I4)", line[19].view(), mouse) != 0) mouse = 0;
    // Both an unreadable field and a written 0 arrive here as 0 and become 1; other values are
    // kept.
    skd_mqw.mouse_switch = mouse == 0 ? 1 : mouse;
    Idp13(skd_mqw.mouse_x, 1, QWMETA::kLineLen, line[31]);
    Idp13(skd_mqw.mouse_y, 2, QWMETA::kLineLen, line[31]);

    // The choice-list state starts empty.
    mpull.reset();

    skd_mqw.rows = kRows;
    skd_mqw.mask_state = 1;
    // The value -2 says that the program has no status line and must outlast the set-up.
    if (skd_mqw.status_line_state != -2) skd_mqw.status_line_state = -1;
    skd_mqw.clock_mode = 0;
    skd_mqw.screen_mode = mode;
    // Draws, so it has to follow the geometry, the colours and the status-line state set above.
    Eas();
}


void menufont(const int32_t& n) { screen_select_font(n == 2 || n == 3 ? n : 1); }

void menuit(const int32_t& flag, const int32_t& id) {
    if (flag != 0 && flag != 1) return;
    // The model is updated as well as the window, so that iniqwwin can grey the item again in a
    // frame created later. An id outside 108 to 127 leaves the model alone but is still passed to
    // the window.
    menu_set_item(flag, id);
    window_setup().menu_item(flag, id);
}
void menu118(const int32_t& flag) { menuit(flag, 118); }

void Endmsk() {
    window_setup().end();
    pacfree();
    pdfree();
}
