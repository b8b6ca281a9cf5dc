/*
 * Turns a font description into glyph cells of one byte per pixel. Font::open parses the text,
 * looks the result up in a process-wide registry and, for a new font, asks fontconfig for a file
 * and has FreeType scale that face to the cell; a second face is kept for characters the first one
 * lacks. Glyphs are rendered on first request and then served from the font's cache. Three locks
 * divide the work: the registry's covers open and all fontconfig use, the library's covers
 * creating and closing faces, and each font's own covers glyph lookup and rendering.
 */
#include "platform/qwin/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view k_fallback_family = "DejaVu Sans Mono";
constexpr const char* k_fallback_file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int32_t k_max_cell_side = 255;

// The FreeType library, shared by every face; done when the last face is.
// Creating and destroying faces is serialised on its mutex.
struct FtLibrary {
    FT_Library lib = nullptr;
    std::mutex mutex;
    FtLibrary() {
        // A failed start leaves the handle null; FtFace::open tests it and then reports that no
        // face could be opened.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
    FtLibrary(const FtLibrary&) = delete;
    FtLibrary& operator=(const FtLibrary&) = delete;
};

// Each face holds a copy of this pointer, so the library outlives the static here if fonts are
// still being destroyed at exit.
std::shared_ptr<FtLibrary> ft_library() {
    static const std::shared_ptr<FtLibrary> lib = std::make_shared<FtLibrary>();
    return lib;
}

// Includes the C1 range and the no-break space. render leaves such cells empty instead of looking
// for a glyph and ending at '?' or the hollow box.
bool is_blank_or_control(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xA0;
}

// Compares without regard to ASCII case only; names of different length are unequal because both
// ends are given to std::equal.
bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lx = static_cast<unsigned char>(x);
        const auto ly = static_cast<unsigned char>(y);
        return (lx >= 'A' && lx <= 'Z' ? lx + 32 : lx) == (ly >= 'A' && ly <= 'Z' ? ly + 32 : ly);
    });
}

struct FaceFile {
    std::string file;
    // Selects one face inside a file that holds several.
    int index = 0;
    std::string family;
};

// Our own fontconfig configuration (the system's configuration files and
// fonts), apart from the process-wide one that other libraries may use, and
// destroyed at exit. Used under the registry's mutex.
struct FcSetup {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~FcSetup() {
        if (config) FcConfigDestroy(config);
    }
    FcSetup() = default;
    FcSetup(const FcSetup&) = delete;
    FcSetup& operator=(const FcSetup&) = delete;
};

// fontconfig's answer for a pattern of families, weight and slant.
std::optional<FaceFile> fc_match(const std::vector<std::string>& families, bool mono,
                                 bool bold, bool italic) {
    static FcSetup setup;
    FcConfig* const config = setup.config;
    // Without a configuration there is no match, but fallback_file can still find its fixed path.
    if (!config) return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return std::nullopt;
    // The order of the families is their order of preference.
    for (const auto& f : families)
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    if (mono) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to precede FcFontMatch: they apply the configuration's aliases and
    // fill in what the pattern leaves open.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return std::nullopt;
    std::optional<FaceFile> out;
    FcChar8* file = nullptr;
    // The strings read here belong to the match m, so they are copied into FaceFile before m is
    // destroyed below.
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
        FaceFile f;
        f.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
        FcChar8* fam = nullptr;
        if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            f.family = reinterpret_cast<const char*>(fam);
        out = std::move(f);
    }
    FcPatternDestroy(m);
    return out;
}

std::optional<FaceFile> fallback_file(bool bold, bool italic) {
    auto f = fc_match({std::string(k_fallback_family)}, true, bold, italic);
    // fontconfig answers with its nearest font even when the family is not installed, so the
    // answer counts only if its name agrees. Otherwise the fixed path is tried; that one file
    // serves bold and italic requests too, and FtFace::open marks the styles the face lacks for
    // synthesis.
    if (f && same_name(f->family, k_fallback_family)) return f;
    std::error_code ec;
    if (std::filesystem::exists(k_fallback_file, ec))
        return FaceFile{k_fallback_file, 0, std::string(k_fallback_family)};
    return std::nullopt;
}

}  // namespace

// One FreeType face sized to the cell of its font.
struct FtFace {
    // Members are destroyed after the destructor's body, so the library is still there when
    // FT_Done_Face runs.
    std::shared_ptr<FtLibrary> lib;
    FT_Face face = nullptr;
    std::string family;
    std::string file;
    int index = 0;
    int32_t baseline = 0;     // pixels from the top of the cell
    int32_t underline = 0;    // row of the underline in the cell
    // The two synth flags are set when the request wants a style that the face's own style flags
    // do not report.
    bool synth_bold = false;
    bool synth_italic = false;

    // Also cleans up when open gives up after the face was created, for instance on a face that is
    // not scalable.
    ~FtFace() {
        if (face) {
            std::lock_guard<std::mutex> g(lib->mutex);
            FT_Done_Face(face);
        }
    }

    // Index 0 is FreeType's answer for a character the face does not map.
    bool has(char32_t c) const { return FT_Get_Char_Index(face, c) != 0; }

    // Opens the face and scales it so that its line height fills h pixels
    // and the width of "M" fills w pixels.
    static std::unique_ptr<FtFace> open(const FaceFile& ff, const FontRequest& req) {
        auto out = std::make_unique<FtFace>();
        out->lib = ft_library();
        if (!out->lib->lib) return nullptr;
        {
            std::lock_guard<std::mutex> g(out->lib->mutex);
            if (FT_New_Face(out->lib->lib, ff.file.c_str(), ff.index, &out->face) != 0) {
                out->face = nullptr;
                return nullptr;
            }
        }
        FT_Face f = out->face;
        // Everything below scales outlines and divides by units_per_EM, so bitmap-only faces are
        // turned away here.
        if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return nullptr;
        out->family = ff.family.empty() && f->family_name ? f->family_name : ff.family;
        out->file = ff.file;
        out->index = ff.index;
        const double upm = f->units_per_EM;
        double asc = f->ascender;
        // The descender is normally negative, so subtracting it adds the part below the baseline:
        // ascender 1900 and descender -500 give a line of 2400 units.
        double line = static_cast<double>(f->ascender) - f->descender;
        // Unusable metrics are replaced by the em square with four fifths of it above the
        // baseline; a 16-pixel cell then has its baseline at 13 (12.8 rounded).
        if (line <= 0) {
            line = upm;
            asc = upm * 0.8;
        }
        double advance = 0;
        const FT_UInt gm = FT_Get_Char_Index(f, 'M');
        // FT_LOAD_NO_SCALE yields the advance in font units, the same unit as upm, and works
        // before a size is set. Without a usable "M" the widest advance stands in, then half an
        // em.
        if (gm != 0 && FT_Load_Glyph(f, gm, FT_LOAD_NO_SCALE) == 0)
            advance = static_cast<double>(f->glyph->metrics.horiAdvance);
        if (advance <= 0) advance = f->max_advance_width > 0 ? f->max_advance_width : upm / 2;
        // Height and width are scaled independently, so glyphs may be stretched. With 2048 units
        // per em, a line of 2400 and an "M" of 1024, a cell 16 high and 8 wide gives ppem_y 13.65
        // and ppem_x 16.
        const double ppem_y = req.height * upm / line;
        const double ppem_x = req.width * upm / advance;
        // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 13.65 becomes 874.
        // The floor of 64 keeps tiny cells at one pixel or more.
        const auto to26 = [](double v) { return std::max<FT_F26Dot6>(64, std::lround(v * 64.0)); };
        if (FT_Set_Char_Size(f, to26(ppem_x), to26(ppem_y), 72, 72) != 0) return nullptr;
        // With the numbers above, 1900 * 13.65 / 2048 is 12.67, so the baseline is 13 pixels below
        // the top of the cell.
        out->baseline = static_cast<int32_t>(std::lround(asc * ppem_y / upm));
        // FreeType counts positions below the baseline as negative, hence the sign change. The
        // line goes at least one row below the baseline but never leaves the cell: baseline 13 and
        // an offset of 1.33 give row 14 of 16.
        const double ul = f->underline_position != 0 ? -f->underline_position * ppem_y / upm : 1.0;
        out->underline = std::clamp<int32_t>(out->baseline + std::max<int32_t>(1, static_cast<int32_t>(std::lround(ul))),
                                             0, req.height - 1);
        out->synth_bold = req.bold && (f->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        out->synth_italic = req.italic && (f->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
        return out;
    }

    // Draws glyph c into the cell mask (w x h); false when it has none.
    bool draw(char32_t c, int32_t w, int32_t h, GlyphMask& mask) const {
        // Every false return comes before the mask is touched, so render can draw its hollow box
        // on an empty cell.
        const FT_UInt gi = FT_Get_Char_Index(face, c);
        if (gi == 0) return false;
        // Embedded bitmaps are skipped because emboldening, slanting and the scaling to the cell
        // are meant for the outline.
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        // Both calls alter the loaded outline, so they must come before it is rendered.
        if (synth_bold) FT_GlyphSlot_Embolden(slot);
        if (synth_italic) FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
        const FT_Bitmap& bm = slot->bitmap;
        // A glyph without pixels counts as drawn and leaves the cell empty.
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || !bm.buffer) return true;
        // Centres the glyph by its advance, which is in 1/64 pixel; dividing by 128 halves the
        // spare width and converts it to pixels. In a cell 8 wide, an advance of 384 (6 pixels)
        // gives offset 1, and one of 640 (10 pixels) gives -1.
        const int32_t ox = static_cast<int32_t>((static_cast<long>(w) * 64 - slot->advance.x) / 128);
        const int32_t left = ox + slot->bitmap_left;
        // bitmap_top is the height of the top row above the baseline: baseline 13 and bitmap_top
        // 10 start the glyph at row 3.
        const int32_t top = baseline - slot->bitmap_top;
        const int32_t rows = static_cast<int32_t>(bm.rows);
        const int32_t cols = static_cast<int32_t>(bm.width);
        const int32_t pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t cy = top + r;
            // Rows and columns outside the cell are dropped; without these tests an overhanging
            // glyph would write into neighbouring rows or past the mask.
            if (cy < 0 || cy >= h) continue;
            // A negative pitch is read as rows stored bottom first, so row 0 of 10 is taken from
            // stored row 9.
            const unsigned char* row =
                bm.buffer + static_cast<std::ptrdiff_t>(bm.pitch < 0 ? rows - 1 - r : r) * pitch;
            for (int32_t col = 0; col < cols; ++col) {
                const int32_t cx = left + col;
                if (cx < 0 || cx >= w) continue;
                // Eight pixels to a byte, leftmost in the highest bit: column 10 is bit 0x20 of
                // byte 1.
                if (row[col >> 3] & (0x80 >> (col & 7)))
                    mask[static_cast<std::size_t>(cy) * w + cx] = 1;
            }
        }
        return true;
    }
};

std::optional<FontRequest> parse_font_description(std::string_view d, std::string* error) {
    const auto fail = [&](std::string msg) -> std::optional<FontRequest> {
        if (error) *error = std::move(msg);
        return std::nullopt;
    };
    // One pass from left to right; a letter given twice lets the later one win. On success *error
    // is left as it was.
    FontRequest s;
    bool height = false;
    bool width = false;
    bool any = false;
    std::size_t i = 0;
    while (i < d.size()) {
        const char c = d[i];
        // Messages count columns from 1 and point at the option letter, not at its value.
        const std::size_t col = i + 1;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        any = true;
        const char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        ++i;
        switch (lc) {
        case 't': {
            if (i >= d.size() || d[i] != '\'')
                return fail("font description: t without a quoted face name at column " +
                            std::to_string(col));
            // There is no escape for a quote inside the name. An empty name, t'', is accepted and
            // acts as if no face had been given.
            const std::size_t end = d.find('\'', i + 1);
            if (end == std::string_view::npos)
                return fail("font description: face name without its closing quote at column " +
                            std::to_string(col));
            s.face = std::string(d.substr(i + 1, end - i - 1));
            i = end + 1;
            break;
        }
        case 'h':
        case 'w':
        case 'n': {
            int32_t v = 0;
            std::size_t digits = 0;
            while (i < d.size() && d[i] >= '0' && d[i] <= '9') {
                // Digits after the sixth are consumed but not added, so v cannot overflow. The
                // range check below also refuses more than three digits, so h0008 fails although
                // its value is 8.
                if (digits < 6) v = v * 10 + (d[i] - '0');
                ++digits;
                ++i;
            }
            if (digits == 0)
                return fail(std::string("font description: ") + c + " without a number at column " +
                            std::to_string(col));
            // Leaves the switch before the range check: a font number needs digits, but its value
            // does not matter.
            if (lc == 'n') break;
            if (digits > 3 || v < 1 || v > k_max_cell_side)
                return fail(std::string("font description: ") + c + " out of range 1 to " +
                            std::to_string(k_max_cell_side) + " at column " + std::to_string(col));
            if (lc == 'h') {
                s.height = v;
                height = true;
            } else {
                s.width = v;
                width = true;
            }
            break;
        }
        case 'b':
        case 'v':
        case 'r':
            break;
        case 'f':
            s.fixed = true;
            break;
        case 'p':
            s.fixed = false;
            break;
        case 'e':
            s.bold = true;
            break;
        case 'i':
            s.italic = true;
            break;
        case 'u':
            s.underline = true;
            break;
        default:
            return fail(std::string("font description: unknown letter '") + c + "' at column " +
                        std::to_string(col));
        }
    }
    if (!any) return fail("font description: empty");
    // The height must be settled first, because a missing width is derived from it. w10 alone
    // gives height 20, w200 is capped at 255, h15 alone gives width 8, and neither gives 16 by 8.
    if (!height) s.height = width ? std::min(2 * s.width, k_max_cell_side) : 16;
    if (!width) s.width = std::max<int32_t>(1, (s.height + 1) / 2);
    // Looks at the raw text, so case and leading blanks count: "t'Terminal'" qualifies, while
    // "t'terminal'" or the same text after a blank does not.
    s.shows_dos_code_page = d.size() >= 3 && d[2] == 'T';
    return s;
}

namespace {

struct FontRegistry {
    std::mutex mutex;
    // Strong references: an opened font stays loaded until the process ends.
    std::map<std::string, std::shared_ptr<const Font>> fonts;
};

FontRegistry& registry() {
    static FontRegistry r;
    return r;
}

// Two descriptions that parse alike give the same font.
std::string registry_key(const FontRequest& s) {
    // A face name cannot contain a quote, so the quote ends it unambiguously. "t'Terminal'h8w8e"
    // gives "Terminal'8x8feT". The description's wording is not part of the key, so a shared
    // font's description() is the text that opened it first.
    return s.face + '\'' + std::to_string(s.height) + 'x' + std::to_string(s.width) +
           (s.fixed ? 'f' : 'p') + (s.bold ? "e" : "") + (s.italic ? "i" : "") +
           (s.underline ? "u" : "") + (s.shows_dos_code_page ? "T" : "");
}

// family() and file() return references, so their answer for a font without faces needs an object
// that outlives the call.
const std::string k_empty;

}  // namespace

// Defined here because destroying the unique_ptr members needs the complete FtFace, which the
// header only declares.
Font::~Font() = default;

std::shared_ptr<const Font> Font::open(std::string_view description) {
    const auto req = parse_font_description(description);
    if (!req) return nullptr;
    const std::string key = registry_key(*req);
    auto& reg = registry();
    // Held until the font is registered: two threads asking for the same font get one object, and
    // fc_match relies on this lock. A failure is not recorded, so a later call tries again.
    std::lock_guard<std::mutex> g(reg.mutex);
    if (const auto it = reg.fonts.find(key); it != reg.fonts.end()) return it->second;

    std::shared_ptr<Font> f(new Font());
    f->description_ = std::string(description);
    f->request_ = *req;
    std::vector<std::string> families;
    if (!req->face.empty()) families.push_back(req->face);
    // A named proportional font gets no monospace entry, which leaves the substitute for a missing
    // name to fontconfig.
    if (req->fixed || families.empty()) families.push_back("monospace");
    if (const auto ff = fc_match(families, req->fixed, req->bold, req->italic))
        f->primary_ = FtFace::open(*ff, *req);
    if (const auto fb = fallback_file(req->bold, req->italic)) {
        // A second face is opened only if it differs from the first in file or index. If the first
        // could not be opened, the fallback moves into its place and fallback_ ends up null.
        if (!f->primary_ || f->primary_->file != fb->file || f->primary_->index != fb->index) {
            f->fallback_ = FtFace::open(*fb, *req);
            if (!f->primary_) f->primary_ = std::move(f->fallback_);
        }
    }
    if (!f->primary_) return nullptr;
    // Taken from the primary face, so characters from the fallback face are underlined at the same
    // height.
    if (req->underline) f->underline_row_ = f->primary_->underline;
    reg.fonts.emplace(key, f);
    return f;
}

std::shared_ptr<const Font> Font::default_font() {
    static const std::shared_ptr<const Font> d = [] {
        if (auto f = open(k_default_font_description)) return f;
        // No face at all on this machine: a font without faces, so that
        // drawing still works (characters show as hollow boxes).
        std::shared_ptr<Font> f(new Font());
        f->description_ = std::string(k_default_font_description);
        // Dereferenced without a test, so the default description must always parse.
        f->request_ = *parse_font_description(k_default_font_description);
        return std::shared_ptr<const Font>(std::move(f));
    }();
    return d;
}

const std::string& Font::family() const { return primary_ ? primary_->family : k_empty; }
const std::string& Font::file() const { return primary_ ? primary_->file : k_empty; }
const std::string& Font::fallback_family() const {
    // Without a separate fallback face this is the primary's family.
    return fallback_ ? fallback_->family : family();
}

char32_t Font::codepoint_for(unsigned char b, CodePage cp) const {
    char32_t c = 0;
    if (request_.shows_dos_code_page) {
        c = dos_glyph(b, cp);
        // The DOS branch turns a missing glyph into a space, whereas the branch below reports
        // control characters as 0; render leaves the cell blank for both.
        if (c == 0) c = U' ';
    } else {
        c = ansi_char(dos_to_ansi_char(b, cp));
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = 0;
    }
    return c;
}

bool Font::face_has(char32_t c) const {
    // A FreeType face must not be used by two threads at once, so even a lookup takes the font's
    // mutex.
    std::lock_guard<std::mutex> g(mutex_);
    return primary_ && primary_->has(c);
}

bool Font::uses_fallback(char32_t c) const {
    std::lock_guard<std::mutex> g(mutex_);
    return primary_ && !primary_->has(c) && fallback_ && fallback_->has(c);
}

const GlyphMask& Font::glyph(char32_t c) const {
    std::lock_guard<std::mutex> g(mutex_);
    // The returned reference stays valid as long as the font: map nodes do not move, and nothing
    // here erases from the cache.
    if (const auto it = cache_.find(c); it != cache_.end()) return it->second;
    return cache_.emplace(c, render(c)).first->second;
}

// Called with mutex_ held.
GlyphMask Font::render(char32_t c) const {
    const int32_t w = request_.width;
    const int32_t h = request_.height;
    GlyphMask m(static_cast<std::size_t>(w) * h, 0);
    if (!is_blank_or_control(c)) {
        bool drawn = false;
        if (primary_) {
            if (primary_->has(c))
                drawn = primary_->draw(c, w, h, m);
            else if (fallback_ && fallback_->has(c))
                drawn = fallback_->draw(c, w, h, m);
            else
                drawn = primary_->draw(U'?', w, h, m);
        }
        // Reached when the font has no face or when draw failed, also for the '?'. The box follows
        // the edges of the cell.
        if (!drawn) {
            for (int32_t x = 0; x < w; ++x) m[x] = m[static_cast<std::size_t>(h - 1) * w + x] = 1;
            for (int32_t y = 0; y < h; ++y) m[static_cast<std::size_t>(y) * w] = m[static_cast<std::size_t>(y) * w + w - 1] = 1;
        }
    }
    // Drawn after the glyph and on blank cells too, so the line runs unbroken through a text.
    if (underline_row_ >= 0 && underline_row_ < h)
        for (int32_t x = 0; x < w; ++x) m[static_cast<std::size_t>(underline_row_) * w + x] = 1;
    return m;
}
