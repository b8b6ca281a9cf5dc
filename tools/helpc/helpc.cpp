// helpc SOURCE STEM
//
// Reads the help source SOURCE (UTF-8, format in framework/lmhelp.h) and
// writes STEM.num and STEM.hlp. Exit status 0, 1 for a fault in the source
// (reported with its line) or any other failure, 2 for a file that cannot
// be read or written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/input/lmhelp.h"
#include "tools/tool_entry.h"

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: helpc QUELLE STAMM\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "helpc: %s kann nicht gelesen werden\n", argv[1]);
        return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    HelpFiles files;
    std::string error;
    if (help_build(ss.str(), files, error) != 0) {
        std::fprintf(stderr, "helpc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (help_write(argv[2], files) != 0) {
        std::fprintf(stderr, "helpc: %s.num/.hlp kann nicht geschrieben werden\n", argv[2]);
        return 2;
    }
    return 0;
} catch (...) {
    return tool_failure("helpc");
}
