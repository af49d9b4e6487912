// Turning a parsed resource script into the C++ source that a plug-in library compiles in:
// static tables plus a registrar object that hands them to the run-time side when the
// library loads.
#pragma once

#include <string>
#include <string_view>

#include "host/rc/rc_parser.h"

namespace hostrc {

// A wide string literal (L"...") holding text exactly. Printable ASCII stays readable;
// everything else is escaped so the generated file is plain ASCII whatever the compiler's
// source character set.
std::string WideLiteral(std::u32string_view text);

// The complete generated source; sourceName (the .rc file's name) goes into its heading.
std::string GenerateSource(const ResourceScript& script, std::string_view sourceName);

}  // namespace hostrc
