// Reading and writing image files: PNG, JPEG and BMP in, PNG out, as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    // Rows from the top, four bytes (r, g, b, a) per pixel.
    std::vector<std::uint8_t> rgba;
};

// Reads the file at path (PNG, JPEG or BMP) into image; false with a message in error when the
// file cannot be read or decoded.
bool ReadImageFile(const std::wstring& path, Image& image, std::string& error);
// Writes image as a PNG file; false with a message in error when it cannot be written.
bool WritePngFile(const std::wstring& path, const Image& image, std::string& error);
// The UTF-8 form of a wide string (paths are handed to the C library this way).
std::string WideToUtf8(const std::wstring& s);
