// skdlist: what an installation holds of the texts the programs read by
// number — the masks of every mask file ("*.MSK") and the described entries
// of every help index ("*.num") below a folder, one line a file:
//
//   SKELDAU/P1W/KLNMAS.MSK: 70 71 72 73 ...
//   SKELDAU/P1W/kalosn.num: 3 6 14 ...
//
//   skdlist FOLDER
//
// So what exists can be compared with what the programs ask for. A mask
// number is the number line after a separator ("#" in column 1), columns 1
// to 5; a help entry is described when its index record names a text range
// or a picture. Exit status 0, 1 when a file cannot be read, 2 for
// arguments it cannot use.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<std::string> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return s;
}

std::optional<int> number_in(std::string_view field) {
    const auto b = field.find_first_not_of(' ');
    if (b == std::string_view::npos) return 0;  // a blank number field is mask 0
    field.remove_prefix(b);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    int n = 0;
    const auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (ec != std::errc() || p != field.data() + field.size()) return std::nullopt;
    return n;
}

std::vector<int> masks_of(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] != '#') continue;
        const std::string_view next = lines[i + 1];
        if (!next.empty() && next[0] == '#') continue;  // a separator itself
        if (const auto n = number_in(next.substr(0, 5))) out.push_back(*n);
    }
    return out;
}

std::vector<int> help_entries_of(const std::string& index) {
    constexpr std::size_t kRecord = 28;
    std::vector<int> out;
    for (std::size_t r = 0; (r + 1) * kRecord <= index.size(); ++r) {
        const std::string_view rec(index.data() + r * kRecord, kRecord);
        const auto first = number_in(rec.substr(0, 4)), last = number_in(rec.substr(4, 4));
        const bool text = first && last && *first >= 1 && *last >= *first;
        const bool picture = rec.substr(8, 12).find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos;
        if (text || picture) out.push_back(static_cast<int>(r + 1));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::fprintf(stderr, "Aufruf: skdlist ORDNER (der Ordner einer Installation)\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = lower(e.path().extension().string());
        if (ext == ".msk" || ext == ".num") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int status = 0;
    for (const fs::path& f : files) {
        const auto text = slurp(f);
        const std::string shown = fs::relative(f, root).generic_string();
        if (!text) {
            std::fprintf(stderr, "skdlist: %s kann nicht gelesen werden.\n", shown.c_str());
            status = 1;
            continue;
        }
        const bool mask_file = lower(f.extension().string()) == ".msk";
        const std::vector<int> numbers = mask_file ? masks_of(*text) : help_entries_of(*text);
        std::string line = shown + ":";
        for (const int n : numbers) line += " " + std::to_string(n);
        std::printf("%s\n", line.c_str());
    }
    return status;
} catch (const std::exception& e) {
    std::fprintf(stderr, "skdlist: Unerwarteter Fehler (%s).\n", e.what());
    return 1;
}
