// The reader: atoms from source text, and loading whole files.
#include "lisp/Krell.h"

#include "lisp/Exceptions.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <vector>

namespace vt {

namespace {

using A = Krell_Atom;
using T = Krell_Token;

/// The special-form code the reader gives a symbol of that upper-case name; 0 for none.
uint8_t specialCodeOf(const std::string& name)
{
    static const struct
    {
        const char* name;
        uint8_t code;
    } table[] = {
        {"QUOTE", A::SYMBOL_QUOTE},
        {"'", A::SYMBOL_QUOTE},
        {"DEFMACRO", A::SYMBOL_DEFMACRO},
        {"DEFINE", A::SYMBOL_DEFINE},
        {"DEFUN", A::SYMBOL_DEFUN},
        {"PROGN", A::SYMBOL_PROGN},
        {"SETQ", A::SYMBOL_SETQ},
        {"LAMBDA", A::SYMBOL_LAMBDA},
        {"IF", A::SYMBOL_IF},
        {"SUSPEND", A::SYMBOL_SUSPEND},
        {"WHEN", A::SYMBOL_WHEN},
        {"UNLESS", A::SYMBOL_UNLESS},
    };
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.code;
    return 0;
}

} // namespace

Ref<Krell_Atom> Krell::parseExpression(const std::string& source)
{
    std::string buffer = source;
    if (buffer.empty() || buffer.back() != '\0')
        buffer.push_back('\0');
    _lexer = Krell_Lexer::Create(buffer);
    return readExpression(nullptr);
}

// --- Reading nested expressions -------------------------------------------------
//
// Lists and quote marks nest without limit in outside input (scripts), so the
// reader keeps the open lists and prefixes on a stack of its own instead of
// recursing: nesting is bounded by memory, not by the C++ stack.

namespace {

struct Pending
{
    enum Kind : uint8_t
    {
        LIST,   ///< inside "(": elements so far
        TAIL,   ///< after " . ": the tail expression
        CLOSE,  ///< after the tail: only ")" may follow
        PREFIX, ///< after a quote mark: the one expression it applies to
    };
    Kind kind;
    Ref<Krell_Atom> result; // the list so far, or (NAME NIL) for a prefix
    Krell_Atom* last;       // the last cell of a list; the second cell of a prefix
};

} // namespace

Ref<Krell_Atom> Krell::readExpression(const Ref<Krell_Token>& token)
{
    return readNested(token, nullptr);
}

Ref<Krell_Atom> Krell::readPrefixedExpression(const std::string& name)
{
    return readNested(nullptr, name.c_str());
}

Ref<Krell_Atom> Krell::readList()
{
    return readNested(nullptr, "(");
}

// Reads one expression starting with `first` (or the lexer's next token); with
// `opened` set, as if "(" (for "(") or the quote mark of that name had just
// been read. Null at the end of the input, and where a token reads as nothing.
Ref<Krell_Atom> Krell::readNested(const Ref<Krell_Token>& first, const char* opened)
{
    std::vector<Pending> stack;
    auto openPrefix = [&](const std::string& name) {
        Ref<Krell_Atom> symbol = makeSymbol(name);
        if (name == "QUOTE")
            symbol->special_symbol = A::SYMBOL_QUOTE;
        Ref<Krell_Atom> second = cons(makeNil(), makeNil());
        Krell_Atom* raw = second.get();
        stack.push_back({Pending::PREFIX, cons(symbol, std::move(second)), raw});
    };
    if (opened) {
        if (std::string(opened) == "(")
            stack.push_back({Pending::LIST, makeAtom(), nullptr}); // "()" stays untyped
        else
            openPrefix(opened);
    }
    Ref<Krell_Token> t = first;
    for (;;) {
        // Read until a value (possibly Null) is complete.
        Ref<Krell_Atom> value;
        if (!t && _lexer) {
            t = _lexer->readToken();
            if (stack.empty())
                _formStart = _lexer->getTokenStart();
        }
        Pending* top = stack.empty() ? nullptr : &stack.back();
        if (!t) {
            // The input ends: inside a list that is an error; a prefix keeps NIL.
            if (!top)
                return nullptr;
            if (top->kind != Pending::PREFIX)
                throw Krell_SyntaxErrorException();
        } else if (top && top->kind == Pending::CLOSE) {
            if (t->tokenType != T::TOKEN_CLOSE_PAREN)
                throw Krell_SyntaxErrorException();
            value = std::move(top->result);
            stack.pop_back();
        } else {
            switch (t->tokenType) {
            case T::TOKEN_OPEN_PAREN:
                stack.push_back({Pending::LIST, makeAtom(), nullptr});
                t = nullptr;
                continue;
            case T::TOKEN_CLOSE_PAREN:
                if (!top || top->kind != Pending::LIST)
                    throw Krell_SyntaxErrorException();
                value = std::move(top->result);
                stack.pop_back();
                break;
            case T::TOKEN_PERIOD:
                if (top && top->kind == Pending::LIST) {
                    if (!top->last)
                        throw Krell_SyntaxErrorException();
                    top->kind = Pending::TAIL;
                    t = nullptr;
                    continue;
                }
                value = parseSimple(*t); // a stray "." fails as an unknown token
                break;
            case T::TOKEN_QUOTE:
                openPrefix("QUOTE");
                t = nullptr;
                continue;
            case T::TOKEN_SPECIAL_QUOTE:
                if (t->contents == "`")
                    openPrefix("QUASIQUOTE");
                else if (t->contents == ",")
                    openPrefix("UNQUOTE");
                else if (t->contents == ",@")
                    openPrefix("UNQUOTE-SPLICING");
                else
                    break; // reads as nothing
                t = nullptr;
                continue;
            default:
                value = parseSimple(*t);
                break;
            }
        }
        t = nullptr;
        // Hand the value to the innermost pending expression, closing every
        // prefix it completes.
        for (;;) {
            if (stack.empty())
                return value;
            Pending& p = stack.back();
            if (p.kind == Pending::PREFIX) {
                if (value)
                    p.last->value_pair.atom[0] = std::move(value);
                value = std::move(p.result);
                stack.pop_back();
                continue;
            }
            if (p.kind == Pending::TAIL) {
                if (!value)
                    throw Krell_SyntaxErrorException();
                p.last->value_pair.atom[1] = std::move(value);
                p.kind = Pending::CLOSE;
            } else if (value) {
                Ref<Krell_Atom> cell = cons(std::move(value), makeNil());
                Krell_Atom* raw = cell.get();
                if (p.last)
                    p.last->value_pair.atom[1] = std::move(cell);
                else
                    p.result = std::move(cell);
                p.last = raw;
            }
            break;
        }
    }
}

Ref<Krell_Atom> Krell::parseSimple(const Krell_Token& token)
{
    switch (token.tokenType) {
    case T::TOKEN_NUMBER:
        return makeNumber(textToInt(token.contents));
    case T::TOKEN_SYMBOL: {
        if (token.contents == "NIL")
            return makeNil();
        Ref<Krell_Atom> s = makeSymbol(token.contents);
        if (uint8_t code = specialCodeOf(s->value_symbol))
            s->special_symbol = code;
        return s;
    }
    case T::TOKEN_LITERAL:
        return MakeString(token.contents);
    default:
        throw Krell_SyntaxErrorException("Unexpected/Unknown token during parse: " +
                                         token.contents);
    }
}

std::string Krell::readAll(Stream& stream)
{
    return readTerminatedLines(stream);
}

void Krell::loadFile(Ref<Krell_Environment> env, const std::string& url)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        throw Exception("Could not open stream: " + url);
    const std::string text = readAll(*stream);
    stream->close();

    struct PutBack
    {
        Krell& k;
        Ref<Krell_Environment> environment;
        ~PutBack() { k._environment = std::move(environment); }
    } saved{*this, _environment};
    for (Ref<Krell_Atom> e = parseExpression(text); e; e = readExpression(nullptr))
        evaluateExpression(e, env);
}

} // namespace vt
