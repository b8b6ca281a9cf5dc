// Fonts of the window library, chosen by a font description, rendered with
// FreeType from a face that fontconfig finds.
//
// Font description (the window library's notation), e.g. "t'Terminal'h8w8b":
//
//   t'name'   face name, matched by fontconfig (a name Linux lacks, such as
//             "Terminal", gives fontconfig's answer for a monospace face)
//   hN        cell height in pixels, 1 to 255 (default 16, or 2 x w)
//   wN        cell width in pixels, 1 to 255 (default (h + 1) / 2)
//   nN        font number: accepted, no effect
//   b         best fit: accepted (the match is always the best fit)
//   f / p     fixed (the default) / proportional: with f a monospace face is
//             preferred; either way every character takes one cell
//   v / r     vector / raster: accepted, no effect (faces are outlines)
//   e         bold
//   i         italic
//   u         underline
//
// Letters may be capital or small; blanks are ignored (descriptions are read
// from fixed-length fields). Anything else refuses the description.
//
// Every character is drawn into a cell of exactly w x h pixels: the face is
// scaled so that its line height fills h and its character width fills w,
// and nothing of a glyph reaches outside its cell. The same description
// always gives the same cell and the same glyphs (monochrome rendering).
//
// A character the chosen face lacks is taken from the fallback face, DejaVu
// Sans Mono, which covers the box-drawing and block characters of the DOS
// code page; a character neither face has is drawn as '?'.
//
// Which character a DOS byte shows: when the third character of the
// description is "T" (as in "t'Terminal'..."), the font shows the DOS code
// page itself, including the graphic glyphs of 0x01-0x1F and 0x7F; with any
// other description the byte is first converted to the window character set
// (Windows-1252) and shows that character, so box-drawing bytes become
// "+", "-", "|", "=" and control bytes show nothing.
#pragma once

#include "platform/win/codepage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view k_default_font_description = "t'Terminal'h16w8";

struct FontRequest {
    std::string face;          // empty: no t'...' given
    int32_t height = 16;
    int32_t width = 8;
    bool fixed = true;         // f (default) or p
    bool bold = false;         // e
    bool italic = false;       // i
    bool underline = false;    // u
    bool shows_dos_code_page = false;  // third character "T"
};

// Parses a font description; nothing (and a message in *error) when it is
// refused.
std::optional<FontRequest> parse_font_description(std::string_view description,
                                               std::string* error = nullptr);

struct FtFace;

// One glyph as its cell: width x height bytes, 1 where the glyph sets the
// pixel, row by row from the top.
using GlyphMask = std::vector<uint8_t>;

class Font {
public:
    // The font of a description, shared: descriptions that say the same
    // (same face, cell, options and third character) give the same object.
    // nullptr when the description is refused or no face can be loaded.
    static std::shared_ptr<const Font> open(std::string_view description);
    // The library's default font (k_default_font_description).
    static std::shared_ptr<const Font> default_font();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& description() const { return description_; }
    const FontRequest& request() const { return request_; }
    int32_t cell_width() const { return request_.width; }
    int32_t cell_height() const { return request_.height; }
    bool shows_dos_code_page() const { return request_.shows_dos_code_page; }

    // Family and file of the face fontconfig chose, and of the fallback face.
    const std::string& family() const;
    const std::string& file() const;
    const std::string& fallback_family() const;

    // The character a DOS byte shows in this font (see above); U+0000 for a
    // byte that shows nothing.
    char32_t codepoint_for(unsigned char dos_byte, CodePage cp = CodePage::cp437) const;

    // True when the chosen face itself has a glyph for c.
    bool face_has(char32_t c) const;
    // True when c is drawn from the fallback face.
    bool uses_fallback(char32_t c) const;

    // The cell of character c (cached per character). Control characters
    // and blanks give an empty cell (underlined when the font underlines).
    const GlyphMask& glyph(char32_t c) const;

private:
    Font() = default;
    GlyphMask render(char32_t c) const;

    std::string description_;
    FontRequest request_;
    std::unique_ptr<FtFace> primary_;
    std::unique_ptr<FtFace> fallback_;  // null when the primary is the fallback file
    int32_t underline_row_ = -1;
    mutable std::mutex mutex_;
    mutable std::map<char32_t, GlyphMask> cache_;
};
