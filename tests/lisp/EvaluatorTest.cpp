// The evaluator: special forms, calls, macros, tail position, environments
// and the state a failing step leaves.
#include "lisp/Krell.h"

#include "KrellTestSupport.h"
#include "lisp/Process.h"

#include <algorithm>

namespace vt::test {

using A = Krell_Atom;

// Runs Lisp source through the fixture's interpreter and compares what comes back, as a printed
// value, an error text, a stack depth or the environment left current. The stepping tests wrap the
// parsed source in a process and advance it step by step, so that running and non-running modes
// can be compared. The tests of leftover state call evaluateExpression directly, since the
// fixture's own helpers go through evaluateIn, which restores the caller's environment. There a
// null environment means carrying on in whatever the previous evaluation left current, so the
// order of the calls matters.
class EvaluatorTest : public KrellTest
{
};

TEST_F(EvaluatorTest, SpecialForms)
{
    // Only the value of the last expression in a source is compared: (define x 5) alone prints X,
    // and with a following x it prints 5. Free names are looked up through the callers: get-y has
    // no y of its own, yet gives 7 when f binds y to 7 and calls it, and fails as unbound when
    // called from the top. Cases with (x) or (undefined) in a branch not taken also prove that the
    // branch is never evaluated.
    const EvalCase cases[] = {
        {"(if nil 1 2)", "2"},
        {"(if t 1 2)", "1"},
        {"(if () 1 2)", "1"}, // an empty pair of parentheses is not NIL
        {"(if t 1)", "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(if t 1 2 3)",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(quote a)", "A"},
        {"'(1 \"s\")", "(1 \"s\")"},
        {"(quote a b)",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(quote)", "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(define x 5)", "X"},
        {"(define x 5) x", "5"},
        {"(define (sq n) (* n n)) (sq 3)", "9"},
        {"(define x)", "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(define (5) 1)",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: An object in an "
         "expression was of a different type than expected"},
        {"(define 5 1)", "!UnexpectedTypeException: Krell_UnexpectedTypeException: An object in an "
                         "expression was of a different type than expected"},
        {"(define x 1 2) x", "1"},
        {"(defun add (a b) (+ a b)) (add 2 3)", "5"},
        {"(defun f () 7) (f)", "7"},
        {"(defun f (x) \"Doubles.\" (* 2 x)) (f 4)", "8"},
        {"(defun f (x) \"only a string\") (f 1)", "\"only a string\""},
        {"(defun f (x) \"doc\" nil) (f 1)", "NIL"},
        {"(defun f)", "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(defun f NIL 1)",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(defun f nil 1)", "F"}, // the symbol NIL, a rest parameter
        {"(defun f (x))",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(when nil (x))", "NIL"},
        {"(when t 1 2)", "2"},
        {"(unless nil 1 2)", "2"},
        {"(unless t (x))", "NIL"},
        {"(when t)", "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(progn)", "NIL"},
        {"(progn 1 2 3)", "3"},
        {"(progn 'a (define y 4) y)", "4"},
        {"((lambda (x) (+ x 1)) 2)", "3"},
        {"(lambda (x))",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {"(defmacro (swap-args f a b) (list f b a)) (swap-args - 1 10)", "9"},
        {"(defmacro (m) 1) (m)", "1"},
        {"(defmacro m 1)", "!SyntaxErrorException: Syntax Error"},
        {"(defmacro (5) 1)",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: An object in an "
         "expression was of a different type than expected"},
        {"(defmacro (m))",
         "!ArgumentException: A list expression was shorter or longer than expected"},
        {":speed", ":SPEED"},
        {"(define (get-y) y) (define (f y) (get-y)) (f 7)", "7"},
        {"(define (get-y) y) (get-y)", "!UnboundSymbolException: Attempted to evaluate symbol "
                                       "\"Y\", for which no binding exists"},
        {"(5 1 2)",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator \"\" expected a "
         "type of \"CLOSURE\", got \"INTEGER\""},
        {"(\"f\")",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator \"f\" expected a "
         "type of \"CLOSURE\", got \"STRING\""},
        {"(setq x 1)", "!UnboundSymbolException: Attempted to evaluate symbol \"SETQ\", for which "
                       "no binding exists"},
        {"(car . 5)", "!SyntaxErrorException: Syntax Error"},
        {"(suspend)", "!Text: SUSPEND only works in process mode"},
        {"((car (list car)) '(1 2))", "1"},
        // The operator's value NIL waits for the next value to be the operator.
        {"(nil car '(1 2))", "1"},
        // A built-in in operator position of an expansion gets its arguments unevaluated.
        {"(defmacro (m) (list car ''(1 2))) (m)", "QUOTE"},
        // A special-form symbol as the operator's value acts as that form's frame.
        {"(define x 'if) (x nil 1 2)", "2"},
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(EvaluatorTest, KeywordIsBoundToItselfOnFirstUse)
{
    // Making the symbol does not bind it, so the first lookup gives null. Evaluating it creates
    // the binding, and the last check compares pointers: the value is this very atom.
    Ref<Krell_Atom> k = lisp->makeSymbol(":speed");
    EXPECT_EQ(global->lookup(k->nameKey()), nullptr);
    EXPECT_EQ(evalAtom(":speed"), k);
    EXPECT_EQ(global->lookup(k->nameKey()), k.get());
}

TEST_F(EvaluatorTest, MacroArgumentsArriveUnevaluated)
{
    // The call expands to (quote (undefined 1 2)), whose evaluation gives the list back. Had the
    // argument been evaluated first, UNDEFINED would have thrown as unbound.
    eval("(defmacro (show x) (list 'quote x))");
    EXPECT_EQ(eval("(show (undefined 1 2))"), "(UNDEFINED 1 2)");
}

/// Steps the expression to completion one step at a time; the deepest stack seen.
static size_t deepestStack(Krell& lisp, Ref<Krell_Environment> env, const std::string& source,
                           bool running, std::string* result)
{
    Ref<Krell_Process> p = lisp.createProcess(lisp.parseExpression(source), env);
    if (running)
        p->startProcess(); // steps then also take the constants and symbols that follow
    // The depth is sampled between steps, so a frame pushed and popped within one step goes
    // unseen.
    size_t deepest = 0;
    bool done = false;
    // Nothing but the end of the evaluation leaves this loop, so the source has to terminate.
    while (!done) {
        done = p->evaluateCurrentExpression();
        deepest = std::max(deepest, p->stackDepth());
    }
    *result = Krell::expressionToString(p->getResult().get());
    return deepest;
}

TEST_F(EvaluatorTest, TailCallsDoNotGrowTheStack)
{
    // count calls itself as the last thing it does, whereas depth leaves a + waiting at each
    // level. The second is the control: 50 levels must show at least 50 frames, which proves that
    // the measurement would notice growth in the first.
    eval("(define (count i) (if (= i 0) 'done (count (- i 1))))");
    eval("(define (depth i) (if (= i 0) 0 (+ 1 (depth (- i 1)))))");
    for (bool running : {false, true}) {
        std::string result;
        EXPECT_LE(deepestStack(*lisp, global, "(count 1000)", running, &result), 2u);
        EXPECT_EQ(result, "DONE");
        EXPECT_GE(deepestStack(*lisp, global, "(depth 50)", running, &result), 50u);
        EXPECT_EQ(result, "50");
    }
}

TEST_F(EvaluatorTest, SingleStepsAndMergedStepsAgree)
{
    // A process that is not running takes every step of the step machine on
    // its own; a running one also takes what follows a step at once.
    eval("(define (fact n) (if (= n 0) 1 (* n (fact (- n 1)))))");
    // twice puts its argument into the expansion two times, so the counter case runs its
    // definition twice. A mode that dropped or repeated one of them would give a different count.
    eval("(defmacro (twice x) `(progn ,x ,x))");
    eval("(define (opts &key (a 1) b) (list a b))");
    eval("(define counter 0)");
    const char* const sources[] = {
        "(fact 10)",
        "(let ((a 1) (b (+ 1 1))) (cond ((= a b) 'same) (t (list a b))))",
        "(mapcar (lambda (x) (* x x)) (list 1 2 3))",
        "`(1 ,@(list 2 3) ,(fact 3))",
        "(progn (twice (define counter (+ counter 1))) counter)",
        "(opts :b 5)",
        "(when (< 1 2) 'a 'b)",
        "(unless nil (cons 1 2))",
        "((lambda args args) 1 'b \"c\")",
        "(nil car '(9))",
        "(reverse (append '(1 2) '(3)))",
        "(cdr-assoc :k (list (cons :j 1) (cons :k 2)))",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::string single, merged;
        deepestStack(*lisp, global, source, false, &single);
        deepestStack(*lisp, global, source, true, &merged);
        EXPECT_EQ(single, merged);
        // Comparing the two modes alone would miss a mistake they share, so the interpreter's
        // ordinary evaluation serves as a third opinion.
        EXPECT_EQ(single, eval(source));
    }
}

TEST_F(EvaluatorTest, TopLevelCallLeavesItsOwnEnvironmentCurrent)
{
    // An environment between global and the call, so that the checks below can tell a restored
    // environment from one left behind by a call.
    Ref<Krell_Environment> e = Krell_Environment::Create(global);
    lisp->evaluateExpression(lisp->parseExpression("(define (f) 1)"), e);
    EXPECT_EQ(lisp->getEnvironment(), e.get()); // a definition leaves it as it was
    lisp->evaluateExpression(lisp->parseExpression("(f)"), e);
    ASSERT_NE(lisp->getEnvironment(), e.get());
    // The call got an environment of its own with e as its parent, and evaluateExpression leaves
    // that one current.
    EXPECT_EQ(lisp->getEnvironment()->getParent(), e.get());
    // A Null environment continues in the current one.
    lisp->evaluateExpression(lisp->parseExpression("(define z 3)"), nullptr);
    // The definition of z went into the environment left by (f), a child of e, and a lookup from e
    // does not search its children.
    EXPECT_EQ(e->lookup(lisp->makeSymbol("z")->nameKey()), nullptr);
    // evaluateIn puts the caller's environment back.
    lisp->setEnvironment(e);
    lisp->evaluateIn(lisp->parseExpression("(f)"), e);
    EXPECT_EQ(lisp->getEnvironment(), e.get());
}

TEST_F(EvaluatorTest, NothingIsUnwoundWhenAStepFails)
{
    // The pending + frame stays and takes the next evaluation's value.
    lisp->setEnvironment(global);
    // By the time car rejects 5, + has already collected its 1 and waits for a second argument,
    // which is the single frame counted next.
    EXPECT_THROW(lisp->evaluateExpression(lisp->parseExpression("(+ 1 (car 5))"), global),
                 Krell_UnexpectedTypeException);
    EXPECT_EQ(lisp->stackDepth(), 1u);
    Krell_Atom* car = global->lookup(lisp->makeSymbol("car")->nameKey());
    // The failed call remains the current expression with its operator already replaced by the
    // built-in. The expected text is put together from the object bound to CAR because the printed
    // form includes that object's own toString.
    EXPECT_EQ(Krell::expressionToString(lisp->getExpression()),
              "(#<BUILTIN:" + car->value_builtin->Object::toString() + "> 5)");
    // The 2 becomes the argument + was waiting for, so the result is 1 + 2 = 3 and not 2.
    EXPECT_EQ(lisp->evaluateExpression(lisp->parseExpression("2"), nullptr)->value_number, 3);

    // The failing call's environment stays current.
    lisp->evaluateExpression(lisp->parseExpression("(define (f x) (car x))"), global);
    // car is in tail position in f, so no frame waits here and the next value comes back
    // unchanged.
    EXPECT_THROW(lisp->evaluateExpression(lisp->parseExpression("(f 5)"), global),
                 Krell_UnexpectedTypeException);
    // x is bound only in the call's environment, so reading 5 with a null environment shows that
    // this one is still current.
    EXPECT_EQ(lisp->evaluateExpression(lisp->parseExpression("x"), nullptr)->value_number, 5);

    // reset clears the leftover frames.
    EXPECT_THROW(lisp->evaluateExpression(lisp->parseExpression("(+ 1 (car 5))"), global),
                 Krell_UnexpectedTypeException);
    lisp->reset();
    EXPECT_EQ(lisp->stackDepth(), 0u);
    EXPECT_EQ(lisp->getResult(), nullptr);
    // Without the reset this 2 would complete the pending + and give 3, as it did above.
    EXPECT_EQ(lisp->evaluateExpression(lisp->parseExpression("2"), global)->value_number, 2);
}

TEST_F(EvaluatorTest, UnboundArgumentLeavesTheCallPending)
{
    lisp->setEnvironment(global);
    EXPECT_THROW(lisp->evaluateExpression(lisp->parseExpression("(+ 1 nope)"), global),
                 Krell_UnboundSymbolException);
    // The waiting frame is that of +, holding 1. The symbol itself stays the current expression,
    // and the 41 evaluated next takes its place: 1 + 41 = 42.
    EXPECT_EQ(lisp->stackDepth(), 1u);
    EXPECT_EQ(lisp->getExpression()->value_symbol, "NOPE");
    // Its value can still arrive.
    EXPECT_EQ(lisp->evaluateExpression(lisp->parseExpression("41"), nullptr)->value_number, 42);
}

TEST_F(EvaluatorTest, BuiltinArgumentsArriveInCallOrder)
{
    // This built-in hands back its argument list untouched, so the printed result is exactly what
    // the evaluator passed: evaluated values in the order written, and NIL for a call without
    // arguments.
    lisp->addFunction("collect", make<Krell_Builtin>([](Krell&, const Ref<Krell_Atom>& args) {
                          return Ref<Krell_Atom>(args);
                      }));
    EXPECT_EQ(eval("(collect 1 (+ 1 1) 'c \"d\" (collect))"), "(1 2 C \"d\" NIL)");
    EXPECT_EQ(eval("(collect 1 2 3 4 5 6 7 8 9 10)"), "(1 2 3 4 5 6 7 8 9 10)");
    EXPECT_EQ(eval("(cons 1 (cons 2 nil))"), "(1 2)");
}

TEST_F(EvaluatorTest, AddFunctionBindsInTheCurrentEnvironment)
{
    // A direct subclass of Krell_Callable, to show that addFunction takes more than the
    // Krell_Builtin wrapper around a lambda.
    struct Twice : Krell_Callable
    {
        Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>& args) override
        {
            return Krell::MakeInt(2 * args->getCar()->value_number);
        }
    };
    // No environment is named here. After SetUp the global one is current, which is also where
    // eval looks the function up.
    lisp->addFunction("twice", make<Twice>());
    EXPECT_EQ(eval("(twice 21)"), "42");
    // The bound atom has the built-in type although the callable behind it is not a Krell_Builtin.
    EXPECT_EQ(evalAtom("twice")->atom_type, A::ATOM_TYPE_BUILTIN);
}

} // namespace vt::test
