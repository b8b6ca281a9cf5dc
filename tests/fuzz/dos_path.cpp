// Arbitrary bytes as a DOS path for dos_map, on a test drive with symbolic
// links that stay inside it and links that lead outside. When the input
// holds a newline, the text before it is first made the current folder (of
// the drive it names, else of C:); the path follows it.
//   - A mapped path lies in its drive's folder, element by element.
//   - Whatever it names, followed as an open follows it (an existing file or
//     folder, or a new file created through the path, also through a link
//     to a missing file), lies in the drive's folder too; a file created
//     there is removed again. "NUL" is the null device.
// The test drive, made once per process under TMPDIR:
//   C:  SKELDAU\P1W\  Sub\Deep\  Datei.TXT  ärger.txt  and the links
//       in_rel -> Sub  in_abs -> <C:>/Sub  Sub\up -> ..  Sub\Deep\to_c -> ../..
//       dangling_in -> Sub/missing  chain -> in_rel/Deep/to_c/Sub
//       out_rel -> ../outside  out_abs -> <outside>  Sub\upup -> ../..
//       dangling_out -> ../outside/missing  loop -> loop
//       via_in -> in_rel/upup (outside through a link inside)
//   D:  a second drive whose link back_to_c -> <C:> leaves it
//   outside\geheim  beside both drive folders
// Only the public interface of platform/win/dospath.h is used.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/win/dospath.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

struct TestDrive {
    fs::path c, d, outside;
    fs::path real_c, real_d;
    std::set<fs::path> entries;  // every path of the tree, resolved
};

void link(const fs::path& target, const fs::path& at) {
    std::error_code ec;
    fs::create_symlink(target, at, ec);
}

const TestDrive& test_drive() {
    static const TestDrive t = [] {
        TestDrive d;
        const fs::path base = fuzzing::drive_root();
        d.c = base / "c";
        d.d = base / "d";
        d.outside = base / "outside";
        fs::create_directories(d.c / "SKELDAU" / "P1W");
        fs::create_directories(d.c / "Sub" / "Deep");
        fs::create_directories(d.d / "Daten");
        fs::create_directories(d.outside);
        fuzzing::put_file(d.c / "Datei.TXT", "x");
        fuzzing::put_file(d.c / "\xC3\xA4rger.txt", "x");
        fuzzing::put_file(d.outside / "geheim", "x");
        link("Sub", d.c / "in_rel");
        link(d.c / "Sub", d.c / "in_abs");
        link("..", d.c / "Sub" / "up");
        link("../..", d.c / "Sub" / "Deep" / "to_c");
        link("Sub/missing", d.c / "dangling_in");
        link("in_rel/Deep/to_c/Sub", d.c / "chain");
        link("../outside", d.c / "out_rel");
        link(d.outside, d.c / "out_abs");
        link("../..", d.c / "Sub" / "upup");
        link("../outside/missing", d.c / "dangling_out");
        link("loop", d.c / "loop");
        link("in_rel/upup", d.c / "via_in");
        link(d.c, d.d / "back_to_c");
        d.real_c = fs::canonical(d.c);
        d.real_d = fs::canonical(d.d);
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            d.entries.insert(it->path());
            d.entries.insert(fs::weakly_canonical(it->path(), ec));
        }
        return d;
    }();
    return t;
}

bool within(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;
        if (q == p.end() || *r != *q) return false;
    }
    for (; q != p.end(); ++q)
        if (*q == "..") return false;
    return true;
}

// What an open of the path reaches, resolved by the kernel: an existing file
// or folder, else a file created through the path (which is removed again).
// Empty when nothing can be opened.
fs::path reached(const fs::path& p) {
    bool created = false;
    int fd = ::open(p.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        created = fd >= 0;
    }
    if (fd < 0) return {};
    std::error_code ec;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    ::close(fd);
    if (ec) std::abort();
    if (created && test_drive().entries.count(real) == 0) fs::remove(real, ec);
    return real;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const TestDrive& t = test_drive();
    dos_clear_drives();
    dos_set_drive('C', t.c);
    dos_set_drive('D', t.d);
    dos_set_current('C', "\\");

    std::string_view path = fuzzing::as_text(data, size);
    if (const std::size_t nl = path.find('\n'); nl != std::string_view::npos) {
        const std::string_view current = path.substr(0, nl);
        const char drive = current.size() >= 2 && current[1] == ':' ? current[0] : 'C';
        dos_set_current(drive, current);
        path = path.substr(nl + 1);
    }
    const char drive = dos_current_drive();
    std::string_view rest = path;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\0')) rest.remove_suffix(1);
    const char named = rest.size() >= 2 && rest[1] == ':' ? rest[0] : drive;

    const DosPathResult r = dos_map(path);
    if (!r.ok) {
        if (r.error.empty()) std::abort();  // a refusal says why
        return 0;
    }
    if (r.path == "/dev/null") return 0;
    const char up = static_cast<char>(named >= 'a' && named <= 'z' ? named - 0x20 : named);
    const fs::path root = up == 'C' ? t.c : up == 'D' ? t.d : fs::path();
    const fs::path real_root = up == 'C' ? t.real_c : t.real_d;
    if (root.empty() || !within(root, r.path)) std::abort();  // mapped outside its drive's folder
    const fs::path real = reached(r.path);
    if (!real.empty() && !within(real_root, real)) std::abort();  // it leads outside through a link
    return 0;
}
