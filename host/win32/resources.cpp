#include "host/win32/resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>

HINSTANCE ModuleHandleOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) return nullptr;  // not inside any loaded module
    return static_cast<HINSTANCE>(info.dli_fbase);
}

// Thread notifications do not exist here, so there is nothing to switch off.
BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

namespace {

// A module's table is static data of that module: we keep its address, not a copy, for as
// long as the module stays registered.
struct StringTable {
    const StringTableEntry* entries;
    std::size_t count;
    bool sortedById;  // the compiled tables are; a hand-written one may not be
};

struct StringTableRegistry {
    std::mutex mutex;
    std::map<HINSTANCE, StringTable> tables;
};

StringTableRegistry& Registry() {
    // Never destroyed: modules unregister from their static destructors, which may run after
    // this library's own at process exit.
    static StringTableRegistry* registry = new StringTableRegistry;
    return *registry;
}

const StringTableEntry* FindEntry(const StringTable& table, UINT id) {
    const StringTableEntry* end = table.entries + table.count;
    const StringTableEntry* found =
        table.sortedById
            ? std::lower_bound(table.entries, end, id,
                               [](const StringTableEntry& e, UINT key) { return e.id < key; })
            : std::find_if(table.entries, end,
                           [id](const StringTableEntry& e) { return e.id == id; });
    return found != end && found->id == id ? found : nullptr;
}

}  // namespace

void RegisterStringTable(const void* anyAddressInModule, const StringTableEntry* entries,
                         std::size_t count) {
    HINSTANCE module = ModuleHandleOf(anyAddressInModule);
    if (module == nullptr) return;
    bool sorted = std::is_sorted(
        entries, entries + count,
        [](const StringTableEntry& a, const StringTableEntry& b) { return a.id < b.id; });
    StringTableRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // One table per module: a second registration leaves the first in place.
    registry.tables.try_emplace(module, StringTable{entries, count, sorted});
}

void UnregisterStringTable(const void* anyAddressInModule) {
    HINSTANCE module = ModuleHandleOf(anyAddressInModule);
    StringTableRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.tables.erase(module);
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) return 0;

    const wchar_t* text = nullptr;
    {
        StringTableRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        auto table = registry.tables.find(module);
        if (table != registry.tables.end()) {
            if (const StringTableEntry* entry = FindEntry(table->second, id)) text = entry->text;
        }
    }
    const std::size_t length = text ? std::wcslen(text) : 0;

    // bufferMax 0 asks for the text in place: a read-only pointer into the module's table.
    if (bufferMax == 0) {
        if (length == 0) return 0;
        // The caller passed the address of a pointer disguised as a buffer; memcpy avoids
        // assuming that address is aligned for a pointer.
        std::memcpy(buffer, &text, sizeof text);
        return static_cast<int>(length);
    }

    // Leave an empty string behind on failure too, so a caller that ignores the result reads
    // no stale text. Longer texts are cut to make room for the terminating zero.
    const std::size_t copied = std::min(length, static_cast<std::size_t>(bufferMax - 1));
    if (copied > 0) std::wmemcpy(buffer, text, copied);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}
