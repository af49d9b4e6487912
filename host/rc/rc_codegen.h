// Turning a parsed resource script into the C++ source that a plug-in library compiles in:
// static tables plus a registrar object that hands them to the run-time side when the
// library loads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/rc/rc_parser.h"

namespace hostrc {

// A wide string literal (L"...") holding text exactly. Printable ASCII stays readable;
// everything else is escaped so the generated file is plain ASCII whatever the compiler's
// source character set.
std::string WideLiteral(std::u32string_view text);

// The extended dialog template as the platform's compiler lays it out: little-endian, texts in
// UTF-16 with a terminating zero, each control on a 4-byte boundary.
std::vector<std::uint8_t> DialogTemplateBytes(const DialogResource& dialog);

// The complete generated source; sourceName (the .rc file's name) goes into its heading.
std::string GenerateSource(const ResourceScript& script, std::string_view sourceName);

}  // namespace hostrc
