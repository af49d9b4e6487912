#include "host/mesh/boolean_clip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "host/mesh/outline.h"
#include "host/mesh/piece_triangulator.h"
#include "host/mesh/tile_grid.h"

namespace meshbool {

namespace {

// Grid units between the boards that a cut of the base serves and the cut's rectangle. The cut
// runs its detours one unit beyond the rectangle, and they must stay clear of every board.
constexpr cInt kRegionPad = 2;
// Base loops with at most this many points go to the clipper as they are; larger ones are first
// cut down to the board's box.
constexpr std::size_t kFewLoopPoints = 16;
// The tile grid stays below this many tiles (one byte each), and below this many per piece
// (but for the least number): tiles beyond a few per piece only cost time, and a thin base
// would otherwise be laid out in millions of rows of one tile for a handful of boards.
constexpr std::size_t kMaxTiles = std::size_t{1} << 22;
constexpr std::size_t kTilesPerPiece = 16;
constexpr std::size_t kLeastMaxTiles = std::size_t{1} << 12;
// The grid resolves the base: its unit is the spacing of floats at the base's largest
// coordinate. Boards reach this many times as far before they are cut down to that square
// first, so that grid coordinates stay below 2^26 (and their products exact in 64 bits) however
// large the boards are.
constexpr float kFarFactor = 2.0f;

bool FiniteXY(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether a float is infinite or no number, as the sign bit of the result: that is exactly when
// its exponent bits are all set, and adding the exponent's lowest bit to them alone then carries
// into the sign bit. Several values' results or-ed together tell whether any is.
constexpr std::uint32_t kCarriedSign = 0x80000000u;
std::uint32_t NotFiniteCarry(float v) {
    return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) + 0x00800000u;
}

// FiniteXY of three points at once, from the bits.
bool FiniteXY3(const Point3& a, const Point3& b, const Point3& c) {
    const auto n = [](const Point3& p) { return NotFiniteCarry(p.x) | NotFiniteCarry(p.y); };
    return ((n(a) | n(b) | n(c)) & kCarriedSign) == 0;
}

// FiniteXY of four points in a row.
bool FiniteXY4(const Point3* p) {
    const auto n = [](const Point3& q) { return NotFiniteCarry(q.x) | NotFiniteCarry(q.y); };
    return ((n(p[0]) | n(p[1]) | n(p[2]) | n(p[3])) & kCarriedSign) == 0;
}

// Whether the face's corners exist and have finite x and y.
bool UsableCorners(const FlatMesh& m, const Face& f) {
    for (DWORD v : f.v) {
        if (v >= m.verts.size() || !FiniteXY(m.verts[v])) return false;
    }
    return true;
}

// Twice the signed area of a float triangle in x and y, in double (exact for the grid's floats).
double Area2(const Point3& a, const Point3& b, const Point3& c) {
    const double abx = static_cast<double>(b.x) - static_cast<double>(a.x);
    const double aby = static_cast<double>(b.y) - static_cast<double>(a.y);
    const double acx = static_cast<double>(c.x) - static_cast<double>(a.x);
    const double acy = static_cast<double>(c.y) - static_cast<double>(a.y);
    return abx * acy - aby * acx;
}

std::uint64_t Key(const IntPoint& p) {
    constexpr cInt kBias = cInt{1} << 31;
    return (static_cast<std::uint64_t>(p.X + kBias) << 32) |
           static_cast<std::uint64_t>(p.Y + kBias);
}

std::size_t PointCount(const Paths& loops) {
    std::size_t n = 0;
    for (const Path& loop : loops) n += loop.size();
    return n;
}

// Whether an edge of the loops has a point in r.
bool AnyEdgeMeets(const Paths& loops, const GridRect& r) {
    for (const Path& loop : loops) {
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[(i + 1) % n];
            // By boxes: an edge that passes by a corner of r counts as meeting it, which only
            // sends the board to the clipper.
            if (std::max(a.X, b.X) >= r.x0 && std::min(a.X, b.X) <= r.x1 &&
                std::max(a.Y, b.Y) >= r.y0 && std::min(a.Y, b.Y) <= r.y1) {
                return true;
            }
        }
    }
    return false;
}

// A board: faces that share vertices, with one material id and smoothing group.
struct Piece {
    // The first face, or where its faces start in pieceFaces when boards' faces are not
    // consecutive.
    std::uint32_t firstFace = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t cut = 0;  // into cuts, when the fate is kCut
    DWORD smGroup = 0;
    MtlID mat = 0;
    enum class Fate : std::uint8_t { kDropped, kWhole, kCut } fate = Fate::kDropped;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;  // the box of its corners
    // Its vertices when pieces were found by ranges: firstVert, firstVert + 1, ... in the order
    // its faces first use them.
    std::uint32_t firstVert = 0, vertCount = 0;
};

// Whether the quad q[0..3], as the two faces (q0, q1, q2) and (q0, q2, q3), is usable (finite in
// x and y, both faces of some area); if so, box gets its corners' box (x0, y0, x1, y1), the
// corners taken in order with the first of equal values kept (which tells -0 from +0).
// A rectangle along the axes (q0 to q1 along x, q1 to q2 along y) is settled from four of its
// coordinates: its faces' areas are the products of its two sides, which are not 0 when its
// sides' ends differ (the differences of floats in double neither vanish nor underflow). Any
// other quad is measured face by face.
bool QuadBoardBox(const Point3* q, float box[4]) {
    const float x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[2].y;
    if (q[1].y == y0 && q[2].x == x1 && q[3].y == y1 && q[3].x == x0 && x0 != x1 && y0 != y1) {
        const std::uint32_t notFinite =
            NotFiniteCarry(x0) | NotFiniteCarry(y0) | NotFiniteCarry(x1) | NotFiniteCarry(y1);
        if ((notFinite & kCarriedSign) != 0) return false;
        // The other corners equal these, and are never the first of their values.
        box[0] = x1 < x0 ? x1 : x0;
        box[1] = y1 < y0 ? y1 : y0;
        box[2] = x1 > x0 ? x1 : x0;
        box[3] = y1 > y0 ? y1 : y0;
        return true;
    }
    if (!FiniteXY4(q) || Area2(q[0], q[1], q[2]) == 0.0 || Area2(q[0], q[2], q[3]) == 0.0)
        return false;
#if defined(__SSE2__)
    // x and y side by side; minps(q, box) and maxps(q, box) keep the box on ties, as
    // std::min(box, q) and std::max(box, q) do.
    const auto xy = [](const Point3& p) { return _mm_setr_ps(p.x, p.y, 0.0f, 0.0f); };
    __m128 low = xy(q[0]), high = low;
    for (int k = 1; k < 4; ++k) {
        low = _mm_min_ps(xy(q[k]), low);
        high = _mm_max_ps(xy(q[k]), high);
    }
    alignas(16) float lowOut[4], highOut[4];
    _mm_store_ps(lowOut, low);
    _mm_store_ps(highOut, high);
    box[0] = lowOut[0];
    box[1] = lowOut[1];
    box[2] = highOut[0];
    box[3] = highOut[1];
#else
    box[0] = box[2] = q[0].x;
    box[1] = box[3] = q[0].y;
    for (int k = 1; k < 4; ++k) {
        box[0] = std::min(box[0], q[k].x);
        box[1] = std::min(box[1], q[k].y);
        box[2] = std::max(box[2], q[k].x);
        box[3] = std::max(box[3], q[k].y);
    }
#endif
    return true;
}

// A piece that may cross the base's outline, with the tile that holds its box's centre.
struct Crossing {
    std::uint32_t piece;
    GridRect box;  // the piece's box on the grid
    int column, row;
};

struct CutPoint {
    Point3 position{};
    int source;  // the board vertex it is, or -1 for a new vertex
};

struct CutTriangle {
    std::array<int, 3> corner;    // into the cut's points
    std::uint8_t sidesOnOutline;  // edge visibility bits
};

struct Cut {
    std::uint32_t firstPoint, pointCount, firstTriangle, triangleCount;
};

class FlatIntersection {
  public:
    FlatIntersection(const FlatMesh& boardMesh, const FlatMesh& baseMesh)
        : boards(boardMesh), base(baseMesh) {}

    // Fills result (empty on entry); false when the clipping failed.
    bool Run(Mesh& result);

  private:
    // The base's extent; false when the base has no usable face or no size.
    bool FindExtent();
    void FindUsableBoardFaces();
    // The piece's face as grid triangles (counter-clockwise, appended to corners); a face that
    // reaches beyond the square of side 2 far is first cut down to it.
    void AddGridTriangles(const Face& f);
    void BuildBase();
    void BuildPieces();
    // The pieces in one pass without a table per vertex, for the layout the floor's patterns
    // make: every face usable, a board's faces one after another with its attributes, its
    // vertices a range of indices of its own that its faces use first in increasing order
    // (the first face's three corners the range's start). The same pieces as the general way;
    // false, with pieces to be built again, for any other layout.
    bool BuildPiecesByRanges();
    // The pieces in one pass where every board's faces follow one another, no face joins two
    // boards, and a board's faces share their attributes: the common layout, and the same
    // pieces the general way finds. False, with pieces to be built again, otherwise.
    bool BuildPiecesInRuns();
    // Also fills pieceBoxes, the pieces' boxes on the grid.
    cInt TileSize(const GridRect& bounds);
    void ClipCrossing(Crossing* begin, Crossing* end, const Paths& loops);
    void ClipPiece(Piece& piece, const GridRect& box, const Paths& loops);
    bool SameAsBoard() const;
    // Keeps the triangles in piecePolys as the piece's cut.
    void KeepCut(Piece& piece);
    void AddNode(const ClipperLib::PolyNode& node);
    // The board vertex of the piece at p (the first in the piece's corners), or -1.
    int OwnVertex(const IntPoint& p) const;
    void Assemble(Mesh& result);

    std::size_t FaceOf(const Piece& piece, std::uint32_t k) const {
        return facesInRuns ? piece.firstFace + k
                           : static_cast<std::size_t>(pieceFaces[piece.firstFace + k]);
    }
    // The box of the piece's corners on the grid, cut down to the square of side 2 far
    // (rounding keeps the order of coordinates).
    GridRect GridBox(const Piece& p) const {
        const float box[4] = {p.x0, p.y0, p.x1, p.y1};
        return grid.ToGridClamped(box, far);
    }
    bool IsFar(const Point3& p) const { return std::fabs(p.x) > far || std::fabs(p.y) > far; }
    // Whether a corner of the piece lies beyond the square, where its faces were cut down to it.
    bool IsFarBox(const Piece& p) const {
        return std::max({std::fabs(p.x0), std::fabs(p.x1), std::fabs(p.y0), std::fabs(p.y1)}) > far;
    }
    IntPoint GridPoint(DWORD v) const { return grid.ToGrid(boards.verts[v].x, boards.verts[v].y); }

    FlatMesh boards;
    FlatMesh base;
    float extent = 0.0f;
    float far = 0.0f;  // the half side of the square the grid holds boards in
    FloatGrid grid{1.0f};
    bool failed = false;

    // The base: its outline, and the float position of each of its vertices by grid key.
    Paths baseLoops;
    std::vector<std::uint64_t> baseKeys;  // sorted
    std::vector<Point3> baseFloats;       // one per key

    // The boards: usable faces and the pieces, whose faces are runs of consecutive faces or,
    // failing that, listed in pieceFaces.
    std::vector<std::uint8_t> usableBoardFace;
    std::vector<Piece> pieces;
    bool facesInRuns = true;
    bool piecesByRanges = false;
    std::vector<int> pieceFaces;
    std::vector<GridRect> pieceBoxes;  // by piece, from TileSize
    // One entry per board vertex: the union-find while pieces are built, then the vertices'
    // indices in the result (one buffer, so that the memory is touched once).
    std::vector<int> perVertex;

    // Kept parts of cut pieces.
    std::vector<CutPoint> cutPoints;
    std::vector<CutTriangle> cutTriangles;
    std::vector<Cut> cuts;

    // Scratch of ClipPiece.
    std::vector<IntPoint> corners;
    Paths outline;
    Paths boardLoops;
    ClipperLib::Clipper clipper;
    ClipperLib::PolyTree tree;
    PieceTriangles piecePolys;
    PieceTriangulator triangulator;
    std::vector<const Path*> holes;
    Path keptRing;  // the part a straight run of the outline keeps of a turned board
    std::vector<std::pair<IntPoint, DWORD>> ownCorners;  // the cut piece's corners on the grid
};

bool FlatIntersection::FindExtent() {
    float m = 0.0f;
    bool anyBase = false;
    // Only the base sets the grid: what is kept lies over it, and boards far larger than the
    // base (a length of 1e9 over a room of 5000) would otherwise coarsen the grid until rows of
    // boards narrower than its unit vanish.
    for (const Face& f : base.faces) {
        if (!UsableCorners(base, f)) continue;
        anyBase = true;
        for (DWORD v : f.v) {
            m = std::max({m, std::fabs(base.verts[v].x), std::fabs(base.verts[v].y)});
        }
    }
    extent = m;
    // Beyond the largest float every board is near.
    far = m * kFarFactor;
    if (!std::isfinite(far)) far = std::numeric_limits<float>::max();
    return anyBase && m > 0.0f;
}

// Whether a board face's corners exist, are finite in x and y, and span some area.
bool UsableBoardFace(const FlatMesh& boards, const Face& f) {
    const std::size_t boardVerts = boards.verts.size();
    if (f.v[0] >= boardVerts || f.v[1] >= boardVerts || f.v[2] >= boardVerts) return false;
    const Point3& a = boards.verts[f.v[0]];
    const Point3& b = boards.verts[f.v[1]];
    const Point3& c = boards.verts[f.v[2]];
    if (!FiniteXY3(a, b, c)) return false;
    // A board face of no area covers nothing.
    return Area2(a, b, c) != 0.0;
}

void FlatIntersection::FindUsableBoardFaces() {
    usableBoardFace.resize(boards.faces.size());
    for (std::size_t i = 0; i < boards.faces.size(); ++i)
        usableBoardFace[i] = UsableBoardFace(boards, boards.faces[i]) ? 1 : 0;
}

void FlatIntersection::BuildBase() {
    // Merge the base's vertices at equal grid positions, so that triangles meeting at equal
    // positions share their sides whatever their vertex indices.
    std::vector<int> idOf(base.verts.size(), -1);
    for (const Face& f : base.faces) {
        if (!UsableCorners(base, f)) continue;
        for (DWORD v : f.v) idOf[v] = 0;
    }
    struct Keyed {
        std::uint64_t key;
        int vertex;
        bool operator<(const Keyed& o) const {
            return key < o.key || (key == o.key && vertex < o.vertex);
        }
    };
    std::vector<Keyed> keyed;
    for (std::size_t v = 0; v < idOf.size(); ++v) {
        if (idOf[v] < 0) continue;
        keyed.push_back({Key(grid.ToGrid(base.verts[v].x, base.verts[v].y)), static_cast<int>(v)});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<IntPoint> points;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const Point3& p = base.verts[static_cast<std::size_t>(keyed[i].vertex)];
        // The lowest vertex index at a position gives its float position.
        if (i == 0 || keyed[i].key != keyed[i - 1].key) {
            points.push_back(grid.ToGrid(p.x, p.y));
            baseKeys.push_back(keyed[i].key);
            baseFloats.emplace_back(p.x, p.y, 0.0f);
        }
        idOf[static_cast<std::size_t>(keyed[i].vertex)] = static_cast<int>(points.size()) - 1;
    }
    std::vector<int> triangles;
    triangles.reserve(3 * base.faces.size());
    for (const Face& f : base.faces) {
        if (!UsableCorners(base, f)) continue;
        int a = idOf[f.v[0]], b = idOf[f.v[1]], c = idOf[f.v[2]];
        const std::int64_t turn =
            Cross(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)],
                  points[static_cast<std::size_t>(c)]);
        // A degenerate triangle covers nothing; one facing -Z covers the same as its mirror.
        if (turn == 0) continue;
        if (turn < 0) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }
    baseLoops = OutlineOfTriangles(points, triangles);
}

bool FlatIntersection::BuildPiecesByRanges() {
    const std::size_t nf = boards.faces.size();
    const std::size_t nv = boards.verts.size();
    const Face* const faces = boards.faces.data();
    const Point3* const verts = boards.verts.data();
    pieces.reserve(nf / 2 + 1);
    // The current piece, the last of pieces, built in place: its vertices are lo, lo + 1, ...,
    // next - 1, and next is above every vertex any piece has used so far.
    DWORD lo = 0, next = 0;
    Piece* cur = nullptr;
    auto startPiece = [&](const Face& f, std::size_t at) {
        if (cur) cur->vertCount = next - lo;
        cur = &pieces.emplace_back();
        cur->firstFace = static_cast<std::uint32_t>(at);
        cur->mat = f.getMatID();
        cur->smGroup = f.smGroup;
        cur->firstVert = lo = f.v[0];
        const Point3& q = verts[lo];
        cur->x0 = cur->x1 = q.x;
        cur->y0 = cur->y1 = q.y;
    };
    auto addToBox = [&](const Point3& q) {
        cur->x0 = std::min(cur->x0, q.x);
        cur->x1 = std::max(cur->x1, q.x);
        cur->y0 = std::min(cur->y0, q.y);
        cur->y1 = std::max(cur->y1, q.y);
    };
    for (std::size_t i = 0; i < nf; ++i) {
        const Face& f = faces[i];
        const DWORD a = f.v[0], b = f.v[1], c = f.v[2];
        // A quad board as the patterns make one, (a, a+1, a+2) and (a, a+2, a+3) on new
        // vertices: both faces at once, with the same outcome as one by one.
        if (i + 1 < nf && a >= next && static_cast<std::size_t>(a) + 3 < nv && b == a + 1 &&
            c == a + 2) {
            const Face& g = faces[i + 1];
            const Point3* q = verts + a;
            if (g.v[0] == a && g.v[1] == a + 2 && g.v[2] == a + 3 && g.getMatID() == f.getMatID() &&
                g.smGroup == f.smGroup) {
                float box[4];
                if (QuadBoardBox(q, box)) {
                    startPiece(f, i);
                    next = a + 4;
                    cur->faceCount = 2;
                    cur->x0 = box[0];
                    cur->y0 = box[1];
                    cur->x1 = box[2];
                    cur->y1 = box[3];
                    ++i;
                    continue;
                }
            }
        }
        if (a >= nv || b >= nv || c >= nv) return false;
        const Point3& pa = verts[a];
        const Point3& pb = verts[b];
        const Point3& pc = verts[c];
        if (!FiniteXY3(pa, pb, pc) || Area2(pa, pb, pc) == 0.0) return false;
        if (std::min({a, b, c}) >= next) {
            // No corner seen before: a new board, starting its range.
            if (b != a + 1 || c != a + 2) return false;
            startPiece(f, i);
            next = a + 3;
        } else {
            // A face of the current board: corners in its range, or the next ones in order.
            if (cur->mat != f.getMatID() || cur->smGroup != f.smGroup) return false;
            for (DWORD v : f.v) {
                if (v < lo) return false;
                if (v >= next) {
                    if (v != next) return false;
                    ++next;
                }
            }
        }
        ++cur->faceCount;
        addToBox(pa);
        addToBox(pb);
        addToBox(pc);
    }
    if (cur) cur->vertCount = next - lo;
    piecesByRanges = true;
    return true;
}

bool FlatIntersection::BuildPiecesInRuns() {
    const std::size_t nf = boards.faces.size();
    std::vector<int>& label = perVertex;  // the piece of each vertex met so far
    label.assign(boards.verts.size(), -1);
    pieces.reserve(nf / 2 + 1);
    for (std::size_t i = 0; i < nf; ++i) {
        if (!usableBoardFace[i]) continue;
        const Face& f = boards.faces[i];
        const int la = label[f.v[0]], lb = label[f.v[1]], lc = label[f.v[2]];
        const int p = std::max({la, lb, lc});
        const auto at = static_cast<std::uint32_t>(i);
        if (p < 0) {
            Piece piece;
            piece.firstFace = at;
            piece.mat = f.getMatID();
            piece.smGroup = f.smGroup;
            piece.x0 = piece.x1 = boards.verts[f.v[0]].x;
            piece.y0 = piece.y1 = boards.verts[f.v[0]].y;
            pieces.push_back(piece);
        } else {
            // A face that joins two boards, a board whose faces are apart or differ: the
            // general way.
            if ((la >= 0 && la != p) || (lb >= 0 && lb != p) || (lc >= 0 && lc != p)) {
                return false;
            }
            const Piece& last = pieces.back();
            if (static_cast<std::size_t>(p) + 1 != pieces.size() ||
                last.firstFace + last.faceCount != at || last.mat != f.getMatID() ||
                last.smGroup != f.smGroup) {
                return false;
            }
        }
        const int id = static_cast<int>(pieces.size()) - 1;
        Piece& piece = pieces.back();
        ++piece.faceCount;
        for (DWORD v : f.v) {
            label[v] = id;
            const Point3& q = boards.verts[v];
            piece.x0 = std::min(piece.x0, q.x);
            piece.x1 = std::max(piece.x1, q.x);
            piece.y0 = std::min(piece.y0, q.y);
            piece.y1 = std::max(piece.y1, q.y);
        }
    }
    return true;
}

void FlatIntersection::BuildPieces() {
    if (BuildPiecesByRanges()) return;
    pieces.clear();
    FindUsableBoardFaces();
    if (BuildPiecesInRuns()) return;
    pieces.clear();
    const std::size_t nv = boards.verts.size();
    const std::size_t nf = boards.faces.size();
    // Faces that share vertices belong together: union-find in which a root always has the
    // lowest index of its set, so every parent index is below its child's and one pass in
    // index order flattens the sets.
    std::vector<int>& parent = perVertex;
    parent.resize(nv);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int v) {
        while (parent[static_cast<std::size_t>(v)] != v) {
            int& up = parent[static_cast<std::size_t>(v)];
            up = parent[static_cast<std::size_t>(up)];
            v = up;
        }
        return v;
    };
    auto unite = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    };
    for (std::size_t i = 0; i < nf; ++i) {
        if (!usableBoardFace[i]) continue;
        const Face& f = boards.faces[i];
        unite(static_cast<int>(f.v[0]), static_cast<int>(f.v[1]));
        unite(static_cast<int>(f.v[0]), static_cast<int>(f.v[2]));
    }
    std::size_t sets = 0;
    for (std::size_t v = 0; v < nv; ++v) {
        parent[v] = parent[static_cast<std::size_t>(parent[v])];
        if (parent[v] == static_cast<int>(v)) ++sets;
    }
    // Usually one piece per set (unused vertices count as sets too, which only over-reserves).
    pieces.reserve(sets);
    std::vector<int> nextInSet;
    nextInSet.reserve(sets);

    // A root's entry becomes -(p + 1) once its set has piece p; faces of the set with other
    // attributes make further pieces, chained from p. Pieces are numbered in the order of
    // their first faces.
    auto pieceOf = [&](const Face& f, bool create) {
        const auto v0 = static_cast<int>(f.v[0]);
        int root = parent[static_cast<std::size_t>(v0)];
        if (root < 0 || root == v0) root = v0;
        int& entry = parent[static_cast<std::size_t>(root)];
        int p = entry < 0 ? -entry - 1 : -1, last = -1;
        while (p >= 0 && (pieces[static_cast<std::size_t>(p)].mat != f.getMatID() ||
                          pieces[static_cast<std::size_t>(p)].smGroup != f.smGroup)) {
            last = p;
            p = nextInSet[static_cast<std::size_t>(p)];
        }
        if (p < 0 && create) {
            p = static_cast<int>(pieces.size());
            Piece piece;
            piece.mat = f.getMatID();
            piece.smGroup = f.smGroup;
            pieces.push_back(piece);
            nextInSet.push_back(-1);
            if (last < 0) {
                entry = -p - 1;
            } else {
                nextInSet[static_cast<std::size_t>(last)] = p;
            }
        }
        return p;
    };
    for (std::size_t i = 0; i < nf; ++i) {
        if (!usableBoardFace[i]) continue;
        const Face& f = boards.faces[i];
        Piece& piece = pieces[static_cast<std::size_t>(pieceOf(f, true))];
        const auto at = static_cast<std::uint32_t>(i);
        if (piece.faceCount == 0) {
            piece.firstFace = at;
            piece.x0 = piece.x1 = boards.verts[f.v[0]].x;
            piece.y0 = piece.y1 = boards.verts[f.v[0]].y;
        } else if (piece.firstFace + piece.faceCount != at) {
            facesInRuns = false;
        }
        ++piece.faceCount;
        for (DWORD v : f.v) {
            const Point3& p = boards.verts[v];
            piece.x0 = std::min(piece.x0, p.x);
            piece.x1 = std::max(piece.x1, p.x);
            piece.y0 = std::min(piece.y0, p.y);
            piece.y1 = std::max(piece.y1, p.y);
        }
    }
    if (facesInRuns) return;
    // Boards whose faces are interleaved: list each piece's faces in face order.
    std::uint32_t at = 0;
    std::vector<std::uint32_t> fill(pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        pieces[p].firstFace = fill[p] = at;
        at += pieces[p].faceCount;
    }
    pieceFaces.resize(at);
    for (std::size_t i = 0; i < nf; ++i) {
        if (!usableBoardFace[i]) continue;
        const auto p = static_cast<std::size_t>(pieceOf(boards.faces[i], false));
        pieceFaces[fill[p]++] = static_cast<int>(i);
    }
}

cInt FlatIntersection::TileSize(const GridRect& bounds) {
    // Tiles of about half a typical board: a board covers a few tiles, and only those boards
    // within a tile or two of the outline are looked at closely.
    std::vector<cInt> sizes;
    sizes.reserve(pieces.size());
    pieceBoxes.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const GridRect box = pieceBoxes[i] = GridBox(pieces[i]);
        sizes.push_back(std::max(box.x1 - box.x0, box.y1 - box.y0));
    }
    auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
    std::nth_element(sizes.begin(), middle, sizes.end());
    cInt size = std::max<cInt>(*middle / 2, 1);
    const cInt w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    const std::size_t maxTiles =
        std::min(kMaxTiles, std::max(kLeastMaxTiles, kTilesPerPiece * pieces.size()));
    while (static_cast<std::size_t>(w / size + 1) * static_cast<std::size_t>(h / size + 1) >
           maxTiles) {
        size *= 2;
    }
    return size;
}

bool FlatIntersection::Run(Mesh& result) {
    if (!FindExtent()) return true;
    grid = FloatGrid(extent);
    BuildBase();
    if (baseLoops.empty()) return true;
    BuildPieces();
    if (pieces.empty()) return true;

    GridRect bounds;
    for (const Path& loop : baseLoops) {
        for (const IntPoint& p : loop) bounds.Add(p);
    }
    const TileGrid tiles(baseLoops, bounds, TileSize(bounds));
    // One unit more than each box: the board's corners are rounded to the grid.
    std::vector<TileGrid::State> states(pieces.size());
    tiles.ClassifyAll(pieceBoxes.data(), pieces.size(), 1, states.data());
    std::vector<Crossing> crossing;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        const GridRect& box = pieceBoxes[i];
        switch (states[i]) {
            case TileGrid::kInside:
                piece.fate = Piece::Fate::kWhole;
                break;
            case TileGrid::kOutside:
                piece.fate = Piece::Fate::kDropped;
                break;
            case TileGrid::kEdge:
                crossing.push_back({static_cast<std::uint32_t>(i), box,
                                    tiles.Column((box.x0 + box.x1) / 2),
                                    tiles.Row((box.y0 + box.y1) / 2)});
                break;
        }
    }
    if (!crossing.empty())
        ClipCrossing(crossing.data(), crossing.data() + crossing.size(), baseLoops);
    if (failed) return false;
    Assemble(result);
    return true;
}

// Cuts the base down to the region of the given pieces, then either clips them one by one
// against it or splits them by tiles into two halves that cut it further. Every tile's pieces so
// meet the base once cut to their region, and each piece only the outline near it.
void FlatIntersection::ClipCrossing(Crossing* begin, Crossing* end, const Paths& loops) {
    GridRect region;
    int c0 = begin->column, c1 = begin->column, r0 = begin->row, r1 = begin->row;
    for (Crossing* c = begin; c != end; ++c) {
        region.Add(c->box);
        c0 = std::min(c0, c->column);
        c1 = std::max(c1, c->column);
        r0 = std::min(r0, c->row);
        r1 = std::max(r1, c->row);
    }
    Paths local;
    CutLoopsToRect(loops, region.Grown(kRegionPad), local);
    // No outline near: nothing of the base is there.
    if (local.empty()) {
        for (Crossing* c = begin; c != end; ++c) pieces[c->piece].fate = Piece::Fate::kDropped;
        return;
    }
    if ((c0 == c1 && r0 == r1) || end - begin == 1 || PointCount(local) <= kFewLoopPoints) {
        for (Crossing* c = begin; c != end; ++c) ClipPiece(pieces[c->piece], c->box, local);
        return;
    }
    Crossing* middle;
    if (c1 - c0 >= r1 - r0) {
        const int split = c0 + (c1 - c0) / 2;
        middle = std::partition(begin, end, [&](const Crossing& c) { return c.column <= split; });
    } else {
        const int split = r0 + (r1 - r0) / 2;
        middle = std::partition(begin, end, [&](const Crossing& c) { return c.row <= split; });
    }
    ClipCrossing(begin, middle, local);
    ClipCrossing(middle, end, local);
}

void FlatIntersection::ClipPiece(Piece& piece, const GridRect& box, const Paths& loops) {
    piece.fate = Piece::Fate::kDropped;
    corners.clear();
    for (std::uint32_t k = 0; k < piece.faceCount; ++k)
        AddGridTriangles(boards.faces[FaceOf(piece, k)]);
    if (corners.empty()) return;
    const int triangleCount = static_cast<int>(corners.size() / 3);
    // A board that is a rectangle on the grid (each board at a square angle) has itself as its
    // outline; a straight run of the base's outline along it cuts it without the clipper.
    GridRect rect;
    const bool isRect = TrianglesFormRect(corners.data(), triangleCount, rect);
    // outline is set below wherever it is used; its paths keep their storage between boards.
    if (!isRect) {
        OutlineOfFewTriangles(corners.data(), triangleCount, outline);
        if (outline.empty()) return;
    }

    const Paths* clip = &loops;
    if (PointCount(loops) > kFewLoopPoints) {
        CutLoopsToRect(loops, box.Grown(kRegionPad), boardLoops);
        clip = &boardLoops;
    }
    if (clip->empty()) return;
    // No edge near the board: it lies wholly on one side, which any point of it tells.
    if (!AnyEdgeMeets(*clip, box)) {
        const double x = (static_cast<double>(corners[0].X) + static_cast<double>(corners[1].X) +
                          static_cast<double>(corners[2].X)) /
                         3.0;
        const double y = (static_cast<double>(corners[0].Y) + static_cast<double>(corners[1].Y) +
                          static_cast<double>(corners[2].Y)) /
                         3.0;
        if (WindingNumber(*clip, x, y) > 0) piece.fate = Piece::Fate::kWhole;
        return;
    }
    if (isRect) {
        GridRect kept;
        switch (CutRectByStraightEdge(*clip, rect, kept)) {
            case RectCut::kNothing:
                return;
            case RectCut::kAll:
                piece.fate = Piece::Fate::kWhole;
                return;
            case RectCut::kPart:
                piecePolys.Clear();
                AddRectTriangles(kept, piecePolys);
                KeepCut(piece);
                return;
            case RectCut::kUnsure:
                break;
        }
        OutlineOfFewTriangles(corners.data(), triangleCount, outline);
    } else if (outline.size() == 1 && !IsFarBox(piece)) {
        // A turned board is one convex ring; a straight run of the outline across it cuts it
        // as the clipper would, without it.
        switch (CutConvexByStraightEdge(outline[0], *clip, keptRing)) {
            case RectCut::kNothing:
                return;
            case RectCut::kPart:
                piecePolys.Clear();
                holes.clear();
                if (!triangulator.Add(keptRing, holes, piecePolys)) failed = true;
                KeepCut(piece);
                return;
            case RectCut::kAll:
            case RectCut::kUnsure:
                break;
        }
    }
    clipper.Clear();
    clipper.AddPaths(outline, ClipperLib::ptSubject, true);
    clipper.AddPaths(*clip, ClipperLib::ptClip, true);
    if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftPositive)) {
        failed = true;
        return;
    }
    if (tree.ChildCount() == 0) return;
    if (SameAsBoard()) {
        piece.fate = Piece::Fate::kWhole;
        return;
    }
    piecePolys.Clear();
    for (const ClipperLib::PolyNode* node : tree.Childs) AddNode(*node);
    KeepCut(piece);
}

namespace {

// Where the segment a-b crosses the line x = at (axis 0) or y = at (axis 1), in double from its
// two ends taken in a fixed order, so that the two faces sharing an edge cut it alike.
Point3 CrossingAt(Point3 a, Point3 b, int axis, float at) {
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    const double a0 = axis == 0 ? static_cast<double>(a.x) : static_cast<double>(a.y);
    const double b0 = axis == 0 ? static_cast<double>(b.x) : static_cast<double>(b.y);
    const double t = (static_cast<double>(at) - a0) / (b0 - a0);
    const double a1 = axis == 0 ? static_cast<double>(a.y) : static_cast<double>(a.x);
    const double b1 = axis == 0 ? static_cast<double>(b.y) : static_cast<double>(b.x);
    const float other = static_cast<float>(a1 + (b1 - a1) * t);
    return axis == 0 ? Point3(at, other, 0.0f) : Point3(other, at, 0.0f);
}

// Cuts the polygon down to the half plane where coordinate axis, times sign, is at most far.
void CutToHalfPlane(std::vector<Point3>& poly, int axis, float sign, float far) {
    std::vector<Point3> out;
    const std::size_t n = poly.size();
    const auto inside = [&](const Point3& p) { return (axis == 0 ? p.x : p.y) * sign <= far; };
    for (std::size_t i = 0; i < n; ++i) {
        const Point3& a = poly[i];
        const Point3& b = poly[(i + 1) % n];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) out.push_back(CrossingAt(a, b, axis, sign * far));
    }
    poly.swap(out);
}

}  // namespace

void FlatIntersection::AddGridTriangles(const Face& f) {
    const Point3& p0 = boards.verts[f.v[0]];
    const Point3& p1 = boards.verts[f.v[1]];
    const Point3& p2 = boards.verts[f.v[2]];
    auto add = [&](IntPoint a, IntPoint b, IntPoint c) {
        const std::int64_t turn = Cross(a, b, c);
        // Smaller than the grid resolves: no area to keep.
        if (turn == 0) return;
        if (turn < 0) std::swap(b, c);
        corners.insert(corners.end(), {a, b, c});
    };
    if (!IsFar(p0) && !IsFar(p1) && !IsFar(p2)) {
        add(GridPoint(f.v[0]), GridPoint(f.v[1]), GridPoint(f.v[2]));
        return;
    }
    // Beyond the square nothing is kept, and no grid coordinate may go: cut the face down to
    // it, and fan the convex polygon that is left.
    std::vector<Point3> poly = {p0, p1, p2};
    for (int axis = 0; axis < 2; ++axis) {
        for (float sign : {1.0f, -1.0f}) CutToHalfPlane(poly, axis, sign, far);
    }
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        add(grid.ToGrid(poly[0].x, poly[0].y), grid.ToGrid(poly[i].x, poly[i].y),
            grid.ToGrid(poly[i + 1].x, poly[i + 1].y));
    }
}

// Whether the clipper gave back the board itself: one polygon without holes, on the board's
// own corners, with the board's area.
bool FlatIntersection::SameAsBoard() const {
    if (tree.ChildCount() != 1) return false;
    const ClipperLib::PolyNode& node = *tree.Childs[0];
    if (node.ChildCount() != 0) return false;
    for (const IntPoint& p : node.Contour) {
        if (std::find(corners.begin(), corners.end(), p) == corners.end()) return false;
    }
    double boardArea = 0.0;
    for (const Path& loop : outline) boardArea += ClipperLib::Area(loop);
    return ClipperLib::Area(node.Contour) == boardArea;
}

void FlatIntersection::AddNode(const ClipperLib::PolyNode& node) {
    if (node.IsHole()) {
        // Islands inside a hole are outer polygons of their own.
        for (const ClipperLib::PolyNode* island : node.Childs) AddNode(*island);
        return;
    }
    holes.clear();
    for (const ClipperLib::PolyNode* hole : node.Childs) holes.push_back(&hole->Contour);
    if (!triangulator.Add(node.Contour, holes, piecePolys)) failed = true;
    for (const ClipperLib::PolyNode* hole : node.Childs) AddNode(*hole);
}

int FlatIntersection::OwnVertex(const IntPoint& p) const {
    for (const auto& [at, v] : ownCorners) {
        if (at == p) return static_cast<int>(v);
    }
    return -1;
}

void FlatIntersection::KeepCut(Piece& piece) {
    if (piecePolys.triangles.empty()) return;
    ownCorners.clear();
    for (std::uint32_t k = 0; k < piece.faceCount; ++k) {
        for (DWORD v : boards.faces[FaceOf(piece, k)].v) {
            // A corner beyond the square is on no grid point.
            if (!IsFar(boards.verts[v])) ownCorners.emplace_back(GridPoint(v), v);
        }
    }

    // Points the board or the base has keep their float positions; new ones sit on the grid.
    Cut cut{static_cast<std::uint32_t>(cutPoints.size()),
            static_cast<std::uint32_t>(piecePolys.points.size()),
            static_cast<std::uint32_t>(cutTriangles.size()),
            static_cast<std::uint32_t>(piecePolys.triangles.size())};
    for (const IntPoint& p : piecePolys.points) {
        CutPoint point{Point3(grid.ToFloat(p.X), grid.ToFloat(p.Y), 0.0f), OwnVertex(p)};
        if (point.source >= 0) {
            const Point3& own = boards.verts[static_cast<std::size_t>(point.source)];
            point.position = Point3(own.x, own.y, 0.0f);
        } else {
            auto it = std::lower_bound(baseKeys.begin(), baseKeys.end(), Key(p));
            if (it != baseKeys.end() && *it == Key(p)) {
                point.position = baseFloats[static_cast<std::size_t>(it - baseKeys.begin())];
            }
        }
        cutPoints.push_back(point);
    }
    // Those float positions differ from the grid by less than a unit, which could still turn a
    // thin triangle over; the piece then takes the grid positions, which are exact.
    bool turnsRight = true;
    for (const auto& t : piecePolys.triangles) {
        const auto at = [&](int k) -> const Point3& {
            return cutPoints[cut.firstPoint +
                             static_cast<std::uint32_t>(t[static_cast<std::size_t>(k)])]
                .position;
        };
        if (Area2(at(0), at(1), at(2)) <= 0.0) turnsRight = false;
    }
    if (!turnsRight) {
        for (std::size_t i = 0; i < piecePolys.points.size(); ++i) {
            const IntPoint& p = piecePolys.points[i];
            cutPoints[cut.firstPoint + i] =
                CutPoint{Point3(grid.ToFloat(p.X), grid.ToFloat(p.Y), 0.0f), -1};
        }
    }
    for (std::size_t t = 0; t < piecePolys.triangles.size(); ++t) {
        cutTriangles.push_back({piecePolys.triangles[t], piecePolys.sidesOnOutline[t]});
    }
    piece.fate = Piece::Fate::kCut;
    piece.cut = static_cast<std::uint32_t>(cuts.size());
    cuts.push_back(cut);
}

// Sets z = 0 on n points. Four points (twelve words) go at a time as three vectors of four
// words, whose z words are cleared by a mask; the rest point by point.
void LayFlat(Point3* points, std::size_t n) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Point3) == 3 * sizeof(std::uint32_t));
    constexpr std::uint32_t kAll = ~std::uint32_t{0};
    // Words x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
    constexpr Words kKeep0 = {kAll, kAll, 0, kAll};
    constexpr Words kKeep1 = {kAll, 0, kAll, kAll};
    constexpr Words kKeep2 = {0, kAll, kAll, 0};
    auto* bytes = reinterpret_cast<unsigned char*>(points);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Words a, b, c;
        std::memcpy(&a, bytes + 12 * i, 16);
        std::memcpy(&b, bytes + 12 * i + 16, 16);
        std::memcpy(&c, bytes + 12 * i + 32, 16);
        a &= kKeep0;
        b &= kKeep1;
        c &= kKeep2;
        std::memcpy(bytes + 12 * i, &a, 16);
        std::memcpy(bytes + 12 * i + 16, &b, 16);
        std::memcpy(bytes + 12 * i + 32, &c, 16);
    }
    for (; i < n; ++i) points[i].z = 0.0f;
}

// Adds shift to the corners of n faces. Four faces (twenty words: three corners, the smoothing
// group and the flags each) go at a time as five vectors of four words, the shift added to the
// corners' words; the rest face by face.
void ShiftCorners(Face* faces, std::size_t n, DWORD shift) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Face) == 5 * sizeof(std::uint32_t));
    const DWORD s = shift;
    // Word w of four faces is a corner when w % 5 < 3.
    const Words add[5] = {{s, s, s, 0}, {0, s, s, s}, {0, 0, s, s}, {s, 0, 0, s}, {s, s, 0, 0}};
    auto* bytes = reinterpret_cast<unsigned char*>(faces);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (std::size_t k = 0; k < 5; ++k) {
            Words w;
            std::memcpy(&w, bytes + 20 * i + 16 * k, 16);
            w += add[k];
            std::memcpy(bytes + 20 * i + 16 * k, &w, 16);
        }
    }
    for (; i < n; ++i) {
        for (DWORD& v : faces[i].v) v += shift;
    }
}

void FlatIntersection::Assemble(Mesh& result) {
    // Vertices are numbered in the order the kept faces first use them and written as they
    // are numbered, faces as they come: one pass over the pieces into arrays sized once.
    std::size_t faceCount = 0;
    for (const Piece& piece : pieces) {
        if (piece.fate == Piece::Fate::kWhole) faceCount += piece.faceCount;
        if (piece.fate == Piece::Fate::kCut) faceCount += cuts[piece.cut].triangleCount;
    }
    std::vector<int>& outIndex = perVertex;
    // Pieces found by ranges share no vertex, and a whole one numbers its range in order: only
    // the cut pieces look their vertices up.
    if (!piecesByRanges || !cuts.empty()) outIndex.assign(boards.verts.size(), -1);
    // Room for every board vertex and cut point, taken as vertices are written (result starts
    // empty): whole blocks are copied in and laid flat, which leaves no vertex written twice.
    std::vector<Point3>& verts = result.verts;
    verts.clear();
    verts.reserve(boards.verts.size() + cutPoints.size());
    std::vector<Face>& faces = result.faces;
    faces.clear();
    faces.reserve(faceCount);
    int* const index = outIndex.data();
    const Point3* const from = boards.verts.data();
    int vertCount = 0;
    auto number = [&](DWORD v) {
        if (index[v] < 0) {
            verts.emplace_back(from[v].x, from[v].y, 0.0f);
            index[v] = vertCount++;
        }
        return static_cast<DWORD>(index[v]);
    };
    std::vector<DWORD> cutOut;
    const std::size_t pieceCount = pieces.size();
    for (std::size_t p = 0; p < pieceCount; ++p) {
        const Piece& piece = pieces[p];
        if (piece.fate == Piece::Fate::kWhole && piecesByRanges) {
            // Whole pieces that follow one another in both vertices and faces go in one block:
            // their vertices in order, their faces shifted alike.
            std::uint32_t blockVerts = piece.vertCount, blockFaces = piece.faceCount;
            while (p + 1 < pieceCount) {
                const Piece& nextPiece = pieces[p + 1];
                if (nextPiece.fate != Piece::Fate::kWhole ||
                    nextPiece.firstVert != piece.firstVert + blockVerts ||
                    nextPiece.firstFace != piece.firstFace + blockFaces) {
                    break;
                }
                blockVerts += nextPiece.vertCount;
                blockFaces += nextPiece.faceCount;
                ++p;
            }
            const auto shift = static_cast<DWORD>(vertCount) - piece.firstVert;
            verts.insert(verts.end(), from + piece.firstVert, from + piece.firstVert + blockVerts);
            LayFlat(verts.data() + vertCount, blockVerts);
            vertCount += static_cast<int>(blockVerts);
            const Face* const inFaces = boards.faces.data() + piece.firstFace;
            const std::size_t at = faces.size();
            faces.insert(faces.end(), inFaces, inFaces + blockFaces);
            ShiftCorners(faces.data() + at, blockFaces, shift);
        } else if (piece.fate == Piece::Fate::kWhole) {
            for (std::uint32_t k = 0; k < piece.faceCount; ++k) {
                Face& face = faces.emplace_back(boards.faces[FaceOf(piece, k)]);
                for (DWORD& v : face.v) v = number(v);
            }
        } else if (piece.fate == Piece::Fate::kCut) {
            const Cut& cut = cuts[piece.cut];
            cutOut.clear();
            for (std::uint32_t i = cut.firstPoint; i < cut.firstPoint + cut.pointCount; ++i) {
                const int source = cutPoints[i].source;
                if (source >= 0) {
                    cutOut.push_back(number(static_cast<DWORD>(source)));
                } else {
                    cutOut.push_back(static_cast<DWORD>(vertCount));
                    verts.push_back(cutPoints[i].position);
                    ++vertCount;
                }
            }
            const Face& model = boards.faces[FaceOf(piece, 0)];
            for (std::uint32_t t = cut.firstTriangle; t < cut.firstTriangle + cut.triangleCount;
                 ++t) {
                const CutTriangle& tri = cutTriangles[t];
                Face& face = faces.emplace_back(model);
                for (std::size_t k = 0; k < 3; ++k) {
                    face.v[k] = cutOut[static_cast<std::size_t>(tri.corner[k])];
                }
                face.flags = (model.flags & ~EDGE_ALL) | tri.sidesOnOutline;
            }
        }
    }
    // The selections and caches follow the counts; the content stays.
    result.setNumVerts(vertCount, true);
    result.setNumFaces(static_cast<int>(faceCount), true);
}

}  // namespace

bool IntersectFlat(const FlatMesh& boards, const FlatMesh& base, Mesh& result) {
    Mesh out;
    bool ok = false;
    try {
        FlatIntersection intersection(boards, base);
        ok = intersection.Run(out);
    } catch (const std::exception&) {
        // The clipper reports coordinates out of its range by throwing; the grid keeps them in
        // range, so this is a failure of memory or of the clipper itself.
        ok = false;
    }
    if (!ok) out = Mesh();
    result = std::move(out);
    return ok;
}

}  // namespace meshbool
