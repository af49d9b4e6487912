// The errors a script raises. Every error carries the line and column (1-based) of the script
// text where it arose; the engine's own limits (steps, nesting) raise them too.
#pragma once

#include <string>

// The base of every exception the scripting engine throws.
class MAXScriptException {
  public:
    virtual ~MAXScriptException() = default;
    // The report as the engine's listener shows it.
    virtual std::wstring Describe() const = 0;
};

// A syntax or run-time error at a place in the script text.
class ScriptError : public MAXScriptException {
  public:
    enum Kind { Syntax, Runtime };
    ScriptError(Kind k, std::wstring what, int l, int c)
        : kind(k), message(std::move(what)), line(l), column(c) {}
    std::wstring Describe() const override;

    Kind kind;
    std::wstring message;
    // False for the engine's own limits: a script's try cannot swallow them.
    bool catchable = true;
    int line;
    int column;
};

// Stands for an exception the engine did not raise itself (a C++ exception from native code).
class UnknownSystemException : public MAXScriptException {
  public:
    std::wstring Describe() const override { return L"-- Unknown system exception"; }
};
