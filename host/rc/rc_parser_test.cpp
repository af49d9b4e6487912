/*
 * Drives the resource-script parser through table-driven GoogleTest suites. Each case in
 * kStringCases is a script given as text that must parse cleanly into a fixed, id-ordered list of
 * string entries. Each case in kErrorCases must be rejected with an exact file, line and message,
 * and must leave no strings behind. Both tables go through Parse, which places the text beside the
 * fixtures so its #include lines resolve there. A last test reads real fixture files from disk,
 * including one that does not exist.
 */
#include "host/rc/rc_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::pair<unsigned, std::u32string>>;

// Scripts given as text read as if they lay beside the fixtures, so they can include them.
const std::filesystem::path kInlineScript = std::filesystem::path(RC_TESTDATA_DIR) / "inline.rc";

// The text is parsed as if it were the file kInlineScript, which need not exist; only its folder
// matters, because quoted #include names such as "linked_ids.h" resolve against it.
hostrc::ParseResult Parse(std::string_view text) {
    return hostrc::ParseResourceText(text, kInlineScript);
}

// Flattens the entries to (id, text) pairs so a whole table can be compared with one EXPECT_EQ.
// The order is kept as the parser returned it, so the comparison also checks that entries are
// sorted by id.
Strings StringsOf(const hostrc::ResourceScript& script) {
    Strings out;
    for (const hostrc::StringResource& s : script.strings) out.emplace_back(s.id, s.text);
    return out;
}

// One successful parse: name becomes the test's suffix, so it must be a valid, unique identifier.
struct StringCase {
    const char* name;
    std::string_view script;
    Strings expected;  // in id order
};

// Expected lists are written in id order whatever the script order. For example, in
// DefinedNamesAndConstantExpressions A is 0x10 = 16, B is (A + 2) = 18, C is A|1 = 17, 2*3+1 is 7,
// -(-8) is 8, the L suffix leaves 5, and the continued SPLIT is 40. These sort to 5, 7, 8, 16, 17,
// 18, 40. In Escapes, "\0101" yields "\b1" because an octal escape takes at most three digits.
const StringCase kStringCases[] = {
    {"BothEntryFormsAndBothBlockForms",
     R"(STRINGTABLE
        BEGIN
            1 "a"
            2, "b"
            3 ""
        END
        STRINGTABLE DISCARDABLE LANGUAGE 9, 1
        {
            4 "c"
        })",
     {{1, U"a"}, {2, U"b"}, {3, U""}, {4, U"c"}}},
    {"EntriesFromAllTablesSortedById",
     R"(STRINGTABLE BEGIN 9 "z" 3 "c" END
        stringtable begin 5 "e" end)",
     {{3, U"c"}, {5, U"e"}, {9, U"z"}}},
    {"DefinedNamesAndConstantExpressions",
     R"(#define A 0x10
        #define B (A + 2) /* a comment after the value */
        #define C A|1 // and another
        #define LONG_SUFFIX 5L
        #define SPLIT \
            40
        STRINGTABLE
        BEGIN
            A "a"
            B "b"
            C "c"
            2*3+1 "d"
            -(-8) "e"
            LONG_SUFFIX "f"
            SPLIT "g"
        END)",
     {{5, U"f"}, {7, U"d"}, {8, U"e"}, {16, U"a"}, {17, U"c"}, {18, U"b"}, {40, U"g"}}},
    {"NamesFromIncludedHeadersNotFromTheirCommentsOrCode",
     R"(#include "linked_ids.h"
        STRINGTABLE BEGIN IDS_PLAIN "p" IDS_NESTED "n" IDS_DERIVED "d" END)",
     {{1, U"p"}, {17, U"d"}, {31, U"n"}}},
    {"Escapes",
     R"(STRINGTABLE
        BEGIN
            1 "a\nb\tc\\d\"e\rf\ag\'"
            2 "\x41\x0042\101\0101"
        END)",
     {{1, U"a\nb\tc\\d\"e\rf\ag'"}, {2, U"ABA\b1"}}},
    {"DoubledQuotes",
     R"(STRINGTABLE BEGIN 1 "say ""hi""" 2 """" 3 "a""b" END)",
     {{1, U"say \"hi\""}, {2, U"\""}, {3, U"a\"b"}}},
    {"AdjacentLiteralsJoin",
     R"(STRINGTABLE
        BEGIN
            1 "ab" "cd"
              "ef"
            2 L"wide" "narrow"
        END)",
     {{1, U"abcdef"}, {2, U"widenarrow"}}},
    {"NonAsciiTextSurvives",
     R"(STRINGTABLE
        BEGIN
            1 "Größe – 木 😀"
            2 "\xD83D\xDE00 joined from UTF-16"
            3 "\x00e9"
        END)",
     {{1, U"Gr\u00F6\u00DFe \u2013 \u6728 \U0001F600"},
      {2, U"\U0001F600 joined from UTF-16"},
      {3, U"\u00E9"}}},
    {"Comments",
     R"(// STRINGTABLE BEGIN 9 "line comment" END
        /* STRINGTABLE BEGIN
           9 "block comment with a " quote
        END */
        STRINGTABLE /* inside */ BEGIN
            1 "a // not a comment" // a comment
            2 /* between */ "b /* nor this */"
        END)",
     {{1, U"a // not a comment"}, {2, U"b /* nor this */"}}},
    {"OtherStatementsAreSkipped",
     R"(#include "linked_ids.h"
        #include "winres.h"
        #ifdef NEVER_DEFINED
        #pragma code_page(65001)
        #endif
        LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
        STRINGTABLE BEGIN 1 "before" END
        IDD_PANEL DIALOGEX 0, 0, 108, 50
        STYLE DS_SETFONT | DS_FIXEDSYS |
              WS_CHILD
            | WS_VISIBLE
        CAPTION "STRINGTABLE BEGIN 9 ""x"" END"
        FONT 8, "MS Sans Serif", 0, 0, 0x1
        BEGIN
            LTEXT "End", IDC_STATIC, 5, 5, 40, 9
            CONTROL "", 1001, "CustEdit", WS_TABSTOP, 46, 4, 37, 10
        END
        102 DIALOG 0, 0, 10, 10 { }
        200 BITMAP "logo.bmp"
        201 ICON DISCARDABLE res\app.ico
        253 Maxscript "script.ms"
        254 Maxscript BEGIN "data", 1, 2 END
        255 "QUOTEDTYPE" "data.bin"
        IDR_MENU MENU
        BEGIN
            POPUP "&File"
            BEGIN
                MENUITEM "E&xit", 40001
            END
        END
        1 TEXTINCLUDE
        BEGIN
            "linked_ids.h\0"
        END
        VS_VERSION_INFO VERSIONINFO
         FILEVERSION 1,0,0,1
         FILEFLAGSMASK 0x3fL
        BEGIN
            BLOCK "StringFileInfo"
            BEGIN
                VALUE "FileDescription", "Test"
            END
        END
        STRINGTABLE BEGIN 2 "after" END)",
     {{1, U"before"}, {2, U"after"}}},
    {"IncludedScriptFragmentsAreRead",
     R"(#include "extra.rc2"
        STRINGTABLE BEGIN 1 "main" END)",
     {{1, U"main"}, {7, U"from the fragment"}}},
    {"ByteOrderMarkAndCrLf",
     "\xEF\xBB\xBFSTRINGTABLE\r\nBEGIN\r\n    1 \"a\"\r\nEND\r\n",
     {{1, U"a"}}},
};

class StringTableParse : public testing::TestWithParam<StringCase> {};

// The streamed ToString runs only when the assertion fails, that is, only when error is set, so
// dereferencing it there cannot touch an empty optional.
TEST_P(StringTableParse, GivesTheEntries) {
    const hostrc::ParseResult result = Parse(GetParam().script);
    ASSERT_FALSE(result.error) << result.error->ToString();
    EXPECT_EQ(StringsOf(result.script), GetParam().expected);
}

// The lambda names each instance after its case name, so a failure report reads like
// Scripts/StringTableParse.Escapes rather than a bare index.
INSTANTIATE_TEST_SUITE_P(Scripts, StringTableParse, testing::ValuesIn(kStringCases),
                         [](const auto& test) { return std::string(test.param.name); });

// One rejected script. line is 1-based, and file is compared by name only, without its folder.
struct ErrorCase {
    const char* name;
    std::string_view script;
    const char* file;  // the file named in the message
    int line;
    const char* message;
};

const ErrorCase kErrorCases[] = {
    {"TextMissing", "STRINGTABLE\nBEGIN\n    1\n    2 \"b\"\nEND\n", "inline.rc", 3,
     "expected a string literal after string id 1"},
    {"IdMissing", "STRINGTABLE\nBEGIN\n    \"b\"\nEND\n", "inline.rc", 3,
     "expected a string id before the text"},
    {"UndefinedName", "STRINGTABLE\nBEGIN\n    IDS_MISSING \"x\"\nEND\n", "inline.rc", 3,
     "undefined name 'IDS_MISSING'"},
    {"NameWithoutNumber", "#define FLAG\nSTRINGTABLE BEGIN FLAG \"x\" END\n", "inline.rc", 2,
     "'FLAG' is not a numeric constant"},
    {"DuplicateId", "STRINGTABLE BEGIN\n1 \"a\"\nEND\nSTRINGTABLE BEGIN\n1 \"b\"\nEND\n",
     "inline.rc", 5, "duplicate string id 1 (first defined at " RC_TESTDATA_DIR "/inline.rc:2)"},
    {"IdTooLarge", "STRINGTABLE BEGIN\n65536 \"a\"\nEND\n", "inline.rc", 2,
     "string id 65536 is out of range (0 to 65535)"},
    {"IdNegative", "#define IDC_STATIC (-1)\nSTRINGTABLE BEGIN\nIDC_STATIC \"a\"\nEND\n",
     "inline.rc", 3, "string id -1 is out of range (0 to 65535)"},
    {"UnterminatedString", "STRINGTABLE BEGIN\n1 \"a\n2 \"b\"\nEND\n", "inline.rc", 2,
     "unterminated string literal"},
    {"UnknownEscape", "STRINGTABLE BEGIN\n1 \"a\\qb\"\nEND\n", "inline.rc", 2,
     "unknown escape sequence '\\q'"},
    {"UnpairedSurrogate", "STRINGTABLE BEGIN\n1 \"\\xD800\"\nEND\n", "inline.rc", 2,
     "unpaired surrogate in string literal"},
    {"Nul", "STRINGTABLE BEGIN\n1 \"a\\0b\"\nEND\n", "inline.rc", 2,
     "NUL character in string literal"},
    {"TableWithoutEnd", "STRINGTABLE\nBEGIN\n1 \"a\"\n", "inline.rc", 2,
     "STRINGTABLE block without END"},
    {"TableWithoutBegin", "STRINGTABLE\n1 \"a\"\n", "inline.rc", 2,
     "expected BEGIN after STRINGTABLE"},
    {"StrayEnd", "STRINGTABLE BEGIN 1 \"a\" END\nEND\n", "inline.rc", 2, "'END' without BEGIN"},
    {"UnterminatedComment", "STRINGTABLE BEGIN 1 \"a\" END\n/* no end\n\n", "inline.rc", 2,
     "unterminated comment"},
    {"MissingInclude", "\n#include \"nothere.h\"\n", "inline.rc", 2,
     "cannot open include file 'nothere.h'"},
    {"ErrorInIncludedFragment", "#include \"broken_part.rc2\"\n", "broken_part.rc2", 4,
     "unterminated string literal"},
    {"InvalidUtf8", "STRINGTABLE BEGIN\n1 \"\xFF\"\nEND\n", "inline.rc", 2, "invalid UTF-8"},
    {"TypeMissing", "STRINGTABLE BEGIN 1 \"a\" END\nIDD_PANEL\n", "inline.rc", 2,
     "expected a resource type after 'IDD_PANEL'"},
    {"UnknownDialogOption", "1 DIALOGEX 0, 0, 10, 10\nSTYLE 0\nBOGUS 1\nBEGIN\nEND\n", "inline.rc",
     3, "unexpected 'BOGUS' in dialog options"},
    {"DialogBlockWithoutEnd", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n",
     "inline.rc", 2, "BEGIN without matching END"},
    // A custom resource that forgot its data must not swallow the next statement.
    {"CustomResourceWithoutData", "253 Maxscript\nSTRINGTABLE BEGIN 1 \"a\" END\n", "inline.rc", 1,
     "expected BEGIN ... END block or a file name for the 'Maxscript' resource"},
    {"CustomResourceBeforeDialog", "253 Maxscript\nIDD_X DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n",
     "inline.rc", 1, "expected BEGIN ... END block or a file name for the 'Maxscript' resource"},
    {"BitmapWithoutFile", "200 BITMAP\n", "inline.rc", 1,
     "expected a file name for the BITMAP resource"},
};

class ParseErrors : public testing::TestWithParam<ErrorCase> {};

// Checks every part of the diagnostic separately, so a failure shows which part differs.
TEST_P(ParseErrors, NameTheFileLineAndProblem) {
    const ErrorCase& c = GetParam();
    const hostrc::ParseResult result = Parse(c.script);
    ASSERT_TRUE(result.error);
    // Only the file-name component is compared, because the diagnostic's file may carry the folder
    // it was resolved in, as the full path inside the DuplicateId message shows.
    EXPECT_EQ(std::filesystem::path(result.error->file).filename(), c.file);
    EXPECT_EQ(result.error->line, c.line);
    EXPECT_EQ(result.error->message, c.message);
    // A rejected script must not leak entries parsed before the fault. TextMissing, for instance,
    // fails after no complete entry, while DuplicateId fails after one table has already been
    // read.
    EXPECT_TRUE(result.script.strings.empty());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ParseErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Covers the path-based entry point: a real fixture whose includes resolve on disk, and a path
// that cannot be opened.
TEST(ParseResourceFile, ReadsTheFileAndReportsOneThatIsMissing) {
    const hostrc::ParseResult linked =
        hostrc::ParseResourceFile(std::filesystem::path(RC_TESTDATA_DIR) / "linked.rc");
    ASSERT_FALSE(linked.error) << linked.error->ToString();
    // The count of 12 is fixed by the contents of the linked.rc fixture and whatever it includes.
    EXPECT_EQ(linked.script.strings.size(), 12u);

    const std::string missing = RC_TESTDATA_DIR "/missing.rc";
    const hostrc::ParseResult result = hostrc::ParseResourceFile(missing);
    ASSERT_TRUE(result.error);
    // A file that cannot be opened is a whole-file problem, so its line is 0 and ToString drops
    // the line part, giving "path: cannot open file". The path appears exactly as it was passed
    // in.
    EXPECT_EQ(result.error->ToString(), missing + ": cannot open file");
}

}  // namespace
