// modul_sb: a stand-in of the bracing calculation module. It reads "ARB1."
// from the current folder and writes "ARB3." (and with Datei = 1 the text
// file "ARB3.TMP") there, so that STAYBAR1 can be run and tested without the
// real module. Its numbers are plausible, not a design method.
//
// Reading "ARB1." (its own rule, independent of STAYBAR1's readers): a line
// "key = value" holds the key in front of its first "=" (trailing blanks
// dropped) and the value from the second character after the "=" (so
// "Nd=5.5" reads .5, as STAYBAR1 reads it). A number is the value's first
// blank-separated word; an indexed value "1:4.50,2:3.25" holds entry n after
// "n:" up to the next comma. Missing keys count as 0 (texts as blank).
//
// The rule: a simply supported, pin-jointed parallel-chord truss of m fields
// a(1..m) [m], span L = sum a(i), height h [m], posts at the field ends
// x(1) = 0 ... x(m+1) = L, diagonals that take tension only.
//   qs = zz*Nd/(30*L), dq = zz*Myd/(30*L*h), q2 = (w + qs + dq)/nR  [kN/m]
//   V1 = q2*L/2, V2 = 1.1*V1, Vw2 = 1.1*w*L/(2*nR)                 [kN]
//   post j:      D(j) = |V1 - q2*x(j)|
//   diagonal i:  Z(i) = |V1 - q2*xc|*sqrt(a(i)^2 + h^2)/h, xc the field centre
//   chord i:     Fs(i) = (V1*xc - q2*xc^2/2)/h
// Resistances A*fy/(10*gm) [kN] with A in cm^2, fy 240 N/mm^2 (grade 0,
// St 37) or 360 (St 52): posts by DMat, rods by ZMat. A post's area comes
// from its designation "RO d x t" or "dxt" (mm); a rod's from ZgStb_A [cm^2]; with
// Zug = 0 a rod (d18.3mm - St52 - M20) holds 86.1 kN and Zgstb_n rods are
// needed, ZgStb_NRd = Zgstb_n*86.1.
//   Dim 0: tubes and rods are given; Dim 1: tubes given, rods chosen
//   (ZgStb_A = ZgStb_ANe rounded up to 0.1 cm^2, or the fewest rods); Dim 2:
//   rods given, each post gets the first tube of a fixed list that holds D(j)
//   (named "dxt", at most 10 characters as the listing prints them),
//   and "Feld" parts ceil(h/3) of length h/ceil(h/3): "1X1.50,1X1.50".
//   ZgStb_ANe(i) = Z(i)*10*gm/fy.
//   Zg = 1000*L/300 [mm], the allowed deflection;
//   wges2 = 1000*sum Z(i)*0.5*ld(i)^2/(h*E*A(i)) [mm] with ld the diagonal's
//   length, E = 21000 kN/cm^2 and A the rod area (n*2.45 cm^2 with Zug = 0).
// Errors, between "BeginError" and "EndError" as lines "nn text":
//   01 input out of range (m not a whole number 1 to 20; h, a field or gm
//      not above 0; nR below 1): nothing else is written;
//   02 a post over its resistance; 03 a diagonal over its resistance;
//   04 no tube of the list fits; 50 a note: w = 0 (no failure).
// "ARB3." is written beside ("ARB3.$$$") and renamed over the old one.
//
// For tests, SKD_MODUL_SB makes it: "exit3" end with 3 without writing;
// "noend" leave out the line "EndError"; "hang" wait for ever; "wait=N"
// wait N seconds, then work as usual. Ends 0 after writing, 2 when "ARB1."
// is missing or "ARB3." cannot be written.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/codepage.h"

namespace fs = std::filesystem;

namespace {

// A file of the current folder by its name, any case, with or without the
// trailing dot.
fs::path find_here(const std::string& name) {
    auto fold = [](std::string s) {
        while (!s.empty() && s.back() == '.') s.pop_back();
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(".", ec)) {
        if (fold(e.path().filename().string()) == fold(name)) return e.path().filename();
    }
    return {};
}

struct Input {
    std::map<std::string, std::string> values;

    std::string text(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    static double number(const std::string& v) {
        std::istringstream in(v);
        std::string word;
        in >> word;
        if (word.empty()) return 0.0;
        char* end = nullptr;
        const double d = std::strtod(word.c_str(), &end);
        return (end != nullptr && *end == '\0' && std::isfinite(d)) ? d : 0.0;
    }
    double real(const std::string& key) const { return number(text(key)); }
    std::string entry(const std::string& key, int n) const {
        const std::string v = text(key);
        const std::string marker = std::to_string(n) + ":";
        std::size_t p = v.find(marker);
        // "1:" must not be found inside "11:".
        while (p != std::string::npos && p > 0 && std::isdigit(static_cast<unsigned char>(v[p - 1]))) {
            p = v.find(marker, p + 1);
        }
        if (p == std::string::npos) return {};
        const std::size_t from = p + marker.size();
        const std::size_t comma = v.find(',', from);
        return v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    }
    double real_entry(const std::string& key, int n) const { return number(entry(key, n)); }
};

bool read_input(Input& in) {
    const fs::path p = find_here("ARB1");
    if (p.empty()) return false;
    std::ifstream f(p, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = eq + 2 <= line.size() ? line.substr(eq + 2) : std::string();
        in.values.emplace(key, value);  // the first line of a key counts
    }
    return true;
}

std::string f83(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    std::string s = buf;
    return s.size() > 8 ? std::string(8, '*') : s;
}

std::string key_line(const std::string& key, double v) {
    std::string k = key;
    k.resize(9, ' ');
    return k + "= " + f83(v);
}

std::string indexed(const std::string& key, int n, const std::string& value) {
    return key + "[" + std::to_string(n) + "]= " + value;
}

std::string trimmed_f83(double v) {
    std::string s = f83(v);
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

struct Tube {
    double d;
    double t;
};
constexpr Tube kTubes[] = {{33.7, 2.6}, {42.4, 2.6}, {48.3, 2.6}, {60.3, 2.9},  {76.1, 2.9},
                           {88.9, 3.2}, {114.3, 3.6}, {139.7, 4.0}, {168.3, 4.5}};

double tube_area_cm2(double d, double t) {
    const double di = d - 2 * t;
    return M_PI * (d * d - di * di) / 4.0 / 100.0;
}

std::string tube_name(const Tube& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.1fx%.1f", t.d, t.t);
    return buf;
}

// "RO 60.3x4.0": the area in cm^2, 0 when the text is no tube.
double designation_area(const std::string& s) {
    double d = 0, t = 0;
    std::string u = s;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* text = u.c_str();
    while (*text == ' ') ++text;
    if (text[0] == 'R' && text[1] == 'O') text += 2;
    if (std::sscanf(text, " %lf X %lf", &d, &t) != 2) return 0.0;
    return (d > 0 && t > 0 && 2 * t < d) ? tube_area_cm2(d, t) : 0.0;
}

int write_result(const std::vector<std::string>& lines) {
    fs::path target = find_here("ARB3");
    if (target.empty()) target = "ARB3";
    const fs::path temp = "ARB3.$$$";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines) out << l << "\r\n";
        if (!out.flush()) return 2;
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    return ec ? 2 : 0;
}

void write_text_file(const std::vector<std::string>& utf8_lines) {
    fs::path target = find_here("ARB3.TMP");
    if (target.empty()) target = "ARB3.TMP";
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    for (const std::string& l : utf8_lines) out << utf8_to_dos(l).substr(0, 80) << "\r\n";
}

}  // namespace

int main() {
    const char* mode_env = std::getenv("SKD_MODUL_SB");
    const std::string mode = mode_env ? mode_env : "";
    if (mode == "exit3") return 3;
    if (mode == "hang") {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    if (mode.rfind("wait=", 0) == 0) std::this_thread::sleep_for(std::chrono::seconds(std::atoi(mode.c_str() + 5)));
    const bool with_end = mode != "noend";

    Input in;
    if (!read_input(in)) {
        std::fprintf(stderr, "modul_sb: \"ARB1.\" fehlt\n");
        return 2;
    }
    const double mr = in.real("m"), h = in.real("h"), w = in.real("w"), zz = in.real("zz"), nr = in.real("nR");
    const double myd = in.real("Myd"), nd = in.real("Nd"), gm = in.real("gm");
    const int dim = static_cast<int>(in.real("Dim"));
    const bool zug = in.real("Zug") != 0.0;
    const double fy_post = in.real("DMat") != 0.0 ? 360.0 : 240.0;
    const double fy_rod = in.real("ZMat") != 0.0 ? 360.0 : 240.0;

    std::vector<std::string> out{"BeginError"};
    auto finish = [&](std::vector<std::string>& lines) {
        if (with_end) lines.push_back("EndError");
    };
    const int m = static_cast<int>(mr);
    bool bad = mr != std::floor(mr) || m < 1 || m > 20 || !(h > 0) || !(gm > 0) || nr < 1;
    std::vector<double> a(static_cast<std::size_t>(std::max(m, 0)) + 1, 0.0);
    for (int i = 1; !bad && i <= m; ++i) {
        a[static_cast<std::size_t>(i)] = in.real_entry("a", i);
        if (!(a[static_cast<std::size_t>(i)] > 0)) bad = true;
    }
    if (bad) {
        out.push_back("01 Eingabe außerhalb des Bereichs");
        finish(out);
        for (std::string& l : out) l = utf8_to_dos(l);
        return write_result(out);
    }
    double L = 0;
    for (int i = 1; i <= m; ++i) L += a[static_cast<std::size_t>(i)];
    const double qs = zz * nd / (30 * L), dq = zz * myd / (30 * L * h), q2 = (w + qs + dq) / nr;
    const double v1 = q2 * L / 2, v2 = 1.1 * v1, vw2 = 1.1 * w * L / (2 * nr);

    std::vector<std::string> results{key_line("qs", qs), key_line("dq", dq), key_line("q2", q2),
                                     key_line("V1", v1), key_line("V2", v2), key_line("Vw2", vw2)};
    bool post_over = false, rod_over = false, no_tube = false;
    double x = 0;
    const int parts = static_cast<int>(std::ceil(h / 3.0));
    std::vector<std::string> felder;
    for (int j = 1; j <= m + 1; ++j) {
        const double dj = std::fabs(v1 - q2 * x);
        std::string name = in.entry("Rohr_Str", j);
        double area = designation_area(name);
        if (dim == 2) {
            name.clear();
            area = 0;
            for (const Tube& t : kTubes) {
                if (tube_area_cm2(t.d, t.t) * fy_post / (10 * gm) >= dj) {
                    name = tube_name(t);
                    area = tube_area_cm2(t.d, t.t);
                    break;
                }
            }
            if (name.empty()) no_tube = true;
        }
        const double nrd = area * fy_post / (10 * gm);
        if (dim != 2 && dj > nrd) post_over = true;
        results.push_back(indexed("D", j, trimmed_f83(dj)));
        results.push_back(indexed("Rohr_NRd", j, trimmed_f83(nrd)));
        results.push_back(indexed("Rohr_Str", j, name));
        if (dim == 2) {
            char part[24];
            std::snprintf(part, sizeof part, "1X%.2f", h / parts);
            std::string feld;
            for (int k = 0; k < parts; ++k) feld += (k ? "," : "") + std::string(part);
            felder.push_back(indexed("Feld", j, feld));
        }
        if (j <= m) x += a[static_cast<std::size_t>(j)];
    }
    results.insert(results.end(), felder.begin(), felder.end());
    double xs = 0, wsum = 0;
    std::vector<double> fs_values;
    for (int i = 1; i <= m; ++i) {
        const double ai = a[static_cast<std::size_t>(i)];
        const double xc = xs + ai / 2;
        const double ld = std::sqrt(ai * ai + h * h);
        const double z = std::fabs(v1 - q2 * xc) * ld / h;
        fs_values.push_back((v1 * xc - q2 * xc * xc / 2) / h);
        const double ane = z * 10 * gm / fy_rod;
        double rod_a = 0, rod_nrd = 0, rods = 0;
        if (zug) {
            rod_a = dim == 1 ? std::ceil(ane * 10) / 10 : in.real_entry("ZgStb_A", i);
            rod_nrd = rod_a * fy_rod / (10 * gm);
        } else {
            rods = dim == 1 ? std::max(1.0, std::ceil(z / 86.1)) : in.real_entry("ZgStb_n", i);
            rod_nrd = rods * 86.1;
            rod_a = rods * 2.45;
        }
        if (z > rod_nrd) rod_over = true;
        if (rod_a > 0) wsum += z * 0.5 * ld * ld / (h * 21000.0 * rod_a);
        results.push_back(indexed("Z", i, trimmed_f83(z)));
        results.push_back(indexed("ZgStb_NRd", i, trimmed_f83(rod_nrd)));
        results.push_back(indexed("ZgStb_A", i, trimmed_f83(zug ? rod_a : 0.0)));
        results.push_back(indexed("ZgStb_ANe", i, trimmed_f83(zug ? ane : 0.0)));
        results.push_back(indexed("Zgstb_n", i, trimmed_f83(rods)));
        xs += ai;
    }
    results.push_back(key_line("Zg", 1000 * L / 300));
    results.push_back(key_line("wges2", 1000 * wsum));
    for (int i = 1; i <= m; ++i) results.push_back(indexed("Fs", i, trimmed_f83(fs_values[static_cast<std::size_t>(i - 1)])));

    if (post_over) out.push_back("02 Pfosten über seiner Tragfähigkeit");
    if (rod_over) out.push_back("03 Diagonale über ihrer Tragfähigkeit");
    if (no_tube) out.push_back("04 Kein Rohr der Liste reicht aus");
    if (w == 0) out.push_back("50 Hinweis: w = 0");
    finish(out);
    out.insert(out.end(), results.begin(), results.end());
    for (std::string& l : out) l = utf8_to_dos(l);
    if (in.real("Datei") == 1.0) {
        char l1[81], l2[81], l3[81];
        std::snprintf(l1, sizeof l1, "Rechenmodul (Ersatz): Fachwerk mit %d Feldern, L = %.3f m, h = %.3f m", m, L, h);
        std::snprintf(l2, sizeof l2, "Auflagerkräfte: V1 = %.3f kN, V2 = %.3f kN, Vw2 = %.3f kN", v1, v2, vw2);
        std::snprintf(l3, sizeof l3, "Größte Diagonalkraft und Gurtkraft stehen in der Liste.");
        write_text_file({l1, l2, l3});
    }
    return write_result(out);
}
