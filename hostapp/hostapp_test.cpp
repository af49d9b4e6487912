// The host program from the outside: it is run as a separate process, as a user runs it, on
// the plug-in modules of this build.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "hostapp/obj_io.h"
#include "hostapp/testing/hostapp_fixture.h"

namespace hostapp {
namespace {

namespace fs = std::filesystem;
using testing::HostappTest;
using testing::Lines;
using testing::Outcome;
using testing::PluginDir;
using testing::Slurp;

TEST_F(HostappTest, DefaultFloorIsWrittenAndSummarised) {
    const std::string out = Path("floor.obj");
    Outcome run = Hostapp({"floor", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    const Summary s = ParseSummary(run.out);
    EXPECT_GT(s.boards, 1);

    const std::string text = Slurp(out);
    EXPECT_EQ(CountLines(text, "g board_"), s.boards);
    EXPECT_EQ(CountLines(text, "v "), s.vertices);
    EXPECT_EQ(CountLines(text, "f "), s.faces);
    const Mesh floor = ReadBack(out);
    EXPECT_EQ(floor.getNumVerts(), s.vertices);
    EXPECT_EQ(floor.getNumFaces(), s.faces);
    for (const Point3& p : floor.verts) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Only the floor is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HostappTest, SameArgumentsGiveTheSameBytes) {
    const std::vector<std::string> options = {"--set",        "Seed=7", "--set",
                                              "Direction=30", "--set",  "Width=90"};
    std::vector<std::string> first = {"floor", "--out", Path("a.obj")};
    std::vector<std::string> second = {"floor", "--out", Path("b.obj")};
    first.insert(first.end(), options.begin(), options.end());
    second.insert(second.end(), options.begin(), options.end());
    ASSERT_EQ(Hostapp(first).status, 0);
    ASSERT_EQ(Hostapp(second).status, 0);
    const std::string a = Slurp(Path("a.obj"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, Slurp(Path("b.obj")));
}

TEST_F(HostappTest, NamesAliasesAndPatternNamesReachTheSameParameters) {
    // Each group of argument lists sets the same values by different names, or in an order
    // where the last setting wins (--pattern comes before every --set).
    const std::vector<std::vector<std::vector<std::string>>> groups = {
        {{"--set", "Length=500"},
         {"--set", "HexRadius=500"},
         {"--set", "length=500"},
         {"--set", "Length=300", "--set", "Length=500"}},
        {{},
         {"--pattern", "standard"},
         {"--set", "FloorPattern=2"},
         {"--set", "FloorPattern=2", "--pattern", "hexagon"}},
    };
    int n = 0;
    for (const auto& group : groups) {
        std::string reference;
        for (const auto& options : group) {
            const std::string out = Path("f" + std::to_string(n++) + ".obj");
            std::vector<std::string> args = {"floor", "--out", out};
            args.insert(args.end(), options.begin(), options.end());
            Outcome run = Hostapp(args);
            ASSERT_EQ(run.status, 0) << run.err;
            if (reference.empty()) {
                reference = Slurp(out);
            } else {
                EXPECT_EQ(Slurp(out), reference) << options.back();
            }
        }
    }
    // And a different value gives a different floor.
    ASSERT_EQ(Hostapp({"floor", "--out", Path("other.obj"), "--set", "Length=300"}).status, 0);
    EXPECT_NE(Slurp(Path("other.obj")), Slurp(Path("f0.obj")));
}

TEST_F(HostappTest, TextureCoordinatesComeFromTheUVChannelParameter) {
    ASSERT_EQ(Hostapp({"floor", "--out", Path("one.obj")}).status, 0);
    ASSERT_EQ(Hostapp({"floor", "--out", Path("three.obj"), "--set", "UVChannel=3"}).status, 0);
    const std::string one = Slurp(Path("one.obj"));
    // Every corner of every face names a texture vertex.
    static const std::regex mappedFace(R"(f \d+/\d+ \d+/\d+ \d+/\d+)");
    EXPECT_GT(CountLines(one, "vt "), 0);
    for (const std::string& line : Lines(one)) {
        if (line.rfind("f ", 0) == 0) {
            ASSERT_TRUE(std::regex_match(line, mappedFace)) << line;
        }
    }
    // The boards' coordinates move to channel 3, and the file follows them there.
    EXPECT_EQ(Slurp(Path("three.obj")), one);
}

TEST_F(HostappTest, EveryReleaseModuleBuildsTheSameFloor) {
    ASSERT_EQ(Hostapp({"floor", "--out", Path("newest.obj")}).status, 0);
    const std::string newest = Slurp(Path("newest.obj"));
    for (const char* module : {"plankset2013.so", "plankset2022.so"}) {
        const std::string out = Path(std::string(module) + ".obj");
        Outcome run = Hostapp({"floor", "--plugin", (PluginDir() / module).string(), "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Slurp(out), newest) << module;
    }
}

TEST_F(HostappTest, BadInputFailsWithOneLineAndWritesNothing) {
    WriteFile("bad_index.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--set", "NoSuchParameter=1"}, "unknown parameter 'NoSuchParameter'"},
        {{"--set", "Length=long"}, "not a number: 'long'"},
        {{"--set", "Seed=1.5"}, "not a whole number"},
        {{"--set", "DoWeld=maybe"}, "DoWeld"},
        {{"--set", "ModifierCenter=1"}, "cannot be set"},
        {{"--set", "Length"}, "expected name=value"},
        {{"--base", Path("missing.obj")}, "missing.obj: cannot read"},
        {{"--base", Path("bad_index.obj")}, "bad_index.obj:3: "},
        {{"--pattern", "parquet"}, "unknown pattern 'parquet'"},
        {{"--answer", "yes"}, "--answer takes ok or cancel"},
        {{"--colour", "red"}, "unknown option '--colour'"},
        {{"--set"}, "--set needs a value"},
        {{"--plugin", Path("none.so")}, "none.so"},
        {{"--plugin", Path("bad_index.obj")}, "bad_index.obj"},
        {{"--out", Path("no/floor.obj")}, "no/floor.obj: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // An existing output must survive a failed run untouched.
        WriteFile("floor.obj", "previous\n");
        std::vector<std::string> args = {"floor", "--out", Path("floor.obj")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome run = Hostapp(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("hostapp: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(Path("floor.obj")), "previous\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
}

TEST_F(HostappTest, WithoutOutNothingIsWritten) {
    Outcome run = Hostapp({"floor"});
    ASSERT_EQ(run.status, 0) << run.err;
    ParseSummary(run.out);
    EXPECT_TRUE(fs::is_empty(dir));
}

// A base of two triangles sharing the edge x = 1000, the second turned up by the given angle
// about that edge.
std::string FoldedBase(float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float x = 1000.0f + 1000.0f * std::cos(a);
    const float z = 1000.0f * std::sin(a);
    std::ostringstream s;
    s << "v 0 0 0\nv 1000 0 0\nv 1000 1000 0\nv " << x << " 0 " << z << "\nv " << x << " 1000 " << z
      << "\nf 1 2 3\nf 2 4 5 3\n";
    return s.str();
}

TEST_F(HostappTest, CancelledInputWarningLeavesTheInputUnchanged) {
    WriteFile("tilted.obj", FoldedBase(20.0f));
    const Mesh base = ReadBack(Path("tilted.obj"));
    Outcome run = Hostapp({"floor", "--base", Path("tilted.obj"), "--out", Path("floor.obj")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0],
              "message box: Input Mesh Warning: Invalid input mesh detected. / Plankset requires "
              "a coplanar base object, continue?");
    const Summary s = ParseSummary(run.out);
    EXPECT_EQ(s.boards, 1);

    const Mesh floor = ReadBack(Path("floor.obj"));
    ASSERT_EQ(floor.getNumVerts(), base.getNumVerts());
    ASSERT_EQ(floor.getNumFaces(), base.getNumFaces());
    for (int i = 0; i < base.getNumVerts(); ++i) EXPECT_EQ(floor.getVert(i), base.getVert(i));
    for (int f = 0; f < base.getNumFaces(); ++f) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(floor.faces[static_cast<std::size_t>(f)].v[c],
                      base.faces[static_cast<std::size_t>(f)].v[c]);
        }
    }
}

TEST_F(HostappTest, AcceptedInputWarningBuildsAFloor) {
    WriteFile("tilted.obj", FoldedBase(20.0f));
    Outcome run = Hostapp({"floor", "--base", Path("tilted.obj"), "--answer", "ok"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out, "message box: Input Mesh Warning: "), 1) << run.out;
    EXPECT_GT(ParseSummary(run.out).boards, 1);
}

TEST_F(HostappTest, BoardCountWarningIsShownAndAnswered) {
    const int defaultBoards = ParseSummary(Hostapp({"floor"}).out).boards;
    Outcome ok = Hostapp({"floor", "--set", "WarnMaxBoard=10", "--answer", "ok"});
    Outcome cancel = Hostapp({"floor", "--set", "WarnMaxBoard=10", "--answer", "cancel"});
    for (const Outcome* run : {&ok, &cancel}) {
        ASSERT_EQ(run->status, 0) << run->err;
        const std::vector<std::string> lines = Lines(run->out);
        ASSERT_EQ(lines.size(), 2u) << run->out;
        EXPECT_EQ(lines[0],
                  "message box: Pattern Creation Warning: More boards created than specified in "
                  "Max Boards. / Either raise the maximum, or make the boards larger / OK to "
                  "continue, or Cancel creating floor?");
    }
    EXPECT_EQ(ParseSummary(ok.out).boards, defaultBoards);
    EXPECT_LT(ParseSummary(cancel.out).boards, defaultBoards);
}

// Beyond 65536 boards the summary still counts boards and says that they share ids, and the
// OBJ's groups, one per id, hold them all.
TEST_F(HostappTest, SummaryCountsBoardsBeyondTheMaterialIds) {
    const std::string out = Path("floor.obj");
    Outcome run = Hostapp({"floor", "--answer", "ok", "--set", "Scale=4.8", "--set",
                           "WarnMaxBoard=100000000", "--set", "DoBevel=0", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    static const std::regex line(
        R"(^boards (\d+), vertices \d+, faces \d+, seconds \d+\.\d{3}; more boards than )"
        R"(material ids \(65536\): boards share ids, and each OBJ group holds all boards of )"
        R"(its id\n$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
    const int boards = std::stoi(m[1]);
    EXPECT_GT(boards, 100000);
    EXPECT_LT(boards, 150000);
    // Ids whose boards were all clipped away have no group.
    const int groups = CountLines(Slurp(out), "g board_");
    EXPECT_LE(groups, 65536);
    EXPECT_GT(groups, 60000);
}

TEST_F(HostappTest, HelpAndUsage) {
    Outcome help = Hostapp({"floor", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--set NAME=VALUE"), std::string::npos);
    Outcome none = Hostapp({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage: hostapp"), std::string::npos);
    Outcome unknown = Hostapp({"paint"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "hostapp: unknown command 'paint' (see hostapp --help)\n");
}

}  // namespace
}  // namespace hostapp
