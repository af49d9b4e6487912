// Reading our Windows-style .rc resource scripts. The parser keeps what the run-time side
// reads (string tables so far) and steps over every other resource statement by its shape:
// a header line, option lines, and a balanced BEGIN/END block. Dialog templates and custom
// resources slot in as their own statement parsers with their own lists in ResourceScript.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostrc {

// One STRINGTABLE entry.
struct StringResource {
    unsigned id;
    std::u32string text;  // Unicode scalar values, no NUL
};

struct ResourceScript {
    std::vector<StringResource> strings;  // sorted by id, ids unique across all tables
};

// Where and why a script was rejected.
struct Diagnostic {
    std::string file;  // as named on the command line or in the #include
    int line;          // 1-based; 0 when the problem concerns the whole file
    std::string message;

    // "file:line: message", or "file: message" without a line.
    std::string ToString() const;
};

struct ParseResult {
    ResourceScript script;
    std::optional<Diagnostic> error;  // set when the script was rejected; script is then empty
};

// Parses the .rc file at path. Quoted #include names resolve against the including file's
// folder; <system> includes are skipped. Included headers (.h, .hpp, .c, .cpp) contribute
// only their #define lines; other included files are read as resource script text.
ParseResult ParseResourceFile(const std::filesystem::path& path);

// Parses text as if it were the contents of the file fileName (which need not exist; its
// folder is where #include looks).
ParseResult ParseResourceText(std::string_view text, const std::filesystem::path& fileName);

}  // namespace hostrc
