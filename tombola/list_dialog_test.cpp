// The map's published interface, its script bridge and the list dialog that the embedded
// script builds, driven as a user would through the toolkit stand-in.
#include "tombola/list_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "host/scene/bitmap_texture.h"
#include "host/scene/plugin_library.h"
#include "host/script/maxscript.h"
#include "host/script/script_runtime.h"
#include "host/script/toolkit.h"
#include "host/win32/message_box.h"
#include "host/win32/win32.h"
#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

using testing::FlatTexmap;

using testing::TestMaterial;

class ListDialogTest : public testing::MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        ClearScriptErrorReports();
        ClearMessageBoxLog();
        toolkit::SetModifierKeys(0);
        toolkit::SetOpenFileHandler([this](const toolkit::OpenFileRequest& r) {
            lastRequest = r;
            std::optional<std::vector<std::wstring>> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
    }
    void TearDown() override {
        toolkit::SetOpenFileHandler(nullptr);
        toolkit::SetModifierKeys(0);
        MapFixture::TearDown();
        collect_garbage();
    }

    // Presses "Manage Textures": the dialog opens; the driver of its form.
    toolkit::Driver Open() {
        map->ShowListDialog();
        auto forms = toolkit::OpenForms();
        EXPECT_FALSE(forms.empty());
        form = forms.empty() ? nullptr : forms.back();
        return toolkit::Driver(form);
    }
    // Files the next open-file dialog answers with.
    void Choose(std::vector<std::wstring> files) { answers.push_back(std::move(files)); }
    void Cancel() { answers.push_back(std::nullopt); }

    // Adds bitmaps through the dialog.
    void AddFiles(toolkit::Driver& d, std::vector<std::wstring> files) {
        Choose(std::move(files));
        d.PressButton(L"Add Bitmaps");
    }
    std::vector<std::wstring> FileNames() {
        std::vector<std::wstring> names;
        for (int i = 0; i < pb->Count(param::submaps); ++i) {
            auto* bm = dynamic_cast<BitmapTex*>(pb->GetTexmap(param::submaps, 0, i));
            names.push_back(bm ? bm->GetMapName().str() : L"?");
        }
        return names;
    }
    std::vector<int> Probabilities() {
        std::vector<int> p;
        for (int i = 0; i < pb->Count(param::probability); ++i)
            p.push_back(pb->GetInt(param::probability, 0, i));
        return p;
    }
    std::vector<int> OnOff() {
        std::vector<int> p;
        for (int i = 0; i < pb->Count(param::submap_on); ++i)
            p.push_back(pb->GetInt(param::submap_on, 0, i));
        return p;
    }
    // Makes the map reachable from scripts as the global testMap.
    void PublishMap() {
        init_MAXScript();
        globals->put(Name::intern(L"testMap"),
                     NewValue<GlobalThunk>(MAXClass::make_wrapper_for(map)));
    }

    std::deque<std::optional<std::vector<std::wstring>>> answers;
    toolkit::OpenFileRequest lastRequest;
    toolkit::Object* form = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Function publishing

TEST_F(ListDialogTest, InterfaceIsTheMapItselfForItsIdOnly) {
    BaseInterface* fpi = map->GetInterface(TOMBOLA_MAP_INTERFACE);
    EXPECT_EQ(fpi, static_cast<ITombolaMap*>(map));
    // First word matching, second not: the host's answer (none).
    EXPECT_EQ(map->GetInterface(Interface_ID(0x2d5d2030, 0x45c54489)), nullptr);
    EXPECT_EQ(map->GetDesc(), &TombolaMapInterfaceDesc);
    EXPECT_EQ(map->GetDescByID(TOMBOLA_MAP_INTERFACE), &TombolaMapInterfaceDesc);
    EXPECT_EQ(map->GetDescByID(Interface_ID(1, 2)), &FPInterface::nullInterface);

    // The description, as the library built it from its tag list.
    const FPInterfaceDesc& d = TombolaMapInterfaceDesc;
    EXPECT_EQ(d.internal_name, L"ITombolaMap");
    EXPECT_TRUE(d.parseError.empty());
    EXPECT_EQ(d.cd, GetTombolaMapDesc());
    ASSERT_EQ(d.props.size(), 1u);
    EXPECT_EQ(d.props[0].internalName, L"ListView");
    EXPECT_EQ(d.props[0].getter, 0);
    EXPECT_EQ(d.props[0].setter, 1);
    EXPECT_EQ(d.props[0].type, 64);
    // The class descriptor lists it.
    ASSERT_EQ(GetTombolaMapDesc()->NumInterfaces(), 1);
    EXPECT_EQ(GetTombolaMapDesc()->GetInterfaceAt(0), &TombolaMapInterfaceDesc);
}

TEST_F(ListDialogTest, DispatchGetsAndSetsListView) {
    init_MAXScript();
    Value* s = make_heap_permanent(NewValue<Array>());
    FPParams params;
    params.params.Append(FPValue(TYPE_VALUE, s));
    FPValue result;
    EXPECT_EQ(map->_dispatch_fn(1, 0, result, &params), FPS_OK);
    EXPECT_EQ(map->listViewValue, s);
    EXPECT_EQ(map->_dispatch_fn(0, 0, result, nullptr), FPS_OK);
    EXPECT_EQ(result.type, 64);
    EXPECT_EQ(result.v, s);
    // undefined is stored as null; the value it replaced is not released.
    params.params[0].v = undefined;
    EXPECT_EQ(map->_dispatch_fn(1, 0, result, &params), FPS_OK);
    EXPECT_EQ(map->listViewValue, nullptr);
    EXPECT_TRUE(s->permanent);
    // Other ids change nothing.
    map->listViewValue = s;
    EXPECT_EQ(map->_dispatch_fn(2, 0, result, &params), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(map->_dispatch_fn(-1, 0, result, &params), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(map->listViewValue, s);
    // A set without a parameter meets the table's range check.
    FPParams none;
    EXPECT_THROW(map->_dispatch_fn(1, 0, result, &none), TabOutOfRangeException);
    map->listViewValue = nullptr;
    make_collectable(s);
}

TEST_F(ListDialogTest, ScriptsReachListViewAsAProperty) {
    PublishMap();
    Value* s = make_heap_permanent(NewValue<Array>());
    map->listViewValue = s;
    EXPECT_EQ(ScriptRuntime::Execute(L"testMap.ListView"), s);
    EXPECT_EQ(ScriptRuntime::Execute(L"testMap.listview = undefined; testMap.ListView"), undefined);
    EXPECT_EQ(map->listViewValue, nullptr);
    ScriptRuntime::Execute(L"testMap.ListView = #(1, 2)");
    ASSERT_NE(map->listViewValue, nullptr);
    EXPECT_EQ(map->listViewValue->ToString(), L"#(1, 2)");
    map->listViewValue = nullptr;
    make_collectable(s);
}

TEST_F(ListDialogTest, ParametersAreLiveArraysForScripts) {
    PublishMap();
    ScriptRuntime::Execute(
        L"append testMap.submaps (BitmapTex filename:\"a.png\")\n"
        L"append testMap.submaps (BitmapTex filename:\"b.png\")");
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"a.png", L"b.png"}));
    // The map's update grew the other tables.
    EXPECT_EQ(Probabilities().size(), 2u);
    ScriptRuntime::Execute(L"testMap.probability[2] = 7; testMap.submap_on[1] = false");
    EXPECT_EQ(Probabilities()[1], 7);
    EXPECT_EQ(OnOff()[0], 0);
    EXPECT_EQ(ScriptRuntime::Execute(L"testMap.probability[2] + testMap.submaps.count")->ToString(),
              L"9");
    ScriptRuntime::Execute(L"deleteItem testMap.submaps 1");
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"b.png"}));
    EXPECT_THROW(ScriptRuntime::Execute(L"testMap.probability[5]"), ScriptError);
}

TEST_F(ListDialogTest, AWrapperOfADeletedMapIsAScriptErrorNotACrash) {
    PublishMap();
    map->DeleteThis();
    map = nullptr;
    try {
        ScriptRuntime::Execute(L"testMap.submaps");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.message, L"Attempt to access deleted scene object");
    }
}

// ---------------------------------------------------------------------------------------------
// The bridge

TEST_F(ListDialogTest, NullArgumentReturnsNullWithoutLoading) {
    scriptLoaded = false;
    const auto executed = ExecuteLog().size();
    EXPECT_EQ(CallScriptFunction(L"fn_From_Cpp_ShowTombo_Dialog", nullptr, true), nullptr);
    EXPECT_EQ(ExecuteLog().size(), executed);
    EXPECT_FALSE(scriptLoaded);
}

TEST_F(ListDialogTest, TheScriptRunsOnceAndAgainAfterAFailure) {
    scriptLoaded = false;
    ClearQuietErrorLog();
    const auto executed = ExecuteLog().size();
    // A failing run (the engine stops it early) leaves the flag down...
    const long long limit = ScriptRuntime::StepLimit();
    ScriptRuntime::SetStepLimit(3);
    EXPECT_EQ(CallScriptFunction(L"noSuchFunction", undefined, false), nullptr);
    ScriptRuntime::SetStepLimit(limit);
    EXPECT_FALSE(scriptLoaded);
    ASSERT_EQ(ExecuteLog().size(), executed + 1);
    EXPECT_FALSE(ExecuteLog().back().succeeded);
    EXPECT_EQ(QuietErrorLog().size(), 1u);
    // ... and the next call runs the whole text again, as the embedded form of the call.
    CallScriptFunction(L"noSuchFunction", undefined, false);
    EXPECT_TRUE(scriptLoaded);
    ASSERT_EQ(ExecuteLog().size(), executed + 2);
    EXPECT_TRUE(ExecuteLog().back().succeeded);
    EXPECT_FALSE(ExecuteLog().back().olderForm);
    EXPECT_EQ(ExecuteLog().back().scriptSource, 2);
    // Then never again.
    map->ShowListDialog();
    map->ShowListDialog();
    EXPECT_EQ(ExecuteLog().size(), executed + 2);
}

TEST_F(ListDialogTest, TheEmbeddedTextIsTheResource) {
    DWORD size = 0;
    const char* data = nullptr;
    ASSERT_TRUE(LoadScriptResource(size, data));
    std::string text(data, size);
    EXPECT_GT(size, 10000u);
    EXPECT_NE(text.back(), '\0');
    // CR LF line ends throughout, 8-bit text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r') << "line end at byte " << i;
        }
    }
    // Every function the map and the dialog rely on, in the order the script defines them.
    const char* names[] = {"struct TombolaListView",
                           "fn getStruct",
                           "fn getTexture",
                           "fn Kvtomb_GetUserFileSelection",
                           "fn Kvtomb_AddColumns",
                           "fn Kvtomb_PopulateList",
                           "fn Kvtomb_evAddBitmap",
                           "fn Kvtomb_evRemoveBitmap",
                           "fn Kvtomb_evReloadBitmaps",
                           "fn Kvtomb_evShowNubSelection",
                           "fn Kvtomb_evNUDTextEntered",
                           "fn Kvtomb_evNUDMouseDown",
                           "fn Kvtomb_evNUDMouseMove",
                           "fn Kvtomb_evToggleOnOff",
                           "fn Kvtomb_evListViewMouseDown",
                           "fn Kvtomb_evListViewMouseUp",
                           "fn Kvtomb_evFormClosed",
                           "fn Kvtomb_GenerateBitmapButtons",
                           "fn Kvtomb_GenerateDataView",
                           "fn Kvtomb_GenerateListView",
                           "fn fn_From_Cpp_ShowTombo_Dialog",
                           "fn fn_From_Cpp_UpdateTombo_Dialog",
                           "fn fn_From_Cpp_CloseTombo_Dialog"};
    std::size_t at = 0;
    for (const char* n : names) {
        std::size_t found = text.find(n, at);
        ASSERT_NE(found, std::string::npos) << n;
        at = found;
    }
}

TEST_F(ListDialogTest, UnknownFunctionCallsNothingAndReportsNothing) {
    const long long calls = ScriptRuntime::NativeCalls();
    EXPECT_EQ(CallScriptFunction(L"fn_No_Such_Entry", undefined, true), nullptr);
    EXPECT_EQ(ScriptRuntime::NativeCalls(), calls);
    EXPECT_TRUE(ScriptErrorReports().empty());
}

TEST_F(ListDialogTest, AScriptErrorIsReportedUnderTheDialogsCaption) {
    // An entry that is not a bitmap has no file name: filling the rows fails.
    SetSubmaps({new FlatTexmap(AColor(1, 0, 0, 1))});
    map->ShowListDialog();
    EXPECT_EQ(map->listViewValue, nullptr);
    ASSERT_EQ(ScriptErrorReports().size(), 1u);
    EXPECT_EQ(ScriptErrorReports()[0].caption, L"Tombo BitmapList");
    EXPECT_NE(ScriptErrorReports()[0].text.find(L"Unknown property"), std::wstring::npos)
        << ScriptErrorReports()[0].text;
    EXPECT_TRUE(toolkit::OpenForms().empty());
}

TEST_F(ListDialogTest, OpenAndCloseThroughTheMap) {
    map->ShowListDialog();  // loads the script first, if no test has
    map->CloseListDialog();
    collect_garbage();
    const std::size_t before = live_value_count();

    toolkit::Driver d = Open();
    EXPECT_EQ(d.Title(), L"Manage Textures");
    ASSERT_NE(map->listViewValue, nullptr);
    EXPECT_TRUE(map->listViewValue->permanent);
    EXPECT_EQ(map->listViewValue->TypeName(), L"TombolaListView");

    map->CloseListDialog();
    EXPECT_EQ(map->listViewValue, nullptr);
    EXPECT_FALSE(toolkit::IsFormOpen(form));
    // The struct, the form and its controls all go.
    collect_garbage();
    EXPECT_EQ(live_value_count(), before);
}

TEST_F(ListDialogTest, ClosedByTheUserTheMapForgetsTheDialog) {
    toolkit::Driver d = Open();
    Value* s = map->listViewValue;
    d.CloseForm();
    EXPECT_EQ(map->listViewValue, nullptr);
    // The struct stays protected: the map let go of it without releasing it.
    EXPECT_TRUE(s->permanent);
    // Later changes of the table, and taking the map off its last material, call no script.
    const long long calls = ScriptRuntime::NativeCalls();
    SetSubmaps({new FlatTexmap(AColor(1, 0, 0, 1))});
    auto* material = new TestMaterial(map);
    material->TakeMapOff();
    material->DeleteThis();
    EXPECT_EQ(ScriptRuntime::NativeCalls(), calls);
    make_collectable(s);
}

TEST_F(ListDialogTest, TakingTheMapOffItsLastMaterialClosesTheDialog) {
    auto* first = new TestMaterial(map);
    auto* second = new TestMaterial(map);
    Open();
    first->TakeMapOff();
    EXPECT_NE(map->listViewValue, nullptr);
    EXPECT_TRUE(toolkit::IsFormOpen(form));
    second->TakeMapOff();
    EXPECT_EQ(map->listViewValue, nullptr);
    EXPECT_FALSE(toolkit::IsFormOpen(form));
    first->DeleteThis();
    second->DeleteThis();
}

TEST_F(ListDialogTest, DeletingTheMapClosesItsDialog) {
    Open();
    map->DeleteThis();
    map = nullptr;
    EXPECT_FALSE(toolkit::IsFormOpen(form));
}

TEST_F(ListDialogTest, ASecondManageTexturesGivesANewDialog) {
    Open();
    toolkit::Object* firstForm = form;
    Value* firstStruct = map->listViewValue;
    Open();
    EXPECT_NE(form, firstForm);
    EXPECT_FALSE(toolkit::IsFormOpen(firstForm));
    EXPECT_TRUE(toolkit::IsFormOpen(form));
    EXPECT_NE(map->listViewValue, firstStruct);
    EXPECT_EQ(toolkit::OpenForms().size(), 1u);
    map->CloseListDialog();
}

// ---------------------------------------------------------------------------------------------
// The dialog

TEST_F(ListDialogTest, AddingFilesAddsEachOnceAndFillsTheRows) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"/t/a.png", L"/t/b.png", L"/t/a.png"});
    EXPECT_EQ(lastRequest.title, L"Select Textures to add to the Tombola-Map");
    EXPECT_EQ(lastRequest.filter, L"Bitmap(*.bmp)|*.bmp|JPEG(*.jpg)|*.jpg|All Files|*.*");
    EXPECT_EQ(lastRequest.filterIndex, 3);
    EXPECT_TRUE(lastRequest.multiselect);
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"/t/a.png", L"/t/b.png"}));
    // A file already in the table is not added again.
    AddFiles(d, {L"/t/c.png", L"/t/b.png"});
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"/t/a.png", L"/t/b.png", L"/t/c.png"}));
    ASSERT_EQ(d.RowCount(), 3);
    EXPECT_EQ(d.RowTexts(2), (std::vector<std::wstring>{L"", L"1", L"/t/c.png"}));
    EXPECT_TRUE(d.RowChecked(2));
    // Cancelling changes nothing.
    Cancel();
    d.PressButton(L"Add Bitmaps");
    EXPECT_EQ(FileNames().size(), 3u);
    EXPECT_EQ(d.RowCount(), 3);
    EXPECT_TRUE(MessageBoxLog().empty());
    map->CloseListDialog();
}

TEST_F(ListDialogTest, AnEntryThatIsNotABitmapStopsAddingWithAMessage) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"/t/a.png"});
    // Something else than a bitmap gets into the table.
    pb->SetCount(param::submaps, 2);
    pb->SetValue(param::submaps, 0, new FlatTexmap(AColor(0, 0, 0, 1)), 1);
    AddFiles(d, {L"/t/b.png", L"/t/c.png"});
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, L"ERROR: Unable to load file \"/t/b.png\"");
    EXPECT_EQ(pb->Count(param::submaps), 2);
    map->CloseListDialog();
}

TEST_F(ListDialogTest, RemovingRowsDeletesFromTheLastToTheFirst) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"a", L"b", L"c", L"d", L"e"});
    pb->SetValue(param::probability, 0, 11, 1);
    pb->SetValue(param::probability, 0, 33, 3);
    pb->SetValue(param::submap_on, 0, 0, 3);
    d.SelectRows({3, 0, 2});
    d.PressButton(L"Remove");
    EXPECT_EQ(FileNames(), (std::vector<std::wstring>{L"b", L"e"}));
    EXPECT_EQ(Probabilities(), (std::vector<int>{11, 1}));
    EXPECT_EQ(OnOff(), (std::vector<int>{1, 1}));
    // The map refreshed the rows.
    ASSERT_EQ(d.RowCount(), 2);
    EXPECT_EQ(d.RowTexts(0)[2], L"b");
    EXPECT_EQ(d.RowTexts(0)[1], L"11");
    map->CloseListDialog();
}

TEST_F(ListDialogTest, CheckBoxesFollowTheMouseAndModifierRules) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"a", L"b"});
    // Before the first press in the list a change is not written (the flag is undefined).
    d.ToggleCheckWithKeyboard(0);
    EXPECT_FALSE(d.RowChecked(0));
    EXPECT_EQ(OnOff(), (std::vector<int>{1, 1}));
    // A click on the check box: the change comes before the press, so it is not written
    // either, and the release shows the parameter again.
    auto [bx, by] = d.CheckBoxCenter(1);
    d.ClickList(bx, by);
    EXPECT_EQ(OnOff(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(d.RowChecked(0));
    EXPECT_TRUE(d.RowChecked(1));
    // After a press and release, changes are written.
    d.ClickList(bx, by);
    EXPECT_EQ(OnOff(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(d.RowChecked(1));
    d.ToggleCheckWithKeyboard(0);
    EXPECT_EQ(OnOff(), (std::vector<int>{0, 0}));

    // Control alone or Shift alone: not written, and the release resets the box.
    for (int keys : {toolkit::kKeysControl, toolkit::kKeysShift}) {
        toolkit::SetModifierKeys(keys);
        d.ClickList(bx, by);
        EXPECT_EQ(OnOff(), (std::vector<int>{0, 0})) << keys;
        EXPECT_FALSE(d.RowChecked(1)) << keys;
    }
    // Both together: written.
    toolkit::SetModifierKeys(toolkit::kKeysControl | toolkit::kKeysShift);
    d.ClickList(bx, by);
    EXPECT_EQ(OnOff(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(d.RowChecked(1));
    map->CloseListDialog();
}

TEST_F(ListDialogTest, TheSpinnerEditsTheClickedProbability) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"a", L"b", L"c"});
    auto [px, py] = d.CellCenter(1, 1);
    d.ClickList(px, py);  // selects row 1 and opens the spinner over its probability
    ASSERT_TRUE(d.SpinnerVisible());
    EXPECT_TRUE(d.SpinnerFocused());
    EXPECT_EQ(d.SpinnerText(), L"1");
    // Placed over the cell: 2 pixels in from the cell's left, offset by the list's place.
    const int listLeft = toolkit::kCellMargin, listTop = 40 + toolkit::kCellMargin;
    EXPECT_EQ(d.SpinnerBounds(),
              (std::vector<int>{50 + 2 + listLeft,
                                toolkit::kListHeaderHeight + toolkit::kListRowHeight + listTop, 70,
                                toolkit::kListRowHeight}));
    d.TypeInSpinner(L"80");
    d.LeaveSpinner();
    EXPECT_FALSE(d.SpinnerVisible());
    EXPECT_EQ(Probabilities(), (std::vector<int>{1, 80, 1}));
    EXPECT_EQ(d.RowTexts(1)[1], L"80");

    // A right click sets 0, and leaving writes it.
    d.ClickList(px, py);
    d.SpinnerMouseDown(toolkit::kMouseRight, 5);
    EXPECT_EQ(d.SpinnerValue(), 0.0);
    d.LeaveSpinner();
    EXPECT_EQ(Probabilities(), (std::vector<int>{1, 0, 1}));

    // A click on the file name of the selected row ends the search: no spinner.
    auto [fx, fy] = d.CellCenter(1, 2);
    d.ClickList(fx, fy);
    EXPECT_FALSE(d.SpinnerVisible());
    map->CloseListDialog();
}

TEST_F(ListDialogTest, ADragBeyondTheMaximumMustComeBackAsFar) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"a"});
    auto [px, py] = d.CellCenter(0, 1);
    d.ClickList(px, py);
    d.TypeInSpinner(L"50");
    d.SpinnerMouseDown(toolkit::kMouseLeft, 500);  // value 50
    d.SpinnerMouseMove(toolkit::kMouseLeft, 300);  // up 200 px: +20
    EXPECT_NEAR(d.SpinnerValue(), 70.0, 1e-4);
    d.SpinnerMouseMove(toolkit::kMouseLeft, -200);  // up 500 more: the running value is 120
    EXPECT_EQ(d.SpinnerValue(), 100.0);
    d.SpinnerMouseMove(toolkit::kMouseLeft, -100);  // down 100: still 10 over the maximum
    EXPECT_EQ(d.SpinnerValue(), 100.0);
    d.SpinnerMouseMove(toolkit::kMouseLeft, 0);  // down 100 more: back at the maximum
    EXPECT_NEAR(d.SpinnerValue(), 100.0, 1e-3);
    d.SpinnerMouseMove(toolkit::kMouseLeft, 100);  // and below it
    EXPECT_NEAR(d.SpinnerValue(), 90.0, 1e-3);
    // Moves without the left button do nothing.
    d.SpinnerMouseMove(toolkit::kMouseNone, 1000);
    EXPECT_NEAR(d.SpinnerValue(), 90.0, 1e-3);
    d.SpinnerMouseMove(toolkit::kMouseLeft, 2000);  // far below: held at the minimum
    EXPECT_EQ(d.SpinnerValue(), 0.0);
    d.LeaveSpinner();
    EXPECT_EQ(Probabilities(), (std::vector<int>{0}));
    map->CloseListDialog();
}

TEST_F(ListDialogTest, ReloadReloadsEveryEntry) {
    toolkit::Driver d = Open();
    AddFiles(d, {L"/nonexistent/x.png"});
    d.PressButton(L"Reload All");
    EXPECT_TRUE(ScriptErrorReports().empty()) << ScriptErrorReports()[0].text;
    map->CloseListDialog();
}

}  // namespace
}  // namespace tombola

namespace tombola {
namespace {

std::string PluginPath(int year) {
    const char* dir = std::getenv("PLUGIN_DIR");
    return std::string(dir ? dir : "plugins") + "/tombola" + std::to_string(year) + ".so";
}

// Each release build presses "Manage Textures" through its own rollout procedure: the script
// text runs once in that library, the oldest release with the engine's older execute call.
TEST(ListDialogReleases, ManageTexturesOpensTheDialogInEveryBuild) {
    for (int year : {2020, 2022, 2023, 2024}) {
        SCOPED_TRACE(year);
        std::string error;
        auto lib = PluginLibrary::Load(PluginPath(year), error);
        ASSERT_NE(lib, nullptr) << error;
        auto* cd = static_cast<ClassDesc2*>(lib->LibClassDesc(0));
        auto* map = static_cast<ReferenceTarget*>(cd->Create(FALSE));
        auto* mtl = static_cast<MtlBase*>(map);
        ParamDlg* dlg = mtl->CreateParamDlg(nullptr, nullptr);
        ParamMap2UserDlgProc* proc = cd->GetParamBlockDesc(0)->GetMapDef(0)->dlgProc;
        ASSERT_NE(proc, nullptr);

        const auto executed = ExecuteLog().size();
        const auto forms = toolkit::OpenForms().size();
        EXPECT_EQ(proc->DlgProc(0, nullptr, nullptr, WM_COMMAND, 1001, 0), TRUE);
        ASSERT_EQ(ExecuteLog().size(), executed + 1);
        EXPECT_EQ(ExecuteLog().back().olderForm, year == 2020);
        EXPECT_TRUE(ExecuteLog().back().succeeded);
        EXPECT_EQ(toolkit::OpenForms().size(), forms + 1);
        // A second press: a new dialog, the text is not run again.
        proc->DlgProc(0, nullptr, nullptr, WM_COMMAND, 1001, 0);
        EXPECT_EQ(ExecuteLog().size(), executed + 1);
        EXPECT_EQ(toolkit::OpenForms().size(), forms + 1);

        dlg->DeleteThis();
        // Deleting the map closes its dialog.
        map->DeleteThis();
        EXPECT_EQ(toolkit::OpenForms().size(), forms);
        EXPECT_TRUE(ScriptErrorReports().empty());
    }
}

}  // namespace
}  // namespace tombola
