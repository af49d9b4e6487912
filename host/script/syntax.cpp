// The scripting language's lexer and parser.
//
// Line breaks end an expression unless it is unfinished: a binary operator must stand on the
// line of its left operand (its right operand may follow on the next line), the arguments of a
// call stand on the line of the function, and the keywords that continue a construct (then,
// else, do, collect, catch, to, by, in) may open a new line.
#include "host/script/syntax.h"

#include <cmath>
#include <cwctype>
#include <limits>

#include "host/script/script_error.h"

namespace mxs {

namespace {

// Throws a ScriptError of kind Syntax; its catchable flag stays at the default true, so a script's
// try can catch a parse error from text it parses itself.
[[noreturn]] void SyntaxError(SourcePos at, const std::wstring& what) {
    throw ScriptError(ScriptError::Syntax, what, at.line, at.column);
}

// Identifiers start with a letter or underscore and may go on with digits; what counts as a letter
// follows the C library's wide-character classification.
bool IsIdentStart(wchar_t c) { return c == L'_' || std::iswalpha(static_cast<wint_t>(c)); }
bool IsIdentChar(wchar_t c) { return c == L'_' || std::iswalnum(static_cast<wint_t>(c)); }

// Takes its argument by value and lowers it in place; keywords are matched on the lowered copy, so
// "IF", "If" and "if" are the same word.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Turns script text into tokens, tracking a 1-based line and column for each token. It reads a
// string_view, so the text must outlive the Lexer; each token copies its own text.
class Lexer {
  public:
    explicit Lexer(std::wstring_view t) : text(t) {}

    // Always ends the vector with exactly one End token, so the parser can stand on the last token
    // without bounds checks. The flag starts true because the first token counts as starting a
    // line.
    std::vector<Token> Run() {
        std::vector<Token> out;
        bool newline = true;
        for (;;) {
            // SkipSpace must be called before newline is tested: with the operands swapped, the
            // short circuit would skip the blanks whenever newline was already true.
            newline = SkipSpace() || newline;
            Token tok;
            // The position is taken after the blanks are skipped, so it points at the token's
            // first character.
            tok.pos = {line, column};
            tok.newlineBefore = newline;
            newline = false;
            // The End token carries the position just past the text and records whether a line
            // break came before it.
            if (i >= text.size()) {
                out.push_back(tok);
                return out;
            }
            Lex(tok);
            out.push_back(std::move(tok));
        }
    }

  private:
    // Returns L'\0' past the end, so lookahead never reads out of range; L'\0' is neither a digit
    // nor an identifier character, so every test on it fails.
    wchar_t Peek(std::size_t ahead = 0) const {
        return i + ahead < text.size() ? text[i + ahead] : L'\0';
    }
    // Columns count wchar_t units; a '\r' advances the column like any other character, and only
    // '\n' starts a new line.
    void Advance() {
        if (text[i] == L'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        ++i;
    }
    // Skips blanks and comments; true when a line break was crossed.
    bool SkipSpace() {
        // Only a real '\n' sets crossed; a line comment stops in front of its '\n', which the next
        // pass of the loop counts.
        bool crossed = false;
        while (i < text.size()) {
            wchar_t c = text[i];
            if (c == L'\n') {
                crossed = true;
                Advance();
            } else if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v') {
                Advance();
            } else if (c == L'-' && Peek(1) == L'-') {
                while (i < text.size() && text[i] != L'\n') Advance();
            } else if (c == L'/' && Peek(1) == L'*') {
                // Remembered so an unterminated block comment is reported where it opened, not at
                // the end of the text.
                SourcePos at{line, column};
                Advance();
                Advance();
                while (i < text.size() && !(text[i] == L'*' && Peek(1) == L'/')) {
                    // A block comment spanning lines still ends the expression before it, the same
                    // as a plain line break.
                    if (text[i] == L'\n') crossed = true;
                    Advance();
                }
                if (i >= text.size()) SyntaxError(at, L"unterminated comment");
                Advance();
                Advance();
            } else if (c == L'\\' && (Peek(1) == L'\n' || (Peek(1) == L'\r' && Peek(2) == L'\n'))) {
                // A backslash at the end of a line continues the line.
                Advance();
                while (text[i] != L'\n') Advance();
                // Steps over the '\n' without setting crossed, so "a + \" followed by "b" on the
                // next line lexes as if on one line.
                Advance();
            } else {
                break;
            }
        }
        return crossed;
    }

    // Picks the token kind from the first character. The two-character operators are tried before
    // the single ones so "==" is not read as two "=" tokens.
    void Lex(Token& tok) {
        wchar_t c = text[i];
        if (IsIdentStart(c)) {
            std::size_t start = i;
            while (i < text.size() && IsIdentChar(text[i])) Advance();
            tok.text = std::wstring(text.substr(start, i - start));
            tok.kind = Tok::Ident;
            // name: directly followed by a colon is a keyword argument or parameter.
            if (Peek() == L':' && Peek(1) != L':') {
                // The colon is consumed but kept out of the text, so "radius:5" gives KeyName
                // "radius" then Int 5. "radius :5" gives an Ident and a ':' punctuation token, and
                // "a::b" stays an Ident.
                Advance();
                tok.kind = Tok::KeyName;
            }
            return;
        }
        if (std::iswdigit(static_cast<wint_t>(c)) ||
            (c == L'.' && std::iswdigit(static_cast<wint_t>(Peek(1))))) {
            LexNumber(tok);
            return;
        }
        // A string starts with a quote, or with @ directly before a quote for a verbatim string.
        if (c == L'"' || (c == L'@' && Peek(1) == L'"')) {
            LexString(tok);
            return;
        }
        if (c == L'#') {
            Advance();
            // "#(" opens an array literal; any other # must be followed by a name, giving a name
            // literal such as #box whose text excludes the #.
            if (Peek() == L'(') {
                Advance();
                tok.kind = Tok::HashParen;
                return;
            }
            if (!IsIdentStart(Peek())) SyntaxError(tok.pos, L"expected a name after #");
            std::size_t start = i;
            while (i < text.size() && IsIdentChar(text[i])) Advance();
            tok.kind = Tok::NameLit;
            tok.text = std::wstring(text.substr(start, i - start));
            return;
        }
        // Compound assignment and comparison operators; '!' has no single-character form, so a
        // lone "!" reaches the unexpected character error.
        static const wchar_t* const kTwo[] = {L"==", L"!=", L"<=", L">=",
                                              L"+=", L"-=", L"*=", L"/="};
        for (const wchar_t* op : kTwo) {
            if (c == op[0] && Peek(1) == op[1]) {
                Advance();
                Advance();
                tok.kind = Tok::Punct;
                tok.text = op;
                return;
            }
        }
        static const std::wstring_view kOne = L"()[],;.=<>+-*/:";
        if (kOne.find(c) != std::wstring_view::npos) {
            Advance();
            tok.kind = Tok::Punct;
            tok.text = std::wstring(1, c);
            return;
        }
        // Any character not handled above, such as '@' without a quote, stops the lex with its
        // position.
        SyntaxError(tok.pos, L"unexpected character '" + std::wstring(1, c) + L"'");
    }

    // Number tokens leave tok.text empty, which is why Fail reports them as "a number".
    void LexNumber(Token& tok) {
        std::size_t start = i;
        if (Peek() == L'0' && (Peek(1) == L'x' || Peek(1) == L'X')) {
            Advance();
            Advance();
            std::size_t digits = i;
            while (i < text.size() && std::iswxdigit(static_cast<wint_t>(text[i]))) Advance();
            if (i == digits) SyntaxError(tok.pos, L"expected hexadecimal digits");
            std::wstring h(text.substr(digits, i - digits));
            // Up to eight hex digits fit in 32 bits; a ninth is rejected before conversion.
            if (h.size() > 8) SyntaxError(tok.pos, L"number too large");
            tok.kind = Tok::Int;
            tok.ival = static_cast<long long>(std::wcstoull(h.c_str(), nullptr, 16));
            // Values above the 32-bit signed maximum are folded to negative: 0x80000000 becomes
            // -2147483648 and 0xFFFFFFFF becomes -1.
            if (tok.ival > 0x7fffffffLL) tok.ival -= 0x100000000LL;  // wraps like the engine's
            return;
        }
        bool isFloat = false;
        while (i < text.size() && std::iswdigit(static_cast<wint_t>(text[i]))) Advance();
        // A dot followed by a digit makes a fraction, as in "3.25".
        if (Peek() == L'.' && std::iswdigit(static_cast<wint_t>(Peek(1)))) {
            isFloat = true;
            Advance();
            while (i < text.size() && std::iswdigit(static_cast<wint_t>(text[i]))) Advance();
        } else if (Peek() == L'.' && !IsIdentStart(Peek(1))) {
            // 3. is a float; 3.x is a property access
            isFloat = true;
            Advance();
        }
        // The exponent needs a digit, or a sign then a digit, after the e; "1e5" and "2.5e-3" are
        // floats, while in "2ex" the e is left and triggers the malformed number error below.
        if ((Peek() == L'e' || Peek() == L'E') && (std::iswdigit(static_cast<wint_t>(Peek(1))) ||
                                                   ((Peek(1) == L'-' || Peek(1) == L'+') &&
                                                    std::iswdigit(static_cast<wint_t>(Peek(2)))))) {
            isFloat = true;
            Advance();
            Advance();
            while (i < text.size() && std::iswdigit(static_cast<wint_t>(text[i]))) Advance();
        }
        std::wstring s(text.substr(start, i - start));
        // A number glued to a name, such as "12abc", is rejected; in "3.x" the next character is
        // '.', so 3 lexes as an Int and the dot becomes a property access.
        if (IsIdentChar(Peek())) SyntaxError(tok.pos, L"malformed number");
        if (isFloat) {
            // The value is checked against the float range because Primary narrows it to float;
            // "1e39" is rejected here rather than becoming infinity.
            double d = std::wcstod(s.c_str(), nullptr);
            if (!std::isfinite(d) ||
                std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
                SyntaxError(tok.pos, L"number too large");
            }
            tok.kind = Tok::Float;
            tok.fval = d;
        } else {
            // More than ten characters is rejected before conversion, so "00000000001" is refused
            // even though its value is small.
            if (s.size() > 10) SyntaxError(tok.pos, L"number too large");
            long long v = std::wcstoll(s.c_str(), nullptr, 10);
            // The largest decimal literal is 2147483647; a leading minus is a separate Negate
            // node, not part of the literal.
            if (v > 0x7fffffffLL) SyntaxError(tok.pos, L"number too large");
            tok.kind = Tok::Int;
            tok.ival = v;
        }
    }

    // A verbatim string keeps every backslash as written and ends at the first quote, so it cannot
    // contain a quote.
    void LexString(Token& tok) {
        bool verbatim = text[i] == L'@';
        if (verbatim) Advance();
        Advance();  // opening quote
        std::wstring s;
        for (;;) {
            if (i >= text.size()) SyntaxError(tok.pos, L"unterminated string");
            wchar_t c = text[i];
            if (c == L'"') {
                Advance();
                break;
            }
            // A backslash as the last character of the text is kept as an ordinary character, and
            // the next pass then reports the unterminated string.
            if (c == L'\\' && !verbatim && i + 1 < text.size()) {
                Advance();
                wchar_t e = text[i];
                switch (e) {
                    case L'n':
                        s += L'\n';
                        break;
                    case L't':
                        s += L'\t';
                        break;
                    case L'r':
                        s += L'\r';
                        break;
                    case L'"':
                        s += L'"';
                        break;
                    case L'\\':
                        s += L'\\';
                        break;
                    case L'%':
                        s += L'%';
                        break;
                    default:
                        // An unknown escape stands for itself, backslash included.
                        s += L'\\';
                        s += e;
                }
                // Steps over the escape character itself; the backslash was consumed above.
                Advance();
                continue;
            }
            s += c;
            Advance();
        }
        tok.kind = Tok::String;
        tok.text = std::move(s);
    }

    // A view only: the tokens copy what they need, so the text may go once Run returns.
    std::wstring_view text;
    std::size_t i = 0;
    int line = 1;
    int column = 1;
};

// Words that cannot name a variable.
bool IsReserved(const std::wstring& lower) {
    // Compared against the lowered word, so callers must pass Lower of the text.
    static const wchar_t* const kWords[] = {
        L"if",         L"then",     L"else",      L"do",          L"collect", L"for",
        L"in",         L"to",       L"by",        L"while",       L"try",     L"catch",
        L"fn",         L"function", L"struct",    L"local",       L"global",  L"return",
        L"and",        L"or",       L"not",       L"as",          L"true",    L"false",
        L"on",         L"off",      L"undefined", L"ok",          L"exit",    L"case",
        L"of",         L"continue", L"where",     L"mapped",      L"rollout", L"utility",
        L"persistent", L"when",     L"with",      L"at",          L"about",   L"coordsys",
        L"plugin",     L"tool",     L"rcmenu",    L"macroscript", L"undo",    L"animate",
        L"set",        L"from",     L"max",       L"parameters"};
    for (const wchar_t* w : kWords) {
        if (lower == w) return true;
    }
    return false;
}

// A recursive-descent parser. Precedence from loosest to tightest runs Expr (assignment), or, and,
// not, comparison, + and -, * and /, as, unary minus, call, then operands with properties and
// indexes. Every level but not and unary minus checks newlineBefore, which makes a line break end
// an expression.
class Parser {
  public:
    explicit Parser(std::vector<Token> t) : toks(std::move(t)) {}

    // The root is a Block holding each top-level expression in order; a stray ")" at top level is
    // left by EndOfExpr and then reported by the next Expr.
    std::unique_ptr<Node> Script() {
        auto block = NewNode(NodeKind::Block, Cur().pos);
        while (Cur().kind != Tok::End) {
            block->kids.push_back(Expr());
            EndOfExpr();
        }
        return block;
    }

  private:
    // Guards the parser's recursion.
    struct Nest {
        // The depth is raised before the check and lowered in the destructor, which also runs
        // while a SyntaxError unwinds, so depth stays balanced.
        explicit Nest(Parser& p) : parser(p) {
            if (++parser.depth > kMaxNesting) {
                SyntaxError(parser.Cur().pos, L"expression nested too deeply");
            }
        }
        ~Nest() { --parser.depth; }
        Parser& parser;
    };

    // Step never moves past the last token, which is End, so Cur is always valid. Loops must test
    // for End or reach a Fail, since Step at End does not advance.
    const Token& Cur() const { return toks[pos]; }
    const Token& Next() const { return toks[pos + 1 < toks.size() ? pos + 1 : pos]; }
    void Step() {
        if (pos + 1 < toks.size()) ++pos;
    }
    bool IsPunct(const wchar_t* p) const { return Cur().kind == Tok::Punct && Cur().text == p; }
    bool IsWord(const wchar_t* w) const {
        return Cur().kind == Tok::Ident && Lower(Cur().text) == w;
    }
    void ExpectPunct(const wchar_t* p) {
        if (!IsPunct(p)) Fail(L"expected '" + std::wstring(p) + L"'");
        Step();
    }
    void ExpectWord(const wchar_t* w) {
        if (!IsWord(w)) Fail(L"expected '" + std::wstring(w) + L"'");
        Step();
    }
    // Builds the message as "<what>, got <token>", for example "expected ')', got end of script".
    [[noreturn]] void Fail(const std::wstring& what) const {
        std::wstring got;
        switch (Cur().kind) {
            case Tok::End:
                got = L"end of script";
                break;
            case Tok::String:
                got = L"a string";
                break;
            case Tok::NameLit:
                got = L"#" + Cur().text;
                break;
            case Tok::HashParen:
                got = L"#(";
                break;
            case Tok::KeyName:
                got = L"'" + Cur().text + L":'";
                break;
            default:
                got = L"'" + Cur().text + L"'";
        }
        // Number tokens have empty text, so the default case would print "''"; they are named "a
        // number" instead.
        if (Cur().kind == Tok::Int || Cur().kind == Tok::Float) got = L"a number";
        SyntaxError(Cur().pos, what + L", got " + got);
    }
    std::unique_ptr<Node> NewNode(NodeKind k, SourcePos at) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->pos = at;
        return n;
    }
    // After an expression: the end of the script, a closing parenthesis, a semicolon or a
    // line break.
    void EndOfExpr() {
        // A ")" is left in place for the enclosing Block to consume; a ';' is consumed; a line
        // break needs no token, since it is a flag on the next one.
        if (Cur().kind == Tok::End || IsPunct(L")")) return;
        if (IsPunct(L";")) {
            Step();
            return;
        }
        if (!Cur().newlineBefore) Fail(L"expected end of expression");
    }
    Name* IdentName() {
        // Reserved words are refused as names in every case spelling.
        if (Cur().kind != Tok::Ident || IsReserved(Lower(Cur().text))) Fail(L"expected a name");
        Name* n = Name::intern(Cur().text.c_str());
        Step();
        return n;
    }

    // Statement keywords dispatch to their own parsers; the literal words (true, on, ok, ...) and
    // not fall through to OrExpr, and every other reserved word is an error here.
    std::unique_ptr<Node> Expr() {
        Nest nest(*this);
        if (Cur().kind == Tok::Ident) {
            std::wstring w = Lower(Cur().text);
            if (w == L"if") return IfExpr();
            if (w == L"for") return ForExpr();
            if (w == L"while") return WhileExpr();
            if (w == L"try") return TryExpr();
            if (w == L"local" || w == L"global") return DeclExpr();
            if (w == L"fn" || w == L"function") return FnExpr();
            if (w == L"struct") return StructExpr();
            if (w == L"return") return ReturnExpr();
            if (IsReserved(w) && w != L"not" && w != L"true" && w != L"false" && w != L"on" &&
                w != L"off" && w != L"undefined" && w != L"ok") {
                Fail(L"unsupported or misplaced keyword");
            }
        }
        auto lhs = OrExpr();
        // The assignment operator must stand on the line of its target. The right side is parsed
        // by Expr again, so "a = b = 1" assigns right to left.
        if (Cur().kind == Tok::Punct && !Cur().newlineBefore &&
            (Cur().text == L"=" || Cur().text == L"+=" || Cur().text == L"-=" ||
             Cur().text == L"*=" || Cur().text == L"/=")) {
            if (lhs->kind != NodeKind::Ident && lhs->kind != NodeKind::Prop &&
                lhs->kind != NodeKind::Index) {
                Fail(L"cannot assign to this expression");
            }
            // The node's text keeps the operator ("=", "+=", ...) and its position is the
            // operator's; kids are target then value.
            auto n = NewNode(NodeKind::Assign, Cur().pos);
            n->text = Cur().text;
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(Expr());
            return n;
        }
        return lhs;
    }

    std::unique_ptr<Node> IfExpr() {
        auto n = NewNode(NodeKind::If, Cur().pos);
        Step();
        n->kids.push_back(Expr());
        // After do there is no else, so "if c do x else y" stops before else and EndOfExpr then
        // fails. Kids are condition, then-branch and an optional else-branch.
        if (IsWord(L"then") || IsWord(L"do")) {
            bool isDo = IsWord(L"do");
            Step();
            n->kids.push_back(Expr());
            if (!isDo && IsWord(L"else")) {
                Step();
                n->kids.push_back(Expr());
            }
            return n;
        }
        Fail(L"expected 'then' or 'do'");
    }

    // ForTo kids are from, to, an optional by (hasBy marks it) and the body; ForIn kids are the
    // collection and the body. The flag is true for collect, false for do.
    std::unique_ptr<Node> ForExpr() {
        SourcePos at = Cur().pos;
        Step();
        Name* var = IdentName();
        std::unique_ptr<Node> n;
        if (IsPunct(L"=")) {
            Step();
            n = NewNode(NodeKind::ForTo, at);
            n->kids.push_back(Expr());
            ExpectWord(L"to");
            n->kids.push_back(Expr());
            if (IsWord(L"by")) {
                Step();
                n->hasBy = true;
                n->kids.push_back(Expr());
            }
        } else if (IsWord(L"in")) {
            Step();
            n = NewNode(NodeKind::ForIn, at);
            n->kids.push_back(Expr());
        } else {
            Fail(L"expected '=' or 'in'");
        }
        n->name = var;
        if (IsWord(L"do")) {
            n->flag = false;
        } else if (IsWord(L"collect")) {
            n->flag = true;
        } else {
            Fail(L"expected 'do' or 'collect'");
        }
        Step();
        n->kids.push_back(Expr());
        return n;
    }

    // Kids are the condition then the body.
    std::unique_ptr<Node> WhileExpr() {
        auto n = NewNode(NodeKind::While, Cur().pos);
        Step();
        n->kids.push_back(Expr());
        ExpectWord(L"do");
        n->kids.push_back(Expr());
        return n;
    }

    // Kids are the guarded expression then the handler.
    std::unique_ptr<Node> TryExpr() {
        auto n = NewNode(NodeKind::Try, Cur().pos);
        Step();
        n->kids.push_back(Expr());
        ExpectWord(L"catch");
        n->kids.push_back(Expr());
        return n;
    }

    // Each declaration is a name with an initializer or null, as in "local a = 1, b"; the comma
    // ends the initializer because a comma cannot begin a call argument.
    std::unique_ptr<Node> DeclExpr() {
        auto n = NewNode(IsWord(L"local") ? NodeKind::Local : NodeKind::Global, Cur().pos);
        Step();
        for (;;) {
            Name* var = IdentName();
            std::unique_ptr<Node> init;
            if (IsPunct(L"=")) {
                Step();
                init = Expr();
            }
            n->decls.emplace_back(var, std::move(init));
            if (!IsPunct(L",")) break;
            Step();
        }
        return n;
    }

    // Positional parameters come first, then keyword parameters whose defaults are single
    // operands, so "fn f x y:1 = x + y" works but a default like 1+2 must be parenthesized. The
    // body is the only kid, and text holds the function's name.
    std::unique_ptr<Node> FnExpr() {
        auto n = NewNode(NodeKind::FnDef, Cur().pos);
        Step();
        n->name = IdentName();
        n->text = n->name->text;
        for (;;) {
            if (Cur().kind == Tok::KeyName) {
                Name* key = Name::intern(Cur().text.c_str());
                Step();
                n->keys.emplace_back(key, Operand());
            } else if (Cur().kind == Tok::Ident && !IsPunct(L"=")) {
                if (!n->keys.empty()) Fail(L"positional parameter after keyword parameters");
                n->params.push_back(IdentName());
            } else {
                break;
            }
        }
        ExpectPunct(L"=");
        n->kids.push_back(Expr());
        return n;
    }

    // Fields go to decls in source order, which is the order positional constructor arguments
    // fill; member functions go to kids. A trailing comma and an empty "()" are both accepted.
    std::unique_ptr<Node> StructExpr() {
        auto n = NewNode(NodeKind::StructDef, Cur().pos);
        Step();
        n->name = IdentName();
        n->text = n->name->text;
        ExpectPunct(L"(");
        while (!IsPunct(L")")) {
            if (IsWord(L"fn") || IsWord(L"function")) {
                n->kids.push_back(FnExpr());
            } else {
                Name* field = IdentName();
                std::unique_ptr<Node> init;
                if (IsPunct(L"=")) {
                    Step();
                    init = Expr();
                }
                n->decls.emplace_back(field, std::move(init));
            }
            if (IsPunct(L",")) {
                Step();
            } else if (!IsPunct(L")")) {
                Fail(L"expected ',' or ')' in struct definition");
            }
        }
        // Consumes the closing ')'.
        Step();
        return n;
    }

    // A bare return has no kids; it is bare when followed by end of script, ')', ';' or a line
    // break.
    std::unique_ptr<Node> ReturnExpr() {
        auto n = NewNode(NodeKind::Return, Cur().pos);
        Step();
        if (Cur().kind != Tok::End && !IsPunct(L")") && !IsPunct(L";") && !Cur().newlineBefore) {
            n->kids.push_back(Expr());
        }
        return n;
    }

    // Left-associative: "a or b or c" becomes Or(Or(a, b), c). The right operand may start on the
    // next line because AndExpr does not check the line break of its first token.
    std::unique_ptr<Node> OrExpr() {
        auto lhs = AndExpr();
        while (IsWord(L"or") && !Cur().newlineBefore) {
            auto n = NewNode(NodeKind::Or, Cur().pos);
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(AndExpr());
            lhs = std::move(n);
        }
        return lhs;
    }
    std::unique_ptr<Node> AndExpr() {
        auto lhs = NotExpr();
        while (IsWord(L"and") && !Cur().newlineBefore) {
            auto n = NewNode(NodeKind::And, Cur().pos);
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(NotExpr());
            lhs = std::move(n);
        }
        return lhs;
    }
    // Binds looser than comparison, so "not a == b" is Not(a == b). Nest guards long chains such
    // as "not not not x".
    std::unique_ptr<Node> NotExpr() {
        if (IsWord(L"not")) {
            Nest nest(*this);
            auto n = NewNode(NodeKind::Not, Cur().pos);
            Step();
            n->kids.push_back(NotExpr());
            return n;
        }
        return Comparison();
    }
    // Comparisons chain to the left: "a < b < c" is (a < b) < c.
    std::unique_ptr<Node> Comparison() {
        auto lhs = Sum();
        while (Cur().kind == Tok::Punct && !Cur().newlineBefore &&
               (Cur().text == L"==" || Cur().text == L"!=" || Cur().text == L"<" ||
                Cur().text == L">" || Cur().text == L"<=" || Cur().text == L">=")) {
            auto n = NewNode(NodeKind::Binary, Cur().pos);
            n->text = Cur().text;
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(Sum());
            lhs = std::move(n);
        }
        return lhs;
    }
    // Sum calls Product for its operands, so "1 + 2 * 3" groups as 1 + (2 * 3).
    std::unique_ptr<Node> Sum() {
        auto lhs = Product();
        while ((IsPunct(L"+") || IsPunct(L"-")) && !Cur().newlineBefore) {
            auto n = NewNode(NodeKind::Binary, Cur().pos);
            n->text = Cur().text;
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(Product());
            lhs = std::move(n);
        }
        return lhs;
    }
    std::unique_ptr<Node> Product() {
        auto lhs = AsExpr();
        while ((IsPunct(L"*") || IsPunct(L"/")) && !Cur().newlineBefore) {
            auto n = NewNode(NodeKind::Binary, Cur().pos);
            n->text = Cur().text;
            Step();
            n->kids.push_back(std::move(lhs));
            n->kids.push_back(AsExpr());
            lhs = std::move(n);
        }
        return lhs;
    }
    // The class name is stored lowered in text, and the node's only kid is the converted value.
    // Since Unary comes first, "-x as float" is (-x) as float.
    std::unique_ptr<Node> AsExpr() {
        auto lhs = Unary();
        while (IsWord(L"as") && !Cur().newlineBefore) {
            auto n = NewNode(NodeKind::As, Cur().pos);
            Step();
            if (Cur().kind != Tok::Ident) Fail(L"expected a class name after 'as'");
            n->text = Lower(Cur().text);
            Step();
            n->kids.push_back(std::move(lhs));
            lhs = std::move(n);
        }
        return lhs;
    }
    // Two minus signs need a space between them, because the lexer reads "--" as a line comment.
    // "-f x" negates the call result.
    std::unique_ptr<Node> Unary() {
        if (IsPunct(L"-")) {
            Nest nest(*this);
            auto n = NewNode(NodeKind::Negate, Cur().pos);
            Step();
            n->kids.push_back(Unary());
            return n;
        }
        return CallExpr();
    }

    // Whether the current token can begin an argument of a call on the same line.
    bool StartsArgument() const {
        const Token& t = Cur();
        if (t.newlineBefore) return false;
        switch (t.kind) {
            case Tok::Int:
            case Tok::Float:
            case Tok::String:
            case Tok::NameLit:
            case Tok::HashParen:
            case Tok::KeyName:
                return true;
            case Tok::Ident: {
                std::wstring w = Lower(t.text);
                return !IsReserved(w) || w == L"true" || w == L"false" || w == L"on" ||
                       w == L"off" || w == L"undefined" || w == L"ok";
            }
            case Tok::Punct:
                return t.text == L"(";
            default:
                return false;
        }
    }

    // A Call node's kids are the callee then the positional arguments; keyword arguments go to
    // keys. Arguments are operands, so "f a + b" is (f a) + b.
    std::unique_ptr<Node> CallExpr() {
        auto fn = Operand();
        // f() calls with no arguments.
        if (IsPunct(L"(") && !Cur().newlineBefore && Next().kind == Tok::Punct &&
            Next().text == L")") {
            auto n = NewNode(NodeKind::Call, fn->pos);
            Step();
            Step();
            n->kids.push_back(std::move(fn));
            return n;
        }
        // With no argument following, the operand is returned as is, so a lone "x" is a reference,
        // not a call.
        if (!StartsArgument()) return fn;
        // Only names, properties, indexes and parenthesized blocks can be called, so "1 2" fails
        // here.
        if (fn->kind != NodeKind::Ident && fn->kind != NodeKind::Prop &&
            fn->kind != NodeKind::Index && fn->kind != NodeKind::Block) {
            Fail(L"expected end of expression");
        }
        auto n = NewNode(NodeKind::Call, fn->pos);
        n->kids.push_back(std::move(fn));
        while (StartsArgument()) {
            if (Cur().kind == Tok::KeyName) {
                Name* key = Name::intern(Cur().text.c_str());
                Step();
                n->keys.emplace_back(key, Operand());
            } else {
                if (!n->keys.empty()) Fail(L"positional argument after keyword arguments");
                n->kids.push_back(Operand());
            }
        }
        return n;
    }

    // A primary expression followed by property accesses and indexes.
    std::unique_ptr<Node> Operand() {
        Nest nest(*this);
        auto n = Primary();
        for (;;) {
            if (IsPunct(L".")) {
                auto p = NewNode(NodeKind::Prop, Cur().pos);
                Step();
                if (Cur().kind != Tok::Ident) Fail(L"expected a property name");
                p->name = Name::intern(Cur().text.c_str());
                Step();
                p->kids.push_back(std::move(n));
                n = std::move(p);
            } else if (IsPunct(L"[") && !Cur().newlineBefore) {
                auto p = NewNode(NodeKind::Index, Cur().pos);
                Step();
                p->kids.push_back(std::move(n));
                p->kids.push_back(Expr());
                ExpectPunct(L"]");
                n = std::move(p);
            } else {
                return n;
            }
        }
    }

    // Parses literals, names, array literals and parenthesized blocks; anything else ends in
    // "expected an expression".
    std::unique_ptr<Node> Primary() {
        const Token& t = Cur();
        switch (t.kind) {
            case Tok::Int: {
                auto n = NewNode(NodeKind::Int, t.pos);
                n->ival = t.ival;
                Step();
                return n;
            }
            case Tok::Float: {
                auto n = NewNode(NodeKind::Float, t.pos);
                // Narrowed to float; the lexer already rejected values outside the float range.
                n->fval = static_cast<float>(t.fval);
                Step();
                return n;
            }
            case Tok::String: {
                auto n = NewNode(NodeKind::String, t.pos);
                n->text = t.text;
                Step();
                return n;
            }
            case Tok::NameLit: {
                auto n = NewNode(NodeKind::NameLit, t.pos);
                n->name = Name::intern(t.text.c_str());
                Step();
                return n;
            }
            case Tok::HashParen: {
                auto n = NewNode(NodeKind::ArrayLit, t.pos);
                Step();
                if (!IsPunct(L")")) {
                    for (;;) {
                        n->kids.push_back(Expr());
                        if (!IsPunct(L",")) break;
                        Step();
                    }
                }
                ExpectPunct(L")");
                return n;
            }
            case Tok::Ident: {
                std::wstring w = Lower(t.text);
                NodeKind k = NodeKind::Ident;
                // on and off are the same nodes as true and false. The node keeps the spelling as
                // written in text and also an interned name.
                if (w == L"true" || w == L"on")
                    k = NodeKind::True;
                else if (w == L"false" || w == L"off")
                    k = NodeKind::False;
                else if (w == L"undefined")
                    k = NodeKind::Undefined;
                else if (w == L"ok")
                    k = NodeKind::Ok;
                else if (IsReserved(w))
                    Fail(L"unexpected keyword");
                auto n = NewNode(k, t.pos);
                n->text = t.text;
                n->name = Name::intern(t.text.c_str());
                Step();
                return n;
            }
            case Tok::Punct:
                // A parenthesized group is a Block of expressions separated by ';' or line breaks,
                // so "(a; b)" yields b's value at run time and "()" is an empty Block.
                if (t.text == L"(") {
                    auto n = NewNode(NodeKind::Block, t.pos);
                    Step();
                    while (!IsPunct(L")")) {
                        // Without this check the loop would spin at End, since Step does not
                        // advance past it.
                        if (Cur().kind == Tok::End) Fail(L"expected ')'");
                        n->kids.push_back(Expr());
                        EndOfExpr();
                    }
                    Step();
                    return n;
                }
                break;
            default:
                break;
        }
        Fail(L"expected an expression");
    }

    // pos indexes toks and never passes the End token; depth counts the live Nest guards.
    std::vector<Token> toks;
    std::size_t pos = 0;
    int depth = 0;
};

}  // namespace

// The lexer only views the text during this call; the returned tokens own their strings.
std::vector<Token> Tokenize(std::wstring_view text) { return Lexer(text).Run(); }

// The tree lives in a shared Program because script functions and struct definitions hold raw
// pointers to its nodes along with a shared_ptr that keeps it alive.
std::shared_ptr<Program> Parse(std::wstring_view text) {
    auto program = std::make_shared<Program>();
    program->root = Parser(Tokenize(text)).Script();
    return program;
}

}  // namespace mxs
