/*
 * Cuts source text into tokens by moving one position, _pos, forward through the buffer.
 * readToken() skips blanks and comments, makes the one- and two-character tokens itself and hands
 * strings, numbers and symbols to readers of their own, which leave _pos just past what they took.
 * Numbers and symbols end at the first character that does not fit, which stays for the next call.
 * The buffer must therefore hold one more character after them: running out of it there throws.
 */
#include "lisp/Lexer.h"

#include "platform/Exception.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace vt {

// What is not listed may be in a symbol, so digits, '.', '-' and bytes from 128 up count. NUL must
// stay in the list, or a symbol would run over the end mark.
bool Krell_Lexer::isSymbolCharacter(unsigned char ch) noexcept
{
    switch (ch) {
    case 0: // the buffer's end mark
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '(':
    case ')':
    case '\'':
    case '"':
    case ',':
    case '`':
    case '{':
    case '}':
    case '[':
    case ']':
    case ';':
    case '#':
    case '|':
    case '\\':
        return false;
    default:
        return true;
    }
}

Ref<Krell_Token> Krell_Lexer::eofToken()
{
    _tokenStart = _pos;
    return Krell_Token::Create(Krell_Token::TOKEN_EOF, "//EOF//", _pos);
}

std::pair<int, int> Krell_Lexer::lineAndColumnOf(int position) const
{
    // Raised to 0 before the cast, as a negative position would otherwise turn huge and land at
    // the buffer's end.
    const size_t end = std::min(static_cast<size_t>(std::max(position, 0)), _buffer.size());
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i) {
        if (_buffer[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, static_cast<int>(end - lineStart) + 1};
}

Ref<Krell_Token> Krell_Lexer::readToken()
{
    if (atEnd())
        return eofToken();
    unsigned char c = peekChar(0);
    while (c != 0) {
        if (c == ';') {
            // A comment runs to the line feed, which is then skipped below.
            while (c != '\n') {
                ++_pos;
                if (atEnd() || (c = peekChar(0)) == 0)
                    return eofToken();
            }
        }
        const int at = _pos;
        _tokenStart = at;
        switch (c) {
        case '.':
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_PERIOD, ".", at);
        case '(':
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_OPEN_PAREN, "(", at);
        case ')':
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_CLOSE_PAREN, ")", at);
        case '\'':
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_QUOTE, "'", at);
        case '`':
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_SPECIAL_QUOTE, "`", at);
        case '"':
            ++_pos;
            return readStringToken();
        case ',':
            if (peekChar(1) == '@') {
                _pos += 2;
                return Krell_Token::Create(Krell_Token::TOKEN_SPECIAL_QUOTE, ",@", at + 1);
            }
            ++_pos;
            return Krell_Token::Create(Krell_Token::TOKEN_SPECIAL_QUOTE, ",", at);
        default:
            break;
        }
        // Tested before symbols, since digits and '-' are symbol characters too: "-5" is a number,
        // "-" and "-x" are symbols.
        if (isDigit(c) || (c == '-' && isDigit(peekChar(1))))
            return readNumberToken();
        if (isSymbolCharacter(c))
            return readSymbolToken();
        ++_pos; // white space, brackets, braces, '#', '|', backslash
        if (atEnd())
            return eofToken();
        c = peekChar(0);
    }
    // _pos stays on the NUL, so further calls return Null again.
    _tokenStart = _pos;
    return nullptr;
}

Ref<Krell_Token> Krell_Lexer::peekToken()
{
    const int saved = _pos;
    Ref<Krell_Token> t = readToken();
    // Only _pos goes back; _tokenStart keeps the start of the peeked token.
    _pos = saved;
    return t;
}

Ref<Krell_Token> Krell_Lexer::readStringToken()
{
    std::string text;
    for (;;) {
        if (atEnd())
            throw Exception("Unterminated string");
        const unsigned char c = peekChar(0);
        if (c == '"') {
            const int at = _pos++;
            return Krell_Token::Create(Krell_Token::TOKEN_LITERAL, text, at);
        }
        if (c == 0) {
            const int at = _pos++;
            return Krell_Token::Create(Krell_Token::TOKEN_LITERAL, text, at);
        }
        if (c == '\\') {
            const unsigned char next = peekChar(1);
            if (next == '"' || next == 'n') {
                text += next == 'n' ? '\n' : '"';
                _pos += 2;
            } else {
                // For \t the backslash goes and the next round appends the t.
                ++_pos; // dropped; what follows is read as usual
            }
            continue;
        }
        text += static_cast<char>(c);
        ++_pos;
    }
}

Ref<Krell_Token> Krell_Lexer::readNumberToken()
{
    // Taken untested, which lets a leading '-' in.
    std::string text(1, static_cast<char>(peekChar(0)));
    ++_pos;
    for (;;) {
        if (atEnd())
            throw Exception("Unterminated number");
        const unsigned char c = peekChar(0);
        if (!isDigit(c) && !isPeriod(c))
            break;
        text += static_cast<char>(c);
        ++_pos;
    }
    return Krell_Token::Create(Krell_Token::TOKEN_NUMBER, intToText(textToInt(text)), _pos - 1);
}

Ref<Krell_Token> Krell_Lexer::readSymbolToken()
{
    std::string text(1, static_cast<char>(peekChar(0)));
    ++_pos;
    for (;;) {
        if (atEnd())
            throw Exception("Unterminated symbol");
        const unsigned char c = peekChar(0);
        if (!isSymbolCharacter(c))
            break;
        text += static_cast<char>(c);
        ++_pos;
    }
    // For "ab)" read from 0, _pos stops at 2 and the token's position is 1, the b.
    return Krell_Token::Create(Krell_Token::TOKEN_SYMBOL, text, _pos - 1);
}

} // namespace vt
