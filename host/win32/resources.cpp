#include "host/win32/resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/win32/window.h"
#include "host/win32/window_internal.h"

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

// ---- Resources by type and name ----

namespace {

struct ResourceTable {
    std::vector<std::pair<const ResourceEntry*, std::size_t>> blocks;  // as registered
};

struct ResourceRegistry {
    std::mutex mutex;
    std::map<HINSTANCE, ResourceTable> modules;
};

ResourceRegistry& Resources() {
    static auto* registry = new ResourceRegistry;  // never destroyed, as above
    return *registry;
}

// A type or name as a comparable key: "#n" for a number, the upper-case text otherwise.
// "#123" written as text names the number 123.
std::wstring ResourceKey(LPCWSTR name) {
    if (name != nullptr && !IS_INTRESOURCE(name) && name[0] == L'#') {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(name + 1, &end, 10);
        if (end != name + 1 && *end == L'\0' && value <= 0xFFFF) {
            return win32_internal::UpperName(MAKEINTRESOURCEW(value));
        }
    }
    return win32_internal::UpperName(name);
}

}  // namespace

void RegisterResources(const void* anyAddressInModule, const ResourceEntry* entries,
                       std::size_t count) {
    HINSTANCE module = ModuleHandleOf(anyAddressInModule);
    if (module == nullptr || entries == nullptr) return;
    ResourceRegistry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    registry.modules[module].blocks.emplace_back(entries, count);
}

void UnregisterResources(const void* anyAddressInModule) {
    HINSTANCE module = ModuleHandleOf(anyAddressInModule);
    ResourceRegistry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    registry.modules.erase(module);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const std::wstring nameKey = ResourceKey(name);
    const std::wstring typeKey = ResourceKey(type);
    ResourceRegistry& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto found = registry.modules.find(module);
    if (found != registry.modules.end()) {
        bool typeSeen = false;
        for (const auto& [entries, count] : found->second.blocks) {
            for (std::size_t i = 0; i < count; ++i) {
                if (ResourceKey(entries[i].type) != typeKey) continue;
                typeSeen = true;
                if (ResourceKey(entries[i].name) == nameKey) {
                    // The entry itself serves as the handle: module data, never moved.
                    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entries[i]));
                }
            }
        }
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return nullptr;
    return const_cast<void*>(reinterpret_cast<const ResourceEntry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return 0;
    return reinterpret_cast<const ResourceEntry*>(resource)->size;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (resource == nullptr) return nullptr;
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(instance, resource)));
    const DWORD size = SizeofResource(instance, resource);
    const auto read = [&](std::size_t at, std::size_t count) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
        return value;
    };
    // The data starts with the bitmap's info header: the 12-byte core form or a 40-byte or
    // longer one.
    if (size < 12) return nullptr;
    const std::uint32_t headerSize = read(0, 4);
    LONG width = 0;
    LONG height = 0;
    WORD bitCount = 0;
    if (headerSize == 12) {
        width = static_cast<LONG>(read(4, 2));
        height = static_cast<LONG>(read(6, 2));
        bitCount = static_cast<WORD>(read(10, 2));
    } else if (headerSize >= 40 && size >= headerSize) {
        width = static_cast<LONG>(read(4, 4));
        height = static_cast<LONG>(read(8, 4));
        bitCount = static_cast<WORD>(read(14, 2));
    } else {
        return nullptr;
    }
    // A negative height marks rows stored top-down; the picture is as tall either way.
    if (width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min() || bitCount == 0) {
        return nullptr;
    }
    return win32_internal::CreateBitmapObject(width, height < 0 ? -height : height, bitCount);
}
