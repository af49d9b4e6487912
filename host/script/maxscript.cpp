// The engine's entry points for native code.
#include "host/script/maxscript.h"

#include <exception>

#include "host/script/script_runtime.h"

namespace {
MAXScript_TLS threadState;
std::vector<ScriptErrorReport> reports;
std::vector<std::wstring> quietLog;
std::vector<ExecuteRecord> executeLog;
SourcePos lastErrorSource;

// Common body of both public forms; older and source go into the execute log unchanged, and a null
// text runs as an empty one. Each call adds exactly one execute record. A thrown error records
// failure before leaving and skips the collection; every other path records, then collects what
// the text left unprotected.
BOOL Execute(const wchar_t* s, bool older, int source, BOOL quietErrors, BOOL logQuietErrors) {
    init_MAXScript();
    BOOL okResult = FALSE;
    try {
        ScriptRuntime::Execute(s ? s : L"");
        okResult = TRUE;
    } catch (const MAXScriptException& e) {
        if (!quietErrors) {
            executeLog.push_back({older, source, false});
            // Rethrowing keeps the caller seeing the error's own type and message.
            throw;
        }
        if (logQuietErrors) quietLog.push_back(e.Describe());
        // Only a ScriptError carries a position, so other engine errors leave the last error
        // source as it was.
        if (const auto* se = dynamic_cast<const ScriptError*>(&e)) {
            lastErrorSource = {se->line, se->column};
        }
    } catch (const std::exception&) {
        // Native code under the script failed; the engine reports it as its own.
        UnknownSystemException unknown;
        if (!quietErrors) {
            executeLog.push_back({older, source, false});
            // The native exception does not leave the engine; callers get the engine's own error
            // in its place.
            throw unknown;
        }
        if (logQuietErrors) quietLog.push_back(unknown.Describe());
    }
    // A quietly handled error reaches here with okResult still FALSE, so the record says it
    // failed.
    executeLog.push_back({older, source, okResult == TRUE});
    collect_garbage();
    return okResult;
}
}  // namespace

int MAXScript_signals = 0;

std::wstring ScriptError::Describe() const {
    std::wstring s = kind == Syntax ? L"-- Syntax error: " : L"-- Runtime error: ";
    s +=
        L"line " + std::to_wstring(line) + L", column " + std::to_wstring(column) + L": " + message;
    return s;
}

// Without a state of its own, a context uses the one shared threadState.
ScopedMaxScriptEvaluationContext::ScopedMaxScriptEvaluationContext(bool, MAXScript_TLS* t)
    : tls(t ? t : &threadState) {}
ScopedMaxScriptEvaluationContext::~ScopedMaxScriptEvaluationContext() = default;

void init_MAXScript() { RegisterBuiltins(); }

#if defined(HOST_RELEASE) && HOST_RELEASE < 2022
#error "the host library is built once, without a release"
#endif
BOOL ExecuteMAXScriptScript(const wchar_t* s, MAXScript::ScriptSource scriptSource,
                            BOOL quietErrors, FPValue*, BOOL logQuietErrors) {
    // The source is passed on as its enum number, so Embedded is recorded as 2.
    return Execute(s, false, static_cast<int>(scriptSource), quietErrors, logQuietErrors);
}
// The older form has the same mangled name a release build before 2022 declares.
BOOL ExecuteMAXScriptScript(const wchar_t* s, BOOL quietErrors, FPValue*, BOOL logQuietErrors);
BOOL ExecuteMAXScriptScript(const wchar_t* s, BOOL quietErrors, FPValue*, BOOL logQuietErrors) {
    // The older form has no script source and records -1 with olderForm set.
    return Execute(s, true, -1, quietErrors, logQuietErrors);
}
BOOL ExecuteMAXScriptScriptOld(const wchar_t* s, BOOL quietErrors, FPValue* fpv,
                               BOOL logQuietErrors) {
    return ExecuteMAXScriptScript(s, quietErrors, fpv, logQuietErrors);
}
BOOL ExecuteMAXScriptScriptNew(const wchar_t* s, MAXScript::ScriptSource scriptSource,
                               BOOL quietErrors, FPValue* fpv, BOOL logQuietErrors) {
    return ExecuteMAXScriptScript(s, scriptSource, quietErrors, fpv, logQuietErrors);
}

void init_thread_locals() { init_MAXScript(); }
void push_alloc_frame() { ++threadState.allocFrames; }
// An unmatched pop leaves the count at 0 instead of going negative, and it still triggers a
// collection.
void pop_alloc_frame() {
    if (threadState.allocFrames > 0) --threadState.allocFrames;
    // The outermost frame closed: what the call made and nobody protected can go.
    if (threadState.allocFrames == 0) collect_garbage();
}

MXS_Exit_ValueLocal_Scope::MXS_Exit_ValueLocal_Scope(bool, MAXScript_TLS*) {}

void ProcessMAXScriptException(MAXScriptException& e, const wchar_t* caption, bool, bool, bool,
                               bool) {
    reports.push_back({caption ? caption : L"", e.Describe()});
}

void clear_error_source_data(MAXScript_TLS*) { lastErrorSource = {}; }

const std::vector<ScriptErrorReport>& ScriptErrorReports() { return reports; }
void ClearScriptErrorReports() { reports.clear(); }
const std::vector<std::wstring>& QuietErrorLog() { return quietLog; }
void ClearQuietErrorLog() { quietLog.clear(); }
const std::vector<ExecuteRecord>& ExecuteLog() { return executeLog; }
void ClearExecuteLog() { executeLog.clear(); }
