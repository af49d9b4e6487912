// The syntax of the scripting language as far as the engine runs it: tokens, the tree the
// parser builds and the parser itself. Parsing never evaluates anything; every rejected text
// is a syntax error naming its line and column.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/value.h"

namespace mxs {

enum class Tok { End, Ident, KeyName, Int, Float, String, NameLit, HashParen, Punct };

struct Token {
    Tok kind = Tok::End;
    std::wstring text;  // identifier, string contents, name, or punctuation
    long long ival = 0;
    double fval = 0.0;
    SourcePos pos;
    bool newlineBefore = false;  // a line break separates it from the token before
};

// Splits text into tokens; throws ScriptError (Syntax) on a malformed token.
std::vector<Token> Tokenize(std::wstring_view text);

enum class NodeKind {
    Int,
    Float,
    String,
    NameLit,
    Undefined,
    True,
    False,
    Ok,
    Ident,     // text
    ArrayLit,  // kids: items
    Block,     // kids: expressions in order
    Prop,      // kids[0]: object; name
    Index,     // kids[0]: object, kids[1]: index
    Call,      // kids[0]: function; kids[1..]: positional args; keys: keyword args
    Assign,    // kids[0]: target (Ident, Prop, Index), kids[1]: value; text: = += -= *= /=
    Binary,    // text: operator; kids[0], kids[1]
    Negate,    // kids[0]
    Not,       // kids[0]
    And,
    Or,     // kids[0], kids[1]
    As,     // kids[0]; text: class name
    If,     // kids: condition, then, [else]
    ForTo,  // name: variable; kids: from, to, [by], body; flag: collect; hasBy
    ForIn,  // name: variable; kids: source, body; flag: collect
    While,  // kids: condition, body
    Try,    // kids: body, handler
    Local,
    Global,     // decls: names with optional initial values
    FnDef,      // name; params; keys (keyword params with defaults); kids[0]: body
    StructDef,  // name; decls: fields with optional defaults; kids: member FnDefs
    Return,     // kids: [value]
};

struct Node {
    NodeKind kind;
    SourcePos pos;
    std::wstring text;
    Name* name = nullptr;
    long long ival = 0;
    float fval = 0.0f;
    bool flag = false;
    bool hasBy = false;
    std::vector<std::unique_ptr<Node>> kids;
    // Keyword arguments of a call, keyword parameters of a function: name and expression.
    std::vector<std::pair<Name*, std::unique_ptr<Node>>> keys;
    // Positional parameters of a function.
    std::vector<Name*> params;
    // Declarations of local, global and struct: name and optional initial value.
    std::vector<std::pair<Name*, std::unique_ptr<Node>>> decls;
};

// A parsed script: a block of top-level expressions.
struct Program {
    std::unique_ptr<Node> root;
};

// Parses a whole script text; throws ScriptError (Syntax) naming the line and column of the
// first problem. Nesting deeper than kMaxNesting is rejected rather than risking the stack.
constexpr int kMaxNesting = 200;
std::shared_ptr<Program> Parse(std::wstring_view text);

}  // namespace mxs
