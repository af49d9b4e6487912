#include "hostapp/obj_io.h"

#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "hostapp/obj_polygon.h"

namespace hostapp {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line into its whitespace-separated words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// from_chars takes no leading plus sign, which OBJ writers do emit.
std::string_view DropPlus(std::string_view s) {
    return (s.size() > 1 && s[0] == '+' && s[1] != '-') ? s.substr(1) : s;
}

// The whole word as a finite float, rounded once from its decimal text.
bool ParseFloat(std::string_view s, float& v) {
    s = DropPlus(s);
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

// A word of the file as an error message shows it, in single quotes: a control byte (a NUL, an
// escape) is written as \xHH rather than sent to the terminal.
std::string Quoted(std::string_view word) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, '\'');
    for (char c : word) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

bool ParseIndex(std::string_view s, long long& v) {
    s = DropPlus(s);
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && ptr == end;
}

class Reader {
  public:
    Reader(const std::string& n, Mesh& m) : name(n), mesh(m) {}

    bool Line(std::string_view line, std::string& error) {
        ++lineNo;
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        std::vector<std::string_view> words = Words(line);
        if (words.empty()) return true;
        if (words[0] == "v") return Vertex(words, error);
        if (words[0] == "f") return Face(words, error);
        return true;  // texture coordinates, normals, groups, materials: not needed here
    }

    bool Finish(std::string& error) {
        if (faces.empty()) return Fail(error, "no faces", false);
        mesh.FreeAll();
        mesh.setNumVerts(static_cast<int>(verts.size()));
        mesh.verts = std::move(verts);
        mesh.setNumFaces(static_cast<int>(faces.size()));
        mesh.faces = std::move(faces);
        mesh.InvalidateGeomCache();
        mesh.InvalidateTopologyCache();
        return true;
    }

  private:
    bool Fail(std::string& error, const std::string& what, bool withLine = true) {
        error = withLine ? name + ":" + std::to_string(lineNo) + ": " + what : name + ": " + what;
        return false;
    }

    bool Vertex(const std::vector<std::string_view>& words, std::string& error) {
        if (words.size() < 4) return Fail(error, "a vertex needs three coordinates");
        Point3 p;
        for (int i = 0; i < 3; ++i) {
            std::string_view w = words[static_cast<std::size_t>(i) + 1];
            if (!ParseFloat(w, p[i])) return Fail(error, "malformed number " + Quoted(w));
        }
        verts.push_back(p);
        return true;
    }

    // The 0-based vertex of one face corner (`v`, `v/vt`, `v//vn` or `v/vt/vn`).
    bool Corner(std::string_view word, DWORD& index, std::string& error) {
        if (std::count(word.begin(), word.end(), '/') > 2) {
            return Fail(error, "malformed face corner " + Quoted(word));
        }
        std::string_view parts[3];
        int count = 0;
        // At most two slashes, so at most three parts.
        for (std::string_view rest = word;;) {
            const std::size_t slash = rest.find('/');
            parts[count++] = rest.substr(0, slash);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        long long v = 0;
        if (!ParseIndex(parts[0], v)) {
            return Fail(error, "malformed number " + Quoted(parts[0]));
        }
        // The texture and normal indices are dropped, but they must still be numbers.
        for (int i = 1; i < count; ++i) {
            long long ignored = 0;
            if (!parts[i].empty() && !ParseIndex(parts[i], ignored)) {
                return Fail(error, "malformed number " + Quoted(parts[i]));
            }
        }
        const long long n = static_cast<long long>(verts.size());
        // Positive indices count from 1, negative ones back from the last vertex read.
        long long resolved = v > 0 ? v - 1 : n + v;
        if (v == 0 || resolved < 0 || resolved >= n) {
            return Fail(error, "vertex index " + std::to_string(v) + " out of range (" +
                                   std::to_string(n) + " vertices read)");
        }
        index = static_cast<DWORD>(resolved);
        return true;
    }

    bool Face(const std::vector<std::string_view>& words, std::string& error) {
        std::vector<DWORD> corners(words.size() - 1);
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!Corner(words[i], corners[i - 1], error)) return false;
        }
        if (corners.size() < 3) return Fail(error, "a face needs at least three corners");
        positions.clear();
        for (DWORD c : corners) positions.push_back(verts[c]);
        switch (TriangulatePolygon(positions, triangles)) {
            case PolygonResult::kTriangles:
                break;
            case PolygonResult::kCrossesItself:
                return Fail(error, "a face whose sides cross each other");
            case PolygonResult::kFailed:
                return Fail(error, "a face that cannot be cut into triangles");
        }
        // Only the polygon's own sides stay visible, not the diagonals between its corners.
        for (const PolygonTriangle& t : triangles) {
            ::Face f;
            f.setVerts(corners[t.corner[0]], corners[t.corner[1]], corners[t.corner[2]]);
            f.setEdgeVisFlags(t.onOutline[0], t.onOutline[1], t.onOutline[2]);
            faces.push_back(f);
        }
        return true;
    }

    const std::string& name;
    Mesh& mesh;
    int lineNo = 0;
    std::vector<Point3> verts;
    std::vector<::Face> faces;
    // Scratch space of one polygon.
    std::vector<Point3> positions;
    std::vector<PolygonTriangle> triangles;
};

// Formats text into a string with the shortest decimals that read back to the same bits.
class LineBuffer {
  public:
    std::string text;

    void Text(std::string_view s) { text.append(s); }
    // The shortest decimal that reads back as the same float.
    void Float(float v) {
        char digits[32];
        auto [ptr, ec] = std::to_chars(digits, digits + sizeof digits, v);
        (void)ec;  // 32 characters always hold a float
        text.append(digits, ptr);
    }
    void Index(std::size_t v) {
        char digits[24];
        auto [ptr, ec] = std::to_chars(digits, digits + sizeof digits, v);
        (void)ec;
        text.append(digits, ptr);
    }
};

// Formats lines 0..count-1 with format(i, buffer) on every core and writes them to out in
// order. The lines go in rounds of one block per thread, so the text held at once stays
// bounded however large the mesh; while one round is written, the next is formatted. done(lines)
// follows each round written.
template <typename Format>
void WriteLinesInParallel(std::ostream& out, std::size_t count, const Format& format,
                          const std::function<void(std::size_t)>& done) {
    constexpr std::size_t kLinesPerBlock = std::size_t{1} << 16;
    // Room for a block of typical lines, so that a block's text grows in place.
    constexpr std::size_t kBlockBytes = kLinesPerBlock * 48;
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 64);
    const std::size_t roundLines = threads * kLinesPerBlock;

    // Starts formatting the round that begins at line first into blocks; the caller joins.
    auto startRound = [&](std::size_t first, std::vector<LineBuffer>& blocks) {
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t lo = std::min(count, first + t * kLinesPerBlock);
            const std::size_t hi = std::min(count, lo + kLinesPerBlock);
            if (lo == hi) break;
            workers.emplace_back([&format, &block = blocks[t], lo, hi] {
                block.text.clear();
                block.text.reserve(kBlockBytes);
                for (std::size_t i = lo; i < hi; ++i) format(i, block);
            });
        }
        return workers;
    };

    std::vector<LineBuffer> ready(threads), next(threads);
    std::vector<std::thread> formatting = startRound(0, ready);
    for (std::size_t first = 0; first < count; first += roundLines) {
        for (std::thread& w : formatting) w.join();
        const std::size_t blocks = formatting.size();
        std::swap(ready, next);
        formatting = startRound(first + roundLines, ready);
        for (std::size_t t = 0; t < blocks; ++t) {
            out.write(next[t].text.data(), static_cast<std::streamsize>(next[t].text.size()));
        }
        if (done) done(std::min(count, first + roundLines));
    }
    for (std::thread& w : formatting) w.join();
}

// The faces' indices by ascending material id, each id keeping the mesh's face order: a
// counting sort over the 65536 ids.
std::vector<std::uint32_t> FacesByMaterialId(const Mesh& mesh) {
    std::vector<std::uint32_t> start(std::size_t{65536} + 1, 0);
    for (const ::Face& f : mesh.faces) ++start[std::size_t{f.getMatID()} + 1];
    for (std::size_t id = 1; id < start.size(); ++id) start[id] += start[id - 1];
    std::vector<std::uint32_t> order(mesh.faces.size());
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        order[start[mesh.faces[i].getMatID()]++] = static_cast<std::uint32_t>(i);
    }
    return order;
}

}  // namespace

bool ReadObj(std::istream& in, const std::string& name, Mesh& mesh, std::string& error) {
    Reader reader(name, mesh);
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        // A byte-order mark before the first line is no part of it.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!reader.Line(line, error)) return false;
    }
    if (in.bad()) {
        error = name + ": read error";
        return false;
    }
    return reader.Finish(error);
}

bool ReadObjFile(const std::string& path, Mesh& mesh, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    return ReadObj(in, path, mesh, error);
}

int CountMaterialIds(const Mesh& mesh) {
    std::bitset<65536> seen;
    for (const ::Face& f : mesh.faces) seen.set(f.getMatID());
    return static_cast<int>(seen.count());
}

void WriteObj(std::ostream& out, const Mesh& mesh, int uvChannel,
              const std::function<void(double)>& progress) {
    const std::size_t numFaces = mesh.faces.size();
    const bool withUVs = uvChannel >= 0 && uvChannel < mesh.getNumMaps() &&
                         mesh.mapSupport(uvChannel) && numFaces > 0 &&
                         mesh.Map(uvChannel).tf.size() == numFaces;
    const std::vector<UVVert> noUVs;
    const std::vector<UVVert>& tv = withUVs ? mesh.Map(uvChannel).tv : noUVs;

    // Progress counts lines: vertices, map vertices, then faces.
    const double totalLines = static_cast<double>(mesh.verts.size() + tv.size() + numFaces);
    std::size_t linesBefore = 0;
    const std::function<void(std::size_t)> done = [&](std::size_t lines) {
        if (progress && totalLines > 0.0) {
            progress(static_cast<double>(linesBefore + lines) / totalLines);
        }
    };

    LineBuffer header;
    header.Text("# floor by hostapp: ");
    header.Index(static_cast<std::size_t>(CountMaterialIds(mesh)));
    header.Text(" boards, ");
    header.Index(mesh.verts.size());
    header.Text(" vertices, ");
    header.Index(numFaces);
    header.Text(" faces\n");
    out.write(header.text.data(), static_cast<std::streamsize>(header.text.size()));

    WriteLinesInParallel(
        out, mesh.verts.size(),
        [&](std::size_t i, LineBuffer& w) {
            const Point3& p = mesh.verts[i];
            w.Text("v ");
            w.Float(p.x);
            w.Text(" ");
            w.Float(p.y);
            w.Text(" ");
            w.Float(p.z);
            w.Text("\n");
        },
        done);
    linesBefore += mesh.verts.size();
    WriteLinesInParallel(
        out, tv.size(),
        [&](std::size_t i, LineBuffer& w) {
            w.Text("vt ");
            w.Float(tv[i].x);
            w.Text(" ");
            w.Float(tv[i].y);
            w.Text("\n");
        },
        done);
    linesBefore += tv.size();

    // Faces by ascending material id, each group keeping the mesh's face order; a group's
    // line comes before its first face.
    const std::vector<std::uint32_t> order = FacesByMaterialId(mesh);
    WriteLinesInParallel(
        out, numFaces,
        [&](std::size_t k, LineBuffer& w) {
            const std::size_t i = order[k];
            const ::Face& f = mesh.faces[i];
            if (k == 0 || mesh.faces[order[k - 1]].getMatID() != f.getMatID()) {
                w.Text("g board_");
                w.Index(static_cast<std::size_t>(f.getMatID()));
                w.Text("\n");
            }
            w.Text("f");
            for (int c = 0; c < 3; ++c) {
                w.Text(" ");
                w.Index(static_cast<std::size_t>(f.v[c]) + 1);
                if (withUVs) {
                    w.Text("/");
                    w.Index(static_cast<std::size_t>(mesh.Map(uvChannel).tf[i].t[c]) + 1);
                }
            }
            w.Text("\n");
        },
        done);
}

bool WriteObjFile(const std::string& path, const std::string& name, const Mesh& mesh, int uvChannel,
                  std::string& error, const std::function<void(double)>& progress) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = name + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    WriteObj(out, mesh, uvChannel, progress);
    out.close();
    if (!out) {
        error = name + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace hostapp
