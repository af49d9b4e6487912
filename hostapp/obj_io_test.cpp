/*
 * Tests of the OBJ reader and writer declared in obj_io.h, run under GoogleTest. Reading tests
 * pass text through an istringstream under the name "base.obj" and check the stored triangles,
 * edge visibility, facing, exact coordinates and the wording of errors. Writing tests build meshes
 * by hand and check the output in one of three ways: against expected lines, against a string
 * built the way a serial writer would build it, or by reading it back bit for bit. File tests work
 * inside a TempDir and also write to a named pipe and /dev/full, which cannot be mapped.
 */
#include "hostapp/obj_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace hostapp {
namespace {

namespace fs = std::filesystem;

// Every read test goes through here, so line errors start with "base.obj:" followed by the line
// number, counted from 1.
bool Read(const std::string& text, Mesh& mesh, std::string& error) {
    std::istringstream in(text);
    return ReadObj(in, "base.obj", mesh, error);
}

// Reports the reader's message as a test failure but still returns the mesh, so the caller's own
// checks run and report as well.
Mesh ReadOk(const std::string& text) {
    Mesh mesh;
    std::string error;
    EXPECT_TRUE(Read(text, mesh, error)) << error;
    return mesh;
}

// Keeps only the three stored vertex indices (0-based) of each face, so a whole mesh compares in
// one EXPECT_EQ; material ids and edge flags are left out.
std::vector<std::array<DWORD, 3>> Triangles(const Mesh& mesh) {
    std::vector<std::array<DWORD, 3>> out;
    for (const Face& f : mesh.faces) out.push_back({f.v[0], f.v[1], f.v[2]});
    return out;
}

// A temporary folder removed with the test.
class TempDir {
  public:
    // The folder name joins a random number and the test's name, so tests running at the same time
    // do not share a folder; create_directories throws if it cannot create it.
    TempDir() {
        path = fs::temp_directory_path() /
               ("hostapp_obj_" + std::to_string(std::random_device{}()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Reading the base

TEST(ObjRead, AcceptsTheCornerFormsIndexStylesAndIgnoresOtherLines) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::array<DWORD, 3>> triangles;
    };
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // In the relative case, the first face refers to vertices 1, 2 and 3 while only three exist;
    // after a fourth is read, -4 -2 -1 means 1, 3 and 4, stored as {0, 2, 3}. The pentagon lists
    // its fifth vertex (0,2,0) before (0,1,0), which leaves a straight corner but is still convex,
    // so it fans over the stored order 0, 1, 2, 4, 3.
    const Case cases[] = {
        {"plain triangle", quad + "f 1 2 3\n", {{0, 1, 2}}},
        {"quad fanned from its first corner", quad + "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
        {"pentagon", quad + "v 0 2 0\nf 1 2 3 5 4\n", {{0, 1, 2}, {0, 2, 4}, {0, 4, 3}}},
        {"negative indices count back", quad + "f -4 -3 -2 -1\n", {{0, 1, 2}, {0, 2, 3}}},
        {"relative to the vertices read so far",
         "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -3 -2 -1\nv 0 1 0\nf -4 -2 -1\n",
         {{0, 1, 2}, {0, 2, 3}}},
        {"texture and normal indices dropped",
         quad + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1 2/2/1 3//1\n",
         {{0, 1, 2}}},
        {"comments, groups, materials, CRLF and blank lines",
         "# base\r\nmtllib x.mtl\r\no room\r\n" + std::string("v 0 0 0\r\nv 1 0 0 # tail\r\n") +
             "v 1 1 0 1.0\r\n\r\ng floor\r\nusemtl wood\r\ns 1\r\nf 1 2 3\r\n",
         {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh mesh = ReadOk(c.text);
        EXPECT_EQ(Triangles(mesh), c.triangles);
        // usemtl and g lines change nothing: every face gets material 0.
        for (const Face& f : mesh.faces) EXPECT_EQ(f.getMatID(), 0);
    }
}

TEST(ObjRead, ReadsCoordinatesExactly) {
    // 3.4028235e38 and 1e-45 sit at the two ends of the float range, and -0 has to keep its sign
    // bit.
    Mesh mesh = ReadOk("v +1.5 -2.25e3 0.1\nv 3.4028235e38 -0 1e-45\nv 0 0 1\nf 1 2 3\n");
    ASSERT_EQ(mesh.getNumVerts(), 3);
    EXPECT_EQ(mesh.verts[0], Point3(1.5f, -2250.0f, 0.1f));
    EXPECT_EQ(mesh.verts[1].x, 3.4028235e38f);
    // EXPECT_EQ would treat -0 and +0 as equal, so the sign is checked on its own.
    EXPECT_TRUE(std::signbit(mesh.verts[1].y));
    EXPECT_EQ(mesh.verts[1].z, 1e-45f);
}

TEST(ObjRead, FanHidesOnlyTheDiagonals) {
    Mesh mesh = ReadOk("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 0.5 0\nf 1 2 3 4 5\n");
    // This pentagon is convex, so it is fanned into (0,1,2), (0,2,3) and (0,3,4). The diagonals
    // 0-2 and 0-3 each appear in two triangles and are hidden both times; every other side appears
    // once and stays visible.
    ASSERT_EQ(mesh.getNumFaces(), 3);
    // Edge i joins corner i and i+1: the polygon's edges 1-2, 2-3, 3-4, 4-5 and 5-1 stay.
    const bool expected[3][3] = {{true, true, false}, {false, true, false}, {false, true, true}};
    for (int f = 0; f < 3; ++f) {
        for (int e = 0; e < 3; ++e) {
            EXPECT_EQ(mesh.faces[static_cast<std::size_t>(f)].getEdgeVis(e), expected[f][e])
                << "face " << f << " edge " << e;
        }
    }
}

// The area vector of face f: its facing times twice its area.
Point3 AreaVector(const Mesh& mesh, const Face& f) {
    const Point3 a = mesh.verts[f.v[0]], b = mesh.verts[f.v[1]], c = mesh.verts[f.v[2]];
    const Point3 e0 = b - a, e1 = c - a;
    // The cross product of the two sides leaving corner 0, so its direction follows the corner
    // order by the right-hand rule.
    return Point3(e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x);
}

TEST(ObjRead, ConcavePolygonsAreCutAlongTheirOutline) {
    // An L-shaped room as one hexagon, its corners counter-clockwise seen from +Z, started at
    // each corner in turn (the reflex corner among them), and the same turned to face -Z and
    // stood up in the XZ plane.
    const Point3 l[6] = {Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 2, 0),
                         Point3(2, 2, 0), Point3(2, 4, 0), Point3(0, 4, 0)};
    struct Case {
        std::string what;
        std::vector<Point3> corners;
        Point3 facing{};
    };
    std::vector<Case> cases;
    // Each start rotates the same hexagon; start 3 puts the reflex corner (2,2,0) first, where a
    // fan from the first corner would cover ground outside the L.
    for (int start = 0; start < 6; ++start) {
        Case c{"start " + std::to_string(start), {}, Point3(0, 0, 1)};
        for (int k = 0; k < 6; ++k) c.corners.push_back(l[(start + k) % 6]);
        cases.push_back(c);
    }
    Case down{"clockwise", {}, Point3(0, 0, -1)};
    // Listing the corners in reverse turns the facing to -Z.
    for (int k = 5; k >= 0; --k) down.corners.push_back(l[k]);
    cases.push_back(down);
    Case upright{"in the XZ plane", {}, Point3(0, -1, 0)};
    // Mapping (x, y) to (x, 0, y) flips the turn, so the area vector points to -Y rather than +Y.
    for (const Point3& p : l) upright.corners.push_back(Point3(p.x, 0, p.y));
    cases.push_back(upright);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (const Point3& p : c.corners) {
            // to_string prints six decimals, which represents these small integer coordinates
            // exactly.
            text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                    std::to_string(p.z) + "\n";
        }
        Mesh mesh = ReadOk(text + "f 1 2 3 4 5 6\n");
        // A hexagon cut without any new corner gives 6 - 2 = 4 triangles.
        ASSERT_EQ(mesh.getNumFaces(), 4);
        float area = 0.0f;
        int visible = 0;
        for (const Face& f : mesh.faces) {
            const Point3 n = AreaVector(mesh, f);
            // Every triangle faces the polygon's way; together they cover its 12 units.
            const float along = n.x * c.facing.x + n.y * c.facing.y + n.z * c.facing.z;
            EXPECT_GT(along, 0.0f);
            // facing is a unit axis, so along is twice the triangle's area as seen from that side;
            // the 4x4 square minus its 2x2 notch leaves 12.
            area += along / 2;
            for (int e = 0; e < 3; ++e) {
                if (!f.getEdgeVis(e)) continue;
                ++visible;
                // A visible edge joins neighbours of the polygon: it is one of its sides.
                const int a = static_cast<int>(f.v[e]), b = static_cast<int>(f.v[(e + 1) % 3]);
                EXPECT_TRUE((a + 1) % 6 == b || (b + 1) % 6 == a) << a << "-" << b;
            }
        }
        EXPECT_FLOAT_EQ(area, 12.0f);
        // Six visible edges means each side of the hexagon shows exactly once.
        EXPECT_EQ(visible, 6);
    }
}

TEST(ObjRead, APolygonThatCrossesItselfIsAnError) {
    const std::string bowtie = "v 0 0 0\nv 1 1 0\nv 1 0 0\nv 0 1 0\n";
    const std::string uneven = "v 0 0 0\nv 3 1 0\nv 3 0 0\nv 0 1 0\n";
    for (const std::string& corners : {bowtie, uneven}) {
        Mesh mesh;
        std::string error;
        EXPECT_FALSE(Read(corners + "f 1 2 3 4\n", mesh, error));
        EXPECT_EQ(error, "base.obj:5: a face whose sides cross each other");
    }
    // Corners on one line have nothing inside: fanned as they are.
    EXPECT_EQ(ReadOk("v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf 1 2 3 4\n").getNumFaces(), 2);
}

TEST(ObjRead, AByteOrderMarkIsNoPartOfTheFirstLine) {
    Mesh mesh = ReadOk("\xEF\xBB\xBFv 5 6 7\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    ASSERT_EQ(mesh.getNumVerts(), 3);
    EXPECT_EQ(mesh.verts[0], Point3(5, 6, 7));
    // Only at the very start.
    Mesh later;
    std::string error;
    EXPECT_FALSE(Read("v 0 0 0\n\xEF\xBB\xBFv 1 0 0\n", later, error));
}

TEST(ObjRead, ControlBytesInAnErrorAreShownEscaped) {
    Mesh mesh;
    std::string error;
    // Passing the length keeps the NUL inside the string; the const char* constructor would stop
    // at it.
    EXPECT_FALSE(Read(std::string("v 0 0 0\nv 1 x\0y\x1b 0\n", 20), mesh, error));
    EXPECT_EQ(error, "base.obj:2: malformed number 'x\\x00y\\x1b'");
    // The error message must not contain any raw NUL from the input.
    EXPECT_EQ(error.find('\0'), std::string::npos);
}

TEST(ObjRead, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string where;
        std::string what;
    };
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    // Indices start at 1, so 0 is out of range, as is -4 with three vertices read. An index too
    // large to parse, and 1e39 (beyond float), are reported as malformed numbers rather than out
    // of range. A corner of four slash-separated parts is also rejected.
    const Case cases[] = {
        {tri + "f 1 2 4\n", "base.obj:4: ", "out of range"},
        {tri + "f 0 1 2\n", "base.obj:4: ", "out of range"},
        {tri + "f -4 1 2\n", "base.obj:4: ", "out of range"},
        {tri + "f 1 2 3 99999999999999999999\n", "base.obj:4: ", "malformed number"},
        {"v 0 0 0\nv 1 x 0\n", "base.obj:2: ", "malformed number"},
        {"v 0 0 0\nv 1 1.0.0 0\n", "base.obj:2: ", "malformed number"},
        {"v 0 0 nan(\n", "base.obj:1: ", "malformed number"},
        {"v 0 inf 0\n", "base.obj:1: ", "malformed number"},
        {"v 0 0 1e39\n", "base.obj:1: ", "malformed number"},
        {"v 0 0\n", "base.obj:1: ", "three coordinates"},
        {tri + "f 1 a 3\n", "base.obj:4: ", "malformed number"},
        {tri + "f 1/x 2 3\n", "base.obj:4: ", "malformed number"},
        {tri + "f 1/1/1/1 2 3\n", "base.obj:4: ", "malformed face corner"},
        {tri + "f 1 2\n", "base.obj:4: ", "at least three"},
        {tri, "base.obj: ", "no faces"},
        {"", "base.obj: ", "no faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Mesh mesh;
        std::string error;
        EXPECT_FALSE(Read(c.text, mesh, error));
        // rfind(prefix, 0) == 0 checks that the message starts with the prefix; errors about the
        // whole file, such as "no faces", carry no line number.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

TEST(ObjRead, UnreadableFileIsAnError) {
    TempDir dir;
    Mesh mesh;
    std::string error;
    const std::string missing = (dir.path / "missing.obj").string();
    EXPECT_FALSE(ReadObjFile(missing, mesh, error));
    // The message starts with the path exactly as it was given.
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
    error.clear();
    // For a folder, only the presence of some message is checked, not its wording.
    EXPECT_FALSE(ReadObjFile(dir.path.string(), mesh, error));  // a folder
    EXPECT_FALSE(error.empty());
}

// Writing the floor

// Two boards (material ids 7 and 3) of one triangle each, plus a second face of board 7.
Mesh TwoBoards() {
    Mesh mesh;
    mesh.setNumVerts(5);
    mesh.setVert(0, Point3(0.1f, 0.2f, 0.3f));
    mesh.setVert(1, Point3(1.0f, 0.0f, -0.0f));
    // -0.0f, a subnormal and the lowest finite float exercise the writer's number forms.
    mesh.setVert(2, Point3(1.0f, 1.0f, 1e-40f));
    mesh.setVert(3, Point3(-3.4028235e38f, 2.0f, 0.0f));
    mesh.setVert(4, Point3(5.0f, 5.0f, 5.0f));
    mesh.setNumFaces(3);
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.faces[0].setMatID(7);
    mesh.faces[1].setVerts(1, 3, 2);
    mesh.faces[1].setMatID(3);
    mesh.faces[2].setVerts(2, 4, 0);
    mesh.faces[2].setMatID(7);
    return mesh;
}

// Splits on newlines; the final newline does not add an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ObjWrite, GroupsFacesByAscendingMaterialId) {
    std::ostringstream out;
    WriteObj(out, TwoBoards(), 1);
    std::vector<std::string> lines = Lines(out.str());
    // One comment line, five vertices, two group lines and three faces; there are no vt lines
    // because this mesh has no map on channel 1.
    ASSERT_EQ(lines.size(), 1u + 5u + 5u);
    EXPECT_EQ(lines[0].rfind("# ", 0), 0u);
    const std::vector<std::string> faces(lines.end() - 5, lines.end());
    // Board 3's face (1,3,2) is written 1-based as "f 2 4 3"; board 7's two faces keep their mesh
    // order, 0 then 2.
    EXPECT_EQ(faces, (std::vector<std::string>{"g board_3", "f 2 4 3", "g board_7", "f 1 2 3",
                                               "f 3 5 1"}));
    EXPECT_EQ(CountMaterialIds(TwoBoards()), 2);
}

// A floor larger than one round of the parallel writer: its text is the one a plain serial
// writer gives, faces grouped by id in mesh order, with the progress rising to 1.
TEST(ObjWrite, LargeMeshMatchesASerialWriter) {
    constexpr int kFaces = 1'300'000;
    Mesh mesh;
    mesh.setNumVerts(kFaces / 2);
    for (int v = 0; v < mesh.getNumVerts(); ++v) {
        mesh.setVert(v, Point3(static_cast<float>(v) * 0.37f, -0.1f * static_cast<float>(v), 1.5f));
    }
    mesh.setNumFaces(kFaces);
    std::uint32_t state = 12345u;
    for (int f = 0; f < kFaces; ++f) {
        state = state * 214013u + 2531011u;
        const DWORD v = static_cast<DWORD>(f / 2);
        mesh.faces[static_cast<std::size_t>(f)].setVerts(v, (v + 1) % (kFaces / 2), 0);
        // state >> 16 takes the top 16 bits of each step, so ids fall in 0 to 65535 and the faces
        // of one id are scattered through the mesh, which forces real regrouping.
        mesh.faces[static_cast<std::size_t>(f)].setMatID(static_cast<MtlID>(state >> 16));
    }
    mesh.setMapSupport(1);
    mesh.setNumMapVerts(1, 3);
    mesh.mapVerts(1)[2] = UVVert(0.5f, 0.25f, 0.0f);
    // Each face's map corners are 2, 1 and f % 3, so every one of the three map vertices is used;
    // only the third has been given a value.
    for (int f = 0; f < kFaces; ++f) mesh.mapFaces(1)[f].setTVerts(2, 1, static_cast<DWORD>(f % 3));

    std::string expected = "# floor by hostapp: " + std::to_string(CountMaterialIds(mesh)) +
                           " boards, " + std::to_string(mesh.getNumVerts()) + " vertices, " +
                           std::to_string(kFaces) + " faces\n";
    // to_chars without a precision gives the shortest text that reads back to the same value, the
    // form the writer promises.
    auto number = [](auto v) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    for (const Point3& p : mesh.verts) {
        expected += "v " + number(p.x) + " " + number(p.y) + " " + number(p.z) + "\n";
    }
    for (int t = 0; t < 3; ++t) {
        const UVVert uv = mesh.mapVerts(1)[t];
        expected += "vt " + number(uv.x) + " " + number(uv.y) + "\n";
    }
    std::vector<int> order(kFaces);
    for (int f = 0; f < kFaces; ++f) order[static_cast<std::size_t>(f)] = f;
    // A stable sort keeps mesh order within each id, matching the writer's grouping.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return mesh.getFaceMtlIndex(a) < mesh.getFaceMtlIndex(b);
    });
    int group = -1;
    for (int f : order) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        if (face.getMatID() != group) {
            group = face.getMatID();
            expected += "g board_";
            expected += number(group);
            expected += "\n";
        }
        expected += "f";
        for (int c = 0; c < 3; ++c) {
            // Appended piece by piece: GCC 12 warns falsely of overlapping copies in
            // " " + std::string when optimising.
            expected += " ";
            expected += number(face.v[c] + 1);
            expected += "/";
            // Corners are written as vertex/map pairs, both 1-based.
            expected += number(mesh.mapFaces(1)[f].t[c] + 1);
        }
        expected += "\n";
    }

    std::ostringstream out;
    std::vector<double> reports;
    WriteObj(out, mesh, 1, [&](double fraction) { reports.push_back(fraction); });
    // Compared with == so that a failure does not print two texts many megabytes long.
    EXPECT_TRUE(out.str() == expected) << "the texts differ";
    ASSERT_FALSE(reports.empty());
    // Progress never falls and ends at exactly 1.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);

    // A file gets the same text, its blocks placed by every core, and no room left over.
    TempDir dir;
    const fs::path file = dir.path / "floor.obj";
    std::string error;
    reports.clear();
    ASSERT_TRUE(WriteObjFile(file.string(), "floor.obj", mesh, 1, error, [&](double fraction) {
        reports.push_back(fraction);
    })) << error;
    // A size equal to the text shows that no reserved space was left past its end.
    EXPECT_EQ(fs::file_size(file), expected.size());
    std::ifstream in(file, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_TRUE(written.str() == expected) << "the file's text differs";
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

TEST(ObjWrite, WritesTheMapChannelOnlyWhenItIsThere) {
    Mesh mesh = TwoBoards();
    mesh.setNumMaps(4);
    mesh.setMapSupport(3);
    mesh.setNumMapVerts(3, 2);
    mesh.mapVerts(3)[0] = UVVert(0.25f, 0.75f, 0.5f);
    mesh.mapVerts(3)[1] = UVVert(1.0f, 0.0f, 0.0f);
    mesh.mapFaces(3)[0].setTVerts(0, 1, 0);
    mesh.mapFaces(3)[1].setTVerts(1, 1, 1);
    mesh.mapFaces(3)[2].setTVerts(1, 0, 1);

    std::ostringstream with;
    WriteObj(with, mesh, 3);
    std::vector<std::string> lines = Lines(with.str());
    ASSERT_EQ(lines.size(), 1u + 5u + 2u + 5u);
    EXPECT_EQ(lines[6], "vt 0.25 0.75");
    EXPECT_EQ(lines[7], "vt 1 0");
    // Board 3's face comes first, and its map face (1,1,1) becomes 2 on every corner.
    EXPECT_EQ(lines[9], "f 2/2 4/2 3/2");
    EXPECT_EQ(lines[11], "f 1/1 2/2 3/1");
    EXPECT_EQ(lines[12], "f 3/2 5/1 1/2");

    // Channel 1 exists but is not supported; channel 50 does not exist at all.
    for (int channel : {1, 50, -1}) {
        std::ostringstream without;
        WriteObj(without, mesh, channel);
        EXPECT_EQ(without.str().find("vt"), std::string::npos) << channel;
        EXPECT_NE(without.str().find("f 1 2 3\n"), std::string::npos) << channel;
    }
}

TEST(ObjWrite, FloatsReadBackBitExact) {
    // Random bit patterns cover every exponent, subnormals and both zeros.
    std::mt19937 rng(20240611u);
    Mesh mesh;
    const int n = 3000;
    mesh.setNumVerts(n);
    for (int i = 0; i < n; ++i) {
        Point3 p{};
        for (int k = 0; k < 3; ++k) {
            float f = 0.0f;
            do {
                f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
            } while (!std::isfinite(f));
            p[k] = f;
        }
        mesh.setVert(i, p);
    }
    // Vertex 0 is set by hand so that negative zero, the smallest subnormal and 0.1 are always
    // covered.
    mesh.setVert(0, Point3(-0.0f, 1e-45f, 0.1f));
    mesh.setNumFaces(n / 3);
    for (int f = 0; f < n / 3; ++f) {
        auto base = static_cast<DWORD>(3 * f);
        mesh.faces[static_cast<std::size_t>(f)].setVerts(base, base + 1, base + 2);
    }

    std::stringstream text;
    WriteObj(text, mesh, 1);
    Mesh back;
    std::string error;
    // Reads back from the same stream the writer filled.
    ASSERT_TRUE(ReadObj(text, "floor.obj", back, error)) << error;
    ASSERT_EQ(back.getNumVerts(), n);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            // Comparing bit patterns tells -0 from +0, which float equality would not.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(back.getVert(i)[k]),
                      std::bit_cast<std::uint32_t>(mesh.getVert(i)[k]))
                << "vertex " << i << " component " << k;
        }
    }
    EXPECT_EQ(Triangles(back), Triangles(mesh));
}

TEST(ObjWrite, WritesTheFileAndNamesTheTargetInErrors) {
    TempDir dir;
    const fs::path target = dir.path / "floor.obj";
    {
        std::ofstream old(target);
        old << "old content, longer than nothing\n";
    }
    std::string error;
    // A file that already exists is replaced; what it holds afterwards must equal WriteObj's text
    // for the same mesh.
    ASSERT_TRUE(WriteObjFile(target.string(), "floor.obj", TwoBoards(), 1, error)) << error;
    std::ostringstream expected;
    WriteObj(expected, TwoBoards(), 1);
    std::ifstream in(target, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected.str());

    const std::string nowhere = (dir.path / "no" / "floor.obj.1.tmp").string();
    EXPECT_FALSE(WriteObjFile(nowhere, "no/floor.obj", TwoBoards(), 1, error));
    // The folder "no" does not exist. The message names the display name rather than the path and
    // ends with the system's reason.
    EXPECT_EQ(error, "no/floor.obj: cannot be written: No such file or directory");
}

// Where the file's blocks cannot be reserved and mapped (a pipe here), the text is written in
// order from one thread; a device that is full is named with the reason.
TEST(ObjWrite, WithoutAMappingTheTextIsWrittenInOrder) {
    TempDir dir;
    const fs::path pipe = dir.path / "floor.pipe";
    // A named pipe cannot be mapped, so the writer has to take its ordered, single-thread path.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // More than one block of lines, and more than a pipe holds.
    Mesh mesh;
    mesh.setNumVerts(50000);
    for (int v = 0; v < mesh.getNumVerts(); ++v) {
        mesh.setVert(v,
                     Point3(static_cast<float>(v) * 0.1f, 1.0f / static_cast<float>(v + 1), 0.0f));
    }
    mesh.setNumFaces(40000);
    for (int f = 0; f < 40000; ++f) {
        const auto v = static_cast<DWORD>(f);
        // Faces use vertices up to 40001, within the 50000 written; f % 7 spreads them over seven
        // boards.
        mesh.faces[static_cast<std::size_t>(f)].setVerts(v, v + 1, v + 2);
        mesh.faces[static_cast<std::size_t>(f)].setMatID(static_cast<MtlID>(f % 7));
    }
    std::ostringstream expected;
    WriteObj(expected, mesh, 1);

    std::string read;
    // Under POSIX, opening a FIFO waits until the other end is opened too, so the reader needs its
    // own thread while WriteObjFile opens the write end.
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        read = all.str();
    });
    std::string error;
    const bool ok = WriteObjFile(pipe.string(), "floor.pipe", mesh, 1, error);
    if (!ok) {
        // Lets a reader still waiting for a writer go.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    reader.join();
    EXPECT_TRUE(ok) << error;
    EXPECT_TRUE(read == expected.str()) << "the texts differ";

    if (fs::exists("/dev/full")) {
        // /dev/full accepts the open but fails every write, so the error must carry the no-space
        // reason under the display name.
        EXPECT_FALSE(WriteObjFile("/dev/full", "full.obj", mesh, 1, error));
        EXPECT_EQ(error, "full.obj: cannot be written: No space left on device");
    }
}

}  // namespace
}  // namespace hostapp
