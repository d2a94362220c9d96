#pragma once
// The interpreter's errors. Each class's what() is its message, exactly as
// scripts and the console loop see it; toString() gives the same text.
// A few failures are plain framework exceptions carrying only a text
// ("SUSPEND only works in process mode", "Could not open stream: " + URL, and
// the lexer's "Unterminated ..." guards). Krell_LimitException stops an
// evaluation that ran into a limit: one its embedder set, or the nesting
// limit (Krell.h, Watchdog.h).

#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace vt {

/// "INTEGER", "SYMBOL", ... for codes 1 to 8; "Unknown [" + code + "]" for others.
std::string atomTypeName(int type);

class Krell_Exception : public Exception
{
public:
    Krell_Exception() : Exception("Krell_Exception") {}
    [[nodiscard]] std::string toString() const { return what(); }

protected:
    explicit Krell_Exception(const std::string& message) : Exception(message) {}
};

class Krell_NullStackException : public Krell_Exception
{
public:
    Krell_NullStackException() : Krell_Exception("Null stack during execution") {}
};

class Krell_SyntaxErrorException : public Krell_Exception
{
public:
    explicit Krell_SyntaxErrorException(std::string message = {});
    static Krell_SyntaxErrorException Create(const std::string& message)
    {
        return Krell_SyntaxErrorException(message);
    }
    [[nodiscard]] const std::string& getMessage() const noexcept { return _message; }

private:
    std::string _message;
};

class Krell_UnboundSymbolException : public Krell_Exception
{
public:
    explicit Krell_UnboundSymbolException(std::string symbol = {});
    static Krell_UnboundSymbolException Create(const std::string& symbol)
    {
        return Krell_UnboundSymbolException(symbol);
    }
    [[nodiscard]] const std::string& getSymbol() const noexcept { return _symbol; }

private:
    std::string _symbol;
};

class Krell_ArgumentException : public Krell_Exception
{
public:
    Krell_ArgumentException()
        : Krell_Exception("A list expression was shorter or longer than expected")
    {
    }
};

class Krell_UnexpectedTypeException : public Krell_Exception
{
public:
    /// Without details: the generic message.
    Krell_UnexpectedTypeException();
    /// `source`: the operator or function; `expected`, `actual`: type codes;
    /// `arg`: the argument's name (empty when none is named).
    Krell_UnexpectedTypeException(std::string source, int expected, int actual, std::string arg);
    static Krell_UnexpectedTypeException Create(const std::string& source, int expected, int actual,
                                                const std::string& arg)
    {
        return Krell_UnexpectedTypeException(source, expected, actual, arg);
    }
    [[nodiscard]] const std::string& getSource() const noexcept { return _source; }
    [[nodiscard]] const std::string& getArg() const noexcept { return _arg; }
    [[nodiscard]] int getExpected() const noexcept { return _expected; }
    [[nodiscard]] int getActual() const noexcept { return _actual; }

private:
    std::string _source;
    std::string _arg;
    int _expected = 0;
    int _actual = 0;
};

class Krell_MissingArgumentException : public Krell_Exception
{
public:
    Krell_MissingArgumentException(std::string source = {}, std::string arg = {});
    static Krell_MissingArgumentException Create(const std::string& source, const std::string& arg)
    {
        return Krell_MissingArgumentException(source, arg);
    }
    [[nodiscard]] const std::string& getSource() const noexcept { return _source; }
    [[nodiscard]] const std::string& getArg() const noexcept { return _arg; }

private:
    std::string _source;
    std::string _arg;
    std::string _message; // kept for callers; never part of the text
};

/// An evaluation stopped at a limit: the embedder's watchdog (an evaluation
/// to completion took too many steps or too long), too deep a stack, or
/// evaluations nested too deep. The text names the limit and its value.
/// The embedder may note where, inside what it started, the runaway stood;
/// the text stays the interpreter's.
class Krell_LimitException : public Krell_Exception
{
public:
    static Krell_LimitException steps(uint64_t limit);
    static Krell_LimitException time(uint64_t milliseconds);
    static Krell_LimitException depth(size_t limit);
    static Krell_LimitException nesting(int limit);

    /// Where the runaway stood, as the embedder describes it; "" until noted.
    [[nodiscard]] const std::string& where() const noexcept { return _where; }
    void setWhere(std::string where) { _where = std::move(where); }

private:
    explicit Krell_LimitException(const std::string& message) : Krell_Exception(message) {}
    std::string _where;
};

} // namespace vt
