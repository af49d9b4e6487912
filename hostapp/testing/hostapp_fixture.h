// Running the host program as a separate process, as a user runs it, on the plug-in modules
// of this build: a fixture with a fresh folder for each test and helpers to read what came out.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostapp/obj_io.h"

namespace hostapp::testing {

namespace fs = std::filesystem;

// status is the program's exit code, or -1 when it did not exit normally, for example when killed
// by a signal.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps s in single quotes for a POSIX shell; each quote inside becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A missing file yields an empty string, because the failed stream copies nothing.
inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A trailing newline adds no empty last line.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// PLUGIN_DIR wins when set and not empty. Otherwise the plugins folder beside the host binary's
// directory is used: /b/bin/hostapp gives /b/bin/../plugins.
inline fs::path PluginDir() {
    if (const char* dir = std::getenv("PLUGIN_DIR"); dir && *dir) return dir;
    return fs::path(HOSTAPP_PATH).parent_path() / ".." / "plugins";
}

class HostappTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random number and the test name keep concurrent runs, even of the same test, in
        // separate folders.
        dir = fs::temp_directory_path() /
              ("hostapp_e2e_" + std::to_string(std::random_device{}()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each argument is quoted, so spaces and quotes reach the program unchanged. Stdin comes from
    // /dev/null, so the program never waits on input.
    Outcome Hostapp(const std::vector<std::string>& args) {
        // Appended piece by piece: GCC 12 warns falsely of overlapping copies in
        // " " + std::string when optimising.
        std::string command = Quote(HOSTAPP_PATH);
        for (const std::string& a : args) {
            command += ' ';
            command += Quote(a);
        }
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        command += " >";
        command += Quote(out.string());
        command += " 2>";
        command += Quote(err.string());
        command += " </dev/null";
        Outcome outcome;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, so it is decoded here.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = Slurp(out);
        outcome.err = Slurp(err);
        // The capture files are removed so the folder holds only what the test and the program
        // wrote.
        fs::remove(out);
        fs::remove(err);
        return outcome;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // The numbers of the summary line, which must be the last line of stdout.
    struct Summary {
        int boards = -1, vertices = -1, faces = -1;
    };
    // With no multiline flag, $ matches only at the end of input, so the summary must be the final
    // line with its newline. A mismatch records a non-fatal failure and leaves every field at -1.
    static Summary ParseSummary(const std::string& out) {
        static const std::regex line(
            R"((?:^|\n)boards (\d+), vertices (\d+), faces (\d+), seconds \d+\.\d{3}\n$)");
        std::smatch m;
        Summary s;
        EXPECT_TRUE(std::regex_search(out, m, line)) << out;
        if (!m.empty()) {
            s.boards = std::stoi(m[1]);
            s.vertices = std::stoi(m[2]);
            s.faces = std::stoi(m[3]);
        }
        return s;
    }

    // A read failure is recorded as non-fatal, and the mesh is returned as it stands.
    static Mesh ReadBack(const std::string& path) {
        Mesh mesh;
        std::string error;
        EXPECT_TRUE(ReadObjFile(path, mesh, error)) << error;
        return mesh;
    }

    static int CountLines(const std::string& text, const std::string& prefix) {
        int n = 0;
        // rfind(prefix, 0) == 0 tests only for a prefix at the start of the line.
        for (const std::string& l : Lines(text)) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    fs::path dir;
};

}  // namespace hostapp::testing
