/*
 * Builds the message texts of the interpreter's errors. A constructor composes its complete text
 * first and hands it to Krell_Exception; those given details then keep them as fields, so a
 * catcher can read them without parsing the text. The helpers in the unnamed namespace pick a
 * wording by which details are present, and numeric type codes become words through atomTypeName.
 */
#include "lisp/Exceptions.h"

#include "platform/text/Text.h"

namespace vt {

namespace {

// Ordered by type code, starting at code 1, so code n is found at index n - 1. A new type needs
// its name here and a wider range test in atomTypeName.
const char* const kTypeNames[] = {"INTEGER", "SYMBOL",  "NIL",   "PAIR",
                                  "BUILTIN", "CLOSURE", "MACRO", "STRING"};

// Code 0 for `expected` means that no details are known, and then the other arguments are ignored.
// For source "+", expected 1, actual 8 and an empty arg the text ends: Operator "+" expected a
// type of "INTEGER", got "STRING".
std::string unexpectedTypeText(const std::string& source, int expected, int actual,
                               const std::string& arg)
{
    const std::string head = "Krell_UnexpectedTypeException: ";
    if (expected == 0)
        return head + "An object in an expression was of a different type than expected";
    if (!arg.empty())
        return head + "Operator \"" + source + "\" expected argument \"" + arg +
               "\" to be type \"" + atomTypeName(expected) + "\", \"" + atomTypeName(actual) +
               "\" given.";
    return head + "Operator \"" + source + "\" expected a type of \"" + atomTypeName(expected) +
           "\", got \"" + atomTypeName(actual) + "\"";
}

std::string missingArgumentText(const std::string& source, const std::string& arg)
{
    if (arg.empty())
        return "Operator \"" + source + "\" did not receive enough arguments";
    return "Operator \"" + source + "\" is missing argument \"" + arg + "\"";
}

} // namespace

std::string atomTypeName(int type)
{
    // The range test keeps the index within the table's eight entries; code 0 or 9 takes the
    // fallback below.
    if (type >= 1 && type <= 8)
        return kTypeNames[type - 1];
    return "Unknown [" + intToText(type) + "]";
}

Krell_SyntaxErrorException::Krell_SyntaxErrorException(std::string message)
    : Krell_Exception(message.empty() ? std::string("Syntax Error") : "Syntax Error: " + message),
      _message(std::move(message))
{
}

Krell_UnboundSymbolException::Krell_UnboundSymbolException(std::string symbol)
    : Krell_Exception("Attempted to evaluate symbol \"" + symbol +
                      "\", for which no binding exists"),
      _symbol(std::move(symbol))
{
}

Krell_UnexpectedTypeException::Krell_UnexpectedTypeException()
    : Krell_Exception(unexpectedTypeText({}, 0, 0, {}))
{
}

// The base class is initialized before the members, so the text is built while `source` and `arg`
// still hold their values; only afterwards are they moved into the fields.
Krell_UnexpectedTypeException::Krell_UnexpectedTypeException(std::string source, int expected,
                                                             int actual, std::string arg)
    : Krell_Exception(unexpectedTypeText(source, expected, actual, arg)),
      _source(std::move(source)), _arg(std::move(arg)), _expected(expected), _actual(actual)
{
}

Krell_MissingArgumentException::Krell_MissingArgumentException(std::string source, std::string arg)
    : Krell_Exception(missingArgumentText(source, arg)), _source(std::move(source)),
      _arg(std::move(arg))
{
}

// The constructor is private, so a limit error starts from one of these factories, which fix its
// wording. where() stays empty until whoever catches the error calls setWhere.
Krell_LimitException Krell_LimitException::steps(uint64_t limit)
{
    return Krell_LimitException("Evaluation stopped: " + intToText(static_cast<int64_t>(limit)) +
                                " steps without a pause (the step limit)");
}

Krell_LimitException Krell_LimitException::time(uint64_t milliseconds)
{
    return Krell_LimitException(
        "Evaluation stopped: " + intToText(static_cast<int64_t>(milliseconds)) +
        " ms without a pause (the time limit)");
}

Krell_LimitException Krell_LimitException::depth(size_t limit)
{
    return Krell_LimitException("Evaluation stopped: the stack reached " +
                                intToText(static_cast<int64_t>(limit)) +
                                " frames (the depth limit)");
}

Krell_LimitException Krell_LimitException::nesting(int limit)
{
    return Krell_LimitException("Evaluation stopped: evaluations nested " + intToText(limit) +
                                " deep (the nesting limit)");
}

} // namespace vt
