// Text between the command line (UTF-8) and the host's wide strings.
#pragma once

#include <string>
#include <string_view>

namespace hostapp {

// UTF-8 to wide characters; a byte that does not start a valid sequence becomes U+FFFD.
std::wstring Widen(std::string_view text);
// Wide characters to UTF-8; a value outside Unicode becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace hostapp
