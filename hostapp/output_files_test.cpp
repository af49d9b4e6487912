/*
 * Tests OutputFiles in the fixture's folder dir. They check that targets change only at Commit,
 * that an uncommitted set keeps its targets and removes its temporaries, that Check gives each
 * unwritable path its reason, and that SIGINT or SIGTERM during a write leaves no temporary.
 */
#include "hostapp/output_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "hostapp/testing/hostapp_fixture.h"

namespace hostapp {
namespace {

namespace fs = std::filesystem;
using testing::HostappTest;
using testing::Slurp;

class OutputFilesTest : public HostappTest {
  protected:
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The folder's file names, sorted, so that any leftover temporary shows up as an extra name in
    // the comparisons.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OutputFilesTest, AllReplaceTheirTargetsOnlyAtCommit) {
    Write(Path("a.obj"), "old a\n");
    std::string error;
    {
        OutputFiles files;
        Write(files.Add(Path("a.obj")), "new a\n");
        Write(files.Add(Path("b.png")), "new b\n");
        // Before Commit the temporary holds the new text while the target keeps its old one.
        EXPECT_EQ(Slurp(Path("a.obj")), "old a\n");
        ASSERT_TRUE(files.Commit(error)) << error;
    }
    EXPECT_EQ(Slurp(Path("a.obj")), "new a\n");
    EXPECT_EQ(Slurp(Path("b.png")), "new b\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.obj", "b.png"}));

    // Not committed: the temporaries go, the targets stay.
    {
        OutputFiles files;
        // The closing brace runs the destructor, whose Discard removes this temporary and leaves
        // a.obj as committed before.
        Write(files.Add(Path("a.obj")), "newer a\n");
    }
    EXPECT_EQ(Slurp(Path("a.obj")), "new a\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.obj", "b.png"}));
}

TEST_F(OutputFilesTest, PathsThatCannotBeWrittenAreNamedWithTheReason) {
    fs::create_directories(dir / "folder");
    Write(Path("file"), "x");
    struct Case {
        std::string path;
        std::string error;
    };
    // One case for each refusal in Check, each matched word for word against its message.
    const Case cases[] = {
        {Path("missing/x.obj"), Path("missing/x.obj") + ": cannot be written: the folder " +
                                    Path("missing") + " does not exist"},
        {Path("folder"), Path("folder") + ": cannot be written: it is a folder"},
        {Path("file/x.obj"),
         Path("file/x.obj") + ": cannot be written: " + Path("file") + " is not a folder"},
        {Path("folder/"), Path("folder/") + ": cannot be written: not a file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(OutputFiles::Check(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_TRUE(OutputFiles::Check(Path("new.obj"), error)) << error;
    // An existing plain file passes, since Commit's rename replaces it.
    EXPECT_TRUE(OutputFiles::Check(Path("file"), error)) << error;  // replaced
}

TEST_F(OutputFilesTest, ASignalDuringTheWriteLeavesNoTemporary) {
    for (int sig : {SIGINT, SIGTERM}) {
        const std::string target = Path("floor.obj");
        // The block runs in a child process. The raise reaches the handler that Add installed
        // through Track, which unlinks the temporary and dies of the same signal, so the parent
        // sees KilledBySignal(sig).
        EXPECT_EXIT(
            {
                OutputFiles files;
                Write(files.Add(target), "half a floor");
                std::raise(sig);
            },
            ::testing::KilledBySignal(sig), "");
        EXPECT_EQ(Names(), std::vector<std::string>{}) << sig;
    }
}

}  // namespace
}  // namespace hostapp
