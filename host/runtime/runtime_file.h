// The platform runtime's file output as the plug-ins call it: files opened by wide path, writes
// that may come up short (a full device), committing a file's data to the device and replacing
// one file by another. Tests can make writes fail as on a full device.
#pragma once

#include <cstddef>
#include <cstdio>

namespace runtime {

// Opens the file at a wide path with a C mode string ("rb", "wb", "wbx", ...); null on failure.
// The path reaches the system as UTF-8.
std::FILE* wfopen(const wchar_t* path, const char* mode);
// Writes count items of size bytes; returns the items written, fewer when the device is full.
std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file);
// Flushes the stream and commits the file's data to the device; 0 on success.
int fcommit(std::FILE* file);
// Renames from to to, replacing to in one step; 0 on success.
int wrename(const wchar_t* from, const wchar_t* to);
// Removes the file; 0 on success.
int wremove(const wchar_t* path);

// Test hook: after bytes more bytes every write fails, as on a full device; a negative value
// lifts the limit.
void SetWriteLimit(long long bytes);

}  // namespace runtime
