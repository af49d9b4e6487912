#include "hostapp/heap_setup.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
// Below this the system's first touches cost little enough to leave them to the work.
constexpr double kPrefaultMinBytes = 64.0 * 1024 * 1024;

// Whether SetUpHeap made freed memory stay in the process; without it a prepared block would
// go back to the system when freed.
bool heapKept = false;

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
    heapKept = mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;
    mallopt(M_TOP_PAD, kTopPad);
}

void PrefaultHeap(double bytes) {
    const double pageSize = static_cast<double>(::sysconf(_SC_PAGESIZE));
    const double physical = static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * pageSize;
    if (!heapKept || !(bytes >= kPrefaultMinBytes) || pageSize <= 0.0) return;  // also NaN
    bytes = std::min(bytes, physical > 0.0 ? physical * 0.5 : bytes);
    const std::size_t size = static_cast<std::size_t>(bytes);
    const std::size_t page = static_cast<std::size_t>(pageSize);
    // Freed at once, the block stays in the process as free heap (SetUpHeap): later
    // allocations take their memory from it.
    auto* block = static_cast<volatile char*>(std::malloc(size));
    if (!block) return;
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
    const std::size_t share = (size / threads + page - 1) / page * page;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        const std::size_t first = std::min(size, t * share);
        const std::size_t last = std::min(size, first + share);
        workers.emplace_back([block, first, last, page] {
            for (std::size_t at = first; at < last; at += page) block[at] = 0;
        });
    }
    for (std::thread& w : workers) w.join();
    std::free(const_cast<char*>(block));
}

void ReleaseFreeHeap() { malloc_trim(0); }

}  // namespace hostapp
