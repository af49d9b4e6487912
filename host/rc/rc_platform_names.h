// The constants that resource scripts take from the platform's headers (<windows.h> and the
// resource editor's <winres.h>): window, dialog and control styles and the standard ids.
// Scripts use them without the headers being present.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace hostrc {

const std::vector<std::pair<std::string_view, std::int64_t>>& PlatformConstants();

}  // namespace hostrc
