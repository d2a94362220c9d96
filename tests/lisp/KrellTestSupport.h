#pragma once
// Shared fixture of the interpreter's tests: a fresh interpreter with its
// global environment, and helpers that evaluate source text and report the
// printed result, the captured standard output or the error.

#include "lisp/Exceptions.h"
#include "lisp/Krell.h"
#include "lisp/Register.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace vt::test {

/// "Kind: message" for an exception: the interpreter class without its
/// "Krell_" prefix, or "Text" for a plain framework exception.
inline std::string describeFailure(const std::exception& e)
{
    const char* kind = "Other";
    if (dynamic_cast<const Krell_SyntaxErrorException*>(&e))
        kind = "SyntaxErrorException";
    else if (dynamic_cast<const Krell_UnboundSymbolException*>(&e))
        kind = "UnboundSymbolException";
    else if (dynamic_cast<const Krell_ArgumentException*>(&e))
        kind = "ArgumentException";
    else if (dynamic_cast<const Krell_UnexpectedTypeException*>(&e))
        kind = "UnexpectedTypeException";
    else if (dynamic_cast<const Krell_MissingArgumentException*>(&e))
        kind = "MissingArgumentException";
    else if (dynamic_cast<const Krell_NullStackException*>(&e))
        kind = "NullStackException";
    else if (dynamic_cast<const Krell_LimitException*>(&e))
        kind = "LimitException";
    else if (dynamic_cast<const Exception*>(&e))
        kind = "Text";
    return std::string(kind) + ": " + e.what();
}

class KrellTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerLispTypes(); }

    void SetUp() override
    {
        lisp = make<Krell>();
        lisp->initializeEnvironment();
        global = lisp->getEnvironment();
    }

    /// Evaluates every expression of the source in the global environment;
    /// the last value.
    Ref<Krell_Atom> evalAtom(const std::string& source)
    {
        Ref<Krell_Atom> value;
        for (Ref<Krell_Atom> e = lisp->parseExpression(source); e;
             e = lisp->readExpression(nullptr))
            value = lisp->evaluateIn(e, global);
        return value;
    }

    /// The printed form of the last value.
    std::string eval(const std::string& source)
    {
        return Krell::expressionToString(evalAtom(source).get());
    }

    /// What evaluating the source writes to standard output.
    std::string output(const std::string& source)
    {
        ::testing::internal::CaptureStdout();
        try {
            evalAtom(source);
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        return ::testing::internal::GetCapturedStdout();
    }

    /// The printed value, or "!" + "Kind: message" of the failure.
    std::string outcome(const std::string& source)
    {
        try {
            return eval(source);
        } catch (const std::exception& e) {
            return "!" + describeFailure(e);
        }
    }

    Ref<Krell> lisp;
    Ref<Krell_Environment> global;
};

/// A source text and its outcome: the printed value, or "!Kind: message".
struct EvalCase
{
    const char* source;
    const char* expected;
};

/// Runs each case in a fresh global environment of the fixture's interpreter.
#define KRELL_EXPECT_CASES(cases)                                                                  \
    for (const ::vt::test::EvalCase& c : cases) {                                                  \
        SCOPED_TRACE(c.source);                                                                    \
        SetUp();                                                                                   \
        EXPECT_EQ(outcome(c.source), c.expected);                                                  \
    }

} // namespace vt::test
