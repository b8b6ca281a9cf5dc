// Arbitrary bytes as a print list and one drawing file, turned into PDF
// pages the way the editor stand-in prints them, into memory. The first
// byte says where the list ends and the drawing begins. Beyond ending:
//   - cairo never falls into an error state, whatever the drawing holds
//     (huge or tiny numbers, a plot area of no width, arcs of any step and
//     sweep, texts of any size, angle and bytes), and the PDF it finishes
//     begins as a PDF does;
//   - the book counts a page for each drawing and each refused name, and
//     one for each kTextLines text lines begun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/plot/metread.h"
#include "tools/redak32/pdfbook.h"
#include "tools/redak32/printlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = std::min<std::size_t>(all.size(), data[0]);
    const PrintList list = read_print_list(all.substr(0, cut));
    Metafile file;
    metafile_parse(all.substr(cut), file);
    const std::string fault = drawing_fault(file);

    std::string pdf;
    PdfBook book([&](std::string_view piece) {
        if (pdf.size() < 16) pdf.append(piece.substr(0, 16));
        return true;
    });
    int32_t pages = 0, lines = 0;
    for (const PrintItem& item : list.items) {
        switch (item.kind) {
        case PrintItem::Kind::text:
            if (lines++ % kTextLines == 0) ++pages;
            book.text_line(item.text);
            break;
        case PrintItem::Kind::drawing:
            book.drawing_page(file, fault);
            ++pages, lines = 0;
            break;
        case PrintItem::Kind::bad_name:
            book.note_page(item.text);
            ++pages, lines = 0;
            break;
        case PrintItem::Kind::bad_record: break;
        }
    }
    // A list without a drawing still draws the file once.
    if (pages == 0) {
        book.drawing_page(file, fault);
        pages = 1;
    }
    if (book.pages() != pages) __builtin_trap();
    if (!book.finish()) __builtin_trap();
    if (pdf.rfind("%PDF-", 0) != 0) __builtin_trap();
    return 0;
}
