#include "hostapp/heap_setup.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hostapp {

namespace {

// Marks a process that already runs with the settings (or must do without them).
constexpr char kMarker[] = "HOSTAPP_HEAP_SET_UP";
// Opt out, for comparisons with the C library's defaults.
constexpr char kPlain[] = "HOSTAPP_PLAIN_HEAP";

// Freed memory stays in the process (no trimming, no separate mappings for large blocks, which
// would go back to the system when freed), the heap grows at least this much at a time, and
// its memory is given huge pages where the system offers them.
constexpr char kTunables[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967295:"
    "glibc.malloc.top_pad=268435456";
constexpr int kTopPad = 256 << 20;

}  // namespace

void SetUpHeap(char** argv) {
    if (std::getenv(kPlain)) return;
    if (!std::getenv(kMarker)) {
        // Before anything else: the settings must be in the environment when the C library
        // starts. Settings already given by the user come after ours and so win.
        std::string tunables = kTunables;
        if (const char* given = std::getenv("GLIBC_TUNABLES"); given && *given) {
            tunables += ":";
            tunables += given;
        }
        ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
        ::setenv(kMarker, "1", 1);
        ::execv("/proc/self/exe", argv);
        // The executable could not be run again: go on with what can be set from here.
    }
    ::unsetenv(kMarker);  // programs that this one starts choose for themselves
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_TOP_PAD, kTopPad);
}

}  // namespace hostapp
