/*
 * Wraps the C stdio calls for wide paths, converting each path to UTF-8 first. Writes go through a
 * byte budget that tests set with SetWriteLimit to act like a full device.
 */
#include "host/runtime/runtime_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "host/scene/image_io.h"

namespace runtime {
namespace {

// Bytes left before writes fail; -1 means no limit.
std::atomic<long long> writeLimit{-1};

std::string SystemPath(const wchar_t* path) { return WideToUtf8(path ? path : L""); }

}  // namespace

std::FILE* wfopen(const wchar_t* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return std::fopen(SystemPath(path).c_str(), mode);
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    if (!file || size == 0) return 0;
    long long limit = writeLimit.load();
    if (limit >= 0) {
        // A full device takes what fits and refuses the rest.
        const auto room = static_cast<std::size_t>(limit) / size;
        if (room < count) {
            const std::size_t written = std::fwrite(data, size, room, file);
            writeLimit = 0;
            errno = ENOSPC;
            return written;
        }
        writeLimit = limit - static_cast<long long>(size * count);
    }
    return std::fwrite(data, size, count, file);
}

int fcommit(std::FILE* file) {
    if (!file || std::fflush(file) != 0) return -1;
    // The flush must come first so buffered data reaches the descriptor before fsync.
    return ::fsync(::fileno(file)) == 0 ? 0 : -1;
}

int wrename(const wchar_t* from, const wchar_t* to) {
    if (!from || !to) return -1;
    return std::rename(SystemPath(from).c_str(), SystemPath(to).c_str());
}

int wremove(const wchar_t* path) {
    if (!path) return -1;
    return std::remove(SystemPath(path).c_str());
}

void SetWriteLimit(long long bytes) { writeLimit = bytes < 0 ? -1 : bytes; }

}  // namespace runtime
