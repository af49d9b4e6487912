/*
 * Tests the message box hooks, module handles and string-table lookup. The handler and log are
 * process-wide, so the message box fixture resets both before and after each test. The
 * string-table fixture registers kTable under this program's module for each test and removes it
 * afterwards, so each test starts from the same tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "host/win32/message_box.h"
#include "host/win32/resources.h"

namespace {

// ---- Message boxes ----

class MessageBoxes : public testing::Test {
  protected:
    void SetUp() override {
        // An empty handler makes MessageBoxW fall back to its default answer, IDCANCEL.
        SetMessageBoxHandler(nullptr);
        ClearMessageBoxLog();
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        ClearMessageBoxLog();
    }
};

// The handle is only a number; MessageBoxW stores it in the record and never uses it as a window.
HWND FakeWindow(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

TEST_F(MessageBoxes, DefaultAnswerIsCancelAndEveryBoxIsLogged) {
    EXPECT_EQ(MessageBoxW(FakeWindow(0x10), L"Text\nsecond line", L"Caption",
                          MB_OKCANCEL | MB_ICONWARNING),
              IDCANCEL);
    // A null text and caption are recorded as empty strings, and the default answer still applies.
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDCANCEL);

    const std::vector<MessageBoxRecord>& log = MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].owner, FakeWindow(0x10));
    EXPECT_EQ(log[0].text, L"Text\nsecond line");
    EXPECT_EQ(log[0].caption, L"Caption");
    EXPECT_EQ(log[0].type, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_EQ(log[1].owner, nullptr);
    EXPECT_EQ(log[1].text, L"") << "a null text reads as empty";
    EXPECT_EQ(log[1].caption, L"");

    ClearMessageBoxLog();
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(MessageBoxes, HandlerChoosesTheAnswerUntilReset) {
    std::vector<std::wstring> seen;
    SetMessageBoxHandler([&](const MessageBoxRecord& box) {
        seen.push_back(box.caption);
        // Seven stands for any answer other than IDOK, to show that the handler's return value
        // comes back from MessageBoxW unchanged.
        return box.caption == L"Yes please" ? IDOK : 7;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"a", L"Yes please", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"b", L"Other", MB_OKCANCEL), 7);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Yes please", L"Other"}));
    EXPECT_EQ(MessageBoxLog().size(), 2u);

    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, L"c", L"Yes please", MB_OKCANCEL), IDCANCEL);
    // After the reset the handler is no longer called, so seen stays at two while the log still
    // grows to three.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(MessageBoxLog().size(), 3u);
}

// ---- Module handles ----

int FunctionInThisProgram() { return 1; }
int AnotherFunctionInThisProgram() { return 2; }
int dataInThisProgram = 3;

// ModuleHandleOf gives the load base that dladdr reports, so every address inside one module maps
// to the same handle.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }
// The host library is a shared object of its own.
HINSTANCE HostModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&LoadStringW)); }

TEST(ModuleHandles, OneHandlePerModule) {
    const HINSTANCE program = ThisModule();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ModuleHandleOf(reinterpret_cast<const void*>(&FunctionInThisProgram)), program);
    EXPECT_EQ(ModuleHandleOf(reinterpret_cast<const void*>(&AnotherFunctionInThisProgram)),
              program);
    EXPECT_EQ(ModuleHandleOf(&dataInThisProgram), program);

    ASSERT_NE(HostModule(), nullptr);
    EXPECT_NE(HostModule(), program);

    int onTheStack = 0;
    // A stack address lies in no loaded module, so dladdr fails and the result is null.
    EXPECT_EQ(ModuleHandleOf(&onTheStack), nullptr) << "the stack belongs to no module";
    EXPECT_EQ(DisableThreadLibraryCalls(program), TRUE);
}

// ---- String tables ----

const std::wstring kLongText(600, L'x');
// The ids ascend, so lookups take the binary search. Entry 2 is empty, entry 3 is longer than any
// buffer used here, and entry 7 holds non-ASCII characters.
const StringTableEntry kTable[] = {
    {1, L"Plankset"},
    {2, L""},
    {3, kLongText.c_str()},
    {7, L"Gr\u00F6\u00DFe \U0001F600"},
};

class StringTables : public testing::Test {
  protected:
    void SetUp() override { RegisterStringTable(&kTable, kTable, std::size(kTable)); }
    void TearDown() override { UnregisterStringTable(&kTable); }
};

TEST_F(StringTables, CopiesTheTextWithItsTerminator) {
    wchar_t buffer[512];
    std::wmemset(buffer, L'?', 512);
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 512), 8);
    EXPECT_STREQ(buffer, L"Plankset");
    // The expected 7 counts the emoji as one wchar_t, which holds where wchar_t is 32 bits wide.
    EXPECT_EQ(LoadStringW(ThisModule(), 7, buffer, 512), 7);
    EXPECT_STREQ(buffer, L"Gr\u00F6\u00DFe \U0001F600");
}

TEST_F(StringTables, LongTextIsCutToLeaveRoomForTheTerminator) {
    wchar_t buffer[513];
    std::wmemset(buffer, L'?', 513);
    // With bufferMax 512, min(600, 511) gives 511 characters, and the terminator goes at index
    // 511.
    EXPECT_EQ(LoadStringW(ThisModule(), 3, buffer, 512), 511);
    EXPECT_EQ(std::wstring(buffer), std::wstring(511, L'x'));
    EXPECT_EQ(buffer[512], L'?') << "nothing written past bufferMax";

    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Pla");
    // bufferMax 1 leaves room for the terminator only: min(8, 0) copies nothing and returns 0.
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 1), 0);
    EXPECT_STREQ(buffer, L"");
}

TEST_F(StringTables, NothingToLoadGivesZero) {
    wchar_t buffer[16];
    struct Case {
        const char* what;
        HINSTANCE module;
        UINT id;
        wchar_t* buffer;
    };
    // Every case returns 0. Any case with a buffer must also leave an empty string behind, while
    // the null buffer returns before anything is written.
    const Case cases[] = {
        {"missing entry", ThisModule(), 4, buffer},
        {"empty entry", ThisModule(), 2, buffer},
        {"module without a table", HostModule(), 1, buffer},
        {"null module", nullptr, 1, buffer},
        {"null buffer", ThisModule(), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wmemset(buffer, L'?', 16);
        EXPECT_EQ(LoadStringW(c.module, c.id, c.buffer, 16), 0);
        if (c.buffer) {
            EXPECT_EQ(buffer[0], L'\0') << "no stale text left behind";
        }
    }
}

TEST_F(StringTables, BufferMaxZeroGivesAPointerToTheTextInPlace) {
    const wchar_t* text = nullptr;
    // The pointer's address poses as the buffer; LoadStringW copies the table's own pointer into
    // it and returns the full length of 600.
    EXPECT_EQ(LoadStringW(ThisModule(), 3, reinterpret_cast<LPWSTR>(&text), 0), 600);
    EXPECT_EQ(text, kLongText.c_str()) << "the table's own text, not a copy";

    text = nullptr;
    // A missing entry has length 0 and returns before the copy, so the pointer stays null.
    EXPECT_EQ(LoadStringW(ThisModule(), 4, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(StringTables, OneTablePerModuleUntilUnregistered) {
    static const StringTableEntry kOther[] = {{1, L"other"}};
    // kOther lives in the same module as kTable, so try_emplace keeps the table already
    // registered.
    RegisterStringTable(&kOther, kOther, std::size(kOther));
    wchar_t buffer[16];
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 16), 8);
    EXPECT_STREQ(buffer, L"Plankset") << "the first registration stays";

    UnregisterStringTable(&kTable);
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 16), 0);
    // After the unregister, the same call now succeeds, because the module has no table any more.
    RegisterStringTable(&kOther, kOther, std::size(kOther));
    EXPECT_EQ(LoadStringW(ThisModule(), 1, buffer, 16), 5);
    EXPECT_STREQ(buffer, L"other");
    UnregisterStringTable(&kOther);
}

TEST(StringTableOrder, EntriesInAnyOrderAreFound) {
    // Registered under the host library's handle, the one module here without a table.
    static const StringTableEntry kUnsorted[] = {{9, L"nine"}, {2, L"two"}, {5, L"five"}};
    // These ids are out of order, so is_sorted fails and each lookup uses the linear search.
    RegisterStringTable(reinterpret_cast<const void*>(&LoadStringW), kUnsorted,
                        std::size(kUnsorted));
    wchar_t buffer[16];
    for (const StringTableEntry& e : kUnsorted) {
        EXPECT_EQ(LoadStringW(HostModule(), e.id, buffer, 16),
                  static_cast<int>(std::wcslen(e.text)));
        EXPECT_STREQ(buffer, e.text);
    }
    // Id 4 is absent from the unsorted table too, so the result is 0.
    EXPECT_EQ(LoadStringW(HostModule(), 4, buffer, 16), 0);
    UnregisterStringTable(reinterpret_cast<const void*>(&LoadStringW));
}

}  // namespace
