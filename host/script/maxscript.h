// The host's scripting engine as plug-ins call it: evaluation contexts, running script text,
// calling script functions, protecting values from the collector, wrapping scene objects and
// reporting script errors.
#pragma once

#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/script/script_error.h"
#include "host/script/value.h"

class ReferenceTarget;
struct FPValue;

// The engine's state of one thread.
struct MAXScript_TLS {
    int allocFrames = 0;
};

// Opens an evaluation of script code on this thread for its lifetime.
class ScopedMaxScriptEvaluationContext {
  public:
    explicit ScopedMaxScriptEvaluationContext(bool allowRedraw = true,
                                              MAXScript_TLS* tls = nullptr);
    ~ScopedMaxScriptEvaluationContext();
    ScopedMaxScriptEvaluationContext(const ScopedMaxScriptEvaluationContext&) = delete;
    ScopedMaxScriptEvaluationContext& operator=(const ScopedMaxScriptEvaluationContext&) = delete;
    MAXScript_TLS* Get_TLS() { return tls; }

  private:
    MAXScript_TLS* tls;
};

// Makes sure the engine is initialised (built-in globals defined); idempotent.
void init_MAXScript();

namespace MAXScript {
// Where script text comes from.
enum class ScriptSource { Dynamic = 0, File = 1, Embedded = 2 };
}  // namespace MAXScript

#if defined(HOST_RELEASE) && HOST_RELEASE < 2022
// Runs script text at top level: TRUE on success. With quietErrors an error is not raised
// but logged (when logQuietErrors) and FALSE returned; otherwise the error is thrown.
BOOL ExecuteMAXScriptScript(const wchar_t* s, BOOL quietErrors = FALSE, FPValue* fpv = nullptr,
                            BOOL logQuietErrors = TRUE);
#else
// As the older form, with the source of the text named.
BOOL ExecuteMAXScriptScript(const wchar_t* s, MAXScript::ScriptSource scriptSource,
                            BOOL quietErrors = FALSE, FPValue* fpv = nullptr,
                            BOOL logQuietErrors = TRUE);
#endif
// Both forms, for the host's own code and tests, whatever the release.
BOOL ExecuteMAXScriptScriptOld(const wchar_t* s, BOOL quietErrors, FPValue* fpv,
                               BOOL logQuietErrors);
BOOL ExecuteMAXScriptScriptNew(const wchar_t* s, MAXScript::ScriptSource scriptSource,
                               BOOL quietErrors, FPValue* fpv, BOOL logQuietErrors);

// Sets up the thread's engine state; idempotent.
void init_thread_locals();
// Alloc frames bracket the values a native caller makes; push and pop pair up.
void push_alloc_frame();
void pop_alloc_frame();

// Marks the end of a native caller's value locals; here a pairing check only.
class MXS_Exit_ValueLocal_Scope {
  public:
    explicit MXS_Exit_ValueLocal_Scope(bool exit = true, MAXScript_TLS* tls = nullptr);
};

// Saves the interpreter's frames around a call from native code. Every script function call
// opens its own frame, which the caller's frames cannot see, and closes it however the call
// ends, so there is nothing further to save here.
class ScopedSaveCurrentFrames {
  public:
    explicit ScopedSaveCurrentFrames(MAXScript_TLS* tls) { (void)tls; }
};

// The script value that stands for a scene object (one per object).
class MAXClass {
  public:
    static Value* make_wrapper_for(ReferenceTarget* obj);
};

// Reports a script error the way the host does: the report goes to the host's error display
// (recorded here) with the caption.
void ProcessMAXScriptException(MAXScriptException& e, const wchar_t* caption,
                               bool displayErrorMessageBox, bool showSourcePosition,
                               bool isTerminal, bool quietErrors);
// Forgets where the last error arose.
void clear_error_source_data(MAXScript_TLS* tls = nullptr);
// Pending signals of the engine (an interrupt request); 0 when none.
extern int MAXScript_signals;

// What the host's error display received: caption and text, in order.
struct ScriptErrorReport {
    std::wstring caption;
    std::wstring text;
};
const std::vector<ScriptErrorReport>& ScriptErrorReports();
void ClearScriptErrorReports();
// Errors that quiet execution logged, in order.
const std::vector<std::wstring>& QuietErrorLog();
void ClearQuietErrorLog();
// How many times script text was executed, and with which form.
struct ExecuteRecord {
    bool olderForm;
    int scriptSource;  // -1 for the older form
    bool succeeded;
};
const std::vector<ExecuteRecord>& ExecuteLog();
void ClearExecuteLog();
