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

// Runs with only --out. The run must exit 0 with nothing on stderr and exactly one stdout line,
// the summary; the written file must then agree with that summary both as text and once read back
// as a mesh.
TEST_F(HostappTest, DefaultFloorIsWrittenAndSummarised) {
    const std::string out = Path("floor.obj");
    Outcome run = Hostapp({"floor", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
    const Summary s = ParseSummary(run.out);
    EXPECT_GT(s.boards, 1);

    const std::string text = Slurp(out);
    // The default floor has fewer boards than there are material ids, so each board has a group of
    // its own and the group lines equal the summary's board count.
    EXPECT_EQ(CountLines(text, "g board_"), s.boards);
    EXPECT_EQ(CountLines(text, "v "), s.vertices);
    EXPECT_EQ(CountLines(text, "f "), s.faces);
    // Reading the file back checks the counts a second way and rejects any vertex written as an
    // infinite or NaN coordinate.
    const Mesh floor = ReadBack(out);
    EXPECT_EQ(floor.getNumVerts(), s.vertices);
    EXPECT_EQ(floor.getNumFaces(), s.faces);
    for (const Point3& p : floor.verts) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Only the floor is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Two separate processes with the same options must write byte-identical files. The seconds in the
// summary may differ between runs, but nothing in the file may.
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
    // Without this check, two empty files would pass the equality below.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, Slurp(Path("b.obj")));
}

// Within a group, every argument list after the first must give the first list's bytes. The first
// group reaches Length through the alias HexRadius and through the lower-case name, and the
// default FloorPattern is compared with the standard pattern.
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
    // One counter runs across all groups, so each run writes a file of its own; f0 is the first
    // list of the first group, Length=500.
    int n = 0;
    for (const auto& group : groups) {
        std::string reference;
        for (const auto& options : group) {
            // Appended piece by piece: GCC 12 warns falsely of overlapping copies in
            // "f" + std::to_string(n) when optimising.
            std::string name = "f";
            name += std::to_string(n++);
            name += ".obj";
            const std::string out = Path(name);
            std::vector<std::string> args = {"floor", "--out", out};
            args.insert(args.end(), options.begin(), options.end());
            Outcome run = Hostapp(args);
            ASSERT_EQ(run.status, 0) << run.err;
            // The first list of each group becomes the reference. A file that came out empty would
            // leave the reference empty, and the next file would take its place.
            if (reference.empty()) {
                reference = Slurp(out);
            } else {
                EXPECT_EQ(Slurp(out), reference) << options.back();
            }
        }
    }
    // And a different value gives a different floor.
    ASSERT_EQ(Hostapp({"floor", "--out", Path("other.obj"), "--set", "Length=300"}).status, 0);
    // f0 has Length=500, so Length=300 must give a different file; otherwise the equalities above
    // would prove nothing.
    EXPECT_NE(Slurp(Path("other.obj")), Slurp(Path("f0.obj")));
}

// The default run is the reference. Every later run only moves the boards' coordinates to another
// channel, so its file must be identical to the reference.
TEST_F(HostappTest, TextureCoordinatesComeFromTheUVChannelParameter) {
    ASSERT_EQ(Hostapp({"floor", "--out", Path("one.obj")}).status, 0);
    ASSERT_EQ(Hostapp({"floor", "--out", Path("three.obj"), "--set", "UVChannel=3"}).status, 0);
    const std::string one = Slurp(Path("one.obj"));
    // Every corner of every face names a texture vertex.
    static const std::regex mappedFace(R"(f \d+/\d+ \d+/\d+ \d+/\d+)");
    EXPECT_GT(CountLines(one, "vt "), 0);
    for (const std::string& line : Lines(one)) {
        // rfind with position 0 only matches at the start, so this tests whether the line begins
        // with "f ".
        if (line.rfind("f ", 0) == 0) {
            ASSERT_TRUE(std::regex_match(line, mappedFace)) << line;
        }
    }
    // The boards' coordinates move to channel 3, and the file follows them there; likewise to
    // channel 0, and to the channel a value outside the host's 0 to 99 is clamped to.
    EXPECT_EQ(Slurp(Path("three.obj")), one);
    // 0 and 99 are the ends of the host's range, and 150 and -3 lie outside it. Each must still
    // give the reference file.
    for (const char* channel : {"0", "99", "150", "-3"}) {
        const std::string out = Path(std::string("channel") + channel + ".obj");
        ASSERT_EQ(
            Hostapp({"floor", "--out", out, "--set", std::string("UVChannel=") + channel}).status,
            0);
        EXPECT_EQ(Slurp(out), one) << channel;
    }
}

// With no --plugin the default library is loaded. Each named release module, loaded from the
// plug-in folder, must build a byte-identical floor.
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
    // Each message only has to appear somewhere in the single stderr line. Several name just the
    // file or the parameter, so their wording beyond that is not fixed.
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
        {{"--out", Path("no/floor.obj")}, "no/floor.obj: cannot be written: the folder"},
    };
    // Every case must end with status 2, which is kExitUsage, and print nothing on stdout.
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
        // The stderr line must begin with the program's prefix.
        EXPECT_EQ(run.err.rfind("hostapp: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(Path("floor.obj")), "previous\n");
        // The folder holds bad_index.obj and floor.obj: a failed run leaves no new file behind,
        // temporary or otherwise.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
}

// With no --out the floor is still built and summarised, but the folder stays empty.
TEST_F(HostappTest, WithoutOutNothingIsWritten) {
    Outcome run = Hostapp({"floor"});
    ASSERT_EQ(run.status, 0) << run.err;
    ParseSummary(run.out);
    EXPECT_TRUE(fs::is_empty(dir));
}

// A base of two triangles sharing the edge x = 1000, the second turned up by the given angle
// about that edge.
std::string FoldedBase(float degrees) {
    // The second triangle's far edge is turned about x = 1000. At 0 degrees it lies flat at x =
    // 2000, z = 0; at 20 degrees it sits at about x = 1939.7, z = 342.0, which makes the base not
    // coplanar. The second face is a quad over vertices 2, 4, 5 and 3.
    const float a = degrees * 3.14159265f / 180.0f;
    const float x = 1000.0f + 1000.0f * std::cos(a);
    const float z = 1000.0f * std::sin(a);
    std::ostringstream s;
    s << "v 0 0 0\nv 1000 0 0\nv 1000 1000 0\nv " << x << " 0 " << z << "\nv " << x << " 1000 " << z
      << "\nf 1 2 3\nf 2 4 5 3\n";
    return s.str();
}

// The 0.5 margins let vertices lie on the outline. The column's square spans 1000 to 1600 in x and
// y, and the corner beyond 3000, 3000 lies outside the L. Every vertex must stay within 6000 by
// 5000.
TEST_F(HostappTest, TheExampleRoomGetsAFloorAroundItsColumn) {
    const std::string base = std::string(EXAMPLES_DIR) + "/l-room-with-column.obj";
    Outcome run = Hostapp({"floor", "--base", base, "--out", Path("floor.obj")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(ParseSummary(run.out).boards, 100);
    // Boards cover the L (6000 x 3000 and 3000 x 2000) but not the column's square.
    const Mesh floor = ReadBack(Path("floor.obj"));
    for (const Point3& p : floor.verts) {
        ASSERT_FALSE(p.x > 1000.5f && p.x < 1599.5f && p.y > 1000.5f && p.y < 1599.5f) << p.x;
        ASSERT_FALSE(p.x > 3000.5f && p.y > 3000.5f) << p.x << " " << p.y;
        ASSERT_TRUE(p.x > -0.5f && p.x < 6000.5f && p.y > -0.5f && p.y < 5000.5f);
    }
}

// No --answer is given, so the box is answered Cancel. The floor and render commands must both
// print the box, exit 3 (kExitCancelled) with the exact stderr line, and leave the existing file
// as it was.
TEST_F(HostappTest, ACancelledWarningIsReportedAndWritesNothing) {
    WriteFile("tilted.obj", FoldedBase(20.0f));
    WriteFile("floor.obj", "previous\n");
    for (const char* command : {"floor", "render"}) {
        SCOPED_TRACE(command);
        Outcome run = Hostapp({command, "--base", Path("tilted.obj"), "--out", Path("floor.obj")});
        // Neither success nor a usage error: a status of its own.
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out,
                  "message box: Input Mesh Warning: Invalid input mesh detected. / Plankset "
                  "requires a coplanar base object, continue?\n");
        EXPECT_EQ(run.err,
                  "hostapp: the answer to the message box was Cancel, so the modifier left the "
                  "base unchanged: no floor was built and nothing was written (--answer ok "
                  "continues)\n");
        EXPECT_EQ(Slurp(Path("floor.obj")), "previous\n");
    }
}

// Answering ok to the same tilted base goes past the warning. Stdout then holds the single box
// line, followed by a summary of more than one board.
TEST_F(HostappTest, AcceptedInputWarningBuildsAFloor) {
    WriteFile("tilted.obj", FoldedBase(20.0f));
    Outcome run = Hostapp({"floor", "--base", Path("tilted.obj"), "--answer", "ok"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CountLines(run.out, "message box: Input Mesh Warning: "), 1) << run.out;
    EXPECT_GT(ParseSummary(run.out).boards, 1);
}

// A limit of 10 lies below the default floor's board count, so the box appears. Accepting it
// builds the same number of boards as the default run, because the answer only decides whether the
// floor is kept.
TEST_F(HostappTest, BoardCountWarningIsShownAndAnswered) {
    const int defaultBoards = ParseSummary(Hostapp({"floor"}).out).boards;
    Outcome ok = Hostapp({"floor", "--set", "WarnMaxBoard=10", "--answer", "ok"});
    Outcome cancel = Hostapp({"floor", "--set", "WarnMaxBoard=10", "--answer", "cancel"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(cancel.status, 3) << cancel.err;
    for (const Outcome* run : {&ok, &cancel}) {
        const std::vector<std::string> lines = Lines(run->out);
        // The run answered ok prints the box and then the summary; the cancelled run prints only
        // the box.
        ASSERT_EQ(lines.size(), run == &ok ? 2u : 1u) << run->out;
        EXPECT_EQ(lines[0],
                  "message box: Pattern Creation Warning: More boards created than specified in "
                  "Max Boards. / Either raise the maximum, or make the boards larger / OK to "
                  "continue, or Cancel creating floor?");
    }
    EXPECT_EQ(ParseSummary(ok.out).boards, defaultBoards);
    EXPECT_NE(cancel.err.find("Cancel, so the modifier left the base unchanged"),
              std::string::npos);
}

// Beyond 65536 boards the summary still counts boards and says that they share ids, and the
// OBJ's groups, one per id, hold them all.
TEST_F(HostappTest, SummaryCountsBoardsBeyondTheMaterialIds) {
    // Scale 4.8 gives between 100000 and 150000 boards, more than the 65536 ids. The raised limit
    // keeps the board-count box from appearing, so stdout must be the summary alone.
    const std::string out = Path("floor.obj");
    Outcome run = Hostapp({"floor", "--answer", "ok", "--set", "Scale=4.8", "--set",
                           "WarnMaxBoard=100000000", "--set", "DoBevel=0", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Without a multiline flag, ^ and $ anchor to the whole output. Nothing else may be printed,
    // and the seconds must be shown with three decimals.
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
    // There is at most one group per id. Ids whose boards were all clipped away have no group, so
    // the count falls somewhat short of 65536 but must stay above 60000.
    EXPECT_LE(groups, 65536);
    EXPECT_GT(groups, 60000);
}

// --help goes to stdout and exits 0. A missing command prints the usage on stderr, and an unknown
// one gets exactly one error line; both exit 2.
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

namespace hostapp {
namespace {

// The flat default floor's bounding box is the reference. Each center transform must keep the box
// within 0.01 of it while changing the file's bytes.
TEST_F(HostappTest, CenterOptionsMoveThePatternAndKeepTheFloorOnItsBase) {
    // Flat boards: a bevel's outline may reach past the base where a turned board is cut.
    const std::vector<std::string> flat = {"--set", "DoExtrude=0", "--set", "DoBevel=0"};
    std::vector<std::string> plainArgs = {"floor", "--out", Path("plain.obj")};
    plainArgs.insert(plainArgs.end(), flat.begin(), flat.end());
    ASSERT_EQ(Hostapp(plainArgs).status, 0);
    const Mesh plain = ReadBack(Path("plain.obj"));
    const Box3 base = plain.getBoundingBox();
    // The last case applies a move, a rotation and a scale in that order, as the Center steps are
    // applied. It also uses a negative, fractional component.
    const std::vector<std::vector<std::string>> moves = {
        {"--center-move", "300,0,0"},
        {"--center-rotate", "30"},
        {"--center-scale=0.5"},
        {"--center-move", "-120.5,40,0", "--center-rotate", "90", "--center-scale", "2"},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move[0]);
        std::vector<std::string> args = {"floor", "--out", Path("moved.obj")};
        args.insert(args.end(), flat.begin(), flat.end());
        args.insert(args.end(), move.begin(), move.end());
        Outcome run = Hostapp(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const Mesh moved = ReadBack(Path("moved.obj"));
        const Box3 box = moved.getBoundingBox();
        EXPECT_NEAR(box.pmin.x, base.pmin.x, 0.01f);
        EXPECT_NEAR(box.pmin.y, base.pmin.y, 0.01f);
        EXPECT_NEAR(box.pmin.z, base.pmin.z, 0.01f);
        EXPECT_NEAR(box.pmax.x, base.pmax.x, 0.01f);
        EXPECT_NEAR(box.pmax.y, base.pmax.y, 0.01f);
        EXPECT_NEAR(box.pmax.z, base.pmax.z, 0.01f);
        EXPECT_NE(Slurp(Path("moved.obj")), Slurp(Path("plain.obj"))) << "the pattern moved";
    }
}

// Each case must fail with status 2 and a single stderr line. The cases cover too few and too many
// components, a component that is not a number, a NaN angle, a trailing letter and a missing
// value.
TEST_F(HostappTest, CenterOptionsRefuseValuesThatAreNoNumbers) {
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--center-move", "1,2"},
                                                                 {"--center-move", "1,2,3,4"},
                                                                 {"--center-move", "a,0,0"},
                                                                 {"--center-rotate", "nan"},
                                                                 {"--center-scale", "2x"},
                                                                 {"--center-scale"}}) {
        std::vector<std::string> args = {"floor"};
        args.insert(args.end(), bad.begin(), bad.end());
        Outcome run = Hostapp(args);
        EXPECT_EQ(run.status, 2) << bad[0];
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
}

// Saving the defaults writes 54 lines in CRLF line ends, with the file ending in a line break.
// Values are written with six decimals, and the last line is the warning limit of 10000.
TEST_F(HostappTest, SavedPresetOfTheDefaultsIsTheIniFileOfFiftyFourLines) {
    Outcome run = Hostapp({"floor", "--save-preset", Path("defaults.ini")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = Slurp(Path("defaults.ini"));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 54u) << text;
    for (const std::string& line : lines) EXPECT_EQ(line.back(), '\r') << line;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(lines[0], "[Params]\r");
    EXPECT_EQ(lines[1], "Length = 1000.000000\r");
    EXPECT_EQ(lines[2], "Length_L = 1\r");
    EXPECT_EQ(lines[53], "WarnMaxBoard = 10000\r");
}

// Each loaded preset must give the same bytes as the listed --set values on their own. Section and
// key names match in any case, a 0x prefix reads as hexadecimal, and an exponent is accepted.
TEST_F(HostappTest, APresetGivesTheFloorOfTheSameValuesSetByName) {
    struct Case {
        const char* name;
        std::string preset;
        std::vector<std::string> sets;
    };
    // In the second case "2,5" is not read as a number, so Length keeps its default, while the
    // Seed line after it is still applied.
    const std::vector<Case> cases = {
        {"hexadecimal seed, names in other cases", "[PARAMS]\r\nseed = 0x10\r\n", {"Seed=16"}},
        {"decimal comma gives the default", "[Params]\nLength = 2,5\nSeed = 7\n", {"Seed=7"}},
        {"exponent",
         "[Params]\nLength = 2.5e3\nFloorPattern = 8\n",
         {"Length=2500", "FloorPattern=8"}},
        {"empty file: every default", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("p.ini", c.preset);
        Outcome loaded = Hostapp({"floor", "--preset", Path("p.ini"), "--out", Path("a.obj")});
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        std::vector<std::string> args = {"floor", "--out", Path("b.obj")};
        for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
        ASSERT_EQ(Hostapp(args).status, 0);
        EXPECT_EQ(Slurp(Path("a.obj")), Slurp(Path("b.obj")));
    }
}

// Saving and then loading the preset must reproduce the floor byte for byte.
TEST_F(HostappTest, APresetSavedAndLoadedGivesTheSameFloor) {
    // Values that six decimals hold exactly: an angle is stored in radians and would not, so
    // the chevron's default angle keeps this to the other patterns.
    const std::vector<std::string> values = {"--pattern", "herringbone", "--set", "Seed=99",
                                             "--set",     "Width=150",   "--set", "GroutWidth=5"};
    std::vector<std::string> save = {"floor", "--out", Path("a.obj"), "--save-preset",
                                     Path("p.ini")};
    save.insert(save.end(), values.begin(), values.end());
    ASSERT_EQ(Hostapp(save).status, 0);
    // The preset comes first: a --set after it still wins.
    Outcome loaded = Hostapp({"floor", "--preset", Path("p.ini"), "--out", Path("b.obj")});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(Slurp(Path("a.obj")), Slurp(Path("b.obj")));
    // A --set given after --preset is applied after it, so a changed seed must give a different
    // floor.
    ASSERT_EQ(
        Hostapp({"floor", "--preset", Path("p.ini"), "--set", "Seed=98", "--out", Path("c.obj")})
            .status,
        0);
    EXPECT_NE(Slurp(Path("a.obj")), Slurp(Path("c.obj")));
}

TEST_F(HostappTest, APresetThatCannotBeReadOrWrittenIsOneLineAndStatusTwo) {
    // The cases are a missing file, an empty name inside the folder, and a save into a folder that
    // does not exist. Each must print one error line that names the path given.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"floor", "--preset", Path("missing.ini")},
             {"floor", "--preset", Path("")},
             {"floor", "--save-preset", Path("no-folder/p.ini")}}) {
        Outcome run = Hostapp(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(args.back()), std::string::npos) << run.err;
    }
    // A failed save must not create the missing folder.
    EXPECT_FALSE(fs::exists(Path("no-folder")));
}

}  // namespace
}  // namespace hostapp
