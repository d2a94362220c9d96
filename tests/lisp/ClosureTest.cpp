// Closures and macros: making them, binding parameters, and apply.
#include "lisp/Krell.h"

#include "KrellTestSupport.h"

namespace vt::test {

// Covers the two ways a closure is called. A direct call in Lisp source understands &rest, &key
// and dotted parameter lists, while apply binds by position alone, in the closure's own
// environment, and writes trace lines to standard output. Many tests therefore capture that
// output, either to check the trace or just to drop it. GoogleTest allows one capture at a time,
// so each must be collected before the next begins.
class ClosureTest : public KrellTest
{
};

constexpr const char* kArgs =
    "!ArgumentException: A list expression was shorter or longer than expected";

// &rest must be followed by exactly one name; none or two give the argument error. A dotted tail
// collects the remaining arguments in the same way. &optional has no special meaning and is bound
// like any other name, and of two parameters with the same name the later one wins.
TEST_F(ClosureTest, ParameterBinding)
{
    // Keyword arguments are read in pairs after the positional ones: in 'other 3 :speed 4 the
    // first pair is passed over and SPEED becomes 4. A missing key takes its default unevaluated,
    // or NIL if it has none, and a key with no value after it also gives NIL.
    const EvalCase cases[] = {
        {"((lambda (a b) (list a b)) 1)", kArgs},
        {"((lambda (a b) (list a b)) 1 2 3)", kArgs},
        {"((lambda (a b) (list a b)) 1 2)", "(1 2)"},
        {"((lambda args args) 1 2 3)", "(1 2 3)"},
        {"((lambda args args))", "NIL"},
        {"((lambda (a . rest) (list a rest)) 1 2 3)", "(1 (2 3))"},
        {"((lambda (a . rest) rest) 1)", "NIL"},
        {"((lambda (a &rest r) (list a r)) 1)", "(1 NIL)"},
        {"((lambda (a &rest r) (list a r)) 1 2 3)", "(1 (2 3))"},
        {"((lambda (a &rest) a) 1)", kArgs},
        {"((lambda (a &rest r s) a) 1)", kArgs},
        {"((lambda (&key speed (dir 1)) (list speed dir)) :dir 5)", "(NIL 5)"},
        {"((lambda (&key speed (dir 1)) (list speed dir)))", "(NIL 1)"},
        {"((lambda (&key (dir (+ 1 1))) dir))", "(+ 1 1)"}, // defaults are taken as written
        {"((lambda (&key speed) speed) 'other 3 :speed 4)", "4"},
        {"((lambda (&key speed) speed) :speed)", "NIL"},
        {"((lambda (&key) 1) :x 1)", "1"},
        {"((lambda (a &key b &rest c) (list a b)) 1 :b 2)", "(1 2)"},
        {"((lambda (&optional) &optional) 9)", "9"},
        {"((lambda nil 1))", "1"},
        {"((lambda NIL 1))", "1"},
        {"((lambda (x x) x) 1 2)", "2"},
        {"(defmacro (m &key (n 2)) n) (m :n 7)", "7"},
        {"(defmacro (m . forms) (cons 'list forms)) (m 1 (+ 1 1))", "(1 2)"},
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(ClosureTest, MakeClosureChecksItsParts)
{
    ::testing::internal::CaptureStdout();
    // () is read as an untyped atom and is refused as a parameter list. A function without
    // parameters is written with nil, as in (lambda nil 1).
    const std::string untyped = outcome("(lambda () 1)");
    const std::string number = outcome("(lambda 5 1)");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ATOM TYPE: 0\nATOM TYPE: 1\n");
    // The text after the @ is not fixed, so the start and the end of the message are checked
    // separately. rfind with position 0 matches only at the front.
    EXPECT_EQ(untyped.rfind("!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator "
                            "\"Krell_Atom@",
                            0),
              0u);
    EXPECT_NE(untyped.find("expected a type of \"PAIR\", got \"Unknown [0]\""), std::string::npos);
    EXPECT_NE(number.find("got \"INTEGER\""), std::string::npos);

    ::testing::internal::CaptureStdout();
    // A null parameter list is accepted, as the empty closure further down shows, so the error
    // comes from the body, which must be a proper list.
    EXPECT_THROW(Krell::makeClosure(global, nullptr, lisp->parseExpression("(1 . 2)")),
                 Krell_SyntaxErrorException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Body too short\n");

    // The body is a list of forms, so even a single form needs parentheses around it.
    Ref<Krell_Atom> c = Krell::makeClosure(global, lisp->parseExpression("(x)"),
                                           lisp->parseExpression("((+ x 1))"));
    EXPECT_EQ(c->atom_type, Krell_Atom::ATOM_TYPE_CLOSURE);
    EXPECT_EQ(c->_environment, global);
    EXPECT_EQ(Krell::expressionToString(c.get()), "(X) ((+ X 1))");
}

TEST_F(ClosureTest, KeyHelpers)
{
    Ref<Krell_Atom> keys =
        Krell::getExpressionKeys(lisp->parseExpression("(a (b 2) &rest c)").get());
    // Each entry has the name as its car and the default as its cdr, so (b 2) becomes (B . 2).
    // Collection stops at &rest, which leaves C out.
    EXPECT_EQ(Krell::expressionToString(keys.get()), "((A) (B . 2))");
    EXPECT_TRUE(Krell::listContainsValue(keys.get(), "B"));
    EXPECT_FALSE(Krell::listContainsValue(keys.get(), "b"));
    EXPECT_FALSE(Krell::listContainsValue(keys.get(), "C"));
}

TEST_F(ClosureTest, ApplyBindsInTheClosuresOwnEnvironment)
{
    // Y is free in SHOW. Called directly from CALLER it finds the caller's Y, LOCAL; through apply
    // it is looked up from the environment SHOW was made in and gives GLOBAL.
    eval("(define (show) y)");
    eval("(define (caller y) (list (show) (apply show nil)))");
    eval("(define y 'global)");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(eval("(caller 'local)"), "(LOCAL GLOBAL)");
    ::testing::internal::GetCapturedStdout();
}

TEST_F(ClosureTest, ApplyWritesItsTraceLines)
{
    eval("(define (pair-up a b) (cons a b))");
    EXPECT_EQ(output("(apply pair-up '(1 2))"),
              "Starting ---\nargNames : (A B)\nargs     : (1 2)\nLooping ---\n");
    EXPECT_EQ(eval("(apply pair-up '(1 2))"), "(1 . 2)");
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(apply pair-up '(1))"), Krell_ArgumentException);
    // On a count error the leftovers are written too: A took 1, so B is left without an argument.
    // With three arguments it is the other way round, and (3) remains with no name.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Starting ---\nargNames : (A B)\nargs     : (1)\nLooping ---\nargNames : (B)\n"
              "args     : NIL\n");
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(apply pair-up '(1 2 3))"), Krell_ArgumentException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Starting ---\nargNames : (A B)\nargs     : (1 2 3)\nLooping ---\nargNames : NIL\n"
              "args     : (3)\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(eval("(apply (lambda all all) '(1 2))"), "(1 2)");
    // &rest is taken as an ordinary parameter here: it gets 1 and R gets 2.
    EXPECT_EQ(eval("(apply (lambda (&rest r) r) '(1 2))"), "2"); // markers mean nothing here
    ::testing::internal::GetCapturedStdout();
}

TEST_F(ClosureTest, ApplyEvaluatesEveryBodyFormInTheNewEnvironment)
{
    ::testing::internal::CaptureStdout();
    // The forms run in order in one environment: B becomes 4 + 1 = 5, and the last form, 5 * 2,
    // gives the result. The outcome below shows that B did not leak into the global environment.
    EXPECT_EQ(eval("(apply (lambda (a) (define b (+ a 1)) (* b 2)) '(4))"), "10");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome("b"),
              "!UnboundSymbolException: Attempted to evaluate symbol \"B\", for which no binding "
              "exists");
    Ref<Krell_Atom> empty = Krell::makeClosure(global, nullptr, nullptr);
    ::testing::internal::CaptureStdout();
    // With no body form to evaluate, apply returns a null pointer and not the NIL atom, so C++
    // callers must check before using the result.
    EXPECT_EQ(lisp->apply(empty, Krell::makeNil()), nullptr);
    ::testing::internal::GetCapturedStdout();
}

} // namespace vt::test
