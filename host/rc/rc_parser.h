// Reading our Windows-style .rc resource scripts. The parser keeps what the run-time side
// reads (string tables, extended dialog templates, bitmaps and other resources kept in files)
// and steps over every other resource statement by its shape: a header line, option lines,
// and a balanced BEGIN/END block.
#pragma once

#include <cstdint>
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

// A resource's name or type: a 16-bit number, or a text kept in upper case as the platform
// stores it.
struct ResourceName {
    bool isNumber = true;
    unsigned number = 0;
    std::u32string text;

    bool operator==(const ResourceName&) const = default;
};

// A class or title field of a dialog control: a 16-bit number (an ordinal) or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    unsigned ordinal = 0;
    std::u32string text;
};

// One control of an extended dialog template, in dialog units.
struct DialogControl {
    NameOrOrdinal className;  // ordinals 0x80 to 0x85 for the statements of standard controls
    NameOrOrdinal title;
    std::uint32_t id = 0;  // -1 is 0xFFFFFFFF
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
};

// A DIALOGEX statement.
struct DialogResource {
    ResourceName name;
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    std::uint32_t helpId = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::u32string caption;
    bool hasFont = false;
    std::uint16_t pointSize = 0;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t charset = 1;
    std::u32string face;
    std::vector<DialogControl> controls;
};

// A resource whose data comes from a file: a bitmap (its file header dropped, as the
// platform's compiler does), RCDATA or a type of the script's own naming.
struct DataResource {
    ResourceName type;
    ResourceName name;
    std::vector<std::uint8_t> bytes;
};

struct ResourceScript {
    std::vector<StringResource> strings;  // sorted by id, ids unique across all tables
    std::vector<DialogResource> dialogs;  // in script order
    std::vector<DataResource> data;       // in script order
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
