// Extended dialog templates and resources read from files: what the parser keeps, the bytes
// the compiler lays out, and what the compiled resources of this test program give back
// through FindResourceW.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/rc/rc_codegen.h"
#include "host/rc/rc_parser.h"
#include "host/win32/controls.h"
#include "host/win32/dialog.h"
#include "host/win32/resources.h"
#include "host/win32/window.h"

namespace {

namespace fs = std::filesystem;
// Path given to the parser as the name of each inline script: file names such as logo.bmp resolve
// against its directory, and error texts quote it, as the DuplicateDialog case shows.
const fs::path kInlineScript = fs::path(RC_TESTDATA_DIR) / "inline.rc";

// Parses text held in memory as if it came from kInlineScript, so no script file is read.
hostrc::ParseResult Parse(std::string_view text) {
    return hostrc::ParseResourceText(text, kInlineScript);
}

// Whole file as raw bytes; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// Bits the parser gives each control below by default; NOT WS_VISIBLE in a statement removes the
// second one.
constexpr std::uint32_t kChildVisible = WS_CHILD | WS_VISIBLE;

TEST(DialogParse, HeaderOptionsAndEveryControlForm) {
    const hostrc::ParseResult result = Parse(R"(
        #include <windows.h>
        #define IDD_PANEL 120
        #define IDB_PICTURE 103
        IDD_PANEL DIALOGEX 1, 2, 108, 50, 77
        STYLE DS_SETFONT | WS_CHILD
            | WS_VISIBLE
        EXSTYLE WS_EX_CONTROLPARENT
        CAPTION "Title"
        FONT 8, "MS Sans Serif", 0, 0, 0x1
        BEGIN
            RTEXT "Width", -1, 5, 5, 40, 9
            LTEXT "Left", 10, 1, 1, 2, 2, SS_NOTIFY | WS_GROUP
            CTEXT "Centre", 11, 1, 1, 2, 2, SS_NOTIFY
            CONTROL "", 1001, "CustEdit", WS_TABSTOP, 46, 4, 37, 10
            CONTROL "Push", 1002, "button", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP,
                    5, 20, 40, 10, WS_EX_STATICEDGE
            CONTROL IDB_PICTURE, 1007, "Static", SS_BITMAP | SS_NOTIFY | SS_SUNKEN, 2, 150, 213, 36
            CONTROL "Hidden", 1003, "Static", NOT WS_VISIBLE | SS_LEFT, 0, 0, 1, 1
            AUTORADIOBUTTON "Always", 1056, 20, 7, 38, 10
            AUTORADIOBUTTON "Manually", 1057, 20, 18, 44, 10, NOT WS_TABSTOP
            GROUPBOX "Frame", -1, 2, 2, 213, 54
            PUSHBUTTON "Go", 1001, 12, 14, 64, 15
            AUTOCHECKBOX "Check", 1020, 5, 132, 40, 10
            COMBOBOX 1012, 51, 7, 50, 30, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP
            EDITTEXT 1030, -3, 0, 30, 10
        END)");
    ASSERT_FALSE(result.error) << result.error->ToString();
    ASSERT_EQ(result.script.dialogs.size(), 1u);
    const hostrc::DialogResource& d = result.script.dialogs[0];
    EXPECT_TRUE(d.name.isNumber);
    EXPECT_EQ(d.name.number, 120u);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.width, d.height}), (std::vector<int>{1, 2, 108, 50}));
    // 77 is the optional fifth header number after x, y, width and height.
    EXPECT_EQ(d.helpId, 77u);
    // CAPTION adds the caption style to a written style; FONT is DS_SETFONT.
    EXPECT_EQ(d.style, DS_SETFONT | WS_CHILD | WS_VISIBLE | WS_CAPTION);
    EXPECT_EQ(d.exStyle, WS_EX_CONTROLPARENT);
    EXPECT_EQ(d.caption, U"Title");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, U"MS Sans Serif");
    // Charset is the fifth FONT argument, 0x1; the weight and italic arguments before it are both
    // 0.
    EXPECT_EQ(d.charset, 1);

    // One row per control in script order; ordinals 0x80, 0x81, 0x82 and 0x85 are the predefined
    // Button, Edit, Static and ComboBox classes that the typed statements resolve to.
    struct Expected {
        unsigned classOrdinal;  // 0: a class named by its text, which CONTROL keeps in upper case
        const char32_t* className;
        bool titleIsOrdinal;
        const char32_t* title;
        std::uint32_t id;
        std::uint32_t style;
        std::uint32_t exStyle;
        int x, y, width, height;
    };
    // The id -1 is stored as 0xFFFFFFFF. CONTROL keeps even "button" as upper-case text, not as
    // the 0x80 ordinal. NOT removes a bit the statement would add, as WS_TABSTOP on Manually
    // shows; EDITTEXT's defaults add ES_LEFT, WS_BORDER and WS_TABSTOP; the repeated id 1001 is
    // accepted.
    const Expected expected[] = {
        {0x82, U"", false, U"Width", 0xFFFFFFFF, kChildVisible | SS_RIGHT | WS_GROUP, 0, 5, 5, 40,
         9},
        // A written style replaces the default one but keeps the statement's type bits.
        {0x82, U"", false, U"Left", 10, kChildVisible | SS_LEFT | SS_NOTIFY | WS_GROUP, 0, 1, 1, 2,
         2},
        {0x82, U"", false, U"Centre", 11, kChildVisible | SS_CENTER | SS_NOTIFY, 0, 1, 1, 2, 2},
        {0, U"CUSTEDIT", false, U"", 1001, kChildVisible | WS_TABSTOP, 0, 46, 4, 37, 10},
        {0, U"BUTTON", false, U"Push", 1002,
         kChildVisible | BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP, WS_EX_STATICEDGE, 5, 20, 40,
         10},
        {0, U"STATIC", true, U"", 1007, kChildVisible | SS_BITMAP | SS_NOTIFY | SS_SUNKEN, 0, 2,
         150, 213, 36},
        {0, U"STATIC", false, U"Hidden", 1003, WS_CHILD | SS_LEFT, 0, 0, 0, 1, 1},
        {0x80, U"", false, U"Always", 1056, kChildVisible | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 20,
         7, 38, 10},
        {0x80, U"", false, U"Manually", 1057, kChildVisible | BS_AUTORADIOBUTTON, 0, 20, 18, 44,
         10},
        {0x80, U"", false, U"Frame", 0xFFFFFFFF, kChildVisible | BS_GROUPBOX, 0, 2, 2, 213, 54},
        {0x80, U"", false, U"Go", 1001, kChildVisible | BS_PUSHBUTTON | WS_TABSTOP, 0, 12, 14, 64,
         15},
        {0x80, U"", false, U"Check", 1020, kChildVisible | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 5, 132,
         40, 10},
        {0x85, U"", false, U"", 1012, kChildVisible | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0, 51,
         7, 50, 30},
        {0x81, U"", false, U"", 1030, kChildVisible | ES_LEFT | WS_BORDER | WS_TABSTOP, 0, -3, 0,
         30, 10},
    };
    // Matching sizes first keeps the indexed loop inside both arrays.
    ASSERT_EQ(d.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const hostrc::DialogControl& c = d.controls[i];
        const Expected& e = expected[i];
        // The ordinal is compared only for ordinal classes; for those the text must be empty,
        // since the expected row holds U"".
        EXPECT_EQ(c.className.isOrdinal, e.classOrdinal != 0);
        if (e.classOrdinal != 0) {
            EXPECT_EQ(c.className.ordinal, e.classOrdinal);
        }
        EXPECT_EQ(c.className.text, e.className);
        EXPECT_EQ(c.title.isOrdinal, e.titleIsOrdinal);
        if (e.titleIsOrdinal) {
            // 103 is IDB_PICTURE: a CONTROL title written as a defined number becomes a resource
            // ordinal rather than text.
            EXPECT_EQ(c.title.ordinal, 103u);
        }
        EXPECT_EQ(c.title.text, e.title);
        EXPECT_EQ(c.id, e.id);
        // Styles print in hex so a differing bit is easy to spot.
        EXPECT_EQ(c.style, e.style) << std::hex << c.style << " vs " << e.style;
        EXPECT_EQ(c.exStyle, e.exStyle);
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.width, c.height}),
                  (std::vector<int>{e.x, e.y, e.width, e.height}));
    }
}

TEST(DialogParse, WithoutStyleTheDialogIsAPopupAndTheNameMayBeText) {
    // No STYLE, CAPTION or FONT lines, and a name that is not a number.
    const hostrc::ParseResult result = Parse("Panel DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n");
    ASSERT_FALSE(result.error) << result.error->ToString();
    const hostrc::DialogResource& d = result.script.dialogs.at(0);
    EXPECT_FALSE(d.name.isNumber);
    // A textual name is kept in upper case, like CONTROL class names.
    EXPECT_EQ(d.name.text, U"PANEL");
    EXPECT_EQ(d.style, WS_POPUP | WS_BORDER | WS_SYSMENU);
    EXPECT_FALSE(d.hasFont);
}

// The extended layout written out by hand from its definition, for a dialog with one
// control of each name form.
TEST(DialogBytes, FollowTheExtendedTemplateLayout) {
    hostrc::DialogResource d;
    d.x = 1;
    d.y = -2;
    d.width = 100;
    d.height = 50;
    d.style = DS_SETFONT | WS_CHILD;
    d.hasFont = true;
    d.pointSize = 8;
    d.face = U"A";
    hostrc::DialogControl text;
    text.className = {true, 0x82, {}};
    text.title = {false, 0, U"\U0001F600"};  // a surrogate pair in UTF-16
    text.id = 0xFFFFFFFF;
    text.style = WS_CHILD;
    text.width = 3;
    text.height = 4;
    hostrc::DialogControl picture;
    picture.className = {false, 0, U"Sp"};
    picture.title = {true, 103, {}};
    picture.id = 7;
    d.controls = {text, picture};

    // Worked offsets: the header takes 26 bytes through position and size, 6 more for the empty
    // menu, class and title, 6 for the font numbers and 4 for the face, ending at 42, so 2 padding
    // bytes put the first control at 44. That control ends at 80, already aligned, so the second
    // needs none. Style DS_SETFONT | WS_CHILD is 0x40000040, written low byte first; y -2 is
    // 0xFFFE; U+1F600 becomes the UTF-16 pair D83D DE00.
    const std::vector<std::uint8_t> expected = {
        1,    0,    0xFF, 0xFF,                 // version, signature
        0,    0,    0,    0,                    // help id
        0,    0,    0,    0,                    // extended style
        0x40, 0,    0,    0x40,                 // style
        2,    0,                                // control count
        1,    0,    0xFE, 0xFF, 100, 0, 50, 0,  // x, y, cx, cy
        0,    0,    0,    0,    0,   0,         // menu, class, title: none
        8,    0,    0,    0,    0,   1,         // point size, weight, italic, charset
        'A',  0,    0,    0,                    // face
        0,    0,                                // padding to 4 bytes (offset 44)
        0,    0,    0,    0,    0,   0, 0,  0,  // help id, extended style
        0,    0,    0,    0x40,                 // style
        0,    0,    0,    0,    3,   0, 4,  0,  // x, y, cx, cy
        0xFF, 0xFF, 0xFF, 0xFF,                 // id -1
        0xFF, 0xFF, 0x82, 0,                    // class: the Static ordinal
        0x3D, 0xD8, 0x00, 0xDE, 0,   0,         // title U+1F600
        0,    0,  // no creation data (ends at offset 80, a 4-byte boundary)
        0,    0,    0,    0,    0,   0, 0,  0, 0, 0, 0, 0,  // help id, extended style, style
        0,    0,    0,    0,    0,   0, 0,  0,              // x, y, cx, cy
        7,    0,    0,    0,                                // id
        'S',  0,    'p',  0,    0,   0,                     // class by name
        0xFF, 0xFF, 103,  0,                                // title: resource 103
        0,    0,                                            // no creation data
    };
    // The whole vector is compared, so an extra or missing padding byte fails the test.
    EXPECT_EQ(hostrc::DialogTemplateBytes(d), expected);
}

TEST(DataResources, BitmapLosesItsFileHeaderOthersStayByteForByte) {
    const hostrc::ParseResult result = Parse(R"(
        #define IDB_LOGO 200
        IDB_LOGO BITMAP "logo.bmp"
        253 Maxscript "script.ms"
        script Maxscript DISCARDABLE "script.ms"
        7 RCDATA "data.bin"
        255 "quoted type" "data.bin"
        254 Maxscript
        BEGIN
            "ab", 0x0D0A, 1L, -1
        END)");
    ASSERT_FALSE(result.error) << result.error->ToString();
    const auto& data = result.script.data;
    // Six entries in script order: each statement above except the #define adds one.
    ASSERT_EQ(data.size(), 6u);
    const std::vector<std::uint8_t> bmp = FileBytes(fs::path(RC_TESTDATA_DIR) / "logo.bmp");
    const std::vector<std::uint8_t> script = FileBytes(fs::path(RC_TESTDATA_DIR) / "script.ms");
    const std::vector<std::uint8_t> bin = FileBytes(fs::path(RC_TESTDATA_DIR) / "data.bin");

    // BITMAP is type ordinal 2 and RCDATA below is 10; custom type names are kept upper-case,
    // spaces included.
    EXPECT_EQ(data[0].type, (hostrc::ResourceName{true, 2, {}}));
    EXPECT_EQ(data[0].name, (hostrc::ResourceName{true, 200, {}}));
    // 14 bytes is the BMP file header, which a bitmap resource does not keep.
    EXPECT_EQ(data[0].bytes, std::vector<std::uint8_t>(bmp.begin() + 14, bmp.end()));
    EXPECT_EQ(data[1].type, (hostrc::ResourceName{false, 0, U"MAXSCRIPT"}));
    EXPECT_EQ(data[1].bytes, script);
    // DISCARDABLE is accepted; the entry still lands in the table, with its name upper-cased.
    EXPECT_EQ(data[2].name, (hostrc::ResourceName{false, 0, U"SCRIPT"}));
    EXPECT_EQ(data[3].type, (hostrc::ResourceName{true, 10, {}}));
    EXPECT_EQ(data[3].bytes, bin);
    EXPECT_EQ(data[4].type, (hostrc::ResourceName{false, 0, U"QUOTED TYPE"}));
    // The inline block packs values without padding: the string gives its bytes with no
    // terminator, a plain number is 16 bits little-endian (0x0D0A gives 0A 0D, -1 gives FF FF) and
    // an L suffix makes it 32 bits.
    EXPECT_EQ(data[5].bytes,
              (std::vector<std::uint8_t>{'a', 'b', 0x0A, 0x0D, 1, 0, 0, 0, 0xFF, 0xFF}));
}

// One malformed script with the 1-based line and exact message the parser must report.
struct ErrorCase {
    const char* name;
    std::string_view script;
    int line;
    const char* message;
};

const ErrorCase kErrors[] = {
    {"MissingFile", "1 Maxscript \"absent.ms\"\n", 1, "cannot open file 'absent.ms'"},
    {"NotABitmap", "1 BITMAP \"script.ms\"\n", 1, "'script.ms' is not a BMP file"},
    {"DuplicateDialog", "1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n", 4,
     "duplicate resource '1' (first defined at " RC_TESTDATA_DIR "/inline.rc:1)"},
    {"HeaderTooShort", "1 DIALOGEX 0, 0, 1\nBEGIN\nEND\n", 1,
     "expected x, y, width, height [, help id] after DIALOGEX"},
    {"UnknownControl", "1 DIALOGEX 0,0,1,1\nBEGIN\n  SLIDER 1, 0, 0, 1, 1\nEND\n", 3,
     "unexpected 'SLIDER' in dialog template"},
    {"TooFewArguments", "1 DIALOGEX 0,0,1,1\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1\nEND\n", 3,
     "too few arguments for LTEXT"},
    {"UnknownStyleName", "1 DIALOGEX 0,0,1,1\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1, SS_BOGUS\nEND\n",
     3, "undefined name 'SS_BOGUS'"},
    {"DanglingBar", "1 DIALOGEX 0,0,1,1\nSTYLE WS_CHILD |\nBEGIN\nEND\n", 2,
     "expected a style after '|'"},
    {"CoordinateTooLarge", "1 DIALOGEX 0,0,1,1\nBEGIN\n  LTEXT \"a\", 1, 40000, 0, 1, 1\nEND\n", 3,
     "dialog coordinate 40000 is out of range"},
    {"ClassNotText", "1 DIALOGEX 0,0,1,1\nBEGIN\n  CONTROL \"a\", 1, 5, 0, 0, 0, 1, 1\nEND\n", 3,
     "expected a string literal"},
};

class ResourceErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ResourceErrors, NameTheLineAndProblem) {
    const hostrc::ParseResult result = Parse(GetParam().script);
    // Without an error the line and message below could not be read, so the test stops here.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, GetParam().line);
    EXPECT_EQ(result.error->message, GetParam().message);
}

// Each instance is named after its case, so a failure names the script that broke.
INSTANTIATE_TEST_SUITE_P(Scripts, ResourceErrors, testing::ValuesIn(kErrors),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- The resources compiled into this test program from testdata/linked.rc ----

HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

// Copies the bytes of a resource of this program: LoadResource gives the handle, LockResource its
// address and SizeofResource the count. Callers check that the resource was found before calling.
std::vector<std::uint8_t> ResourceBytes(HRSRC resource) {
    const auto* data =
        static_cast<const std::uint8_t*>(LockResource(LoadResource(ThisModule(), resource)));
    return std::vector<std::uint8_t>(data, data + SizeofResource(ThisModule(), resource));
}

TEST(LinkedResources, FoundByNumberTextAndHashNumberWithoutCase) {
    const std::vector<std::uint8_t> script = FileBytes(fs::path(RC_TESTDATA_DIR) / "script.ms");
    // Type names match in any case, and the name may be the ordinal or its "#253" text form; all
    // six lookups must give the script file's bytes.
    for (LPCWSTR type : {L"Maxscript", L"MAXSCRIPT", L"maxscript"}) {
        // The cast gives both list elements the same type, which the braced range needs to deduce
        // one element type.
        for (LPCWSTR name : {static_cast<LPCWSTR>(MAKEINTRESOURCEW(253)), L"#253"}) {
            HRSRC found = FindResourceW(ThisModule(), name, type);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(ResourceBytes(found), script);
        }
    }
    const std::vector<std::uint8_t> bmp = FileBytes(fs::path(RC_TESTDATA_DIR) / "logo.bmp");
    HRSRC bitmap = FindResourceW(ThisModule(), MAKEINTRESOURCEW(200), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    // The linked bitmap lacks the 14-byte file header too, matching what the parser keeps.
    EXPECT_EQ(ResourceBytes(bitmap), std::vector<std::uint8_t>(bmp.begin() + 14, bmp.end()));
}

TEST(LinkedResources, AbsentOnesAreNullWithTheReason) {
    // Cleared first, so the codes checked below come from these lookups.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(ThisModule(), MAKEINTRESOURCEW(252), L"Maxscript"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A known name under an unknown type reports the type, not the name.
    EXPECT_EQ(FindResourceW(ThisModule(), MAKEINTRESOURCEW(253), L"Other"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // A null module gives no resource; no error code is checked for it.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(253), L"Maxscript"), nullptr);
    // Null resource handles are answered with a size of zero and no data.
    EXPECT_EQ(SizeofResource(ThisModule(), nullptr), 0u);
    EXPECT_EQ(LoadResource(ThisModule(), nullptr), nullptr);
}

TEST(LinkedResources, TheDialogBuildsWithItsControls) {
    // A class named CustEdit with only the default window procedure, enough for a control of that
    // class to be created.
    WNDCLASSW custom{};
    custom.lpfnWndProc = DefWindowProcW;
    custom.lpszClassName = L"CustEdit";
    RegisterClassW(&custom);  // may already exist from another test of this program
    // The template makes a child window, which needs a parent.
    EXPECT_EQ(CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(101), nullptr, nullptr, 0),
              nullptr);
    // A visible Static window serves as the parent the template needs.
    HWND panel = CreateWindowExW(0, L"Static", L"", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(101), panel, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    wchar_t text[64];
    GetWindowTextW(dialog, text, 64);
    // The caption holds the word END inside a string, which must not end the dialog block.
    EXPECT_STREQ(text, L"Not the end: END");
    HWND check = GetDlgItem(dialog, 1002);
    ASSERT_NE(check, nullptr);
    GetClassNameW(check, text, 64);
    EXPECT_STREQ(text, L"Button");
    // BS_TYPEMASK keeps just the button type bits, so other style bits cannot affect the check.
    EXPECT_EQ(GetWindowLongW(check, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_AUTOCHECKBOX));
    EXPECT_NE(GetDlgItem(dialog, 1001), nullptr);
    // Destroying the parent also destroys the child dialog, so nothing outlives the test.
    DestroyWindow(panel);
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
