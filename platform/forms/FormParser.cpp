// The form description parser: a tokenizer and a recursive parser of the text into a tree.
#include "platform/forms/FormParser.h"

#include "platform/forms/Exception.h"
#include "platform/sysutils/Cp950.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The value of a decimal number that fills [first, last).
bool ParseFloat(const char* first, const char* last, double& value) {
#ifdef __EMSCRIPTEN__
    // Emscripten's libc++ has no floating-point from_chars. Its strtod reads the C locale's
    // decimal point, and a page never changes the locale.
    std::string text(first, last);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
#else
    auto [end, ec] = std::from_chars(first, last, value);
    // Both conditions are needed: from_chars also succeeds on a mere prefix, so stopping short of
    // last has to count as failure.
    return ec == std::errc() && end == last;
#endif
}

// Deeper nesting than any real form has; it keeps a hostile description from exhausting the stack.
constexpr int kMaxDepth = 32;

// One struct serves every kind of token, and Kind tells which of Text, Integer and Float holds the
// value. Numbers are never negative here, because a sign is a Symbol token of its own.
struct TToken {
    enum class TKind { End, Identifier, Integer, Float, String, Binary, Symbol };
    TKind Kind = TKind::End;
    std::string Text; // identifier, string (code page 950), binary bytes, or the symbol
    std::int64_t Integer = 0;
    double Float = 0;
    int Line = 1;
};
using TKind = TToken::TKind;

// Plain ASCII ranges, independent of the locale. Bytes of 0x80 and up do not match, so non-ASCII
// text can stand only inside quotes.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for anything but a hexadecimal digit; the callers use that as their test for the end
// of the digits.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a valid code point, which CharacterCode has checked. U+4E2D takes the three-byte branch:
// 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0x2D give E4 B8 AD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Cuts the text into tokens on demand. It holds only a view, so the text must outlive the lexer;
// the tokens carry their own copies.
class TLexer {
public:
    explicit TLexer(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF"))
            pos_ = 3;
    }

    // The first character picks the reader. The line is stamped before that, so binary data
    // spanning several lines is reported where it starts. At the end of the text each further call
    // returns another End token.
    TToken Next() {
        SkipBlanks();
        TToken t;
        t.Line = line_;
        if (pos_ >= text_.size())
            return t;
        char c = text_[pos_];
        if (IsIdentStart(c))
            return Identifier(t);
        if (IsDigit(c))
            return Number(t);
        if (c == '$') {
            ++pos_;
            return Hex(t);
        }
        if (c == '\'' || c == '#')
            return String(t);
        if (c == '{')
            return Binary(t);
        // Plus and minus are symbols, not parts of numbers; the parser applies the sign. A dot is
        // absent, so one that belongs to no name or number is an unexpected character.
        static constexpr std::string_view kSymbols = ":=[],()+-<>";
        if (kSymbols.find(c) != std::string_view::npos) {
            ++pos_;
            t.Kind = TKind::Symbol;
            t.Text = std::string(1, c);
            return t;
        }
        Fail("unexpected character");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw EReadError(line_, what); }

    // The one place that counts lines. It works because no other reader steps over a line break:
    // strings refuse them and Binary calls this between digits. CR LF counts once, as the CR is
    // just a blank.
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++pos_;
        }
    }

    TToken Identifier(TToken& t) {
        std::size_t start = pos_;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // A dot joins the name only when an identifier character follows. The parser accepts
            // such dotted names for properties and refuses them elsewhere.
            if (IsIdentStart(c) || IsDigit(c))
                ++pos_;
            else if (c == '.' && pos_ + 1 < text_.size() && IsIdentStart(text_[pos_ + 1]))
                ++pos_; // dotted property names: Font.Name
            else
                break;
        }
        t.Kind = TKind::Identifier;
        t.Text = std::string(text_.substr(start, pos_ - start));
        return t;
    }

    TToken Number(TToken& t) {
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsDigit(text_[pos_]))
            ++pos_;
        bool isFloat = false;
        // The fraction needs a digit after the dot. "1.5" goes on as a float, while "1." stops
        // before the dot and fails the check further down.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
            isFloat = true;
            ++pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            isFloat = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (pos_ >= text_.size() || !IsDigit(text_[pos_]))
                Fail("bad number");
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
        }
        // Without this check "12abc" would split into a number and a name, and "1.2.3" would fail
        // later with a less fitting message.
        if (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || text_[pos_] == '.'))
            Fail("bad number");
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (isFloat) {
            t.Kind = TKind::Float;
            if (!ParseFloat(first, last, t.Float))
                Fail("bad number");
        } else {
            t.Kind = TKind::Integer;
            // Values above 9223372036854775807 fail here. As the sign is applied later, negating a
            // token's value cannot overflow, but the lowest 64-bit integer cannot be written.
            auto [end, ec] = std::from_chars(first, last, t.Integer);
            if (ec != std::errc() || end != last)
                Fail("number out of range");
        }
        return t;
    }

    TToken Hex(TToken& t) {
        std::uint64_t value = 0;
        int digits = 0;
        while (pos_ < text_.size() && HexValue(text_[pos_]) >= 0) {
            value = value * 16 + HexValue(text_[pos_++]);
            // Eight digits at most, leading zeros included, so value cannot overflow. $FF gives
            // 255, and $FFFFFFFF gives 4294967295, not -1.
            if (++digits > 8)
                Fail("number out of range");
        }
        if (digits == 0 || (pos_ < text_.size() && IsIdentStart(text_[pos_])))
            Fail("bad hexadecimal number");
        t.Kind = TKind::Integer;
        t.Integer = static_cast<std::int64_t>(value);
        return t;
    }

    // Quoted pieces and #code characters, written without blanks between them.
    TToken String(TToken& t) {
        // All pieces are gathered as UTF-8 and converted together at the end, so quoted text and
        // codes mix freely: 'It''s'#33 becomes It's! as a single token.
        std::string utf8;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted piece must close on its own line; longer text is continued with
                    // '+', which Value joins.
                    if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                        Fail("unterminated string");
                    char d = text_[pos_++];
                    if (d == '\'') {
                        // Two quotes in a row stand for one quote in the text; a single one closes
                        // the piece.
                        if (pos_ < text_.size() && text_[pos_] == '\'') {
                            utf8 += '\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    utf8 += d;
                }
            } else if (c == '#') {
                ++pos_;
                utf8 += CharacterCode();
            } else {
                break;
            }
        }
        std::optional<std::string> cp950 = Utf8ToCp950(utf8);
        if (!cp950)
            Fail("text that code page 950 cannot hold");
        t.Kind = TKind::String;
        t.Text = std::move(*cp950);
        return t;
    }

    // Reads the code after '#', decimal or with '$' hexadecimal: #65 and #$41 both give "A". The
    // digit limits keep cp within 32 bits, yet still let it pass 0x10FFFF, so the check below can
    // refuse values that are too large.
    std::string CharacterCode() {
        std::uint32_t cp = 0;
        int digits = 0;
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            while (pos_ < text_.size() && HexValue(text_[pos_]) >= 0 && digits < 7) {
                cp = cp * 16 + HexValue(text_[pos_++]);
                ++digits;
            }
        } else {
            while (pos_ < text_.size() && IsDigit(text_[pos_]) && digits < 8) {
                cp = cp * 10 + (text_[pos_++] - '0');
                ++digits;
            }
        }
        // Surrogates, D800 to DFFF, are refused because they are not characters and have no valid
        // UTF-8 form.
        if (digits == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            Fail("bad character code");
        std::string out;
        AppendUtf8(out, cp);
        return out;
    }

    TToken Binary(TToken& t) {
        ++pos_; // {
        // Holds the first digit of a pair, or -1 between pairs. {4A 6F} stores 4, then joins it
        // with A as 0x4A, and so on, giving the bytes "Jo". Blanks and line breaks may fall
        // anywhere, even inside a pair.
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (pos_ >= text_.size())
                Fail("unterminated binary data");
            char c = text_[pos_++];
            if (c == '}')
                break;
            int v = HexValue(c);
            if (v < 0)
                Fail("bad binary data");
            if (high < 0) {
                high = v;
            } else {
                t.Text += static_cast<char>(high * 16 + v);
                high = -1;
            }
        }
        // A digit left waiting means half a byte.
        if (high >= 0)
            Fail("binary data with an odd number of digits");
        t.Kind = TKind::Binary;
        return t;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead. Each rule starts with tok_ on its first token and
// leaves tok_ on the one after its last; a new rule has to keep to this. The constructor already
// reads a token, so it can throw EReadError.
class TParser {
public:
    explicit TParser(std::string_view text) : lexer_(text) { Advance(); }

    TFormObject Form() {
        TFormObject root = Object(0);
        // Exactly one root object is allowed, with only blanks after it.
        if (tok_.Kind != TKind::End)
            Fail("text after the final end");
        return root;
    }

private:
    // Uses the current token's line, not the lexer's, which may be further on after a Peek.
    [[noreturn]] void Fail(const std::string& what) const { throw EReadError(tok_.Line, what); }

    void Advance() {
        // A token already peeked at must be used first; the lexer has moved past it, so it would
        // otherwise be lost.
        if (peeked_) {
            tok_ = std::move(*peeked_);
            peeked_.reset();
        } else {
            tok_ = lexer_.Next();
        }
    }

    // Repeated calls return the same token until Advance takes it, which also ends the life of the
    // reference. Bad text in the next token throws here, before the parser reaches it.
    const TToken& Peek() {
        if (!peeked_)
            peeked_ = lexer_.Next();
        return *peeked_;
    }

    bool IsSymbol(const TToken& t, char c) const {
        // The test of Kind has to come first: an End token has empty Text, while a Symbol has
        // exactly one character.
        return t.Kind == TKind::Symbol && t.Text[0] == c;
    }
    // Keywords are ordinary identifiers compared by exact case, so "Object" does not start an
    // object.
    bool IsWord(const char* word) const {
        return tok_.Kind == TKind::Identifier && tok_.Text == word;
    }

    std::string ExpectIdentifier(const char* what) {
        if (tok_.Kind != TKind::Identifier || tok_.Text.find('.') != std::string::npos)
            Fail(std::string("expected ") + what);
        std::string id = tok_.Text;
        Advance();
        return id;
    }

    void ExpectSymbol(char c) {
        if (!IsSymbol(tok_, c))
            Fail(std::string("expected '") + c + "'");
        Advance();
    }

    TFormObject Object(int depth) {
        // The root has depth 0, so 33 levels of objects pass and the next one fails.
        if (depth > kMaxDepth)
            Fail("objects nested too deeply");
        if (IsWord("inherited") || IsWord("inline"))
            Fail("only 'object' descriptions are supported");
        if (!IsWord("object"))
            Fail("expected 'object'");
        TFormObject obj;
        obj.Line = tok_.Line;
        Advance();
        // The name is optional, and only the colon tells: "object Button1: TButton" has both,
        // while "object TButton" leaves Name empty and the first word becomes the class.
        std::string first = ExpectIdentifier("a component name");
        if (IsSymbol(tok_, ':')) {
            Advance();
            obj.Name = first;
            obj.ClassName = ExpectIdentifier("a class name");
        } else {
            obj.ClassName = first;
        }
        // Properties and child objects may come in any order. Each list keeps its own order, but
        // how the two were interleaved is not recorded.
        for (;;) {
            if (tok_.Kind == TKind::End)
                Fail("missing 'end'");
            if (IsWord("end")) {
                Advance();
                return obj;
            }
            // The unsupported words are passed on too, so that Object refuses them with its
            // specific message instead of their being taken for property names.
            if (IsWord("object") || IsWord("inherited") || IsWord("inline")) {
                obj.Children.push_back(Object(depth + 1));
                continue;
            }
            if (tok_.Kind != TKind::Identifier)
                Fail("expected a property, an object or 'end'");
            TFormProperty prop;
            // Read straight from the token, not through ExpectIdentifier, because that would
            // refuse dotted names such as Font.Name.
            prop.Name = tok_.Text;
            prop.Line = tok_.Line;
            Advance();
            ExpectSymbol('=');
            // Values go on counting from the object's depth, so objects, lists and signs share one
            // limit.
            prop.Value = Value(depth);
            obj.Properties.push_back(std::move(prop));
        }
    }

    TPropertyValue Value(int depth) {
        if (depth > kMaxDepth)
            Fail("values nested too deeply");
        TPropertyValue v;
        if (IsSymbol(tok_, '-') || IsSymbol(tok_, '+')) {
            bool negative = IsSymbol(tok_, '-');
            // Kept because tok_ is already past the value by the time its kind is known to be
            // wrong.
            int line = tok_.Line;
            Advance();
            // The operand is parsed as a value one level deeper, so a long run of signs ends at
            // the depth limit. For -5 it returns 5, which is then negated.
            v = Value(depth + 1);
            if (v.Kind == TPropertyValue::TKind::Integer)
                v.Integer = negative ? -v.Integer : v.Integer;
            else if (v.Kind == TPropertyValue::TKind::Float)
                v.Float = negative ? -v.Float : v.Float;
            else
                throw EReadError(line, "a sign before something that is not a number");
            return v;
        }
        switch (tok_.Kind) {
        case TKind::Integer:
            v.Kind = TPropertyValue::TKind::Integer;
            v.Integer = tok_.Integer;
            Advance();
            return v;
        case TKind::Float:
            v.Kind = TPropertyValue::TKind::Float;
            v.Float = tok_.Float;
            Advance();
            return v;
        case TKind::String:
            v.Kind = TPropertyValue::TKind::String;
            v.Text = tok_.Text;
            Advance();
            // 'long text ' +
            //   'continued'
            while (IsSymbol(tok_, '+') && Peek().Kind == TKind::String) {
                // Peek is what tells a continuation from a list's next item: in ('a' +5) the plus
                // precedes a number, so the string ends and +5 becomes a second item. Here the
                // first Advance moves to the string and the second past it.
                Advance();
                v.Text += tok_.Text;
                Advance();
            }
            return v;
        case TKind::Binary:
            v.Kind = TPropertyValue::TKind::Binary;
            v.Text = tok_.Text;
            Advance();
            return v;
        case TKind::Identifier:
            if (tok_.Text.find('.') != std::string::npos)
                Fail("expected a value");
            // Any bare word is kept as it stands, be it True or an enumeration name; its meaning
            // is settled when the property is set.
            v.Kind = TPropertyValue::TKind::Identifier;
            v.Text = tok_.Text;
            Advance();
            return v;
        case TKind::Symbol:
            if (IsSymbol(tok_, '['))
                return Set();
            if (IsSymbol(tok_, '('))
                return List(depth);
            if (IsSymbol(tok_, '<'))
                Fail("collections are not supported");
            break;
        case TKind::End:
            break;
        }
        Fail("expected a value");
    }

    // Accepts [] as an empty set. After a comma another name is required, so [a,] fails. Repeated
    // names are kept as written.
    TPropertyValue Set() {
        TPropertyValue v;
        v.Kind = TPropertyValue::TKind::Set;
        Advance(); // [
        if (IsSymbol(tok_, ']')) {
            Advance();
            return v;
        }
        for (;;) {
            v.Items.push_back(ExpectIdentifier("a set member"));
            if (IsSymbol(tok_, ']')) {
                Advance();
                return v;
            }
            ExpectSymbol(',');
        }
    }

    // Items are separated by blanks alone; a comma fails in Value. Items may be of different kinds
    // or lists themselves, and () gives an empty list.
    TPropertyValue List(int depth) {
        TPropertyValue v;
        v.Kind = TPropertyValue::TKind::List;
        Advance(); // (
        while (!IsSymbol(tok_, ')')) {
            if (tok_.Kind == TKind::End)
                Fail("missing ')'");
            v.List.push_back(Value(depth + 1));
        }
        Advance();
        return v;
    }

    TLexer lexer_;
    TToken tok_;
    std::optional<TToken> peeked_;
};

} // namespace

// The view of the text is needed only during this call. The first error throws EReadError, so the
// caller gets a complete tree or none.
TFormObject ParseForm(std::string_view text) {
    return TParser(text).Form();
}
