/*
 * Drives the texture map's list dialog the way a user would, for the textures command.
 * ParseTexturesOptions separates the --dialog actions from the render options, and CheckAction
 * checks the form of each action. EditThroughListDialog opens the map's rollout and sends the
 * Manage Textures press to its dialog procedure. It then works each action through a
 * toolkit::Driver on the form that opened, printing a line and any new script errors or message
 * boxes after each. Finally it closes dialog and rollout and prints the parameter block's submaps,
 * probabilities and on flags; RunTextures hands this editor to RunRender.
 */
#include "hostapp/list_dialog_command.h"

#include <charconv>
#include <cstdio>

#include "host/params/paramblock2.h"
#include "host/scene/bitmap_texture.h"
#include "host/script/maxscript.h"
#include "host/script/toolkit.h"
#include "host/win32/message_box.h"
#include "host/win32/win32.h"
#include "hostapp/wide_text.h"

namespace hostapp {

namespace {

// The "Manage Textures" button of the texture map's rollout.
constexpr int kManageTexturesButton = 1001;

// Succeeds only when from_chars uses up the whole text, so "", "3x", " 3", "+3" and values that
// overflow int all fail.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Always yields at least one part and keeps empty ones: "a,,b" gives "a", "", "b"; "" gives one
// empty part; "a," gives "a", "". On the last part the count is npos - start, which substr clamps
// to the rest of the text.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The action's name and its argument ("add=a.png" -> "add", "a.png").
std::pair<std::string, std::string> Action(const std::string& action) {
    // Only the first '=' splits, so "add=a=b.png" gives "add" and "a=b.png"; without '=' the
    // argument is empty.
    std::size_t eq = action.find('=');
    if (eq == std::string::npos) return {action, ""};
    return {action.substr(0, eq), action.substr(eq + 1)};
}

// A 1-based row number of the dialog's list.
bool Row(const std::string& text, const toolkit::Driver& d, int& row, std::string& error) {
    // The bound is the dialog's row count when the action runs, so rows added by an earlier add
    // are valid for later actions; with 0 rows every number fails, as "off=2" does.
    if (!ParseInt(text, row) || row < 1 || row > d.RowCount()) {
        error =
            "the list has no row '" + text + "' (it has " + std::to_string(d.RowCount()) + " rows)";
        return false;
    }
    return true;
}

// Checks only the form, never rows, which depend on the dialog's state. Actions with an argument
// need a non-empty one after '='; reload and close must have no '=' at all, so "close=" is
// rejected. probability also needs exactly one ':' and an integer after it; its row part is left
// to Row, so "probability=:5" passes here.
bool CheckAction(const std::string& action, std::string& error) {
    auto [name, arg] = Action(action);
    const bool needsArg =
        name == "add" || name == "remove" || name == "probability" || name == "on" || name == "off";
    const bool noArg = name == "reload" || name == "close";
    if ((needsArg && !arg.empty()) || (noArg && action.find('=') == std::string::npos)) {
        if (name == "probability") {
            auto parts = Split(arg, ':');
            int v = 0;
            if (parts.size() != 2 || !ParseInt(parts[1], v)) {
                error = "--dialog probability takes ROW:VALUE, got '" + arg + "'";
                return false;
            }
        }
        return true;
    }
    error = "unknown or incomplete dialog action '" + action + "' (see hostapp textures --help)";
    return false;
}

// Script errors and message boxes that the dialog showed since the last call.
void PrintReports(std::size_t& reportsSeen, std::size_t& boxesSeen) {
    // The two counters are positions in the two logs: each loop prints from the caller's last
    // position to the current end and leaves the counter there, so an entry is printed once.
    // Script errors go to stderr, message boxes to stdout.
    const auto& reports = ScriptErrorReports();
    for (; reportsSeen < reports.size(); ++reportsSeen) {
        std::fprintf(stderr, "script error [%s]: %s\n",
                     Narrow(reports[reportsSeen].caption).c_str(),
                     Narrow(reports[reportsSeen].text).c_str());
    }
    const auto& boxes = MessageBoxLog();
    for (; boxesSeen < boxes.size(); ++boxesSeen) {
        std::printf("message box [%s]: %s\n", Narrow(boxes[boxesSeen].caption).c_str(),
                    Narrow(boxes[boxesSeen].text).c_str());
    }
}

}  // namespace

// Each --dialog takes the next argument as its action, kept in order; every other argument goes,
// in order, to ParseRenderOptions. The argument after --dialog never reaches the render parser,
// and the first bad action stops parsing.
bool ParseTexturesOptions(const std::vector<std::string>& args, TexturesOptions& options,
                          std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dialog") {
            if (i + 1 >= args.size()) {
                error = "--dialog needs an action";
                return false;
            }
            if (!CheckAction(args[i + 1], error)) return false;
            // The pre-increment steps past the action so it is not also read as a render option.
            options.actions.push_back(args[++i]);
        } else {
            rest.push_back(args[i]);
        }
    }
    return ParseRenderOptions(rest, options.render, error);
}

bool EditThroughListDialog(Texmap& map, const std::vector<std::string>& actions,
                           std::string& error) {
    // Starting from the logs' current sizes, only what this session adds is printed.
    std::size_t reportsSeen = ScriptErrorReports().size();
    std::size_t boxesSeen = MessageBoxLog().size();
    // The rollout opens, and the user presses "Manage Textures" in it.
    ParamDlg* rollout = map.CreateParamDlg(nullptr, nullptr);
    IParamBlock2* pb = map.GetParamBlock(0);
    // Null when the map has no parameter block 0 or its descriptor has no map 0; otherwise that
    // map's dialog procedure, which takes the button press.
    ParamMap2UserDlgProc* proc =
        pb ? pb->GetDesc()->GetMapDef(0) ? pb->GetDesc()->GetMapDef(0)->dlgProc : nullptr : nullptr;
    // Success is judged by exactly one new form appearing; that form is then taken as the last in
    // OpenForms.
    const std::size_t formsBefore = toolkit::OpenForms().size();
    // WM_COMMAND with the Manage Textures id, as a click on that button would send.
    if (proc) proc->DlgProc(0, nullptr, nullptr, WM_COMMAND, kManageTexturesButton, 0);
    PrintReports(reportsSeen, boxesSeen);
    if (!proc || toolkit::OpenForms().size() != formsBefore + 1) {
        // Deleted here because the cleanup after the action loop is not reached on this path.
        if (rollout) rollout->DeleteThis();
        error = "the texture map's list dialog did not open";
        return false;
    }
    toolkit::Object* form = toolkit::OpenForms().back();
    toolkit::Driver d(form);
    std::printf("dialog: %s, %d rows\n", Narrow(d.Title()).c_str(), d.RowCount());

    // The file dialog answers with the files of the add action being done.
    std::vector<std::wstring> chosen;
    // chosen is captured by reference, so each file dialog opened by Add Bitmaps gets the list of
    // the add action running at that moment. The handler is removed after the loop, before chosen
    // goes out of scope.
    toolkit::SetOpenFileHandler([&chosen](const toolkit::OpenFileRequest&) {
        return std::optional<std::vector<std::wstring>>(chosen);
    });
    // The check boxes take a change only after a press in the list: a user clicks a row
    // first. Clicking on a file name opens nothing.
    auto armCheckBoxes = [&d](int row) {
        auto [x, y] = d.CellCenter(row, 2);
        d.ClickList(x, y);
    };

    // A failing action breaks out of the loop, but the cleanup below still runs before false is
    // returned.
    bool okSoFar = true;
    for (const std::string& action : actions) {
        // A close action, or anything else that closed the form, makes every later action an
        // error.
        if (!toolkit::IsFormOpen(form)) {
            error = "the list dialog is closed; '" + action + "' cannot be done";
            okSoFar = false;
            break;
        }
        auto [name, arg] = Action(action);
        int row = 0;
        if (name == "add") {
            chosen.clear();
            // Every comma-separated part becomes a file name, empty parts included.
            for (const std::string& f : Split(arg, ',')) chosen.push_back(Widen(f));
            d.PressButton(L"Add Bitmaps");
        } else if (name == "remove") {
            std::vector<int> rows;
            for (const std::string& r : Split(arg, ',')) {
                // Rows become 0-based indices; a bad one stops collecting and leaves a message in
                // error, which the check below looks for.
                if (!Row(r, d, row, error)) break;
                rows.push_back(row - 1);
            }
            if (!error.empty()) {
                okSoFar = false;
                break;
            }
            d.SelectRows(rows);
            d.PressButton(L"Remove");
        } else if (name == "probability") {
            // After CheckAction the split has two parts, so parts[1] exists; parts[0] is checked
            // as a row here.
            auto parts = Split(arg, ':');
            if (!Row(parts[0], d, row, error)) {
                okSoFar = false;
                break;
            }
            // Select the row, click its probability, type the value, leave the spinner.
            armCheckBoxes(row - 1);
            auto [x, y] = d.CellCenter(row - 1, 1);
            d.ClickList(x, y);
            d.TypeInSpinner(Widen(parts[1]));
            d.LeaveSpinner();
        } else if (name == "on" || name == "off") {
            if (!Row(arg, d, row, error)) {
                okSoFar = false;
                break;
            }
            armCheckBoxes(row - 1);
            // Clicks only when the state differs, so on=ROW on a row already on leaves it on
            // instead of toggling it.
            if (d.RowChecked(row - 1) != (name == "on")) {
                auto [x, y] = d.CheckBoxCenter(row - 1);
                d.ClickList(x, y);
            }
        } else if (name == "reload") {
            d.PressButton(L"Reload All");
        } else if (name == "close") {
            d.CloseForm();
        }
        // A closed form prints 0 rows rather than querying the driver.
        std::printf("dialog: %s -> %d rows\n", action.c_str(),
                    toolkit::IsFormOpen(form) ? d.RowCount() : 0);
        PrintReports(reportsSeen, boxesSeen);
    }
    // The user closes the dialog when done, and the rollout goes with the material editor.
    if (toolkit::IsFormOpen(form)) d.CloseForm();
    toolkit::SetOpenFileHandler(nullptr);
    if (rollout) rollout->DeleteThis();
    PrintReports(reportsSeen, boxesSeen);
    // On failure the table is not printed.
    if (!okSoFar) return false;

    // The table the dialog left.
    const ParamID submaps = pb->FindParam(L"submaps");
    const ParamID on = pb->FindParam(L"submap_on");
    const ParamID probability = pb->FindParam(L"probability");
    for (int i = 0; i < pb->Count(submaps); ++i) {
        // dynamic_cast yields null for an empty entry or a non-bitmap texture, printed as "(not a
        // bitmap)".
        auto* bm = dynamic_cast<BitmapTex*>(pb->GetTexmap(submaps, 0, i));
        // Numbered from 1 like the action rows; the tests read these as the last lines of output.
        std::printf("texture %d: %s, probability %d, %s\n", i + 1,
                    bm ? Narrow(bm->GetMapName().str()).c_str() : "(not a bitmap)",
                    pb->GetInt(probability, 0, i), pb->GetInt(on, 0, i) ? "on" : "off");
    }
    return true;
}

int RunTextures(const TexturesOptions& options) {
    // The exit status is RunRender's; the dialog work reaches it as a callback given the map and
    // an error string.
    return RunRender(options.render, [&options](Texmap& map, std::string& error) {
        return EditThroughListDialog(map, options.actions, error);
    });
}

// The action names and argument forms listed here are the ones CheckAction accepts.
const char* TexturesUsage() {
    return "usage: hostapp textures [render options] --dialog ACTION ...\n"
           "Opens the texture map's rollout, presses \"Manage Textures\" and does each action\n"
           "in the list dialog as a user would, then closes it and renders as 'hostapp render'\n"
           "does with the texture set the dialog left (see 'hostapp render --help'). Without\n"
           "--texture the map starts with its flat colour on: --set-map use_color=0 shows the\n"
           "textures instead.\n"
           "actions (rows count from 1):\n"
           "  add=FILE[,FILE...]     \"Add Bitmaps\", choosing these files\n"
           "  remove=ROW[,ROW...]    select these rows and press \"Remove\"\n"
           "  probability=ROW:VALUE  click the row's probability, type the value, leave\n"
           "  on=ROW, off=ROW        switch the row's texture on or off with its check box\n"
           "  reload                 \"Reload All\"\n"
           "  close                  close the dialog (it is closed at the end anyway)\n";
}

}  // namespace hostapp
