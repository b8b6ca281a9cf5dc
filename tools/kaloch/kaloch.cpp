// Builds the material catalogue KALOCH.$$$ from its text source.
//
//   kaloch SOURCE TARGET
//
// The source (UTF-8, data/catalogue/kaloch.txt) holds the catalogue as
// lists, in the order their lines are laid out; "#" starts a comment line.
//   vorgabe LIST N             the default material: the N-th of list LIST
//   liste NAME [@LINE]         a list; @LINE: the line it must start on
//   eintrag CHILD | Text [| teilt A B] [| quelle Text]
//                              an entry of levels 1 to 3 whose children are
//                              the list CHILD; "teilt A B": the first A
//                              characters are taken from the entry B places
//                              above (level 3 only); "quelle": the table
//                              section a group comes from (every group)
//   stoff [@LINE] | Rohdichte | λ | μ min | μ max | Schichttext
//         [| mindestdicke D mm: Tabellenzeile]
//                              a material; "(1800)", "(1000-1400)" or an
//                              empty density
// The first list is the groups, from line 2. The generator refuses to write
// the file (exit status 1, a message naming the source line) when any rule
// of the catalogue is broken: the rules the layer editor relies on (wood
// group 7 with "Holz" on line 44 and "Holzwerkstoffe" on line 45, the
// air-layer group 10 with its entries on lines 406 to 408, the minimum
// thicknesses of lines 340/341 and 345/346), the limits of the format
// (groups within lines 2-99, at most 25 entries a list and 11 at level 3,
// the field widths and layouts, the code page) and the choice by text
// (distinct shown texts within a list). The written file is then read back
// through the catalogue reader, which must reach every material.
//
// Lines are written in the DOS code page (437), ended by CR LF, without
// trailing blanks.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/layout.h"
#include "platform/win/codepage.h"
#include "programs/kalon1/kaloch.h"
#include "tools/tool_entry.h"

namespace fs = std::filesystem;

namespace {

// Thrown by fail() for a broken rule of the source and by main for a write error. It carries the
// finished message; main catches it, prints it and ends with status 1. Other exceptions pass on to
// the outer handler of main.
struct Failure {
    std::string text;
};

// Name of the source file, used as the prefix of the messages. main sets it before parse() runs,
// since fail() reads it.
std::string g_source;

// Ends the run by throwing, so the code after a call may rely on the tested condition. A line
// above 0 gives "source:12: why"; 0 stands for faults that belong to the file as a whole and
// leaves the number out.
[[noreturn]] void fail(int line, const std::string& why) {
    throw Failure{line > 0 ? g_source + ":" + std::to_string(line) + ": " + why : g_source + ": " + why};
}

// Takes off blanks and tabs only; a carriage return stays, which is why parse() removes it first.
// Text of nothing but blanks becomes empty.
std::string trim(std::string_view s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Cuts at every separator and keeps empty fields, so "stoff | | 0.5" gives three fields with an
// empty density in the middle. Dropping them would shift the later fields. The result has at least
// one field, even for empty input, so fields[0] may be read without a test.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (const char c : s) {
        if (c == sep) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last field has no separator behind it and is added here.
    out.push_back(trim(cur));
    return out;
}

// The UTF-8 text in the DOS code page; every character must have a place
// and none may be a control character.
std::string to_dos(const std::string& utf8, int line) {
    // Each character becomes exactly one byte, so size() of the result counts columns. The length
    // checks in parse() and the column arithmetic in lay_out() depend on that.
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // utf8_decode moves pos on; nothing else in the loop does.
        const auto u = utf8_decode(utf8, pos);
        if (!u) fail(line, "kein gültiges UTF-8");
        const auto b = unicode_to_dos(*u);
        if (!b || *b < 0x20 || *b == 0x7f) fail(line, "Zeichen ohne Platz in der Codeseite 437");
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

// Guards the stoi and stol calls: empty text, signs, dots and blanks are refused. It sets no limit
// on the length, so callers that need one test it themselves.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One "eintrag" or "stoff" line. The flag material decides which half of the fields is filled; the
// other half keeps its defaults. parse() fills everything but line, which stays 0 until lay_out()
// numbers the items.
struct Item {
    int src = 0;           // source line
    bool material = false;
    int pin = 0;           // @LINE of a material
    // entry
    std::string child;
    std::string text;      // DOS code page
    // Number of leading characters shared with an earlier entry; 0 means the entry shares nothing.
    int share_a = 0;
    int share_b = 0;
    // Stays in UTF-8 and is not written to the catalogue; lay_out() only tests that every group
    // has one.
    std::string source_ref;
    // material
    std::string density;
    // Kept as written for the duplicate check and the messages, while the number in lambda goes
    // into the output line.
    std::string lambda_text;
    double lambda = 0;
    long mu1 = 0;
    long mu2 = 0;
    std::string layer_text;
    // Required minimum thickness in mm, 0 for none. It serves only the check of the fixed lines in
    // lay_out() and does not appear in the output.
    int min_mm = 0;
    std::string min_row;
    int line = 0;          // assigned
};

// One "liste" with its items in source order. The name is what an entry gives as its child; from
// first on, lay_out() derives the remaining fields from the order of the lists and from the tree.
struct List {
    int src = 0;
    std::string name;
    int pin = 0;
    std::vector<Item> items;
    int first = 0;              // assigned
    // Provisional until the tree walk: the first pass of lay_out() only marks lists of materials,
    // and the level of a list of entries is known once its parent has been visited.
    KalochKind kind = KalochKind::groups;
    // Set when an entry claims the list as its children. It stops a second claim and shows lists
    // that nobody claimed.
    bool reached = false;
    int parent_line = 0;        // the entry whose children these are (0: the groups)
};

// The parsed source. The order of lists matters, because it fixes the line numbers, and the first
// one is the root of the tree.
struct Source {
    std::vector<List> lists;
    std::string default_list;
    int default_index = 0;
    // Source line of "vorgabe"; 0 also tells that none has been read yet.
    int default_src = 0;
};

// Accepts "@" with one to four digits, as in "@406". The length limit also keeps stoi within its
// range.
int parse_pin(const std::string& word, int line) {
    if (word.size() < 2 || word[0] != '@' || !all_digits(word.substr(1)) || word.size() > 5)
        fail(line, "Zeilenangabe \"" + word + "\" ist keine Zahl @1 bis @9999");
    return std::stoi(word.substr(1));
}

// Checks the form and leaves the text as it is, since the output takes it over unchanged. Empty is
// allowed here; "()" is refused because its inner part has no digits.
void parse_density(Item& it, int line) {
    const std::string& d = it.density;
    if (d.empty()) return;
    // Eleven characters just hold a span such as "(1000-1400)".
    if (d.size() > 11) fail(line, "die Rohdichte \"" + d + "\" ist länger als 11 Zeichen");
    if (d.front() != '(' || d.back() != ')') fail(line, "die Rohdichte muss die Form (1800) oder (1000-1400) haben");
    const std::string inner = d.substr(1, d.size() - 2);
    const auto dash = inner.find('-');
    const std::string lo = dash == std::string::npos ? inner : inner.substr(0, dash);
    const std::string hi = dash == std::string::npos ? std::string() : inner.substr(dash + 1);
    if (!all_digits(lo) || lo.size() > 5 || (dash != std::string::npos && (!all_digits(hi) || hi.size() > 5)))
        fail(line, "die Rohdichte muss die Form (1800) oder (1000-1400) haben");
    // The lower bound must be truly smaller: "(1000-1400)" passes, "(1000-1000)" does not.
    if (dash != std::string::npos && std::stol(lo) >= std::stol(hi))
        fail(line, "die Rohdichte-Spanne steigt nicht an");
}

// Digits are needed on both sides of a dot, so "0.35" and "2" pass while ".5" and "2." are
// refused. Three digits before and three after the dot fill the seven columns of F7.3. Zero passes
// here, because only lay_out() knows whether the material is an air layer.
void parse_lambda(Item& it, int line) {
    const std::string& t = it.lambda_text;
    const auto dot = t.find('.');
    const std::string whole = dot == std::string::npos ? t : t.substr(0, dot);
    const std::string frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    if (!all_digits(whole) || whole.size() > 3 || (dot != std::string::npos && !all_digits(frac)) || frac.size() > 3)
        fail(line, "λ \"" + t + "\" passt nicht in F7.3 (höchstens 999.999, drei Nachkommastellen)");
    it.lambda = std::stod(t);
}

// F8.0 prints a dot after the number, which leaves seven of the eight columns for digits: 9999999
// becomes "9999999.".
long parse_mu(const std::string& t, int line) {
    if (!all_digits(t) || t.size() > 7) fail(line, "μ \"" + t + "\" ist keine ganze Zahl unter 10^7");
    const long v = std::stol(t);
    if (v < 1) fail(line, "μ muss mindestens 1 sein");
    return v;
}

// Reads line by line and checks what one line, or a look back at earlier ones, can show. Whatever
// needs line numbers or the tree is left to lay_out(), so an entry may name a list that is defined
// further down.
Source parse(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(0, "kann nicht gelesen werden");
    Source s;
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        // Comment and blank lines count too, so that messages give the line an editor shows.
        ++n;
        // The file is opened in binary mode, so a source with CR LF line ends still carries the CR
        // here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // The part before the first bar holds the word and its blank-separated arguments; the
        // fields after it may contain blanks themselves.
        const auto fields = split(line, '|');
        std::istringstream head(fields[0]);
        std::string word;
        head >> word;
        std::vector<std::string> args;
        for (std::string a; head >> a;) args.push_back(a);
        if (word == "vorgabe") {
            if (args.size() != 2 || fields.size() != 1 || !all_digits(args[1]))
                fail(n, "vorgabe braucht eine Liste und eine Nummer");
            if (s.default_src != 0) fail(n, "vorgabe steht schon weiter oben");
            s.default_list = args[0];
            s.default_index = std::stoi(args[1]);
            s.default_src = n;
        } else if (word == "liste") {
            if (args.empty() || args.size() > 2 || fields.size() != 1) fail(n, "liste braucht einen Namen");
            List l;
            l.src = n;
            l.name = args[0];
            if (args.size() == 2) l.pin = parse_pin(args[1], n);
            for (const List& o : s.lists)
                if (o.name == l.name) fail(n, "die Liste " + l.name + " steht schon weiter oben");
            s.lists.push_back(l);
        } else if (word == "eintrag" || word == "stoff") {
            if (s.lists.empty()) fail(n, "ein Eintrag vor der ersten Liste");
            Item it;
            it.src = n;
            it.material = word == "stoff";
            if (it.material) {
                if (args.size() > 1) fail(n, "stoff nimmt nur eine Zeilenangabe");
                if (args.size() == 1) it.pin = parse_pin(args[0], n);
                // Six fields are the head and the five values; the seventh is the optional minimum
                // thickness.
                if (fields.size() != 6 && fields.size() != 7)
                    fail(n, "stoff braucht Rohdichte | λ | μ min | μ max | Schichttext");
                it.density = to_dos(fields[1], n);
                parse_density(it, n);
                it.lambda_text = fields[2];
                parse_lambda(it, n);
                it.mu1 = parse_mu(fields[3], n);
                it.mu2 = parse_mu(fields[4], n);
                if (it.mu1 > it.mu2) fail(n, "μ min liegt über μ max");
                it.layer_text = to_dos(fields[5], n);
                // Measured after the conversion, where one byte is one column. The output gives
                // this text columns 50 to 74, and one more character would run into the μ columns.
                if (it.layer_text.empty() || it.layer_text.size() > 25)
                    fail(n, "der Schichttext muss 1 bis 25 Zeichen haben");
                if (fields.size() == 7) {
                    const std::string& m = fields[6];
                    const std::string tag = "mindestdicke ";
                    const auto colon = m.find(':');
                    if (m.rfind(tag, 0) != 0 || colon == std::string::npos)
                        fail(n, "erwartet: mindestdicke D mm: Tabellenzeile");
                    // For "mindestdicke 15 mm: Zeile" the tag takes 13 characters and the part up
                    // to the colon is "15 mm". The last three characters must be " mm", and the
                    // rest, "15", gives min_mm. The four characters asked for below are one digit
                    // and this unit.
                    const std::string mm = trim(m.substr(tag.size(), colon - tag.size()));
                    if (mm.size() < 4 || mm.substr(mm.size() - 3) != " mm" || !all_digits(mm.substr(0, mm.size() - 3)))
                        fail(n, "erwartet: mindestdicke D mm: Tabellenzeile");
                    it.min_mm = std::stoi(mm.substr(0, mm.size() - 3));
                    // The table row must be named, but it is only tested for presence and not
                    // stored in the catalogue.
                    it.min_row = trim(m.substr(colon + 1));
                    if (it.min_row.empty()) fail(n, "die Tabellenzeile der Mindestdicke fehlt");
                }
            } else {
                if (args.size() != 1) fail(n, "eintrag braucht den Namen der Liste seiner Kinder");
                if (fields.size() < 2) fail(n, "eintrag braucht einen Text");
                it.child = args[0];
                it.text = to_dos(fields[1], n);
                if (it.text.empty() || it.text.size() > 50) fail(n, "der Text muss 1 bis 50 Zeichen haben");
                // The optional parts may come in either order, since each is recognised by its
                // first word.
                for (std::size_t k = 2; k < fields.size(); ++k) {
                    std::istringstream f(fields[k]);
                    std::string tag;
                    f >> tag;
                    if (tag == "teilt") {
                        // Both numbers are later written with I2, so they have to stay within two
                        // digits; A also cannot exceed the 50 columns of the text. Whether B
                        // reaches an existing entry is tested in lay_out().
                        if (!(f >> it.share_a >> it.share_b) || it.share_a < 1 || it.share_a > 50 ||
                            it.share_b < 1 || it.share_b > 99)
                            fail(n, "teilt braucht A (1 bis 50) und B (1 bis 99)");
                    } else if (tag == "quelle") {
                        // Everything after the six letters of "quelle" belongs to the text,
                        // including its inner blanks.
                        it.source_ref = trim(fields[k].substr(6));
                        if (it.source_ref.empty()) fail(n, "quelle ohne Text");
                    } else {
                        fail(n, "unbekannte Angabe \"" + tag + "\"");
                    }
                }
            }
            // An item belongs to the list opened last.
            s.lists.back().items.push_back(it);
        } else {
            fail(n, "unbekanntes Wort \"" + word + "\"");
        }
    }
    if (s.lists.empty()) fail(0, "enthält keine Liste");
    if (s.default_src == 0) fail(0, "vorgabe fehlt");
    return s;
}

// The shown text of a material in a list: its density and λ.
std::string material_key(const Item& it) { return it.density + "|" + it.lambda_text; }

// Only lengthens: text already longer than n comes back uncut.
std::string pad(std::string s, std::size_t n) {
    s.resize(std::max(s.size(), n), ' ');
    return s;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Works in passes that build on each other: number the lines, hang the lists into a tree, check
// each list, check the fixed positions, then write. It fills the assigned fields of s on the way
// and returns the lines, with line n at index n - 1. The source must hold at least one list, which
// parse() ensures.
std::vector<std::string> lay_out(Source& s) {
    // Lines in list order from line 2.
    int next = 2;
    // List name to index in s.lists; parse() has already refused duplicate names.
    std::map<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < s.lists.size(); ++i) {
        List& l = s.lists[i];
        by_name[l.name] = i;
        if (l.items.empty()) fail(l.src, "die Liste " + l.name + " ist leer");
        if (l.items.size() > static_cast<std::size_t>(kKalochMaxList))
            fail(l.src, "die Liste " + l.name + " hat " + std::to_string(l.items.size()) + " Einträge, erlaubt sind " +
                            std::to_string(kKalochMaxList));
        if (l.pin != 0 && l.pin != next)
            fail(l.src, "die Liste " + l.name + " soll auf Zeile " + std::to_string(l.pin) + " beginnen, beginnt aber auf " +
                            std::to_string(next));
        l.first = next;
        for (Item& it : l.items) {
            it.line = next++;
            if (it.pin != 0 && it.pin != it.line)
                fail(it.src, "der Stoff soll auf Zeile " + std::to_string(it.pin) + " stehen, steht aber auf " +
                                 std::to_string(it.line));
        }
        bool any_material = false;
        bool any_entry = false;
        // The conditional picks one of the two flags and sets it; both set means a mixed list.
        for (const Item& it : l.items) (it.material ? any_material : any_entry) = true;
        if (any_material && any_entry) fail(l.src, "die Liste " + l.name + " mischt Einträge und Stoffe");
        if (any_material) l.kind = KalochKind::materials;
    }
    // next is one past the last used line. Four digits are also what the I4 fields of the output
    // can hold.
    if (next - 1 > kKalochMaxLines) fail(0, "mehr als 9999 Zeilen");

    // The tree from the groups: each list but the first is the children of
    // exactly one entry.
    List& groups = s.lists.front();
    if (groups.kind == KalochKind::materials) fail(groups.src, "die erste Liste muss die Gruppen halten");
    groups.kind = KalochKind::groups;
    // Marking the root beforehand makes an entry that names the first list as its child fail like
    // any second claim.
    groups.reached = true;
    if (groups.first + static_cast<int>(groups.items.size()) - 1 > kKalochMaxGroupLine)
        fail(groups.src, "Gruppen liegen hinter Zeile 99");
    // Indices of lists whose entries still have to be followed. A list is pushed only when it is
    // claimed for the first time, so the walk ends even if the source tries to form a ring.
    std::vector<std::size_t> todo{0};
    while (!todo.empty()) {
        const std::size_t li = todo.back();
        todo.pop_back();
        for (Item& it : s.lists[li].items) {
            if (it.material) continue;
            const auto f = by_name.find(it.child);
            if (f == by_name.end()) fail(it.src, "die Liste " + it.child + " gibt es nicht");
            List& c = s.lists[f->second];
            if (c.reached) fail(it.src, "die Liste " + it.child + " hat schon einen Eintrag über sich");
            c.reached = true;
            c.parent_line = it.line;
            if (c.kind != KalochKind::materials) {
                if (s.lists[li].kind == KalochKind::level3)
                    fail(c.src, "die Liste " + c.name + " läge auf Ebene 4 und muss Stoffe halten");
                c.kind = s.lists[li].kind == KalochKind::groups ? KalochKind::level2 : KalochKind::level3;
            }
            todo.push_back(f->second);
        }
    }
    // Also catches lists that refer only to each other and have no link to the groups.
    for (const List& l : s.lists)
        if (!l.reached) fail(l.src, "die Liste " + l.name + " hängt unter keinem Eintrag");

    // Per list: its size, distinct shown texts, the sharing rule, the
    // sources of the groups.
    for (List& l : s.lists) {
        // The first pass applied the general limit; the smaller one for level 3 can be tested only
        // now that the levels are known.
        const std::size_t limit = l.kind == KalochKind::level3 ? kKalochMaxLevel3 : kKalochMaxList;
        if (l.items.size() > limit)
            fail(l.src, "die Liste " + l.name + " hat " + std::to_string(l.items.size()) + " Einträge, erlaubt sind " +
                            std::to_string(limit));
        std::set<std::string> seen;
        for (std::size_t i = 0; i < l.items.size(); ++i) {
            const Item& it = l.items[i];
            // Materials are told apart by density and λ alone, so two with the same pair are
            // refused even if their layer texts differ.
            const std::string key = it.material ? material_key(it) : pad(it.text, 50);
            if (!seen.insert(key).second) fail(it.src, "der gezeigte Text steht in dieser Liste schon weiter oben");
            if (it.share_a != 0) {
                if (l.kind != KalochKind::level3) fail(it.src, "teilt gilt nur auf Ebene 3");
                // i is the number of entries above this one. The third entry, with i = 2, may
                // point one or two places up, but not three.
                if (static_cast<std::size_t>(it.share_b) > i) fail(it.src, "teilt: so weit oben steht kein Eintrag");
                const std::string above = pad(l.items[i - static_cast<std::size_t>(it.share_b)].text, 50);
                // The shared part must lie within the entry's own text and match the one above
                // exactly, because the output blanks these characters and leaves only the
                // reference to them.
                if (static_cast<std::size_t>(it.share_a) > it.text.size() ||
                    pad(it.text, 50).substr(0, static_cast<std::size_t>(it.share_a)) !=
                        above.substr(0, static_cast<std::size_t>(it.share_a)))
                    fail(it.src, "teilt: der Anfang gleicht nicht dem Eintrag darüber");
            }
            if (l.kind == KalochKind::groups && it.source_ref.empty())
                fail(it.src, "die Gruppe nennt ihre Quelle nicht (quelle ...)");
        }
    }

    // The positions the layer editor relies on.
    std::map<int, const Item*> line_item;
    std::map<int, const List*> child_list;  // entry line -> its children
    for (const List& l : s.lists) {
        for (const Item& it : l.items) line_item[it.line] = &it;
        if (l.parent_line != 0) child_list[l.parent_line] = &l;
    }
    // Finds the item on any line, not only on a group line, and gives null for a line without one.
    // The pointers in these maps point into s.lists, so no list or item may be added or removed
    // from here on.
    auto group_of = [&](int line) -> const Item* {
        const auto f = line_item.find(line);
        return f == line_item.end() ? nullptr : f->second;
    };
    // The list that holds each line, and the group line above every list.
    std::map<int, const List*> owner;
    for (const List& l : s.lists)
        for (const Item& it : l.items) owner[it.line] = &l;
    auto group_above = [&](const List& l) {
        int p = l.parent_line;
        if (p == 0) return 0;
        const List* cur = owner.at(p);
        while (cur->parent_line != 0) {
            p = cur->parent_line;
            cur = owner.at(p);
        }
        return p;
    };
    const int group_count = static_cast<int>(groups.items.size());
    if (group_count < 9) fail(groups.src, "die Gruppen der Zeilen 7 und 10 fehlen");
    for (const Item& g : groups.items) {
        const bool wood = g.text.find("Holz") != std::string::npos;
        const bool air = g.text.find("Luftschicht") != std::string::npos;
        if (wood != (g.line == 7)) fail(g.src, "Holz gehört allein in die Gruppe auf Zeile 7");
        if (air != (g.line == 10)) fail(g.src, "Luftschichten gehören allein in die Gruppe auf Zeile 10");
    }
    // Tests that a group's children are level 2 entries on exactly the given lines. List items are
    // numbered without gaps, so the first line and the count are enough. Prefixes are matched in
    // order; an empty list of them checks the positions alone.
    auto expect_children = [&](int parent, std::vector<int> lines, std::vector<std::string> prefixes) {
        const auto f = child_list.find(parent);
        const Item* p = group_of(parent);
        if (f == child_list.end() || f->second->kind != KalochKind::level2 ||
            f->second->first != lines.front() || f->second->items.size() != lines.size())
            fail(p->src, "die Gruppe auf Zeile " + std::to_string(parent) + " muss genau die Einträge der Zeilen " +
                             std::to_string(lines.front()) + " bis " + std::to_string(lines.back()) + " haben");
        for (std::size_t k = 0; k < prefixes.size(); ++k) {
            const Item& it = f->second->items[k];
            const std::string& pre = prefixes[k];
            const bool starts = it.text.rfind(pre, 0) == 0;
            const char after = it.text.size() > pre.size() ? it.text[pre.size()] : ' ';
            if (!starts || (after >= 'a' && after <= 'z'))
                fail(it.src, "der Eintrag auf Zeile " + std::to_string(it.line) + " muss \"" + pre + "\" heißen");
        }
    };
    expect_children(7, {44, 45}, {"Holz", "Holzwerkstoffe"});
    expect_children(10, {406, 407, 408}, {});
    for (const int air : {406, 407, 408}) {
        // The lookup cannot miss: the call above has established that these lines are level 2
        // entries, and the tree walk gave each entry its child list.
        const auto f = child_list.find(air);
        if (f->second->kind != KalochKind::materials) fail(f->second->src, "die Luftschichten halten Stoffe");
    }
    for (const List& l : s.lists) {
        if (l.kind != KalochKind::materials) continue;
        const bool in_air = group_above(l) == 10;
        for (const Item& it : l.items) {
            // A λ of 0 is accepted only below the air-layer group.
            if (!in_air && it.lambda <= 0.0) fail(it.src, "λ muss über 0 liegen");
            if (in_air && !it.density.empty()) fail(it.src, "eine Luftschicht hat keine Rohdichte");
            // The thickness is tied to the line number, 15 mm for 340 and 341 and 10 mm for 345
            // and 346. The comparison below therefore refuses a missing or different value there
            // as well as a value on any other material.
            const int want = (it.line == 340 || it.line == 341) ? 15 : (it.line == 345 || it.line == 346) ? 10 : 0;
            if (want != it.min_mm) {
                if (want == 0)
                    fail(it.src, "nur die Zeilen 340, 341, 345 und 346 haben eine Mindestdicke");
                fail(it.src, "der Stoff auf Zeile " + std::to_string(it.line) + " braucht mindestdicke " +
                                 std::to_string(want) + " mm mit seiner Tabellenzeile");
            }
        }
    }
    // The loop above sees only materials that exist. This one catches a catalogue that ends too
    // early or has an entry on one of these lines.
    for (const int m : {340, 341, 345, 346}) {
        const auto f = line_item.find(m);
        if (f == line_item.end() || !f->second->material) fail(0, "auf Zeile " + std::to_string(m) + " steht kein Stoff");
    }

    // Line 1 with the default path.
    const auto d = by_name.find(s.default_list);
    if (d == by_name.end()) fail(s.default_src, "die Liste " + s.default_list + " gibt es nicht");
    const List& dl = s.lists[d->second];
    if (dl.kind != KalochKind::materials || s.default_index < 1 ||
        s.default_index > static_cast<int>(dl.items.size()))
        fail(s.default_src, "vorgabe nennt keinen Stoff");
    KalochPath def;
    // The index in "vorgabe" counts from 1.
    def.m = dl.items[static_cast<std::size_t>(s.default_index - 1)].line;
    {
        // The entry lines above the material, from the lowest up to the group.
        std::vector<int> ups;
        // Collects from the bottom up, so the group is at the back. For a material three levels
        // down ups is {level 3, level 2, group}: def.g takes the last, def.e2 the middle, def.e3
        // the first. Directly under a group there is one element, and e2 and e3 keep their initial
        // values. It is never empty, because a list of materials cannot be the root.
        for (const List* cur = &dl; cur->parent_line != 0; cur = owner.at(cur->parent_line))
            ups.push_back(cur->parent_line);
        def.g = ups.back();
        if (ups.size() >= 2) def.e2 = ups[ups.size() - 2];
        if (ups.size() >= 3) def.e3 = ups[ups.size() - 3];
    }

    std::vector<std::string> out(static_cast<std::size_t>(next - 1));
    out[0] = fmt_line("(I2,I4,4I4)", group_count, groups.first, def.g, def.e2, def.e3, def.m);
    for (const List& l : s.lists) {
        int child_first = 0;
        for (const Item& it : l.items) {
            std::string line;
            if (it.material) {
                // Columns within this text: density from 12, λ 41 to 47, layer text 50 to 74, μ
                // min 75 to 82, μ max 83 to 90. The replacements must keep the length, or the
                // fields behind them shift; the limits in parse() see to that.
                std::string text(95, ' ');
                text.replace(12, it.density.size(), it.density);
                text.replace(41, 7, fmt_line("(F7.3)", it.lambda));
                text.replace(50, it.layer_text.size(), it.layer_text);
                text.replace(75, 8, fmt_line("(F8.0)", static_cast<double>(it.mu1)));
                text.replace(83, 8, fmt_line("(F8.0)", static_cast<double>(it.mu2)));
                // Six blanks stand where an entry has the count and first line of its children.
                line = std::string(6, ' ') + text;
            } else {
                const List& c = s.lists[by_name[it.child]];
                child_first = c.first;
                std::string text = pad(it.text, 50);
                if (it.share_a != 0) {
                    // With "teilt 10 1" the first ten characters become blanks and "10 1" follows
                    // the 50 text columns. The padding to 50 is what keeps the two numbers in a
                    // fixed place.
                    text.replace(0, static_cast<std::size_t>(it.share_a), static_cast<std::size_t>(it.share_a), ' ');
                    text += fmt_line("(I2,I2)", it.share_a, it.share_b);
                }
                // The number of children and the line of the first one describe the whole child
                // list, because its items stand on consecutive lines.
                line = fmt_line("(I2,I4)", static_cast<int32_t>(c.items.size()), child_first) + text;
            }
            out[static_cast<std::size_t>(it.line - 1)] = rtrim(line);
        }
    }
    return out;
}

// Reads the written lines back through the catalogue reader: every
// material must be reached on a path of the tree, once.
void read_back(const std::vector<std::string>& lines, std::size_t materials) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    Kaloch cat;
    if (Kaloch::from_bytes(bytes, cat) != 0) fail(0, "der Katalog lässt sich nicht zurücklesen");
    KalochPath def;
    if (cat.defaults(def) != 0) fail(0, "die Vorgabe der Zeile 1 ist kein Pfad des Katalogs");
    std::set<int32_t> reached;
    int32_t bad = 0;
    const int32_t st = cat.walk([&](const KalochPath& p) {
        if (cat.check(p) != 0 || !reached.insert(p.m).second) bad = p.m;
        return bad == 0;
    });
    if (st != 0) fail(0, "der Leser weist den Katalog zurück (Status " + std::to_string(st) + ")");
    if (bad != 0) fail(0, "der Stoff auf Zeile " + std::to_string(bad) + " ist kein eindeutiger Pfad");
    // The walk can only report what it reaches; the count reveals materials it left out.
    if (reached.size() != materials) fail(0, "der Leser erreicht nicht jeden Stoff");
}

}  // namespace

// Runs parse(), lay_out() and read_back() in that order and touches the target only after all
// three have passed. Wrong usage gives 2, a Failure gives 1, and other exceptions go to the
// handler at the end.
int main(int argc, char** argv) try {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: kaloch QUELLE ZIEL\n");
        return 2;
    }
    g_source = argv[1];
    const fs::path target = argv[2];
    try {
        Source s = parse(argv[1]);
        const std::vector<std::string> lines = lay_out(s);
        std::size_t materials = 0;
        for (const List& l : s.lists)
            for (const Item& it : l.items) materials += it.material ? 1 : 0;
        read_back(lines, materials);
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        std::error_code ec;
        // The error code is not looked at: a target without a folder has an empty parent path, and
        // a folder that could not be made shows up as a write error below.
        fs::create_directories(target.parent_path(), ec);
        // The new file is written beside the target and then renamed over it, so a write that
        // breaks off does not leave half a catalogue under the target's name.
        const fs::path tmp = target.string() + ".neu";
        {
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            o << bytes;
            // Closing writes out the buffer, so the test that follows also sees errors that come
            // up only then.
            o.close();
            if (!o) throw Failure{tmp.string() + ": Schreibfehler"};
        }
        fs::rename(tmp, target);
        std::printf("%s: %zu Zeilen, %zu Stoffe\n", target.filename().c_str(), lines.size(), materials);
    } catch (const Failure& f) {
        std::fprintf(stderr, "kaloch: %s\n", f.text.c_str());
        std::error_code ec;
        // An older catalogue is removed as well, so a target from an earlier run cannot pass for
        // the result of this source. With the error code the call does not throw, and a missing
        // target changes nothing about the status.
        fs::remove(target, ec);
        return 1;
    }
    return 0;
} catch (...) {
    // Receives what is not a Failure, such as the exception of a rename that did not succeed.
    return tool_failure("kaloch");
}
