#include "hostapp/obj_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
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
            ::Face f{};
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

}  // namespace hostapp
