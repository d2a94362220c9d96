#pragma once
// Krell_Lexer: cuts Lisp source text into Krell_Tokens.
//
// The buffer is ended by a NUL character, which the reading operations add;
// the lexer stops there. Only the low 8 bits of a character count.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>
#include <utility>

namespace vt {

class Krell_Token final : public Object
{
    VT_CLASS(Krell_Token, Object)
public:
    static constexpr int TOKEN_OPEN_PAREN = 1;
    static constexpr int TOKEN_CLOSE_PAREN = 2;
    static constexpr int TOKEN_LITERAL = 3;
    static constexpr int TOKEN_QUOTE = 4;
    static constexpr int TOKEN_ERROR = 5; // never produced
    static constexpr int TOKEN_EOF = 6;
    static constexpr int TOKEN_PERIOD = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_SYMBOL = 9;
    static constexpr int TOKEN_SPECIAL_QUOTE = 10;

    Krell_Token() = default;
    Krell_Token(int type, std::string text, int at)
        : tokenType(type), position(at), contents(std::move(text))
    {
    }
    static Ref<Krell_Token> Create(int type, const std::string& contents, int position)
    {
        return Ref<Krell_Token>(new Krell_Token(type, contents, position));
    }

    int tokenType = 0;
    /// Index in the buffer: the character itself, or the last one read.
    int position = 0;
    std::string contents;
};

class Krell_Lexer final : public Object
{
    VT_CLASS(Krell_Lexer, Object)
public:
    Krell_Lexer() = default;
    explicit Krell_Lexer(std::string buffer) : _buffer(std::move(buffer)) {}
    static Ref<Krell_Lexer> Create(const std::string& buffer)
    {
        return Ref<Krell_Lexer>(new Krell_Lexer(buffer));
    }

    /// The next token; an EOF token past the buffer's end; Null at the NUL.
    Ref<Krell_Token> readToken();
    /// The next token, leaving the position where it was.
    Ref<Krell_Token> peekToken();
    /// After an opening double quote. A NUL also ends the literal.
    Ref<Krell_Token> readStringToken();
    Ref<Krell_Token> readNumberToken();
    Ref<Krell_Token> readSymbolToken();

    /// The character at the position plus offset (low 8 bits); NUL past the end.
    [[nodiscard]] unsigned char peekChar(int offset) const noexcept
    {
        const size_t at = static_cast<size_t>(_pos + offset);
        return at < _buffer.size() ? static_cast<unsigned char>(_buffer[at]) : 0;
    }
    static bool isDigit(unsigned char ch) noexcept { return ch >= '0' && ch <= '9'; }
    static bool isPeriod(unsigned char ch) noexcept { return ch == '.'; }
    static bool isSymbolCharacter(unsigned char ch) noexcept;

    [[nodiscard]] int getPosition() const noexcept { return _pos; }
    [[nodiscard]] int getLength() const noexcept { return static_cast<int>(_buffer.size()); }
    /// Where the latest token read began (after white space and comments);
    /// at the end of the input, the end.
    [[nodiscard]] int getTokenStart() const noexcept { return _tokenStart; }
    /// Line and column (both from 1) of a position in the buffer.
    [[nodiscard]] std::pair<int, int> lineAndColumnOf(int position) const;

private:
    Ref<Krell_Token> eofToken();
    [[nodiscard]] bool atEnd() const noexcept
    {
        return static_cast<size_t>(_pos) >= _buffer.size();
    }

    int _pos = 0;
    int _tokenStart = 0;
    std::string _buffer;
};

} // namespace vt
