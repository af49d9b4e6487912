// The compiler as the build uses it: the hostrc program on fixture scripts, and the table
// that add_rc_resources compiled into this test program, read back through LoadStringW.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/win32/resources.h"

namespace {

namespace fs = std::filesystem;

// Fixture directory from a macro the build defines; the hostrc runs below take their input scripts
// from here.
const fs::path kTestData = RC_TESTDATA_DIR;

// The texts of testdata/linked.rc as the generated table must hold them.
struct LinkedString {
    UINT id;
    const wchar_t* text;
};
// Ids 3 and 25 are left out on purpose and checked below as a missing and an empty entry. In entry
// 24, \a ends at once and the octal escape \001 takes at most three digits, so both halves keep a
// literal '7' after the control character.
const LinkedString kLinkedStrings[] = {
    {1, L"Plankset"},
    {2, L"second table"},
    {16, L"hex id"},
    {17, L"derived id"},
    {20, L"line\nnext\ttab\\slash\"quote"},
    {21, L"say \"hi\""},
    {22, L"first half, second half"},
    {23, L"Gr\u00F6\u00DFe \u2013 \u6728 \U0001F600 \U0001F600"},
    // A control character followed by a digit: the escape must not absorb the digit.
    {24, L"bell\a7 and \0017"},
    {31, L"nested header"},
    {40, L"defined in the script"},
};

// Passing the address of this very function makes ModuleHandleOf answer for the test program's own
// image, not for a library it has loaded.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

TEST(LinkedStringTable, RegisteredUnderTheModuleAtLoad) {
    for (const LinkedString& expected : kLinkedStrings) {
        SCOPED_TRACE(expected.id);
        wchar_t buffer[512];
        const int length = LoadStringW(ThisModule(), expected.id, buffer, 512);
        EXPECT_EQ(std::wstring(buffer), expected.text);
        // The expected count is wcslen of the same literal, so both sides count in the same
        // wchar_t units, without the terminator.
        EXPECT_EQ(length, static_cast<int>(std::wcslen(expected.text)));
    }
    wchar_t buffer[512];
    // An entry whose text is empty reads back exactly like an id that has none: zero characters.
    EXPECT_EQ(LoadStringW(ThisModule(), 25, buffer, 512), 0) << "the empty entry";
    EXPECT_EQ(LoadStringW(ThisModule(), 3, buffer, 512), 0) << "no entry";
}

TEST(PluginStringTable, RegisteredWhileTheLibraryIsLoaded) {
    // Loading the library is what registers its table; dlerror explains a failed load.
    void* library = dlopen(RC_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The exported anchor gives an address inside the plug-in's image, which must map to a handle
    // other than the test program's.
    const HINSTANCE plugin = ModuleHandleOf(dlsym(library, "RcTestPluginAnchor"));
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(plugin, ThisModule());

    wchar_t buffer[64];
    // 16 is the length of "from the plug-in"; 8 below is the length of "Plankset"; both are kept
    // under id 1 of their own module.
    EXPECT_EQ(LoadStringW(plugin, 1, buffer, 64), 16);
    EXPECT_STREQ(buffer, L"from the plug-in");
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 64), 8) << "each module reads its own table";
    EXPECT_STREQ(buffer, L"Plankset");

    ASSERT_EQ(dlclose(library), 0);
    // After dlclose the old handle reads as zero characters.
    EXPECT_EQ(LoadStringW(plugin, 1, buffer, 64), 0) << "unregistered when unloaded";
}

// Runs hostrc and collects what it reports.
struct HostRcRun {
    // Exit code of hostrc, or -1 when it did not exit normally.
    int status;
    std::string errors;
};

class HostRc : public testing::Test {
  protected:
    void SetUp() override {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name and the process id keep concurrent runs apart; removing first clears
        // what an interrupted run left.
        dir = fs::temp_directory_path() / ("hostrc_test_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    HostRcRun RunHostRc(const std::string& arguments) const {
        const fs::path errors = dir / "stderr.txt";
        // HOSTRC_PATH is a string literal joined with the neighbouring quote literals; stderr goes
        // to a file so it can be compared exactly.
        const std::string command =
            "'" HOSTRC_PATH "' " + arguments + " 2>'" + errors.string() + "'";
        const int raw = std::system(command.c_str());
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        // std::system returns a wait status; WIFEXITED and WEXITSTATUS turn it into the exit code.
        return HostRcRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in "'" + p.string()
    // when optimising.
    static std::string Quoted(const fs::path& p) {
        std::string quoted(1, '\'');
        quoted.append(p.string());
        quoted.push_back('\'');
        return quoted;
    }

    fs::path dir;
};

TEST_F(HostRc, WritesTheTableAndSucceeds) {
    const fs::path output = dir / "linked_rc.cpp";
    const HostRcRun run = RunHostRc(Quoted(kTestData / "linked.rc") + " " + Quoted(output));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("RegisterStringTable"), std::string::npos);
    // Each byte must be below 0x80: WideLiteral's escaping keeps the generated source ASCII even
    // for entry 23.
    for (char c : text.str()) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "output is ASCII";
}

TEST_F(HostRc, SyntaxErrorGivesFileLineMessageAndStatusOne) {
    const fs::path input = kTestData / "syntax_error.rc";
    const fs::path output = dir / "syntax_error_rc.cpp";
    const HostRcRun run = RunHostRc(Quoted(input) + " " + Quoted(output));
    EXPECT_EQ(run.status, 1);
    // The path appears as given on the command line, then the 1-based line of the fault.
    EXPECT_EQ(run.errors, input.string() + ":5: expected a string literal after string id 1\n");
    // hostrc returns before opening its output when parsing fails, so no file is left behind.
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(HostRc, MissingInputAndBadUsage) {
    const fs::path input = dir / "absent.rc";
    const HostRcRun missing = RunHostRc(Quoted(input) + " " + Quoted(dir / "out.cpp"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, input.string() + ": cannot open file\n");

    // One argument is a usage error: status 2, reported before any file is opened.
    const HostRcRun usage = RunHostRc(Quoted(input));
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("usage: hostrc input.rc output.cpp"), std::string::npos);
}

}  // namespace
