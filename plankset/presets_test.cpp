/*
 * Tests presets end to end through the fixture's modifier: a file-dialog handler answers each save
 * or open dialog with a path in a per-test temporary directory. The files written or read there
 * are compared byte for byte, or through the parameters they set. Cases cover the exact default
 * file, the dialog request, cancelling, which texts load and how values parse, failures that
 * change nothing, crossed pairs loaded with clamping off, the time and suspend scope of the
 * writes, a round trip, and saves that fail part way. Helpers move parameters off their defaults
 * so that a load visibly resets them.
 */
#include "plankset/presets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/refs/suspend.h"
#include "host/runtime/runtime_file.h"
#include "host/scene/core_interface.h"
#include "plankset/minmax_accessor.h"
#include "plankset/plankset_params.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

namespace fs = std::filesystem;

// The file written for a new instance, line by line, from the parameter table's defaults.
const char* const kDefaultLines[] = {
    "[Params]",
    "Length = 1000.000000",
    "Length_L = 1",
    "Length_R = 1000.000000",
    "Length_S = 0.500000",
    "Width = 70.000000",
    "Width_L = 1",
    "Width_R = 70.000000",
    "Width_S = 0.500000",
    "GroutLength = 0.200000",
    "GroutWidth = 0.200000",
    "Grout_L = 1",
    "MaxRotation = 0.000000",
    "Rotation_R = 0.000000",
    "RotationSpread = 0.500000",
    "Offset_X = 0.000000",
    "Offset_X_R = 0.000000",
    "Offset_X_S = 0.500000",
    "Offset_Y = 0.000000",
    "Offset_Y_R = 0.000000",
    "Offset_Y_S = 0.500000",
    "Offset_L = 1",
    "Tilt = 0.000000",
    "Tilt_R = 0.000000",
    "Tilt_S = 0.500000",
    "MaxOverlap = 0.000000",
    "Scale = 1.000000",
    "Seed = 12345",
    "Direction = 0.000000",
    "ObjOffsetX = 0.000000",
    "ObjOffsetY = 0.000000",
    "MinRowOffset = 0.200000",
    "UVChannel = 1",
    "FlipU = 1",
    "FlipV = 1",
    "RandomOffsetU = 1",
    "RandomOffsetV = 1",
    "DoWeld = 0",
    "Weld = 0.050000",
    "DoExtrude = 1",
    "Extrude = 1.000000",
    "DoBevel = 1",
    "Bevel = 0.500000",
    "BevelL = 1",
    "Outline = 0.500000",
    "BevelSegments = 0",
    "FloorPattern = 2",
    "ChevronAngle = 0.785398",
    "HerringboneParallels = 1",
    "BasketWeaveSubBoards = 3",
    "LiveUpdate = 1",
    "MaxRowOffset = 0.200000",
    "RowOffset_L = 1",
    "WarnMaxBoard = 10000",
};

// Builds the expected file: 54 lines, each ended by CR LF, the header plus 53 named scalar
// parameters, which are the 57 parameters less the three unnamed ones and ModifierCenter. Floats
// carry six decimals, so 0.7853982 is written 0.785398.
std::string DefaultFile() {
    std::string text;
    for (const char* line : kDefaultLines) text += std::string(line) + "\r\n";
    return text;
}

std::string ReadAll(const fs::path& p) {
    std::string bytes;
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    // Binary mode keeps line ends exactly as given, so LF-only and CR LF texts both reach the
    // loader unchanged.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

class PresetTest : public testing::ModifierFixture {
  protected:
    void SetUp() override {
        ModifierFixture::SetUp();
        // The run's random seed and the test's name keep each test's files apart; anything an
        // earlier run left is removed first.
        dir = fs::temp_directory_path() /
              ("preset_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ClearFileDialogLog();
    }
    void TearDown() override {
        // The dialog handler and write limit are reset here, so a test that stopped early does not
        // leave them for the next one.
        SetFileDialogHandler(nullptr);
        runtime::SetWriteLimit(-1);
        fs::remove_all(dir);
        ModifierFixture::TearDown();
    }

    // The next file dialog answers path (or cancels when path is empty).
    void Answer(const fs::path& path) {
        SetFileDialogHandler([path](FileDialogRequest& r) {
            // Returning false stands for a cancelled dialog, and no file name is given.
            if (path.empty()) return false;
            r.fileName = path.wstring();
            return true;
        });
    }
    void Save(const fs::path& path) {
        Answer(path);
        mod->SavePreset();
    }
    void Load(const fs::path& path) {
        Answer(path);
        mod->LoadPreset();
    }
    void LoadText(const std::string& text) {
        // Each call overwrites in.ini, so the previous input never lingers.
        WriteAll(dir / "in.ini", text);
        Load(dir / "in.ini");
    }

    // Moves every preset parameter off its default, so that a load to defaults shows.
    void SetAwayFromDefaults() {
        // Clamping is off so every moved value stays as set, even where it crosses its pair.
        testing::ClampingOff unclamped;
        for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
            // The matrix is skipped; presets never write it.
            if (BaseType(def.type) == TYPE_MATRIX3) continue;
            if (def.type == TYPE_INT || def.type == TYPE_BOOL || def.type == TYPE_RADIOBTN_INDEX) {
                // Ints move by 3 and floats by 7, so Seed becomes 12348 and Length 1007, the
                // numbers later tests check to show a load changed nothing. Unnamed parameters
                // move too, though no preset touches them.
                SetInt(def.id, def.defInt + 3);
            } else {
                Set(def.id, def.defFloat + 7.0f);
            }
        }
    }

    void ExpectAllDefaults() {
        for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
            // Only named scalars are checked, since a load skips unnamed parameters and the
            // matrix.
            if (def.intName.empty() || BaseType(def.type) == TYPE_MATRIX3) continue;
            SCOPED_TRACE(::testing::Message() << "parameter " << def.id);
            if (def.type == TYPE_INT || def.type == TYPE_BOOL || def.type == TYPE_RADIOBTN_INDEX) {
                EXPECT_EQ(GetI(def.id), def.defInt);
            } else {
                EXPECT_EQ(GetF(def.id), def.defFloat);
            }
        }
    }

    std::vector<fs::path> FilesInDir() {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename());
        return files;
    }

    fs::path dir;
};

TEST_F(PresetTest, DefaultsAreWrittenByteForByte) {
    Save(dir / "defaults.ini");
    const std::string written = ReadAll(dir / "defaults.ini");
    EXPECT_EQ(written, DefaultFile());
    // 54 lines, every one ended by CR LF, and nothing after the last.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\n') {
            ++lines;
            // i is never 0 at a newline, because the file opens with '['.
            EXPECT_EQ(written[i - 1], '\r');
        }
    }
    EXPECT_EQ(lines, 54u);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST_F(PresetTest, DialogsAskWithTheTitleFiltersAndSharedDirectory) {
    // Setting initialDir stands for a user moving to another folder in the first dialog. The log
    // keeps each request as the modifier made it, so every fileName reads empty even though the
    // handler fills it.
    SetFileDialogHandler([&](FileDialogRequest& r) {
        r.initialDir = L"/presets/here";
        r.fileName = (dir / "a.ini").wstring();
        return true;
    });
    mod->SavePreset();
    mod->LoadPreset();
    const auto& log = FileDialogLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].save);
    EXPECT_FALSE(log[1].save);
    for (const FileDialogRequest& r : log) {
        EXPECT_EQ(r.title, L"Select Ini file...");
        EXPECT_EQ(r.fileName, L"");
        EXPECT_EQ(r.parent, GetCOREInterface8()->GetMAXHWnd());
        EXPECT_EQ(r.filters,
                  (std::vector<std::wstring>{L"Ini(*.ini)", L"*.ini", L"All(*.*)", L"*.*"}));
    }
    // The directory the first dialog left is where the second starts, for every instance.
    EXPECT_EQ(log[1].initialDir, L"/presets/here");
    EXPECT_EQ(PresetDialogDirectory, L"/presets/here");
    // Resets the shared directory so later tests start from an empty one.
    PresetDialogDirectory = WStr();
}

TEST_F(PresetTest, CancelledDialogsChangeNothing) {
    SetAwayFromDefaults();
    Save(fs::path());
    // A cancelled save leaves no file at all, not even a temporary one.
    EXPECT_TRUE(FilesInDir().empty());
    WriteAll(dir / "in.ini", "");
    Load(fs::path());
    // in.ini exists and is empty, and empty text would reset every parameter, so Seed still at
    // 12348 shows the cancelled load read nothing.
    EXPECT_EQ(GetI(Seed), 12345 + 3);
}

TEST_F(PresetTest, FilesThatLoad) {
    struct Case {
        const char* name;
        std::string text;
        ParamID id;
        double expected;
    };
    const std::string h = "[Params]\r\n";
    // Section and key names ignore case. Integers saturate at 32 bits: 99999999999 and 0xFFFFFFFF
    // both exceed INT_MAX and give it. A value with anything left after the number gives the
    // default, so 12abc, 0x, 2,5 and 3.0 all do. A value of 64 characters or more gives the
    // default too: 70 ones fail, while 60 zeros and 25, 62 characters, load as 25.
    const Case cases[] = {
        {"no section", "[Other]\r\nSeed = 5\r\n", Seed, 12345},
        {"capital section, lower-case key", "[PARAMS]\nseed = 9\n", Seed, 9},
        {"hexadecimal", h + "Seed = 0x10\r\n", Seed, 16},
        {"hexadecimal capital X", h + "Seed = 0X1f\r\n", Seed, 31},
        {"trailing letters", h + "Seed = 12abc\r\n", Seed, 12345},
        {"0x alone", h + "Seed = 0x\r\n", Seed, 12345},
        {"beyond 32 bits", h + "Seed = 99999999999\r\n", Seed, INT_MAX},
        {"hexadecimal beyond 32 bits", h + "Seed = 0xFFFFFFFF\r\n", Seed, INT_MAX},
        {"below 32 bits", h + "Seed = -99999999999\r\n", Seed, INT_MIN},
        {"exponent", h + "Length = 2.5e3\r\n", Length, 2500},
        {"decimal comma", h + "Length = 2,5\r\n", Length, 1000},
        {"empty value", h + "Length =\r\n", Length, 1000},
        {"below six decimals", h + "Length = 0.0000004\r\n", Length,
         static_cast<double>(0.0000004f)},
        {"later duplicate wins", h + "Seed = 1\r\nSeed = 2\r\n", Seed, 2},
        {"byte-order mark", "\xEF\xBB\xBF" + h + "Seed = 42\r\n", Seed, 42},
        {"integer written as a float", h + "Seed = 3.0\r\n", Seed, 12345},
        {"value too long to convert", h + "Seed = " + std::string(70, '1') + "\r\n", Seed, 12345},
        {"float too long to convert", h + "Length = " + std::string(80, '2') + "\r\n", Length,
         1000},
        {"long value in UTF-8", "\xEF\xBB\xBF" + h + "Length = 1" + std::string(69, '0') + "\r\n",
         Length, 1000},
        {"just short enough", h + "Length = " + std::string(60, '0') + "25\r\n", Length, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAwayFromDefaults();
        // Every case starts away from the defaults, so a case that expects a default shows the
        // load wrote it instead of leaving the old value.
        LoadText(c.text);
        if (c.id == Seed) {
            EXPECT_EQ(static_cast<double>(GetI(c.id)), c.expected);
        } else {
            EXPECT_EQ(static_cast<double>(GetF(c.id)), c.expected);
        }
    }
}

TEST_F(PresetTest, EveryParameterIsSetOnEveryLoad) {
    // Empty text, a wrong section and a bare header all reset every named parameter, because each
    // missing key falls back to its default.
    for (const std::string text : {"", "[Other]\r\nLength = 5\r\n", "[Params]\r\n"}) {
        SCOPED_TRACE(text);
        SetAwayFromDefaults();
        LoadText(text);
        ExpectAllDefaults();
    }
    // One key present, every other parameter back at its default, not at its previous value.
    SetAwayFromDefaults();
    LoadText("[Params]\r\nWidth = 33\r\n");
    EXPECT_EQ(GetF(Width), 33.0f);
    EXPECT_EQ(GetF(Length), 1000.0f);
    EXPECT_EQ(GetI(Seed), 12345);
}

TEST_F(PresetTest, FilesThatDoNotLoadChangeNothing) {
    SetAwayFromDefaults();
    // A missing file, text that fails to convert and broken UTF-8 all stop before any parameter is
    // written, as the checks below show.
    Load(dir / "missing.ini");
    // Bytes that the system's code page cannot take: the text fails to convert.
    LoadText("[Params]\r\nSeed = 5\r\nName = \xE9\xFF\r\n");
    // Broken UTF-8 after the byte-order mark.
    LoadText("\xEF\xBB\xBF[Params]\r\nSeed = 5\xC3\r\n");
    EXPECT_EQ(GetI(Seed), 12345 + 3);
    EXPECT_EQ(GetF(Length), 1000.0f + 7.0f);
}

TEST_F(PresetTest, CrossedPairLoadsAsWrittenEvenWithTheRolloutOpen) {
    // With both rollouts open, the load must still keep the crossed values.
    mod->pblock->OpenMap(RolloutBoardSizeStandard);
    mod->pblock->OpenMap(RolloutVariationPerBoard);
    // Values are applied in the parameter table's order, not the file's, so Length_R (id 2) is
    // written after Length and Length_L and ends as the file gives it. MinRowOffset 0.9 stays
    // above MaxRowOffset 0.1 because clamping is off during the load.
    LoadText(
        "[Params]\r\nLength_L = 0\r\nLength = 100\r\nLength_R = 500\r\n"
        "Tilt = 1\r\nTilt_R = 4\r\nRowOffset_L = 0\r\nMinRowOffset = 0.9\r\nMaxRowOffset = "
        "0.1\r\n");
    EXPECT_EQ(GetF(Length), 100.0f);
    EXPECT_EQ(GetF(Length_R), 500.0f);
    EXPECT_EQ(GetF(Tilt_R), 4.0f);
    EXPECT_EQ(GetF(MinRowOffset), 0.9f);
    EXPECT_EQ(GetF(MaxRowOffset), 0.1f);
    // Clamping is back on afterwards.
    EXPECT_TRUE(theMinMaxAccessor.ClampingEnabled());
    Set(Tilt_R, 6.0f);
    // With clamping back on, 6 for Tilt_R comes out as 1, Tilt's loaded value.
    EXPECT_EQ(GetF(Tilt_R), 1.0f);
    // Closes the maps so later tests start with no UI open.
    mod->pblock->CloseAllMaps();
}

TEST_F(PresetTest, LoadWritesAtTheCurrentTimeInsideASuspendScope) {
    class Probe : public PBAccessor {
      public:
        void Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue t) override {
            time = t;
            scopes = SuspendAll::OpenScopes();
            flags = SuspendAll::InnermostFlags();
        }
        TimeValue time = -1;
        int scopes = 0;
        unsigned flags = 0;
    } probe;
    // Only this load writes Weld here, so the probe sees the load's own write; the shared
    // definition is restored before the checks.
    auto& def = const_cast<ParamDef&>(*PlanksetParamBlockDesc.GetParamDef(Weld));
    PBAccessor* saved = def.accessor;
    def.accessor = &probe;
    // 320 differs from the usual time 0, so the check shows that the load writes at the current
    // time.
    GetCOREInterface()->SetTime(320);
    LoadText("[Params]\r\nWeld = 0.5\r\n");
    GetCOREInterface()->SetTime(0);
    def.accessor = saved;
    EXPECT_EQ(probe.time, 320);
    // One scope, opened by the load itself; its flags lack the first switch, which the lock copy's
    // scope has (0x7F).
    EXPECT_EQ(probe.scopes, 1);
    EXPECT_EQ(probe.flags, 0x7Eu);  // switches two to seven
}

TEST_F(PresetTest, SaveAndLoadRestoreEveryWrittenParameter) {
    {
        testing::ClampingOff unclamped;
        // Clamping is off so unusual values, such as a negative Seed and an angle of 1e6, stay as
        // set.
        Set(Length, 1234.5678f);
        Set(Length_R, 0.0000004f);
        Set(ChevronAngle, -0.3333333f);
        Set(Direction, 1.0e6f);
        SetInt(Seed, -77);
        SetInt(FloorPattern, Hexagon);
        // The unnamed parameters get values the load must leave alone.
        SetInt(UnnamedInt11, 5);
        Set(UnnamedFloat48, 9.0f);
    }
    Matrix3 centre;
    centre.SetTrans(Point3(3.0f, 4.0f, 0.0f));
    // The matrix is outside presets too and must survive the load unchanged.
    mod->pblock->SetValue(ModifierCenter, 0, centre, 0);
    Save(dir / "round.ini");
    std::vector<float> saved;
    for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
        // Matrices are recorded as 0 only to keep the list aligned with the table.
        saved.push_back(BaseType(def.type) == TYPE_MATRIX3 ? 0.0f : GetF(def.id));
    }

    SetAwayFromDefaults();
    // Put back to their saved values, since SetAwayFromDefaults moved them and the load leaves
    // them as they are.
    SetInt(UnnamedInt11, 5);
    Set(UnnamedFloat48, 9.0f);
    Load(dir / "round.ini");
    std::size_t i = 0;
    for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
        const float before = saved[i++];
        if (def.intName.empty() || BaseType(def.type) == TYPE_MATRIX3) continue;
        SCOPED_TRACE(::testing::Message() << "parameter " << def.id);
        // Six decimals bound the absolute error at 0.0000005, plus a relative float error:
        // Length_R's 0.0000004 is written 0.000000 and loads as 0, off by 0.0000004, which is
        // within that bound.
        EXPECT_NEAR(GetF(def.id), before, 0.0000005 + static_cast<double>(std::abs(before)) * 1e-7);
    }
    EXPECT_EQ(GetF(Length_R), 0.0f) << "0.0000004 is written 0.000000";
    EXPECT_EQ(GetI(UnnamedInt11), 5);
    EXPECT_EQ(GetF(UnnamedFloat48), 9.0f);
    EXPECT_EQ(mod->pblock->GetMatrix3(ModifierCenter, 0, 0).GetTrans(), Point3(3, 4, 0));
}

TEST_F(PresetTest, FailedSaveKeepsTheOldPreset) {
    const fs::path target = dir / "keep.ini";
    WriteAll(target, "[Params]\r\nSeed = 1\r\n");
    // The device fills up part-way through the new text.
    for (long long room : {0LL, 10LL, 500LL}) {
        SCOPED_TRACE(room);
        runtime::SetWriteLimit(room);
        Save(target);
        runtime::SetWriteLimit(-1);
        EXPECT_EQ(ReadAll(target), "[Params]\r\nSeed = 1\r\n");
        // The temporary file is removed after a failed write, leaving only the original.
        EXPECT_EQ(FilesInDir(), std::vector<fs::path>{"keep.ini"}) << "no temporary file left";
    }
    // A folder that does not exist: nothing is written anywhere.
    Save(dir / "absent" / "x.ini");
    EXPECT_EQ(FilesInDir(), std::vector<fs::path>{"keep.ini"});

    // A save that was killed may have left its temporary file; the next one still succeeds.
    WriteAll(dir / "keep.ini.~0.tmp", "partial");
    // keep.ini.~0.tmp is taken, so the save moves on to the next free name and leaves the leftover
    // untouched.
    Save(target);
    EXPECT_EQ(ReadAll(target), DefaultFile());
    EXPECT_EQ(ReadAll(dir / "keep.ini.~0.tmp"), "partial");
}

TEST_F(PresetTest, TextAppliesWithoutAFile) {
    SetAwayFromDefaults();
    const std::string text = "[Params]\nSeed = 8\n";
    // Text in memory loads with LF-only lines too, and missing keys still fall back to their
    // defaults, as Length shows.
    EXPECT_TRUE(ApplyPresetText(*mod, text.data(), text.size()));
    EXPECT_EQ(GetI(Seed), 8);
    EXPECT_EQ(GetF(Length), 1000.0f);
    // PresetText writes CR LF even after loading text that used LF.
    EXPECT_EQ(PresetText(*mod).substr(0, 10), "[Params]\r\n");
}

}  // namespace
}  // namespace plankset
