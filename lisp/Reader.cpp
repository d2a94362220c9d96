// The reader: atoms from source text, and loading whole files.
#include "lisp/Krell.h"

#include "lisp/Exceptions.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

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

Ref<Krell_Atom> Krell::readExpression(const Ref<Krell_Token>& token)
{
    Ref<Krell_Token> t = token;
    if (!t) {
        if (!_lexer)
            return nullptr;
        t = _lexer->readToken();
        if (!t)
            return nullptr;
    }
    switch (t->tokenType) {
    case T::TOKEN_OPEN_PAREN:
        return readList();
    case T::TOKEN_CLOSE_PAREN:
        throw Krell_SyntaxErrorException();
    case T::TOKEN_QUOTE:
        return readPrefixedExpression("QUOTE");
    case T::TOKEN_SPECIAL_QUOTE:
        if (t->contents == "`")
            return readPrefixedExpression("QUASIQUOTE");
        if (t->contents == ",")
            return readPrefixedExpression("UNQUOTE");
        if (t->contents == ",@")
            return readPrefixedExpression("UNQUOTE-SPLICING");
        return nullptr;
    default:
        return parseSimple(*t);
    }
}

Ref<Krell_Atom> Krell::readPrefixedExpression(const std::string& name)
{
    Ref<Krell_Atom> symbol = makeSymbol(name);
    if (name == "QUOTE")
        symbol->special_symbol = A::SYMBOL_QUOTE;
    Ref<Krell_Atom> second = cons(makeNil(), makeNil());
    Ref<Krell_Atom> list = cons(symbol, second);
    // At the very end of the input the cell keeps NIL: (QUOTE NIL).
    if (Ref<Krell_Atom> x = readExpression(nullptr))
        second->value_pair.atom[0] = std::move(x);
    return list;
}

Ref<Krell_Atom> Krell::readList()
{
    Ref<Krell_Atom> result = makeAtom(); // "()" stays this untyped atom
    Krell_Atom* last = nullptr;
    for (;;) {
        Ref<Krell_Token> t = _lexer ? _lexer->readToken() : nullptr;
        if (!t)
            throw Krell_SyntaxErrorException(); // the input ends inside the list
        if (t->tokenType == T::TOKEN_CLOSE_PAREN)
            return result;
        if (t->tokenType == T::TOKEN_PERIOD) {
            if (!last)
                throw Krell_SyntaxErrorException();
            Ref<Krell_Atom> tail = readExpression(nullptr);
            if (!tail)
                throw Krell_SyntaxErrorException();
            last->value_pair.atom[1] = std::move(tail);
            Ref<Krell_Token> close = _lexer->readToken();
            if (!close || close->tokenType != T::TOKEN_CLOSE_PAREN)
                throw Krell_SyntaxErrorException();
            return result;
        }
        Ref<Krell_Atom> x = readExpression(t);
        if (!x)
            continue;
        Ref<Krell_Atom> cell = cons(std::move(x), makeNil());
        Krell_Atom* raw = cell.get();
        if (last)
            last->value_pair.atom[1] = std::move(cell);
        else
            result = std::move(cell);
        last = raw;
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
