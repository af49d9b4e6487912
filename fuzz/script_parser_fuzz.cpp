// Fuzzes the scripting language's lexer and parser: any 8-bit text is either a parsed script or
// a syntax error naming its line and column; never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "host/base/wstr.h"
#include "host/script/script_error.h"
#include "host/script/syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const WStr text = WStr::FromACP(reinterpret_cast<const char*>(data), size);
    try {
        auto program = mxs::Parse(text.str());
        (void)program;
    } catch (const ScriptError& e) {
        // A syntax error must point into the text.
        if (e.kind != ScriptError::Syntax || e.line < 1 || e.column < 1) __builtin_trap();
    }
    return 0;
}
