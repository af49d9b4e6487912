#include "host/rc/rc_parser.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

#include "host/rc/rc_platform_names.h"

namespace hostrc {

std::string Diagnostic::ToString() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

namespace {

// Deep enough for any real project; stops a file that includes itself.
constexpr int kMaxIncludeDepth = 32;
// Resource ids are 16-bit.
constexpr std::int64_t kMaxResourceId = 0xFFFF;
// Numbers in resource scripts are 32-bit.
constexpr std::uint64_t kMaxNumber = 0xFFFFFFFFu;

// Thrown inside the parser and caught at the public entry points; never leaves this file.
struct SyntaxError {
    Diagnostic diagnostic;
};

// ---- Characters and UTF-8 ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed (overlong forms,
// surrogates and values past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// Decodes the (valid) UTF-8 sequence at s[i] and advances i past it.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const std::size_t length = Utf8SequenceLength(s, i);
    const auto lead = static_cast<unsigned char>(s[i]);
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += length;
    return value;
}

// The 1-based line of the first malformed UTF-8 byte of text, or 0 when it is all valid.
int FirstInvalidUtf8Line(std::string_view text) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return line;
        if (text[i] == '\n') ++line;
        i += length;
    }
    return 0;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

// Decimal or 0x-hex digits with optional U/L suffixes, as C headers write them. Leading
// zeros do not make a number octal.
std::optional<std::int64_t> ParseNumber(std::string_view spelling) {
    const auto isSuffix = [](char c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; };
    while (!spelling.empty() && isSuffix(spelling.back())) spelling.remove_suffix(1);
    unsigned base = 10;
    if (spelling.size() > 2 && spelling[0] == '0' && (spelling[1] == 'x' || spelling[1] == 'X')) {
        base = 16;
        spelling.remove_prefix(2);
    }
    if (spelling.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : spelling) {
        if (base == 16 ? !IsHexDigit(c) : !IsDigit(c)) return std::nullopt;
        value = value * base + static_cast<unsigned>(HexValue(c));
        if (value > kMaxNumber) return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// ---- Tokens ----

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    // Name and Number: the spelling; String: the raw bytes between the quotes, escapes and
    // doubled quotes still in place; Punct: the character (a whole UTF-8 sequence).
    std::string text;
    std::int64_t value = 0;  // Number only
    int file = 0;            // index into the stream's file names
    int line = 0;
};

bool IsKeyword(const Token& t, std::string_view upperCaseWord) {
    return t.kind == TokenKind::Name && Upper(t.text) == upperCaseWord;
}
bool IsPunct(const Token& t, char c) {
    return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c;
}
bool IsBegin(const Token& t) { return IsKeyword(t, "BEGIN") || IsPunct(t, '{'); }
bool IsEnd(const Token& t) { return IsKeyword(t, "END") || IsPunct(t, '}'); }
bool SameLine(const Token& a, const Token& b) {
    return a.kind != TokenKind::End && b.kind != TokenKind::End && a.file == b.file &&
           a.line == b.line;
}

// The words that start or type a resource statement.
bool IsResourceKeyword(const Token& t) {
    static constexpr std::string_view kWords[] = {
        "STRINGTABLE",  "DIALOG", "DIALOGEX",    "BITMAP",       "ICON",    "CURSOR",
        "FONT",         "MENU",   "MENUEX",      "ACCELERATORS", "RCDATA",  "VERSIONINFO",
        "MESSAGETABLE", "HTML",   "TEXTINCLUDE", "DESIGNINFO",   "DLGINIT", "TOOLBAR"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](std::string_view word) { return IsKeyword(t, word); });
}

std::string Describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::End:
            return "end of file";
        case TokenKind::String:
            return "string literal";
        default:
            return "'" + t.text + "'";
    }
}

// A #define: its value when it is a numeric constant expression, nothing otherwise (a flag
// macro, a string, a cast); the name is still known so errors can say which.
using Defines = std::map<std::string, std::optional<std::int64_t>, std::less<>>;

// ---- Constant expressions: | & + - * / % and unary - + ~ over numbers and #defined names ----

struct ExpressionError {
    std::string message;
};

class ExpressionEvaluator {
  public:
    ExpressionEvaluator(const std::vector<Token>& expression, const Defines& known)
        : tokens(expression), defines(known) {}

    // The value of the whole token list; throws ExpressionError.
    std::int64_t Evaluate() {
        if (tokens.empty()) throw ExpressionError{"expected a number"};
        const std::int64_t value = Or();
        if (pos < tokens.size()) {
            throw ExpressionError{"unexpected " + Describe(tokens[pos]) + " in expression"};
        }
        return value;
    }

  private:
    // Arithmetic wraps like the 32-bit arithmetic of the resource compilers, without
    // undefined behaviour on overflow.
    static std::int64_t Wrap(std::uint64_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    bool Accept(char c) {
        if (pos < tokens.size() && IsPunct(tokens[pos], c)) {
            ++pos;
            return true;
        }
        return false;
    }

    std::int64_t Or() {
        std::int64_t v = And();
        while (Accept('|')) {
            v = Wrap(static_cast<std::uint64_t>(v) | static_cast<std::uint64_t>(And()));
        }
        return v;
    }
    std::int64_t And() {
        std::int64_t v = Additive();
        while (Accept('&')) {
            v = Wrap(static_cast<std::uint64_t>(v) & static_cast<std::uint64_t>(Additive()));
        }
        return v;
    }
    std::int64_t Additive() {
        std::int64_t v = Multiplicative();
        for (;;) {
            if (Accept('+')) {
                v = Wrap(static_cast<std::uint64_t>(v) +
                         static_cast<std::uint64_t>(Multiplicative()));
            } else if (Accept('-')) {
                v = Wrap(static_cast<std::uint64_t>(v) -
                         static_cast<std::uint64_t>(Multiplicative()));
            } else {
                return v;
            }
        }
    }
    std::int64_t Multiplicative() {
        std::int64_t v = Unary();
        for (;;) {
            if (Accept('*')) {
                v = Wrap(static_cast<std::uint64_t>(v) * static_cast<std::uint64_t>(Unary()));
            } else if (Accept('/') || Accept('%')) {
                const bool remainder = IsPunct(tokens[pos - 1], '%');
                const std::int64_t d = Unary();
                if (d == 0) throw ExpressionError{"division by zero"};
                v = Wrap(static_cast<std::uint64_t>(remainder ? v % d : v / d));
            } else {
                return v;
            }
        }
    }
    std::int64_t Unary() {
        if (Accept('-')) return Wrap(0 - static_cast<std::uint64_t>(Unary()));
        if (Accept('+')) return Unary();
        if (Accept('~')) return Wrap(~static_cast<std::uint64_t>(Unary()));
        return Primary();
    }
    std::int64_t Primary() {
        if (pos >= tokens.size()) throw ExpressionError{"expected a number"};
        const Token& t = tokens[pos++];
        if (t.kind == TokenKind::Number) return Wrap(static_cast<std::uint64_t>(t.value));
        if (t.kind == TokenKind::Name) {
            auto found = defines.find(t.text);
            if (found == defines.end()) throw ExpressionError{"undefined name '" + t.text + "'"};
            if (!found->second) {
                throw ExpressionError{"'" + t.text + "' is not a numeric constant"};
            }
            return *found->second;
        }
        if (IsPunct(t, '(')) {
            const std::int64_t v = Or();
            if (!Accept(')')) throw ExpressionError{"missing ')'"};
            return v;
        }
        throw ExpressionError{"expected a number, found " + Describe(t)};
    }

    const std::vector<Token>& tokens;
    const Defines& defines;
    std::size_t pos = 0;
};

// ---- Source files and the token stream ----

// One file being read: the .rc itself or something it includes.
struct SourceFrame {
    int file;  // index into TokenStream::fileNames
    std::string text;
    std::filesystem::path folder;  // where its quoted #includes are looked up
    bool definesOnly;              // a C header: only its preprocessor lines count
    int depth;                     // 0 for the .rc file, 1 for what it includes, ...
    std::size_t pos = 0;
    int line = 1;
    bool atLineStart = true;  // nothing but blanks and comments yet on this line

    char At(std::size_t k) const { return k < text.size() ? text[k] : '\0'; }
};

bool IsHeaderFile(const std::filesystem::path& path) {
    const std::string extension = Upper(path.extension().string());
    return extension == ".H" || extension == ".HPP" || extension == ".HH" || extension == ".HXX" ||
           extension == ".C" || extension == ".CPP" || extension == ".CC" || extension == ".CXX";
}

// The platform SDK's headers that resource scripts include for their constants. Their
// constants are known names from the start (PlatformConstants), so a script may name these
// headers without them being present.
bool IsPlatformHeader(std::string_view name) {
    static constexpr std::string_view kHeaders[] = {
        "WINDOWS.H", "WINRES.H",  "WINRESRC.H", "AFXRES.H",   "WINUSER.H",
        "WINVER.H",  "VERRSRC.H", "COMMCTRL.H", "RICHEDIT.H", "DLGS.H"};
    const std::string upper = Upper(name);
    return std::find(std::begin(kHeaders), std::end(kHeaders), upper) != std::end(kHeaders);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Turns the files into tokens: comments and preprocessor lines disappear here (#include
// opens the file in place, #define extends the names, the rest is skipped), so the parser
// sees only resource statements.
class TokenStream {
  public:
    TokenStream(const std::filesystem::path& fileName, std::string_view text) {
        for (const auto& [name, value] : PlatformConstants()) defines[std::string(name)] = value;
        OpenFile(fileName, text, /*definesOnly=*/false, /*depth=*/0);
    }

    const Token& Peek(std::size_t ahead = 0) {
        while (lookahead.size() <= ahead) lookahead.push_back(Lex());
        return lookahead[ahead];
    }

    Token Next() {
        Peek();
        Token t = std::move(lookahead.front());
        lookahead.pop_front();
        return t;
    }

    const Defines& KnownDefines() const { return defines; }

    // The folder of the file a token comes from: where the files it names are looked up.
    std::filesystem::path FolderOf(const Token& t) const {
        return std::filesystem::path(fileNames[static_cast<std::size_t>(t.file)]).parent_path();
    }

    // "file:line" of a token, for messages that point somewhere else too.
    std::string Location(const Token& t) const {
        return fileNames[static_cast<std::size_t>(t.file)] + ":" + std::to_string(t.line);
    }

    [[noreturn]] void Fail(const Token& at, std::string message) const {
        FailAt(at.file, at.line, std::move(message));
    }
    [[noreturn]] void FailAt(int file, int line, std::string message) const {
        throw SyntaxError{
            Diagnostic{fileNames[static_cast<std::size_t>(file)], line, std::move(message)}};
    }

  private:
    void OpenFile(const std::filesystem::path& path, std::string_view text, bool definesOnly,
                  int depth) {
        const int file = static_cast<int>(fileNames.size());
        fileNames.push_back(path.string());
        text = WithoutByteOrderMark(text);
        if (const int bad = FirstInvalidUtf8Line(text)) FailAt(file, bad, "invalid UTF-8");
        frames.push_back(std::make_unique<SourceFrame>(
            SourceFrame{file, std::string(text), path.parent_path(), definesOnly, depth}));
    }

    Token Lex() {
        while (!frames.empty()) {
            SourceFrame& f = *frames.back();
            SkipBlanksAndComments(f);
            if (f.pos >= f.text.size()) {
                if (frames.size() == 1) {
                    const bool endsWithNewline = !f.text.empty() && f.text.back() == '\n';
                    endLine = endsWithNewline ? f.line - 1 : f.line;
                }
                frames.pop_back();
                continue;
            }
            if (f.text[f.pos] == '#' && f.atLineStart) {
                HandleDirective(f);  // may open another frame; f stays valid (heap-held)
                continue;
            }
            if (f.definesOnly) {
                SkipHeaderText(f);
                continue;
            }
            f.atLineStart = false;
            return LexToken(f);
        }
        Token end;
        end.line = endLine;
        return end;
    }

    void SkipBlanksAndComments(SourceFrame& f) const {
        while (f.pos < f.text.size()) {
            const char c = f.text[f.pos];
            if (c == '\n') {
                ++f.line;
                f.atLineStart = true;
                ++f.pos;
            } else if (IsBlank(c)) {
                ++f.pos;
            } else if (c == '/' && f.At(f.pos + 1) == '/') {
                while (f.pos < f.text.size() && f.text[f.pos] != '\n') ++f.pos;
            } else if (c == '/' && f.At(f.pos + 1) == '*') {
                SkipBlockComment(f);
            } else {
                return;
            }
        }
    }

    void SkipBlockComment(SourceFrame& f) const {
        const int startLine = f.line;
        const std::size_t close = f.text.find("*/", f.pos + 2);
        if (close == std::string::npos) FailAt(f.file, startLine, "unterminated comment");
        f.line +=
            static_cast<int>(std::count(f.text.begin() + static_cast<std::ptrdiff_t>(f.pos),
                                        f.text.begin() + static_cast<std::ptrdiff_t>(close), '\n'));
        f.pos = close + 2;
    }

    // Skips a quoted literal of C text starting at f.pos, tolerating anything inside; stops at
    // the closing quote or the end of the line.
    static void SkipQuoted(SourceFrame& f, std::string* copy) {
        const char quote = f.text[f.pos];
        const std::size_t start = f.pos++;
        while (f.pos < f.text.size() && f.text[f.pos] != '\n') {
            const char c = f.text[f.pos++];
            if (c == '\\' && f.pos < f.text.size() && f.text[f.pos] != '\n') {
                ++f.pos;
            } else if (c == quote) {
                break;
            }
        }
        if (copy) copy->append(f.text, start, f.pos - start);
    }

    // C code in a header: skipped up to the end of the line, or up to a comment, which the
    // caller skips properly (a block comment may hide a '#' on a later line).
    static void SkipHeaderText(SourceFrame& f) {
        f.atLineStart = false;
        while (f.pos < f.text.size() && f.text[f.pos] != '\n') {
            const char c = f.text[f.pos];
            if (c == '/' && (f.At(f.pos + 1) == '/' || f.At(f.pos + 1) == '*')) return;
            if (c == '"' || c == '\'') {
                SkipQuoted(f, nullptr);
            } else {
                ++f.pos;
            }
        }
    }

    // The logical line of a directive after the '#': backslash-newline joins lines, comments
    // become a blank. Leaves f.pos on the newline that ends it.
    std::string ReadDirectiveLine(SourceFrame& f) const {
        std::string out;
        while (f.pos < f.text.size()) {
            const char c = f.text[f.pos];
            if (c == '\n') break;
            if (c == '\\' &&
                (f.At(f.pos + 1) == '\n' || (f.At(f.pos + 1) == '\r' && f.At(f.pos + 2) == '\n'))) {
                f.pos = f.text.find('\n', f.pos) + 1;
                ++f.line;
            } else if (c == '/' && f.At(f.pos + 1) == '/') {
                f.pos = std::min(f.text.find('\n', f.pos), f.text.size());
            } else if (c == '/' && f.At(f.pos + 1) == '*') {
                SkipBlockComment(f);
                out += ' ';
            } else if (c == '"' || c == '\'') {
                SkipQuoted(f, &out);
            } else {
                out += c;
                ++f.pos;
            }
        }
        return out;
    }

    void HandleDirective(SourceFrame& f) {
        const int line = f.line;
        ++f.pos;  // '#'
        const std::string directive = ReadDirectiveLine(f);
        std::string_view rest = Trim(directive);
        std::size_t nameLength = 0;
        while (nameLength < rest.size() && IsNameChar(rest[nameLength])) ++nameLength;
        const std::string_view name = rest.substr(0, nameLength);
        rest.remove_prefix(nameLength);

        // Conditionals, #pragma, #undef, #error and the rest are not followed: our scripts
        // and headers are written to read the same whatever the conditions.
        if (name == "include") Include(f, Trim(rest), line);
        if (name == "define") Define(f, rest, line);
    }

    void Include(const SourceFrame& f, std::string_view argument, int line) {
        if (!argument.empty() && argument.front() == '<') return;  // a system header
        if (argument.size() < 2 || argument.front() != '"' ||
            argument.find('"', 1) == std::string_view::npos) {
            FailAt(f.file, line, "expected \"file\" after #include");
        }
        const std::string_view name = argument.substr(1, argument.find('"', 1) - 1);
        if (name.empty()) FailAt(f.file, line, "empty file name in #include");
        if (f.depth + 1 > kMaxIncludeDepth) FailAt(f.file, line, "#include nested too deeply");

        const std::filesystem::path path = f.folder / std::string(name);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // Resource editors write the platform's headers in quotes too; there are none here.
            if (IsPlatformHeader(name)) return;
            FailAt(f.file, line, "cannot open include file '" + std::string(name) + "'");
        }
        std::ostringstream contents;
        contents << in.rdbuf();
        OpenFile(path, contents.str(), IsHeaderFile(path), f.depth + 1);
    }

    void Define(const SourceFrame& f, std::string_view rest, int line) {
        rest = Trim(rest);
        std::size_t nameLength = 0;
        while (nameLength < rest.size() && IsNameChar(rest[nameLength])) ++nameLength;
        if (nameLength == 0 || !IsNameStart(rest[0])) return;  // not a macro a script can use
        const std::string name(rest.substr(0, nameLength));
        rest.remove_prefix(nameLength);
        if (!rest.empty() && rest.front() == '(') return;  // function-like macro

        // The value counts when it is a constant expression; anything else (a string, a cast,
        // nothing at all) leaves the name defined but not numeric.
        std::optional<std::int64_t> value;
        try {
            SourceFrame valueText{f.file, std::string(rest), {}, false, f.depth};
            valueText.line = line;
            std::vector<Token> tokens;
            for (;;) {
                SkipBlanksAndComments(valueText);
                if (valueText.pos >= valueText.text.size()) break;
                tokens.push_back(LexToken(valueText));
            }
            if (!tokens.empty()) value = ExpressionEvaluator(tokens, defines).Evaluate();
        } catch (const SyntaxError&) {
        } catch (const ExpressionError&) {
        }
        defines[name] = value;
    }

    Token LexToken(SourceFrame& f) const {
        Token t;
        t.file = f.file;
        t.line = f.line;
        const char c = f.text[f.pos];
        if (c == '"' || (c == 'L' && f.At(f.pos + 1) == '"')) {
            if (c == 'L') ++f.pos;
            LexString(f, t);
        } else if (IsNameStart(c)) {
            t.kind = TokenKind::Name;
            const std::size_t start = f.pos;
            while (f.pos < f.text.size() && IsNameChar(f.text[f.pos])) ++f.pos;
            t.text = f.text.substr(start, f.pos - start);
        } else if (IsDigit(c)) {
            t.kind = TokenKind::Number;
            const std::size_t start = f.pos;
            while (f.pos < f.text.size() && IsNameChar(f.text[f.pos])) ++f.pos;
            t.text = f.text.substr(start, f.pos - start);
            const std::optional<std::int64_t> value = ParseNumber(t.text);
            if (!value) Fail(t, "invalid number '" + t.text + "'");
            t.value = *value;
        } else {
            t.kind = TokenKind::Punct;
            const std::size_t length = Utf8SequenceLength(f.text, f.pos);
            t.text = f.text.substr(f.pos, length);
            f.pos += length;
        }
        return t;
    }

    // A quoted literal. Both a backslash escape and a doubled quote keep the literal open;
    // decoding waits until a statement wants the text, so skipped resources may hold
    // anything.
    void LexString(SourceFrame& f, Token& t) const {
        t.kind = TokenKind::String;
        const std::size_t start = ++f.pos;
        for (;;) {
            if (f.pos >= f.text.size() || f.text[f.pos] == '\n') {
                Fail(t, "unterminated string literal");
            }
            const char c = f.text[f.pos];
            if (c == '\\') {
                f.pos += f.At(f.pos + 1) == '\n' ? 1 : 2;
            } else if (c == '"' && f.At(f.pos + 1) == '"') {
                f.pos += 2;
            } else if (c == '"') {
                t.text = f.text.substr(start, f.pos - start);
                ++f.pos;
                return;
            } else {
                ++f.pos;
            }
        }
    }

    std::vector<std::string> fileNames;
    std::vector<std::unique_ptr<SourceFrame>> frames;  // the include stack, innermost last
    std::deque<Token> lookahead;
    Defines defines;
    int endLine = 1;
};

// ---- Statements ----

// Reads resource statements. Statements we do not compile yet are recognised by their shape
// and stepped over, so adding one means replacing its Skip function with a parser.
class Parser {
  public:
    explicit Parser(TokenStream& stream) : in(stream) {}

    ResourceScript Parse() {
        while (in.Peek().kind != TokenKind::End) ParseStatement();
        std::sort(script.strings.begin(), script.strings.end(),
                  [](const StringResource& a, const StringResource& b) { return a.id < b.id; });
        return std::move(script);
    }

  private:
    void ParseStatement() {
        const Token first = in.Next();
        if (IsKeyword(first, "STRINGTABLE")) return ParseStringTable(first);
        // Settings for the statements that follow: LANGUAGE primary, sub; VERSION n;
        // CHARACTERISTICS n. Languages are not kept: each module has one string table.
        if (IsKeyword(first, "LANGUAGE") || IsKeyword(first, "VERSION") ||
            IsKeyword(first, "CHARACTERISTICS")) {
            return SkipArguments(first);
        }
        if (IsEnd(first)) in.Fail(first, Describe(first) + " without BEGIN");
        if (IsBegin(first) || first.kind == TokenKind::Punct) {
            in.Fail(first, "unexpected " + Describe(first));
        }
        ParseNamedResource(first);
    }

    // "name TYPE ...": everything but string tables names its resource first.
    void ParseNamedResource(const Token& name) {
        const Token type = in.Peek();
        if (!SameLine(type, name) || type.kind == TokenKind::Punct || IsBegin(type) ||
            IsEnd(type)) {
            in.Fail(name, "expected a resource type after " + Describe(name));
        }
        in.Next();
        if (IsKeyword(type, "DIALOGEX")) return ParseDialogEx(name, type);
        // Classic templates are not compiled: our scripts write extended ones.
        if (IsKeyword(type, "DIALOG")) return SkipDialog(type);
        if (IsKeyword(type, "STRINGTABLE")) in.Fail(name, "STRINGTABLE takes no name");
        if (IsKeyword(type, "BITMAP") || IsKeyword(type, "RCDATA") || !IsResourceKeyword(type)) {
            return ParseDataResource(name, type);
        }
        SkipResource(type);
    }

    // ---- Names, arguments and styles ----

    // A resource's name or type: a number, a #defined number, or a text in upper case.
    ResourceName NameOf(const Token& t) const {
        ResourceName n;
        std::optional<std::int64_t> number;
        if (t.kind == TokenKind::Number) number = t.value;
        if (t.kind == TokenKind::Name) {
            auto found = in.KnownDefines().find(t.text);
            if (found != in.KnownDefines().end()) number = found->second;
        }
        if (number) {
            if (*number < 0 || *number > kMaxResourceId) {
                in.Fail(t, "resource id " + std::to_string(*number) + " is out of range (0 to " +
                               std::to_string(kMaxResourceId) + ")");
            }
            n.number = static_cast<unsigned>(*number);
            return n;
        }
        n.isNumber = false;
        const std::u32string text = DecodeString(t);
        for (const char32_t c : text) n.text += c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
        return n;
    }

    // The comma-separated arguments that finish the statement begun by from, each a list of
    // tokens (continuation lines as SkipArguments reads them).
    std::vector<std::vector<Token>> ReadArguments(const Token& from) {
        std::vector<std::vector<Token>> arguments(1);
        Token last = from;
        for (;;) {
            const Token& next = in.Peek();
            if (next.kind == TokenKind::End || IsBegin(next) || IsEnd(next)) break;
            const bool continues = SameLine(next, last) || IsPunct(last, ',') ||
                                   IsPunct(last, '|') || IsKeyword(last, "NOT") ||
                                   IsPunct(next, '|');
            if (!continues) break;
            last = in.Next();
            if (IsPunct(last, ',')) {
                arguments.emplace_back();
            } else {
                arguments.back().push_back(last);
            }
        }
        if (arguments.size() == 1 && arguments[0].empty()) arguments.clear();
        return arguments;
    }

    std::int64_t Number(const std::vector<Token>& tokens, const Token& at) const {
        try {
            return ExpressionEvaluator(tokens, in.KnownDefines()).Evaluate();
        } catch (const ExpressionError& e) {
            in.Fail(tokens.empty() ? at : tokens.front(), e.message);
        }
    }

    std::int16_t Coordinate(const std::vector<Token>& tokens, const Token& at) const {
        const std::int64_t value = Number(tokens, at);
        if (value < -32768 || value > 32767) {
            in.Fail(tokens.empty() ? at : tokens.front(),
                    "dialog coordinate " + std::to_string(value) + " is out of range");
        }
        return static_cast<std::int16_t>(value);
    }

    // A style: terms joined by '|', each added to start, or taken away from it when written
    // "NOT term", from left to right.
    std::uint32_t Style(const std::vector<Token>& tokens, std::uint32_t start, const Token& at) {
        if (tokens.empty()) in.Fail(at, "expected a style");
        std::uint32_t style = start;
        std::size_t i = 0;
        while (i < tokens.size()) {
            const bool remove = IsKeyword(tokens[i], "NOT");
            if (remove) ++i;
            std::vector<Token> term;
            int depth = 0;
            for (; i < tokens.size(); ++i) {
                if (IsPunct(tokens[i], '(')) ++depth;
                if (IsPunct(tokens[i], ')')) --depth;
                if (depth == 0 && IsPunct(tokens[i], '|')) break;
                term.push_back(tokens[i]);
            }
            const auto value = static_cast<std::uint32_t>(Number(term, tokens.front()));
            style = remove ? style & ~value : style | value;
            if (i < tokens.size()) {
                ++i;  // the '|'
                if (i == tokens.size()) in.Fail(tokens.back(), "expected a style after '|'");
            }
        }
        return style;
    }

    std::u32string Text(const std::vector<Token>& tokens, const Token& at) const {
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::String) {
            in.Fail(tokens.empty() ? at : tokens.front(), "expected a string literal");
        }
        return DecodeString(tokens[0]);
    }

    // ---- Extended dialog templates ----

    // The platform's styles and flags a dialog statement starts from.
    static constexpr std::uint32_t kChildVisible = 0x40000000 | 0x10000000;  // WS_CHILD|WS_VISIBLE
    static constexpr std::uint32_t kDefaultDialogStyle = 0x80000000 | 0x00800000 | 0x00080000;
    static constexpr std::uint32_t kSetFont = 0x40;        // DS_SETFONT
    static constexpr std::uint32_t kCaption = 0x00C00000;  // WS_CAPTION

    // name DIALOGEX x, y, width, height [, help id]
    //   STYLE, EXSTYLE, CAPTION, FONT, LANGUAGE, VERSION, CHARACTERISTICS lines
    // BEGIN control statements END
    void ParseDialogEx(const Token& nameToken, const Token& type) {
        DialogResource d;
        d.name = NameOf(nameToken);
        // Memory flags may stand before the numbers; they mean nothing any more.
        static constexpr std::string_view kMemoryFlags[] = {
            "DISCARDABLE", "MOVEABLE", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "FIXED"};
        while (SameLine(in.Peek(), type) &&
               std::any_of(std::begin(kMemoryFlags), std::end(kMemoryFlags),
                           [&](std::string_view w) { return IsKeyword(in.Peek(), w); })) {
            in.Next();
        }
        const auto header = ReadArguments(type);
        if (header.size() != 4 && header.size() != 5) {
            in.Fail(type, "expected x, y, width, height [, help id] after DIALOGEX");
        }
        d.x = Coordinate(header[0], type);
        d.y = Coordinate(header[1], type);
        d.width = Coordinate(header[2], type);
        d.height = Coordinate(header[3], type);
        if (header.size() == 5) d.helpId = static_cast<std::uint32_t>(Number(header[4], type));

        d.style = kDefaultDialogStyle;
        bool hasCaption = false;
        while (!IsBegin(in.Peek())) {
            const Token option = in.Next();
            if (option.kind == TokenKind::End) {
                in.Fail(type, "dialog template without BEGIN ... END block");
            }
            if (IsKeyword(option, "LANGUAGE") || IsKeyword(option, "VERSION") ||
                IsKeyword(option, "CHARACTERISTICS")) {
                SkipArguments(option);
                continue;
            }
            const auto arguments = ReadArguments(option);
            const auto one = [&]() -> const std::vector<Token>& {
                if (arguments.size() != 1)
                    in.Fail(option, "expected one value after " + option.text);
                return arguments[0];
            };
            if (IsKeyword(option, "STYLE")) {
                // A written style replaces the default one.
                d.style = Style(one(), 0, option);
            } else if (IsKeyword(option, "EXSTYLE")) {
                d.exStyle = Style(one(), 0, option);
            } else if (IsKeyword(option, "CAPTION")) {
                d.caption = Text(one(), option);
                hasCaption = true;
            } else if (IsKeyword(option, "FONT")) {
                if (arguments.size() < 2 || arguments.size() > 5) {
                    in.Fail(option, "expected FONT size, \"face\" [, weight, italic, charset]");
                }
                d.hasFont = true;
                d.pointSize = static_cast<std::uint16_t>(Number(arguments[0], option));
                d.face = Text(arguments[1], option);
                if (arguments.size() > 2) {
                    d.weight = static_cast<std::uint16_t>(Number(arguments[2], option));
                }
                if (arguments.size() > 3) {
                    d.italic = static_cast<std::uint8_t>(Number(arguments[3], option));
                }
                if (arguments.size() > 4) {
                    d.charset = static_cast<std::uint8_t>(Number(arguments[4], option));
                }
            } else {
                in.Fail(option, "unexpected " + Describe(option) + " in dialog options");
            }
        }
        if (d.hasFont) d.style |= kSetFont;
        if (hasCaption) d.style |= kCaption;

        const Token begin = in.Next();
        for (;;) {
            const Token& t = in.Peek();
            if (IsEnd(t)) {
                in.Next();
                break;
            }
            if (t.kind == TokenKind::End) in.Fail(begin, "BEGIN without matching END");
            d.controls.push_back(ParseControl());
        }
        Remember(ResourceName{true, 5, {}}, d.name, nameToken);
        script.dialogs.push_back(std::move(d));
    }

    // What a control statement stands for: its class, its style when none is written, and
    // the type bits it keeps when one is.
    struct ControlKind {
        std::string_view keyword;
        unsigned classOrdinal;  // 0x80 Button, 0x81 Edit, 0x82 Static, 0x85 ComboBox
        std::uint32_t defaultStyle;
        std::uint32_t baseStyle;
        bool hasText;
    };

    static const ControlKind* FindControlKind(const Token& t) {
        constexpr std::uint32_t kTabStop = 0x00010000;
        constexpr std::uint32_t kGroup = 0x00020000;
        constexpr std::uint32_t kBorder = 0x00800000;
        static constexpr ControlKind kKinds[] = {
            {"LTEXT", 0x82, 0x0 | kGroup, 0x0, true},
            {"RTEXT", 0x82, 0x2 | kGroup, 0x2, true},
            {"CTEXT", 0x82, 0x1 | kGroup, 0x1, true},
            {"GROUPBOX", 0x80, 0x7, 0x7, true},
            {"PUSHBUTTON", 0x80, 0x0 | kTabStop, 0x0, true},
            {"DEFPUSHBUTTON", 0x80, 0x1 | kTabStop, 0x1, true},
            {"CHECKBOX", 0x80, 0x2 | kTabStop, 0x2, true},
            {"AUTOCHECKBOX", 0x80, 0x3 | kTabStop, 0x3, true},
            {"RADIOBUTTON", 0x80, 0x4 | kTabStop, 0x4, true},
            {"STATE3", 0x80, 0x5 | kTabStop, 0x5, true},
            {"AUTO3STATE", 0x80, 0x6 | kTabStop, 0x6, true},
            {"AUTORADIOBUTTON", 0x80, 0x9 | kTabStop, 0x9, true},
            {"EDITTEXT", 0x81, 0x0 | kBorder | kTabStop, 0x0, false},
            {"COMBOBOX", 0x85, 0x1 | kTabStop, 0x0, false},
        };
        for (const ControlKind& kind : kKinds) {
            if (IsKeyword(t, kind.keyword)) return &kind;
        }
        return nullptr;
    }

    NameOrOrdinal Title(const std::vector<Token>& tokens, const Token& at) const {
        NameOrOrdinal title;
        if (tokens.size() == 1 && tokens[0].kind == TokenKind::String) {
            title.text = DecodeString(tokens[0]);
            return title;
        }
        // A number names a resource (the bitmap of a picture control).
        const std::int64_t value = Number(tokens, at);
        if (value < 0 || value > kMaxResourceId) {
            in.Fail(tokens.empty() ? at : tokens.front(), "control text must be a string or an id");
        }
        title.isOrdinal = true;
        title.ordinal = static_cast<unsigned>(value);
        return title;
    }

    // CONTROL text, id, class, style, x, y, width, height [, exstyle [, help id]]
    // KEYWORD [text,] id, x, y, width, height [, style [, exstyle [, help id]]]
    DialogControl ParseControl() {
        const Token keyword = in.Next();
        const bool generic = IsKeyword(keyword, "CONTROL");
        const ControlKind* kind = generic ? nullptr : FindControlKind(keyword);
        if (!generic && kind == nullptr) {
            in.Fail(keyword, "unexpected " + Describe(keyword) + " in dialog template");
        }
        const auto args = ReadArguments(keyword);
        DialogControl c;
        std::size_t at = 0;
        const auto need = [&](std::size_t count) {
            if (args.size() < count) {
                in.Fail(keyword, "too few arguments for " + Upper(keyword.text));
            }
        };
        if (generic) {
            need(8);
            if (args.size() > 10) in.Fail(keyword, "too many arguments for CONTROL");
            c.title = Title(args[0], keyword);
            c.id = static_cast<std::uint32_t>(Number(args[1], keyword));
            // Class names compare without case. A quoted class is kept as text, in upper
            // case, even when it names a standard control: that is how the platform's resource
            // compiler of this tool chain writes it, and the dialog manager finds the class
            // either way.
            for (const char32_t ch : Text(args[2], keyword)) {
                c.className.text += ch >= U'a' && ch <= U'z' ? ch - U'a' + U'A' : ch;
            }
            c.style = Style(args[3], kChildVisible, keyword);
            at = 4;
        } else {
            const std::size_t first = kind->hasText ? 1 : 0;
            need(first + 5);
            if (args.size() > first + 8) {
                in.Fail(keyword, "too many arguments for " + Upper(keyword.text));
            }
            if (kind->hasText) c.title = Title(args[0], keyword);
            c.id = static_cast<std::uint32_t>(Number(args[first], keyword));
            c.className.isOrdinal = true;
            c.className.ordinal = kind->classOrdinal;
            at = first + 1;
        }
        c.x = Coordinate(args[at], keyword);
        c.y = Coordinate(args[at + 1], keyword);
        c.width = Coordinate(args[at + 2], keyword);
        c.height = Coordinate(args[at + 3], keyword);
        at += 4;
        if (!generic) {
            // A written style starts from a visible child and keeps the statement's type bits.
            c.style = at < args.size() ? Style(args[at++], kChildVisible, keyword) | kind->baseStyle
                                       : kChildVisible | kind->defaultStyle;
        }
        if (at < args.size()) c.exStyle = Style(args[at++], 0, keyword);
        if (at < args.size()) c.helpId = static_cast<std::uint32_t>(Number(args[at++], keyword));
        return c;
    }

    // ---- Resources with data: bitmaps, RCDATA and types of the script's own ----

    // name TYPE [memory flags] "file"   or   name TYPE BEGIN data END
    void ParseDataResource(const Token& nameToken, const Token& type) {
        DataResource r;
        r.name = NameOf(nameToken);
        if (IsKeyword(type, "BITMAP")) {
            r.type = ResourceName{true, 2, {}};
        } else if (IsKeyword(type, "RCDATA")) {
            r.type = ResourceName{true, 10, {}};
        } else {
            r.type = NameOf(type);
        }
        std::optional<Token> file;
        bool hasArguments = false;
        while (SameLine(in.Peek(), type) && !IsBegin(in.Peek())) {
            hasArguments = true;
            const Token t = in.Next();
            if (t.kind == TokenKind::String) file = t;
        }
        if (file) {
            r.bytes = ReadDataFile(*file);
            if (IsKeyword(type, "BITMAP")) r.bytes = WithoutBitmapFileHeader(r.bytes, *file);
        } else if (IsKeyword(type, "BITMAP")) {
            in.Fail(type, hasArguments ? "expected a quoted file name for the BITMAP resource"
                                       : "expected a file name for the BITMAP resource");
        } else {
            if (!IsBegin(in.Peek())) {
                in.Fail(type, "expected BEGIN ... END block or a file name for the " +
                                  Describe(type) + " resource");
            }
            r.bytes = ReadInlineData();
        }
        Remember(r.type, r.name, nameToken);
        script.data.push_back(std::move(r));
    }

    std::vector<std::uint8_t> ReadDataFile(const Token& fileToken) const {
        const std::u32string name = DecodeString(fileToken);
        std::string utf8;
        for (const char32_t c : name) AppendUtf8(utf8, c);
        const std::filesystem::path path = in.FolderOf(fileToken) / utf8;
        std::ifstream file(path, std::ios::binary);
        if (!file) in.Fail(fileToken, "cannot open file '" + utf8 + "'");
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>());
    }

    // A bitmap resource is the file without its 14-byte file header.
    std::vector<std::uint8_t> WithoutBitmapFileHeader(const std::vector<std::uint8_t>& bytes,
                                                      const Token& fileToken) const {
        constexpr std::size_t kFileHeaderSize = 14;
        constexpr std::size_t kSmallestInfoHeader = 12;
        if (bytes.size() < kFileHeaderSize + kSmallestInfoHeader || bytes[0] != 'B' ||
            bytes[1] != 'M') {
            in.Fail(fileToken, "'" + fileToken.text + "' is not a BMP file");
        }
        return std::vector<std::uint8_t>(bytes.begin() + kFileHeaderSize, bytes.end());
    }

    // BEGIN items END, items separated by commas: a string gives its characters in UTF-8
    // without a terminating zero, a number two bytes, a number written with an L suffix four,
    // both little-endian.
    std::vector<std::uint8_t> ReadInlineData() {
        const Token begin = in.Next();
        std::vector<std::uint8_t> bytes;
        for (;;) {
            const Token t = in.Next();
            if (IsEnd(t)) return bytes;
            if (t.kind == TokenKind::End) in.Fail(begin, "BEGIN without matching END");
            if (IsPunct(t, ',')) continue;
            if (t.kind == TokenKind::String) {
                std::string utf8;
                for (const char32_t c : DecodeString(t)) AppendUtf8(utf8, c);
                bytes.insert(bytes.end(), utf8.begin(), utf8.end());
                continue;
            }
            std::vector<Token> expression{t};
            while (!IsPunct(in.Peek(), ',') && !IsEnd(in.Peek()) &&
                   in.Peek().kind != TokenKind::String && in.Peek().kind != TokenKind::End &&
                   SameLine(in.Peek(), expression.back())) {
                expression.push_back(in.Next());
            }
            const auto value = static_cast<std::uint32_t>(Number(expression, t));
            const bool isLong = t.kind == TokenKind::Number &&
                                (t.text.back() == 'L' || t.text.back() == 'l' ||
                                 (t.text.size() > 1 && (t.text[t.text.size() - 2] == 'L' ||
                                                        t.text[t.text.size() - 2] == 'l')));
            for (int k = 0; k < (isLong ? 4 : 2); ++k) {
                bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
            }
        }
    }

    static void AppendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Two resources of one type may not share a name.
    void Remember(const ResourceName& type, const ResourceName& name, const Token& at) {
        for (const auto& [seenType, seenName, where] : seenResources) {
            if (seenType == type && seenName == name) {
                in.Fail(at, "duplicate resource " + Describe(at) + " (first defined at " +
                                in.Location(where) + ")");
            }
        }
        seenResources.emplace_back(type, name, at);
    }

    // The tokens that finish the line of from. A line ending in ',' or '|', or one followed
    // by a line starting with '|', goes on: long style expressions wrap that way.
    void SkipArguments(const Token& from) {
        Token last = from;
        for (;;) {
            const Token& next = in.Peek();
            if (next.kind == TokenKind::End || IsBegin(next) || IsEnd(next)) return;
            const bool continues = SameLine(next, last) || IsPunct(last, ',') ||
                                   IsPunct(last, '|') || IsKeyword(last, "NOT") ||
                                   IsPunct(next, '|');
            if (!continues) return;
            last = in.Next();
        }
    }

    // A balanced BEGIN ... END (or { ... }) block, nested blocks included.
    void SkipBlock() {
        const Token begin = in.Next();
        int depth = 1;
        while (depth > 0) {
            const Token t = in.Next();
            if (t.kind == TokenKind::End) in.Fail(begin, "BEGIN without matching END");
            if (IsBegin(t)) ++depth;
            if (IsEnd(t)) --depth;
        }
    }

    // name DIALOG[EX] x, y, width, height [, help id]
    //   option lines: STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS, LANGUAGE, VERSION, ...
    // BEGIN control lines END
    void SkipDialog(const Token& type) {
        SkipArguments(type);
        while (!IsBegin(in.Peek())) {
            const Token option = in.Next();
            if (option.kind == TokenKind::End) {
                in.Fail(type, "dialog template without BEGIN ... END block");
            }
            static constexpr std::string_view kOptions[] = {
                "STYLE",    "EXSTYLE", "CAPTION",         "FONT",        "MENU",     "CLASS",
                "LANGUAGE", "VERSION", "CHARACTERISTICS", "DISCARDABLE", "MOVEABLE", "PURE",
                "IMPURE",   "PRELOAD", "LOADONCALL",      "FIXED"};
            const bool known =
                std::any_of(std::begin(kOptions), std::end(kOptions),
                            [&](std::string_view word) { return IsKeyword(option, word); });
            if (!known) in.Fail(option, "unexpected " + Describe(option) + " in dialog options");
            SkipArguments(option);
        }
        SkipBlock();
    }

    // Any other resource: either kept in its own file ("name TYPE [options] "file"") or
    // given inline ("name TYPE [option lines] BEGIN data END").
    void SkipResource(const Token& type) {
        bool hasArguments = false;
        bool hasFileName = false;
        while (SameLine(in.Peek(), type) && !IsBegin(in.Peek())) {
            hasArguments = true;
            hasFileName = in.Next().kind == TokenKind::String || hasFileName;
        }
        if (hasFileName) return;
        // These types always come from a file, whose name may be written without quotes.
        static constexpr std::string_view kFileTypes[] = {"BITMAP", "ICON", "CURSOR", "FONT",
                                                          "MESSAGETABLE"};
        if (std::any_of(std::begin(kFileTypes), std::end(kFileTypes),
                        [&](std::string_view word) { return IsKeyword(type, word); })) {
            if (!hasArguments) {
                in.Fail(type, "expected a file name for the " + type.text + " resource");
            }
            return;
        }
        // Option lines (a version block's fixed fields, say) start with a keyword and hold
        // no text. Anything else before the block, the start of the next statement most
        // likely, means the block is missing.
        while (!IsBegin(in.Peek())) {
            const Token option = in.Next();
            const Token& after = in.Peek();
            if (option.kind != TokenKind::Name || IsEnd(option) || IsResourceKeyword(option) ||
                (SameLine(after, option) && IsResourceKeyword(after))) {
                in.Fail(type, "expected BEGIN ... END block or a file name for the " +
                                  Describe(type) + " resource");
            }
            SkipArguments(option);
        }
        SkipBlock();
    }

    // STRINGTABLE [options] BEGIN id [,] "text" ... END
    void ParseStringTable(const Token& keyword) {
        while (!IsBegin(in.Peek())) {
            const Token t = in.Next();
            if (t.kind == TokenKind::End) in.Fail(keyword, "STRINGTABLE without BEGIN");
            if (t.kind == TokenKind::String || IsEnd(t)) {
                in.Fail(t, "expected BEGIN after STRINGTABLE");
            }
        }
        const Token begin = in.Next();
        for (;;) {
            const Token& t = in.Peek();
            if (IsEnd(t)) {
                in.Next();
                return;
            }
            if (t.kind == TokenKind::End) in.Fail(begin, "STRINGTABLE block without END");
            ParseStringEntry();
        }
    }

    void ParseStringEntry() {
        const Token first = in.Peek();
        if (first.kind == TokenKind::String) in.Fail(first, "expected a string id before the text");
        if (IsBegin(first)) in.Fail(first, "unexpected " + Describe(first) + " in STRINGTABLE");

        // The id: a constant expression on the entry's line, up to the comma or the text.
        std::vector<Token> idTokens;
        for (;;) {
            const Token& t = in.Peek();
            if (!SameLine(t, first) || IsPunct(t, ',') || t.kind == TokenKind::String || IsEnd(t)) {
                break;
            }
            idTokens.push_back(in.Next());
        }
        std::int64_t id = 0;
        try {
            id = ExpressionEvaluator(idTokens, in.KnownDefines()).Evaluate();
        } catch (const ExpressionError& e) {
            in.Fail(first, e.message);
        }
        if (IsPunct(in.Peek(), ',')) in.Next();
        if (in.Peek().kind != TokenKind::String) {
            in.Fail(first, "expected a string literal after string id " + std::to_string(id));
        }
        if (id < 0 || id > kMaxResourceId) {
            in.Fail(first, "string id " + std::to_string(id) + " is out of range (0 to " +
                               std::to_string(kMaxResourceId) + ")");
        }

        // Adjacent literals make one text.
        std::u32string text;
        while (in.Peek().kind == TokenKind::String) text += DecodeString(in.Next());

        const auto [seen, inserted] = firstDefinition.try_emplace(static_cast<unsigned>(id), first);
        if (!inserted) {
            in.Fail(first, "duplicate string id " + std::to_string(id) + " (first defined at " +
                               in.Location(seen->second) + ")");
        }
        script.strings.push_back(StringResource{static_cast<unsigned>(id), std::move(text)});
    }

    // The text of a string literal: escapes \n \t \r \a \\ \" \' \ooo \xhhhh, a doubled quote
    // stands for one. Scripts write text as UTF-16, so \x escapes may form surrogate pairs;
    // they are joined into the character they encode.
    std::u32string DecodeString(const Token& t) const {
        const std::string& s = t.text;
        std::u32string units;
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == '"') {  // the lexer only lets doubled quotes through
                units += U'"';
                i += 2;
                continue;
            }
            if (s[i] != '\\') {
                units += DecodeUtf8(s, i);
                continue;
            }
            const char e = s[i + 1];
            i += 2;
            switch (e) {
                case 'n':
                    units += U'\n';
                    break;
                case 't':
                    units += U'\t';
                    break;
                case 'r':
                    units += U'\r';
                    break;
                case 'a':
                    units += U'\a';
                    break;
                case '\\':
                    units += U'\\';
                    break;
                case '"':
                    units += U'"';
                    break;
                case '\'':
                    units += U'\'';
                    break;
                case 'x':
                case 'X': {
                    char32_t value = 0;
                    std::size_t digits = 0;
                    for (; digits < 4 && i < s.size() && IsHexDigit(s[i]); ++digits, ++i) {
                        value = value * 16 + static_cast<char32_t>(HexValue(s[i]));
                    }
                    if (digits == 0) in.Fail(t, "\\x escape without hex digits");
                    units += value;
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        char32_t value = static_cast<char32_t>(e - '0');
                        for (int digits = 1;
                             digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7';
                             ++digits, ++i) {
                            value = value * 8 + static_cast<char32_t>(s[i] - '0');
                        }
                        units += value;
                        break;
                    }
                    const std::size_t length = Utf8SequenceLength(s, i - 1);
                    in.Fail(t, "unknown escape sequence '\\" + s.substr(i - 1, length) + "'");
            }
        }

        std::u32string text;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char32_t u = units[i];
            const bool high = u >= 0xD800 && u <= 0xDBFF;
            const bool low = u >= 0xDC00 && u <= 0xDFFF;
            if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                text += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (high || low) {
                in.Fail(t, "unpaired surrogate in string literal");
            } else if (u == 0) {
                in.Fail(t, "NUL character in string literal");
            } else {
                text += u;
            }
        }
        return text;
    }

    TokenStream& in;
    ResourceScript script;
    std::map<unsigned, Token> firstDefinition;  // where each string id was first defined
    std::vector<std::tuple<ResourceName, ResourceName, Token>> seenResources;
};

}  // namespace

ParseResult ParseResourceText(std::string_view text, const std::filesystem::path& fileName) {
    ParseResult result;
    try {
        TokenStream in(fileName, text);
        result.script = Parser(in).Parse();
    } catch (const SyntaxError& e) {
        result.error = e.diagnostic;
    }
    return result;
}

ParseResult ParseResourceFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult result;
        result.error = Diagnostic{path.string(), 0, "cannot open file"};
        return result;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return ParseResourceText(contents.str(), path);
}

}  // namespace hostrc
