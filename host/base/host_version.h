// The host release a plug-in build is made for. The build defines HOST_RELEASE (the year),
// HOST_RELEASE_NUMBER, HOST_API_NUMBER and HOST_SDK_REVISION for each release build.
#pragma once

#include "host/base/win_types.h"

#ifndef HOST_RELEASE
#error "HOST_RELEASE must be defined by the build"
#endif

// The version constant of the release: release number in the high 16 bits, API number in the
// next 8, SDK revision in the low 8.
constexpr ULONG HOST_SDK_VERSION = (static_cast<ULONG>(HOST_RELEASE_NUMBER) << 16) |
                                   (static_cast<ULONG>(HOST_API_NUMBER) << 8) |
                                   static_cast<ULONG>(HOST_SDK_REVISION);
