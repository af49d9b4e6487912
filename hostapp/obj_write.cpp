// Writing a floor as OBJ text, formatted on every core.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "hostapp/float_text.h"
#include "hostapp/heap_setup.h"
#include "hostapp/obj_io.h"
#include "hostapp/parallel.h"

namespace hostapp {

namespace {

// Lines per block: a block's text (about half a megabyte) stays in the formatting core's cache
// until it is written, and there are few enough blocks that handing them out costs nothing.
constexpr std::size_t kLinesPerBlock = std::size_t{1} << 14;
constexpr std::size_t kMaterialIds = 65536;

char* Text(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

// The faces' indices by ascending material id, each id keeping the mesh's face order: a
// counting sort over the ids, each thread counting and placing its own stretch of faces.
struct FaceOrder {
    std::vector<std::uint32_t> faces;
    std::size_t materialIds = 0;  // distinct ids among the faces
};

FaceOrder FacesByMaterialId(const Mesh& mesh) {
    const std::size_t numFaces = mesh.faces.size();
    // Below this a single thread is quicker than starting the others.
    constexpr std::size_t kFacesPerThread = std::size_t{1} << 16;
    const std::size_t threads =
        std::clamp<std::size_t>(numFaces / kFacesPerThread, 1, CoreThreads());
    const std::size_t stretch = (numFaces + threads - 1) / threads;
    // counts[t][id]: first the faces of id in stretch t, then where the stretch's first one goes.
    std::vector<std::vector<std::uint32_t>> counts(threads,
                                                   std::vector<std::uint32_t>(kMaterialIds, 0));
    RunTasks(threads, [&](std::size_t t) {
        const std::size_t lo = std::min(numFaces, t * stretch),
                          hi = std::min(numFaces, lo + stretch);
        std::uint32_t* count = counts[t].data();
        for (std::size_t i = lo; i < hi; ++i) ++count[mesh.faces[i].getMatID()];
    });
    FaceOrder order;
    std::uint32_t at = 0;
    for (std::size_t id = 0; id < kMaterialIds; ++id) {
        const std::uint32_t before = at;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::uint32_t n = counts[t][id];
            counts[t][id] = at;
            at += n;
        }
        if (at != before) ++order.materialIds;
    }
    order.faces.resize(numFaces);
    RunTasks(threads, [&](std::size_t t) {
        const std::size_t lo = std::min(numFaces, t * stretch),
                          hi = std::min(numFaces, lo + stretch);
        std::uint32_t* next = counts[t].data();
        for (std::size_t i = lo; i < hi; ++i) {
            order.faces[next[mesh.faces[i].getMatID()]++] = static_cast<std::uint32_t>(i);
        }
    });
    return order;
}

// The lines of one floor's OBJ text after its comment line: the vertices, the map vertices,
// then the faces by ascending material id with a group line before each id's first face. Each
// line is written at a char pointer with room for the longest line of its kind.
class ObjLines {
  public:
    ObjLines(const Mesh& floor, int uvChannel) : mesh(floor) {
        const std::size_t numFaces = mesh.faces.size();
        if (uvChannel >= 0 && uvChannel < mesh.getNumMaps() && mesh.mapSupport(uvChannel) &&
            numFaces > 0 && mesh.Map(uvChannel).tf.size() == numFaces) {
            tv = &mesh.Map(uvChannel).tv;
            tf = mesh.Map(uvChannel).tf.data();
        }
        order = FacesByMaterialId(mesh);
        parts[0] = mesh.verts.size();
        parts[1] = tv ? tv->size() : 0;
        parts[2] = numFaces;
    }

    // Room for the comment line: its text and three numbers of at most 20 digits.
    static constexpr std::size_t kHeaderRoom = 160;

    std::size_t Lines() const { return parts[0] + parts[1] + parts[2]; }
    std::size_t Vertices() const { return mesh.verts.size(); }
    std::size_t Faces() const { return mesh.faces.size(); }
    std::size_t MaterialIds() const { return order.materialIds; }
    // The most bytes the text can take: the comment line, and every line at its longest
    // (floats of kMaxChars, indices of ten digits, a group line for every id).
    std::size_t MaxBytes() const {
        constexpr std::size_t kFloat = ShortestFloatText::kMaxChars;
        return kHeaderRoom + parts[0] * (2 + 3 * kFloat + 3) + parts[1] * (3 + 2 * kFloat + 2) +
               parts[2] * (1 + 3 * (1 + 10 + 1 + 10) + 1) + order.materialIds * (8 + 5 + 1);
    }

    // The longest line of any kind: a group line and a face line with three corners of two
    // indices each (20 bytes of room per number), or three floats of a vertex.
    static constexpr std::size_t kLineRoom =
        (8 + 20 + 1) + (1 + 3 * (1 + 20 + 1 + 20) + 1) + ShortestFloatText::kRoom;

    // Writes lines [lo, hi) of the text at out and returns the end.
    char* Write(std::size_t lo, std::size_t hi, char* out, ShortestFloatText& floats) const {
        std::size_t i = lo;
        for (; i < hi && i < parts[0]; ++i) out = Vertex(i, out, floats);
        for (; i < hi && i < parts[0] + parts[1]; ++i) out = MapVertex(i - parts[0], out, floats);
        for (; i < hi; ++i) out = FaceLine(i - parts[0] - parts[1], out);
        return out;
    }

  private:
    char* Vertex(std::size_t i, char* out, ShortestFloatText& floats) const {
        const Point3& p = mesh.verts[i];
        out = Text(out, "v ");
        out = floats.Write(out, p.x);
        *out++ = ' ';
        out = floats.Write(out, p.y);
        *out++ = ' ';
        out = floats.Write(out, p.z);
        *out++ = '\n';
        return out;
    }

    char* MapVertex(std::size_t i, char* out, ShortestFloatText& floats) const {
        const UVVert& uv = (*tv)[i];
        out = Text(out, "vt ");
        out = floats.Write(out, uv.x);
        *out++ = ' ';
        out = floats.Write(out, uv.y);
        *out++ = '\n';
        return out;
    }

    // Face k of the faces in material-id order, after its group line when it is its id's first.
    char* FaceLine(std::size_t k, char* out) const {
        const std::size_t i = order.faces[k];
        const ::Face& f = mesh.faces[i];
        if (k == 0 || mesh.faces[order.faces[k - 1]].getMatID() != f.getMatID()) {
            out = Text(out, "g board_");
            out = WriteDecimal(out, f.getMatID());
            *out++ = '\n';
        }
        *out++ = 'f';
        for (int c = 0; c < 3; ++c) {
            *out++ = ' ';
            char* const vertex = out;
            out = WriteDecimal(out, std::uint64_t{f.v[c]} + 1);
            if (tf) {
                *out++ = '/';
                if (tf[i].t[c] == f.v[c]) {
                    // A floor's map vertices mostly follow its vertices one for one: the
                    // digits just written, copied (16 bytes, within the line's room).
                    const std::size_t digits = static_cast<std::size_t>(out - 1 - vertex);
                    std::memmove(out, vertex, 16);
                    out += digits;
                } else {
                    out = WriteDecimal(out, std::uint64_t{tf[i].t[c]} + 1);
                }
            }
        }
        *out++ = '\n';
        return out;
    }

    const Mesh& mesh;
    const std::vector<UVVert>* tv = nullptr;
    const TVFace* tf = nullptr;
    FaceOrder order;
    std::size_t parts[3] = {0, 0, 0};  // vertex, map vertex and face lines
};

// Where the text goes: a stream or a file, written from one thread block by block in order,
// or a file's shared mapping with room enough, into which each thread copies its own blocks.
struct Destination {
    std::ostream* stream;
    int fd;
    char* mapped;
    std::size_t room;  // of the mapping
};

struct TextResult {
    std::size_t bytes = 0;
    int error = 0;  // errno of a failed write to fd
};

// Writes all of data to fd; errno's value on failure, else 0.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// What each formatting thread works in: its table of float texts and room for one block's text.
struct Scratch {
    explicit Scratch(std::size_t threads) {
        for (std::size_t t = 0; t < threads; ++t) {
            floats.push_back(std::make_unique<ShortestFloatText>());
            text.push_back(std::make_unique<char[]>(kLinesPerBlock * ObjLines::kLineRoom));
        }
    }
    std::vector<std::unique_ptr<ShortestFloatText>> floats;
    std::vector<std::unique_ptr<char[]>> text;
};

// The threads that format lines' text.
std::size_t FormattingThreads(const ObjLines& lines) {
    return std::clamp<std::size_t>((lines.Lines() + kLinesPerBlock - 1) / kLinesPerBlock, 1,
                                   CoreThreads());
}

// Writes the comment line and every line of lines to to, formatting in scratch.
TextResult WriteText(const ObjLines& lines, Scratch& scratch, Destination to,
                     const std::function<void(double)>& progress) {
    TextResult result;
    // Text placed so far: written to the stream or file, or given its place in the mapping.
    auto place = [&](const char* text, std::size_t size) {
        if (to.mapped) {
            return;
        } else if (to.stream) {
            to.stream->write(text, static_cast<std::streamsize>(size));
        } else if (result.error == 0) {
            result.error = WriteAll(to.fd, text, size);
        }
    };
    char header[ObjLines::kHeaderRoom];
    char* end = Text(header, "# floor by hostapp: ");
    end = WriteDecimal(end, lines.MaterialIds());
    end = Text(end, " boards, ");
    end = WriteDecimal(end, lines.Vertices());
    end = Text(end, " vertices, ");
    end = WriteDecimal(end, lines.Faces());
    end = Text(end, " faces\n");
    const auto headerSize = static_cast<std::size_t>(end - header);
    if (to.mapped) std::memcpy(to.mapped, header, headerSize);
    place(header, headerSize);
    result.bytes = headerSize;

    // Blocks of lines go to the threads in order and each formats its block into its own
    // buffer. Then the blocks take their turns in order: a block's turn comes when the one
    // before has been placed, so at most one block per thread is held at once. Into a mapping,
    // a block is copied after its turn, on its own thread, at the place its turn gave it.
    const std::size_t numLines = lines.Lines();
    const std::size_t numBlocks = (numLines + kLinesPerBlock - 1) / kLinesPerBlock;
    std::atomic<std::size_t> nextBlock{0};
    std::atomic<std::size_t> turn{0};
    RunTasks(scratch.text.size(), [&](std::size_t thread) {
        ShortestFloatText* const floats = scratch.floats[thread].get();
        const std::unique_ptr<char[]>& text = scratch.text[thread];
        for (;;) {
            const std::size_t block = nextBlock.fetch_add(1);
            if (block >= numBlocks) break;
            const std::size_t lo = block * kLinesPerBlock;
            const std::size_t hi = std::min(numLines, lo + kLinesPerBlock);
            const auto size =
                static_cast<std::size_t>(lines.Write(lo, hi, text.get(), *floats) - text.get());
            for (std::size_t t = turn.load(); t != block; t = turn.load()) turn.wait(t);
            // This thread's turn: result and progress are touched by one thread at a time, and
            // progress hears the fractions in order.
            const std::size_t at = result.bytes;
            // MaxBytes holds every text, so a block always fits; were it wrong, the write
            // fails rather than the copy running past the mapping.
            const bool fits = !to.mapped || at + size <= to.room;
            if (!fits) result.error = EOVERFLOW;
            place(text.get(), size);
            result.bytes += size;
            if (progress) progress(static_cast<double>(hi) / static_cast<double>(numLines));
            turn.store(block + 1);
            turn.notify_all();
            if (to.mapped && fits) std::memcpy(to.mapped + at, text.get(), size);
        }
    });
    return result;
}

// A shared, writable mapping of a file's first size bytes at an address aligned to 2 MB, so
// that the system may hold and map the file's pages in large pieces, with fewer faults. data
// is null when the system gives no mapping.
class FileMapping {
  public:
    FileMapping(int fd, std::size_t size) {
        constexpr std::size_t kAlign = std::size_t{2} << 20;
        // An address range with room to align, then the file placed inside it.
        void* range = ::mmap(nullptr, size + kAlign, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) return;
        reserved = range;
        reservedSize = size + kAlign;
        const std::uintptr_t aligned =
            (reinterpret_cast<std::uintptr_t>(range) + kAlign - 1) & ~(kAlign - 1);
        void* map = ::mmap(reinterpret_cast<void*>(aligned), size, PROT_READ | PROT_WRITE,
                           MAP_SHARED | MAP_FIXED, fd, 0);
        if (map == MAP_FAILED) return;
        ::madvise(map, size, MADV_HUGEPAGE);  // a hint, ignored where the system has none
        data = static_cast<char*>(map);
    }
    // Unmaps the file with the range; its pages stay in the system's cache, written later.
    ~FileMapping() {
        if (reserved) ::munmap(reserved, reservedSize);
    }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    char* data = nullptr;

  private:
    void* reserved = nullptr;
    std::size_t reservedSize = 0;
};

}  // namespace

int CountMaterialIds(const Mesh& mesh) {
    std::vector<bool> seen(kMaterialIds, false);
    int count = 0;
    for (const ::Face& f : mesh.faces) {
        if (!seen[f.getMatID()]) {
            seen[f.getMatID()] = true;
            ++count;
        }
    }
    return count;
}

void WriteObj(std::ostream& out, const Mesh& mesh, int uvChannel,
              const std::function<void(double)>& progress) {
    const ObjLines lines(mesh, uvChannel);
    Scratch scratch(FormattingThreads(lines));
    WriteText(lines, scratch, Destination{&out, -1, nullptr, 0}, progress);
}

bool WriteObjFile(const std::string& path, const std::string& name, const Mesh& mesh, int uvChannel,
                  std::string& error, const std::function<void(double)>& progress) {
    auto fail = [&](int err) {
        error = name + ": cannot be written: " + std::strerror(err);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    const ObjLines lines(mesh, uvChannel);
    Scratch scratch(FormattingThreads(lines));
    // The memory the text is formatted in is taken from the heap first; then the heap's free
    // memory goes back to the system, which fills the file's pages from memory just used.
    ReleaseFreeHeap();
    // The file's pages are filled on every core through a shared mapping: writing them from one
    // thread costs more than formatting the text on all of them, as the system zeroes and
    // fills each fresh page. Its blocks are reserved first, so that a full disk is an error
    // here rather than a fault in the middle of a copy; where that or the mapping is not to be
    // had, the text is written from one thread.
    const std::size_t room = lines.MaxBytes();
    int err = 0;
    bool written = false;
    if (room > 0 && ::fallocate(fd, 0, 0, static_cast<off_t>(room)) == 0) {
        const FileMapping map(fd, room);
        if (map.data) {
            const TextResult result =
                WriteText(lines, scratch, Destination{nullptr, -1, map.data, room}, progress);
            err = result.error;
            if (::ftruncate(fd, static_cast<off_t>(result.bytes)) != 0 && err == 0) err = errno;
            written = true;
        } else if (::ftruncate(fd, 0) != 0) {
            err = errno;
        }
    }
    if (!written && err == 0)
        err = WriteText(lines, scratch, Destination{nullptr, fd, nullptr, 0}, progress).error;
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || fail(err);
}

}  // namespace hostapp
