// hostrc: compiles a resource script into C++ at build time.
//   hostrc input.rc output.cpp
// Errors go to stderr as "file:line: message"; the exit status is then 1 (2 for bad usage).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/rc/rc_codegen.h"
#include "host/rc/rc_parser.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hostrc input.rc output.cpp\n";
        return 2;
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];

    const hostrc::ParseResult parsed = hostrc::ParseResourceFile(input);
    if (parsed.error) {
        std::cerr << parsed.error->ToString() << '\n';
        return 1;
    }

    const std::string source = hostrc::GenerateSource(parsed.script, input.filename().string());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::cerr << output.string() << ": cannot write file\n";
        // A half-written file would look up to date to the build; remove it.
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        return 1;
    }
    return 0;
}
