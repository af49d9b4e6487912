/*
 * Turns wide paths into UTF-8 for the C library, reads PNG, JPEG and BMP files into 8-bit RGBA
 * through stb_image, and writes RGBA as PNG through stb_image_write. Both directions open the file
 * themselves so that an open failure reports the system's reason, and every failure leaves a
 * message in error that starts with the path.
 */
#include "host/scene/image_io.h"

// The decoder and encoder are compiled here once for the whole platform.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string WideToUtf8(const std::wstring& s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        auto c = static_cast<std::uint32_t>(wc);
        // Each code unit is encoded on its own by range: one byte below 0x80, two below 0x800,
        // three below 0x10000, else four. For U+00E9, c >> 6 is 3, giving 0xC3, and c & 0x3F is
        // 0x29, giving 0xA9.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {

// The image reader's terse reasons in words a user can act on.
std::string ReadFailure(const char* why) {
    const std::string reason = why ? why : "";
    if (reason == "outofdata" || reason == "bad IDAT" || reason == "no IDAT")
        return "the image data ends early (a cut-off or damaged file)";
    if (reason == "unknown image type") return "not an image in a format the host reads";
    if (reason == "too large") return "the image is too large";
    if (reason == "outofmem") return "not enough memory for the image";
    // Any other reason follows a general message in parentheses; with no reason the message stands
    // alone.
    return "not a readable image" + (reason.empty() ? std::string() : " (" + reason + ")");
}

}  // namespace

bool ReadImageFile(const std::wstring& path, Image& image, std::string& error) {
    const std::string file = WideToUtf8(path);
    // Opened here, so that a missing or unreadable file says why.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = file + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for 4 components makes every pixel r, g, b, a whatever the file holds, so channels is
    // the file's own count and the buffer is w * h * 4 bytes; a 3 by 2 image gives 24.
    stbi_uc* pixels = stbi_load_from_file(f, &w, &h, &channels, 4);
    std::fclose(f);
    if (!pixels) {
        error = file + ": " + ReadFailure(stbi_failure_reason());
        return false;
    }
    // image is written only on success; on failure it keeps what it held.
    image.width = w;
    image.height = h;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    image.rgba.assign(pixels, pixels + bytes);
    stbi_image_free(pixels);
    return true;
}

bool WritePngFile(const std::wstring& path, const Image& image, std::string& error) {
    const std::string file = WideToUtf8(path);
    const std::size_t bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != bytes) {
        error = file + ": the image has no pixels or the wrong number of them";
        return false;
    }
    // Written through a file opened here, so that a failure says why.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = file + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    struct Sink {
        std::FILE* file;
        bool failed = false;
    } sink{f};
    // The encoder's callback returns nothing, so a short write is remembered in the sink and
    // checked after encoding.
    auto put = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        if (size > 0 && std::fwrite(data, 1, static_cast<std::size_t>(size), s->file) !=
                            static_cast<std::size_t>(size)) {
            s->failed = true;
        }
    };
    const int encoded = stbi_write_png_to_func(put, &sink, image.width, image.height, 4,
                                               image.rgba.data(), image.width * 4);
    // errno is saved before fclose, which may change it, so a failed write reports the write's own
    // reason.
    const int savedErrno = errno;
    const bool closed = std::fclose(f) == 0;
    // An encoding failure is reported ahead of a write or close failure.
    if (!encoded) {
        error = file + ": cannot be written: the image could not be encoded as PNG";
        return false;
    }
    if (sink.failed || !closed) {
        error = file + ": cannot be written: " + std::strerror(sink.failed ? savedErrno : errno);
        return false;
    }
    return true;
}
