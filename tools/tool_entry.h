// The end of a command-line tool on an exception that nothing else caught:
// a German message on stderr saying what went wrong, and exit status 1 (a
// failure). Every tool's main is a function-try-block ending in
//   catch (...) { return tool_failure("rzman"); }
// so that no tool ends on an uncaught exception (an abort).
#pragma once

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "framework/project/install.h"

inline int tool_failure(const char* tool) {
    try {
        throw;
    } catch (const std::filesystem::filesystem_error& e) {
        const std::string at = e.path1().empty() ? std::string() : " bei " + e.path1().string();
        std::fprintf(stderr, "%s: Dateifehler%s: %s.\n", tool, at.c_str(), system_reason(e.code()).c_str());
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s: Systemfehler: %s.\n", tool, system_reason(e.code()).c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: Nicht genug Speicher.\n", tool);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: Unerwarteter Fehler (%s).\n", tool, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: Unerwarteter Fehler.\n", tool);
    }
    return 1;
}
