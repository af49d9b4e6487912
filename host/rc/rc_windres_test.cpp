// Our compiler against the platform tool chain's resource compiler: the plug-ins' scripts
// (and the dialog manager's test script) compiled by both must give the same bytes for every
// dialog template, bitmap and file resource. Skipped where that compiler is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/rc/rc_codegen.h"
#include "host/rc/rc_parser.h"

namespace {

namespace fs = std::filesystem;

// A resource's type or name as the .res file writes it: a number, or upper-case text.
using Key = std::pair<std::u32string, std::u32string>;

// Encodes a number the same way ReadRes does, as "#" followed by one character whose code equals
// the number, so both sides build equal map keys; a name numbered 101 becomes "#" plus the
// character with code 101.
std::u32string KeyOf(const hostrc::ResourceName& n) {
    return n.isNumber ? U"#" + std::u32string(1, static_cast<char32_t>(n.number)) : n.text;
}

// The resources of a .res file: a header (data size, header size, type, name, ...) before
// each resource's data, everything on 4-byte boundaries.
std::map<Key, std::vector<std::uint8_t>> ReadRes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into memory; every field read below is little-endian.
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
    };
    const auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    std::map<Key, std::vector<std::uint8_t>> out;
    std::size_t i = 0;
    while (i + 8 <= b.size()) {
        // Each entry starts with its data size and then its header size, which counts everything
        // up to the data, padding included; the data is taken from i + headerSize, not from where
        // the name ended.
        const std::uint32_t dataSize = dword(i);
        const std::uint32_t headerSize = dword(i + 4);
        std::size_t at = i + 8;
        const auto nameOrNumber = [&]() {
            std::u32string s;
            // 0xFFFF marks a numeric id in the next word; otherwise the text runs in 16-bit units
            // up to a zero unit, and each unit becomes one character.
            if (word(at) == 0xFFFF) {
                s = U"#" + std::u32string(1, static_cast<char32_t>(word(at + 2)));
                at += 4;
                return s;
            }
            for (; word(at) != 0; at += 2) s += static_cast<char32_t>(word(at));
            at += 2;
            return s;
        };
        std::u32string type = nameOrNumber();
        std::u32string name = nameOrNumber();
        // Entries without data are left out of the map.
        if (dataSize > 0) {
            out[{type, name}] =
                std::vector<std::uint8_t>(b.begin() + static_cast<long>(i + headerSize),
                                          b.begin() + static_cast<long>(i + headerSize + dataSize));
        }
        // The next entry begins at the next 4-byte boundary: i = 0, headerSize 32 and dataSize 6
        // give (38 + 3) & ~3 = 40.
        i = (i + headerSize + dataSize + 3) & ~std::size_t{3};
    }
    return out;
}

class Windres : public testing::TestWithParam<const char*> {};

TEST_P(Windres, GivesTheSameBytesAsOurCompiler) {
    const std::string windres = WINDRES_PATH;
    if (windres.empty()) GTEST_SKIP() << "the tool chain's resource compiler is not installed";
    const fs::path script = fs::path(PROJECT_SOURCE) / GetParam();
    // The process id in the name keeps overlapping runs of the test from writing the same file.
    const fs::path res = fs::temp_directory_path() / ("windres_" + script.stem().string() + "_" +
                                                      std::to_string(getpid()) + ".res");
    // Each path is single-quoted for the shell; -I adds the script's folder so its includes
    // resolve, and -O res asks for a .res file.
    const std::string command = "'" + windres + "' -I '" + script.parent_path().string() +
                                "' -O res '" + script.string() + "' '" + res.string() + "'";
    // std::system returns a wait status here, so the test checks both that the process exited
    // normally and that its exit code was zero.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const auto theirs = ReadRes(res);
    fs::remove(res);

    const hostrc::ParseResult ours = hostrc::ParseResourceFile(script);
    ASSERT_FALSE(ours.error) << ours.error->ToString();
    std::size_t compared = 0;
    for (const hostrc::DialogResource& d : ours.script.dialogs) {
        // Dialogs are looked up under the numeric type 5 and compared with the template bytes our
        // code generator builds.
        const auto found = theirs.find({U"#\x5", KeyOf(d.name)});
        ASSERT_NE(found, theirs.end()) << "dialog " << d.name.number;
        EXPECT_EQ(hostrc::DialogTemplateBytes(d), found->second) << "dialog " << d.name.number;
        ++compared;
    }
    for (const hostrc::DataResource& r : ours.script.data) {
        // Other resources carry their own type key, and their bytes are compared as our parser
        // stored them.
        const auto found = theirs.find({KeyOf(r.type), KeyOf(r.name)});
        ASSERT_NE(found, theirs.end()) << "resource " << r.name.number;
        EXPECT_EQ(r.bytes, found->second) << "resource " << r.name.number;
        ++compared;
    }
    // Resources that only the other compiler produced are not checked; this line stops a script
    // that yields nothing from passing unchecked.
    EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Windres,
                         testing::Values("plankset/resources/plankset.rc",
                                         "tombola/resources/tombola.rc",
                                         "host/win32/testdata/dialogs.rc"),
                         [](const auto& test) { return fs::path(test.param).stem().string(); });

}  // namespace
