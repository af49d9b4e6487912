// The scripting language as the interpreter runs it: values, scoping, control flow, structs,
// errors with their place, the step limit and the collector.
#include <gtest/gtest.h>

#include "host/script/maxscript.h"
#include "host/script/script_runtime.h"

namespace {

Value* RunScript(const std::wstring& text) { return ScriptRuntime::Execute(text); }

std::wstring Show(const std::wstring& text) { return RunScript(text)->ToString(); }

// The error a text raises, as the listener shows it; empty when it runs.
std::wstring ErrorOf(const std::wstring& text) {
    try {
        RunScript(text);
    } catch (const MAXScriptException& e) {
        return e.Describe();
    }
    return L"";
}

struct Case {
    const wchar_t* script;
    const wchar_t* result;
};

TEST(Interpreter, EvaluatesTheLanguage) {
    const Case cases[] = {
        // numbers, strings, conversions
        {L"1 + 2 * 3", L"7"},
        {L"(1 + 2) * 3", L"9"},
        {L"7 / 2", L"3"},
        {L"7 / 2.0", L"3.5"},
        {L"-3 + 1", L"-2"},
        {L"2147483647 + 1", L"-2147483648"},
        {L"\"ab\" + \"cd\"", L"abcd"},
        {L"\"a\\\"b\\\\\"", L"a\"b\\"},
        {L"\"42\" as integer", L"42"},
        {L"\"4x\" as integer", L"undefined"},
        {L"3.9 as integer", L"3"},
        {L"12 as string + \"!\"", L"12!"},
        {L"0.1 as string", L"0.1"},
        {L"(3 - 1.5) * 0.1", L"0.15"},
        {L"#window", L"window"},
        {L"#Window == #wINDOW", L"true"},
        // comparisons and logic
        {L"1 == 1.0", L"true"},
        {L"\"a\" == \"A\"", L"false"},
        {L"undefined == false", L"false"},
        {L"3 <= 2 or 2 < 3", L"true"},
        {L"not (1 > 2) and true", L"true"},
        // arrays: 1-based, growing on write, reading past the end gives undefined
        {L"a = #(10, 20, 30); a[2]", L"20"},
        {L"a = #(); append a 5; append a 6; a.count", L"2"},
        {L"a = #(1, 2, 3); deleteItem a 2; a", L"#(1, 3)"},
        {L"a = #(1); a[3] = 7; a", L"#(1, undefined, 7)"},
        {L"#(1)[4]", L"undefined"},
        // control flow
        {L"if 1 < 2 then \"y\" else \"n\"", L"y"},
        {L"if false then 1", L"undefined"},
        {L"s = 0; for i = 1 to 4 do s += i; s", L"10"},
        {L"for i = 5 to 1 by -2 collect i", L"#(5, 3, 1)"},
        {L"for x in #(1, 2, 3) collect x * x", L"#(1, 4, 9)"},
        {L"n = 0; while n < 5 do n += 2; n", L"6"},
        {L"try (1 / 0) catch (\"caught\")", L"caught"},
        // functions: positional and keyword arguments, return, recursion
        {L"fn add a b = a + b; add 2 3", L"5"},
        {L"fn scale x factor:2 = x * factor; scale 4 + scale 4 factor:10", L"48"},
        {L"fn f x = (if x > 0 do return \"pos\"; \"other\"); f 1 + f 0", L"posother"},
        {L"fn fact n = if n <= 1 then 1 else n * fact (n - 1); fact 10", L"3628800"},
        {L"fn noArgs = 42; noArgs()", L"42"},
        // scoping: locals stay in their block, globals are shared, functions don't see their
        // caller's locals
        {L"g = 1; (local g = 5; g); g", L"1"},
        {L"fn setG = (global g2 = 9); setG(); g2", L"9"},
        {L"fn inner = v; fn outer = (local v = 3; inner()); outer()", L"undefined"},
        {L"fn mk = (q = 4; q); mk(); q", L"undefined"},
        // structs: defaults, keyword construction, member functions seeing the fields
        {L"struct P (x = 1, y, fn sum = x + y); p = P y:5; p.sum()", L"6"},
        {L"struct P2 (a, b = \"d\"); p = P2 3; p.b + (p.a as string)", L"d3"},
        {L"struct P3 (n = 0, fn bump = (n += 1; this)); p = P3(); p.bump(); p.bump(); p.n", L"2"},
        // line breaks: an unfinished expression goes on, a new line starts a new one
        {L"x = 1 +\r\n 2\r\nx", L"3"},
        {L"if true\n then 1\n else 2", L"1"},
        {L"/* block\n comment */ 5 -- rest", L"5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.script), L"") << c.script;
        if (ErrorOf(c.script).empty()) {
            EXPECT_EQ(Show(c.script), c.result) << c.script;
        }
    }
}

TEST(Interpreter, ErrorsNameTheirLineAndColumn) {
    const Case cases[] = {
        {L"x = (1 +\n  )", L"-- Syntax error: line 2, column 3: expected an expression, got ')'"},
        {L"\"open", L"-- Syntax error: line 1, column 1: unterminated string"},
        {L"a = 1\nb = a $ 2", L"-- Syntax error: line 2, column 7: unexpected character '$'"},
        {L"case x of ()",
         L"-- Syntax error: line 1, column 1: unsupported or misplaced keyword, got 'case'"},
        {L"neverDefinedFn 1 2",
         L"-- Runtime error: line 1, column 1: Call needs function or class, got: undefined"},
        {L"x = #(1)\nx.foo",
         L"-- Runtime error: line 2, column 2: Unknown property: \"foo\" in #(1)"},
        {L"\n  1 + \"a\"", L"-- Runtime error: line 2, column 5: No \"+\" function for 1 and a"},
        {L"if 1 then 2",
         L"-- Runtime error: line 1, column 4: Unable to convert: 1 to type: Boolean"},
        {L"fn two a b = a\ntwo 1",
         L"-- Runtime error: line 2, column 1: Wrong number of arguments in call to two(): got 1, "
         L"expected 2"},
        {L"#(1)[0]", L"-- Runtime error: line 1, column 5: Array index out of bounds: 0"},
        {L"append = 3",
         L"-- Runtime error: line 1, column 1: Cannot assign to the constant \"append\""},
        {L"return 1", L"-- Runtime error: line 1, column 1: return outside of a function"},
        {L"1.0 / 0", L"-- Runtime error: line 1, column 5: Divide by zero"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.script), c.result) << c.script;
    }
}

TEST(Interpreter, RunawayLoopsAndRecursionStopWithAnError) {
    const long long limit = ScriptRuntime::StepLimit();
    ScriptRuntime::SetStepLimit(100000);
    std::wstring loop = ErrorOf(L"while true do ()");
    // A try in the script cannot swallow the limit.
    std::wstring caught = ErrorOf(L"try (while true do ()) catch (1)");
    std::wstring recursion = ErrorOf(L"fn r n = r (n + 1); r 0");
    ScriptRuntime::SetStepLimit(limit);
    EXPECT_NE(loop.find(L"steps"), std::wstring::npos) << loop;
    EXPECT_NE(caught.find(L"steps"), std::wstring::npos) << caught;
    EXPECT_NE(recursion.find(L"nested too deeply"), std::wstring::npos) << recursion;
    // The engine is usable again afterwards.
    EXPECT_EQ(Show(L"fn ok2 = 1; ok2()"), L"1");
}

TEST(Interpreter, DeepNestingIsASyntaxErrorNotACrash) {
    std::wstring deep(5000, L'(');
    EXPECT_NE(ErrorOf(deep).find(L"nested too deeply"), std::wstring::npos);
    std::wstring minus;
    for (int i = 0; i < 5000; ++i) minus += L"- ";
    EXPECT_NE(ErrorOf(minus + L"1").find(L"nested too deeply"), std::wstring::npos);
}

TEST(Collector, FreesWhatNothingHoldsAndKeepsWhatIsProtected) {
    init_MAXScript();
    // Names are interned for good: run every text once so that the counts below see only the
    // values the texts make.
    const wchar_t* texts[] = {L"for i = 1 to 3 do (local s = \"x\" + (i as string))",
                              L"global keptArray = #()",
                              L"for i = 1 to 2 do append keptArray (\"k\" + (i as string))",
                              L"keptArray = undefined",
                              L"#(\"a\", \"b\")",
                              L"\"held\" + \"!\""};
    for (const wchar_t* t : texts) RunScript(t);
    RunScript(L"global keptArray = #()");
    collect_garbage();
    const std::size_t base = live_value_count();

    // Garbage made by a script goes at the next collection.
    RunScript(L"for i = 1 to 1000 do (local s = \"x\" + (i as string))");
    collect_garbage();
    EXPECT_EQ(live_value_count(), base);

    // Values a global holds stay.
    RunScript(L"for i = 1 to 10 do append keptArray (\"k\" + (i as string))");
    collect_garbage();
    EXPECT_EQ(live_value_count(), base + 10);
    RunScript(L"keptArray = undefined");
    collect_garbage();
    EXPECT_EQ(live_value_count(), base - 1);  // the array itself went too

    // A value made permanent survives until it is made collectable again.
    Value* made = RunScript(L"#(\"a\", \"b\")");
    make_heap_permanent(made);
    collect_garbage();
    EXPECT_EQ(live_value_count(), base + 2);
    EXPECT_EQ(made->ToString(), L"#(a, b)");
    make_collectable(made);
    collect_garbage();
    EXPECT_EQ(live_value_count(), base - 1);

    // Value locals protect while they live.
    {
        ValueLocals<1> locals;
        locals.v[0] = RunScript(L"\"held\" + \"!\"");
        collect_garbage();
        EXPECT_EQ(live_value_count(), base);
    }
    collect_garbage();
    EXPECT_EQ(live_value_count(), base - 1);
}

TEST(Engine, GlobalsTableHoldsVariableAndConstantCells) {
    init_MAXScript();
    RunScript(L"fn engineProbe x = x * 2");
    Value* cell = globals->get(Name::intern(L"engineprobe"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tag, TAG_GLOBAL_THUNK);
    Value* f = static_cast<GlobalThunk*>(cell)->cell;
    Value* arg = Integer::intern(21);
    EXPECT_EQ(f->apply(&arg, 1)->ToString(), L"42");
    Value* constant = globals->get(Name::intern(L"append"));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->tag, TAG_CONST_GLOBAL_THUNK);
    EXPECT_EQ(globals->get(Name::intern(L"noSuchGlobalAnywhere")), nullptr);
}

TEST(Engine, QuietExecutionLogsTheErrorAndAnswersFalse) {
    ClearQuietErrorLog();
    ClearExecuteLog();
    EXPECT_EQ(ExecuteMAXScriptScript(L"quietOk = 1", MAXScript::ScriptSource::Embedded, TRUE,
                                     nullptr, TRUE),
              TRUE);
    EXPECT_EQ(ExecuteMAXScriptScript(L"quietBad = (1 +", MAXScript::ScriptSource::Embedded, TRUE,
                                     nullptr, TRUE),
              FALSE);
    ASSERT_EQ(QuietErrorLog().size(), 1u);
    EXPECT_NE(QuietErrorLog()[0].find(L"Syntax error"), std::wstring::npos);
    // Not logged when asked not to.
    EXPECT_EQ(
        ExecuteMAXScriptScript(L"1 + #a", MAXScript::ScriptSource::Embedded, TRUE, nullptr, FALSE),
        FALSE);
    EXPECT_EQ(QuietErrorLog().size(), 1u);
    ASSERT_EQ(ExecuteLog().size(), 3u);
    EXPECT_EQ(ExecuteLog()[0].scriptSource, 2);
    EXPECT_FALSE(ExecuteLog()[0].olderForm);
    EXPECT_TRUE(ExecuteLog()[0].succeeded);
    EXPECT_FALSE(ExecuteLog()[1].succeeded);
    // The older form (no script source) is recorded as such.
    EXPECT_EQ(ExecuteMAXScriptScriptOld(L"2", TRUE, nullptr, TRUE), TRUE);
    EXPECT_TRUE(ExecuteLog().back().olderForm);
}

}  // namespace
