// The material catalogue KALOCH.$$$: the one reader the material choice,
// the diffusion columns and the catalogue's tests go through.
//
// The catalogue is a read-only text file in the program folder, one record
// a line, lines numbered from 1; every reference in it and in a layer's
// material code is such a line number.
//   Line 1: "(I2,I4)" the number of groups and the line of the first group;
//           read again "(6X,4I4)" the default path G, E2, E3, M of a layer
//           that has no catalogue reference yet.
//   Entry line (levels 1 to 3), "(I2,I4,A95)": the number of children, the
//           line of the first child, the entry text (a list shows its
//           first 50 characters). The children are that many consecutive
//           lines. A line whose columns 1-2 are blank or 0 is a material
//           line.
//   Material line, "(6X,A95)": its text cut by
//           "(12X,A11,18X,F7.3,27X,F8.0,F8.0,1X,A1)": the density text
//           (text columns 13-23), λ, the layer text (51-75), the two vapour
//           diffusion resistance factors and the flag.
// The groups form level 1. A group's children form level 2 unless its first
// child is a material line; then they are its materials and levels 2 and 3
// are absent. The same holds one level down; a level-3 entry's children are
// always materials. Level-3 entries may take the start of their shown text
// from an entry above them: text columns 51-54 "(I2,I2)" a and b, the first
// a characters come from the entry b places above in the same list.
//
// The reader checks every line it is pointed at: a line past the end, a
// list of more than 25 entries (11 at level 3), children outside the file,
// a line of the wrong kind, a number that cannot be read and a control byte
// all answer kKalochBroken, and the caller keeps what it had. The file is
// read once when it is opened (at most kKalochMaxLines lines, each cut
// after kKalochMaxWidth bytes), so that no reference can make it read on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/text.h"

class RecordFile;

inline constexpr std::string_view kKalochName = "KALOCH.$$$";
inline constexpr int32_t kKalochPathIndex = 1;  // the program folder
inline constexpr int32_t kKalochMissing = -37;  // no catalogue, or it cannot be read
inline constexpr int32_t kKalochBroken = -113;  // a line the choice needs is damaged
inline constexpr int32_t kKalochMaxList = 25;
inline constexpr int32_t kKalochMaxLevel3 = 11;
inline constexpr int32_t kKalochMaxLines = 9999;  // line numbers are "(I4)"
inline constexpr std::size_t kKalochMaxWidth = 101;  // 6 columns and the 95-character text
inline constexpr int32_t kKalochMaxGroupLine = 99;   // groups are "(I2)" in the code
// The positions the layer editor's rules rely on.
inline constexpr int32_t kKalochAirGroup = 10;
inline constexpr int32_t kKalochThinAir = 406;
inline constexpr int32_t kKalochVentilated = 408;
// A catalogue layer takes the catalogue's μ only while its λ is the line's.
inline constexpr float kKalochLambdaMatch = 0.0005f;

// The four line numbers of a choice; 0 for an absent level.
struct KalochPath {
    int32_t g = 0;
    int32_t e2 = 0;
    int32_t e3 = 0;
    int32_t m = 0;
    friend bool operator==(const KalochPath&, const KalochPath&) = default;
};

// An entry line of levels 1 to 3.
struct KalochEntry {
    int32_t line = 0;
    int32_t count = 0;  // children
    int32_t first = 0;  // line of the first child
    Text<95> text;
};

// A material line, cut into its fields.
struct KalochMaterial {
    int32_t line = 0;
    Text<95> text;
    Text<11> density;  // text columns 13-23
    float lambda = 0.0f;
    Text<25> layer_text;
    float mu1 = 0.0f;
    float mu2 = 0.0f;
    char flag = ' ';
};

// One entry of a list: its line, its text as read and its shown text (the
// first 50 characters, at level 3 completed by the sharing rule).
struct KalochItem {
    int32_t line = 0;
    Text<95> text;
    Text<50> shown;
};

// What a list of a path holds.
enum class KalochKind { groups = 1, level2 = 2, level3 = 3, materials = 4 };

class Kaloch {
public:
    // The catalogue of the program folder (path-table entry 1), opened as an
    // existing file and only read: kKalochMissing when it is not there or
    // cannot be read.
    static int32_t open(Kaloch& out);
    static int32_t open_file(const std::filesystem::path& path, Kaloch& out);
    // A catalogue from the bytes of a file (tests, fuzzing).
    static int32_t from_bytes(std::string_view bytes, Kaloch& out);

    int32_t line_count() const { return static_cast<int32_t>(lines_.size()); }
    // Line n as read (without CR LF; cut after kKalochMaxWidth + 1 bytes).
    const std::string& raw(int32_t n) const { return lines_.at(static_cast<std::size_t>(n - 1)); }

    // Line 1 "(I2,I4)": the groups' count and first line, checked as a list.
    int32_t groups(int32_t& count, int32_t& first) const;
    // Line 1 "(6X,4I4)", checked as a path.
    int32_t defaults(KalochPath& path) const;
    // True when line n is a material line (columns 1-2 blank or 0); a line
    // outside the file or with unreadable columns 1-2 is neither kind.
    int32_t kind_of(int32_t n, bool& material) const;
    // Entry line n with its children inside the file.
    int32_t entry(int32_t n, KalochEntry& e) const;
    // Material line n with readable values.
    int32_t material(int32_t n, KalochMaterial& m) const;
    // The list of count lines from first, of the kind given: at most 25
    // entries (11 at level 3), every line of that kind, the shown texts of
    // level 3 completed by the sharing rule.
    int32_t list(int32_t first, int32_t count, KalochKind kind, std::vector<KalochItem>& out) const;
    // The kind of the children of entry e (the kind of its first child).
    int32_t children_kind(const KalochEntry& e, KalochKind parent, KalochKind& kind) const;
    // True when path is a path of the tree (every line checked).
    int32_t check(const KalochPath& path) const;
    // Path from a choice of line at level (1 to 4) of path: the levels below
    // take the first entries of their new lists. path stays as it was on a
    // failure.
    int32_t descend(int32_t level, int32_t line, KalochPath& path) const;
    // Every path of the tree in file order; visit returns false to stop.
    // The first failure, or 0.
    int32_t walk(const std::function<bool(const KalochPath&)>& visit) const;

private:
    static int32_t read_from(RecordFile& f, Kaloch& out);
    int32_t line_ok(int32_t n) const;
    std::vector<std::string> lines_;
};

// The path of a material code (characters 14-15 "(I2)", 16-19, 20-23,
// 24-27 "(I4)"); all 0 when a field cannot be read.
KalochPath kaloch_code_path(const Text<27>& code);
// Writes the path into characters 14-27 of the code.
void kaloch_put_path(Text<27>& code, const KalochPath& path);
// Where a choice for the code starts: the code's own path when it is a path
// of the tree (and character 12 is not "1"), else the defaults of line 1. A
// code without a group starts at the defaults too.
int32_t kaloch_start(const Kaloch& cat, const Text<27>& code, KalochPath& path);

// The density of a material is shown when its density text (text columns
// 13-23) is not blank. Column 12 is kept blank in the catalogue, so this
// is the same as a test of columns 12-22 for every line it ships.
bool kaloch_density_shown(const Text<95>& text);
// The shown text of a material in a list of several: the first 50 text
// characters, 27-41 replaced by the first 15 characters of lambda_label
// and, when the density is shown, 2-12 by the first 11 of density_label.
Text<50> kaloch_material_shown(const Text<95>& text, std::string_view density_label, std::string_view lambda_label);

// A chosen material into the layer: characters 1-11 the density text, 13
// the flag, 14-27 the path (character 12 is left alone), the layer text,
// λ and both diffusion values.
void kaloch_take(const KalochPath& path, const KalochMaterial& m, Text<27>& code, Text<25>& layer_text, float& lambda,
                 float& mu1, float& mu2);
// The diffusion values of a catalogue layer from its material line: true
// (and mu1, mu2 set) only when the code's material line is a material line
// whose λ equals the layer's within kKalochLambdaMatch; otherwise the
// stored values stay.
bool kaloch_refresh_mu(const Kaloch& cat, const Text<27>& code, float lambda, float& mu1, float& mu2);

// Rewinds the unit and reads n lines, so that the next read gets line n + 1
// (nothing is read for n below 1). The read status: 0, or the status of
// the first line that could not be read.
int32_t Kwskip(const int32_t& n, const int32_t& unit);
