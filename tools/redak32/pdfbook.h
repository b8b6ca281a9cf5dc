// The PDF the editor stand-in makes of a print list, drawn with cairo: A4
// portrait pages, one for each drawing and as many text pages as the text
// lines fill.
//
// A drawing page (a text metafile, framework/plot/metread.h):
//   - the plot-area width of record 2 is 172 mm wide on the paper, one scale
//     for both axes, and the plot area's centre lies on the sheet's centre;
//     so a form page of 240 plot units drawn onto a 172-mm window is at true
//     size. Whatever falls beyond the paper edge is cut off;
//   - records 4 to 7 and 10 to 12 move and draw (10 draws and then ends the
//     drawing; 11 and 12 are points, drawn as a square of the pen width);
//     pens 1 to 6 draw 0.18, 0.25, 0.35, 0.5, 0.7 and 1.0 mm wide (any other
//     pen 0.18 mm), with butt ends; line types 2 to 5 are the 16-bit dash
//     masks of the screen (0xCCCC, 0xFFF0, 0xFF00, 0xC7F8) at 0.25 mm a bit,
//     any other type solid;
//   - an arc (record 15) is drawn as chords from its start point, as many as
//     the screen draws (the sweep over the step, rounded; 1 when that is 0;
//     none when the two have opposite signs), at most kMaxChords;
//   - a text (record 8) is real text of the monospaced face fontconfig finds
//     for "DejaVu Sans Mono", converted from code page 437 (the control
//     bytes as the glyphs a DOS screen shows): each character in a cell of
//     2.8575 w / c by 2.8575 h / c mm, w and h from record 9 and c the
//     character scale (the larger plot-area side / 25.4 after a record 91
//     of 1, else 1); the cell width is the advance and the cell height the
//     capital height, the baseline runs through the current point, turned
//     by the angle of record 9; a backspace steps back one cell. A text
//     whose cells are not finite, smaller than 0.001 mm or larger than 2 m
//     is not drawn, nor one wholly beyond the paper;
//   - record 140 takes colour 0 to 15 of the screen palette (any other
//     number leaves the colour); record 67 ends the drawing.
// A text page holds kTextLines lines of 80 characters of the same face.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/plot/metread.h"

inline constexpr int32_t kMaxChords = 10'000;
inline constexpr int32_t kTextLines = 62;
inline constexpr double kA4Width = 595.2755905511812;   // points
inline constexpr double kA4Height = 841.8897637795276;

// The plot area of record 2 and where a plot point of it lies on the
// paper: millimetres from the left and from the bottom edge of the sheet.
struct PlotArea {
    double xmin = 0.0, xmax = 240.0, ymin = 0.0, ymax = 180.0;
};
struct PaperPoint {
    double x = 0.0, y = 0.0;
};
PaperPoint paper_point(const PlotArea& area, double x, double y);
// The paper millimetres of one plot unit.
double paper_scale(const PlotArea& area);

// What keeps a drawing from being whole (German, for the page and the
// message); empty when every record was read and it has a plot area.
std::string drawing_fault(const Metafile& file);

// Gives back what cairo and fontconfig keep for the whole process (their
// caches of faces and fonts), once no book lives any more, so that a
// process ends with nothing of theirs left over.
void pdf_release_libraries();

class PdfBook {
public:
    // The PDF goes to the sink in pieces; a sink that answers false fails
    // the book.
    using Sink = std::function<bool(std::string_view)>;
    explicit PdfBook(Sink sink);
    ~PdfBook();
    PdfBook(const PdfBook&) = delete;
    PdfBook& operator=(const PdfBook&) = delete;

    // The family of the face the texts are set in.
    const std::string& font_family() const;

    // One page for the drawing; a note (UTF-8) when not empty is set at the
    // top of the page (what is wrong with it).
    void drawing_page(const Metafile& file, std::string_view note = {});
    // A page that says only the note.
    void note_page(std::string_view note);
    // Text lines of the list (DOS code page), onto text pages; a drawing or
    // the end closes the text page.
    void text_line(std::string_view dos_line);

    int32_t pages() const;
    // Ends the PDF; false when cairo or the sink failed (then why()).
    bool finish();
    std::string why() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
