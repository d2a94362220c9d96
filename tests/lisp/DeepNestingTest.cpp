// Nesting far deeper than the C++ stack could hold, each case run in a child
// process so that a regression fails its test instead of killing the suite.
#include "KrellTestSupport.h"

#include <cstdlib>
#include <string>

namespace vt::test {

namespace {

constexpr int kDepth = 1000000; // about 30 times what a recursive walk survived

class DeepNestingTest : public KrellTest
{
};

/// Runs `body` in a child process, which exits 0 when it returns true.
#define EXPECT_IN_CHILD(body)                                                                      \
    EXPECT_EXIT({ std::_Exit((body) ? 0 : 1); }, ::testing::ExitedWithCode(0), "")

TEST_F(DeepNestingTest, ReaderTakesDeepListsAndQuotes)
{
    EXPECT_IN_CHILD([&] {
        std::string source = std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
        Ref<Krell_Atom> a = lisp->parseExpression(source);
        for (int i = 0; i < kDepth; ++i)
            a = a->getCar();
        return a->value_symbol == "X";
    }());
    EXPECT_IN_CHILD([&] {
        Ref<Krell_Atom> a = lisp->parseExpression(std::string(kDepth, '\'') + "x");
        for (int i = 0; i < kDepth; ++i)
            a = a->cdar();
        return a->value_symbol == "X";
    }());
}

TEST_F(DeepNestingTest, PrinterAndReleaseTakeWhatAScriptBuilds)
{
    EXPECT_IN_CHILD([&] {
        // What (nest 1000000 1) builds with (define (nest n acc) ... (list acc)).
        Ref<Krell_Atom> deep = Krell::MakeInt(1);
        for (int i = 0; i < kDepth; ++i)
            deep = Krell::cons(deep, Krell::makeNil());
        lisp->getEnvironment()->set(lisp->makeSymbol("DEEP").get(), deep);
        std::string printed = eval("deep");
        bool ok = printed.size() == size_t(2 * kDepth + 1) && printed[size_t(kDepth)] == '1';
        deep = nullptr;
        eval("(define deep nil)"); // the last reference goes here
        return ok;
    }());
}

TEST_F(DeepNestingTest, ApplyRecursionRunsOnTheStackUpToTheDepthLimit)
{
    EXPECT_IN_CHILD([&] {
        constexpr size_t kFrames = 10000;
        lisp->setLimits({0, kFrames});
        eval("(define (down n) (if (= n 0) 0 (+ 1 (apply down (list (- n 1))))))");
        ::testing::internal::CaptureStdout(); // APPLY's four lines per call
        // A frame a level, for +: APPLY's body runs in tail position.
        const int deep = int(kFrames) - 10;
        std::string result = eval("(down " + std::to_string(deep) + ")");
        std::string beyond = outcome("(down " + std::to_string(deep + 20) + ")");
        ::testing::internal::GetCapturedStdout();
        return result == std::to_string(deep) &&
               beyond == "!LimitException: Evaluation stopped: the stack reached " +
                             std::to_string(kFrames) + " frames (the depth limit)";
    }());
}

TEST_F(DeepNestingTest, ReadingErrorsStillSayWhereTheyStand)
{
    const EvalCase cases[] = {
        {"(a . b c)", "!SyntaxErrorException: Syntax Error"},
        {"(a . )", "!SyntaxErrorException: Syntax Error"},
        {"( . a)", "!SyntaxErrorException: Syntax Error"},
        {"(a (b)", "!SyntaxErrorException: Syntax Error"},
        {"'(a . b)", "(A . B)"},
        {"'('a ''b)", "((QUOTE A) (QUOTE (QUOTE B)))"},
        {"'(1 . (2 3))", "(1 2 3)"},
    };
    KRELL_EXPECT_CASES(cases);
}

} // namespace

} // namespace vt::test
