// The built-in functions and the global environment they are bound in.
#include "lisp/Krell.h"

#include "KrellTestSupport.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace vt::test {

// Runs the built-in functions from Lisp source and checks both what they return and what they
// write. Most tests are tables that pair a source text with the expected printed result, where a
// leading "!" marks an exception by type and message. Elsewhere eval gives the printed value,
// evalAtom the atom, outcome a value or error as text, and output what went to standard output.
// The clock and the debug sink are set by free functions and refer to locals, so the tests that
// replace them also reset them.
class BuiltinsTest : public KrellTest
{
};

// One text serves for every wrong argument count, and also for divisions that cannot be carried
// out.
constexpr const char* kArgs =
    "!ArgumentException: A list expression was shorter or longer than expected";
// The general type error, used by the arithmetic, string and random functions. CAR, CDR and APPLY
// name the operator and both types, so their texts are written out in full.
constexpr const char* kType =
    "!UnexpectedTypeException: Krell_UnexpectedTypeException: An object in "
    "an expression was of a different type than expected";

// EQ? compares numbers, strings and symbols by content, but lists by identity: two calls of (list
// 1) differ while L equals itself. () is not NIL: each one is read as an atom of its own, so both
// (eq? () ()) and (nil? ()) give NIL, the false value. CAR still accepts () and returns NIL.
TEST_F(BuiltinsTest, ListsAndPredicates)
{
    // NTH is lenient about its index. A negative number or a symbol counts as 0 and gives the
    // first element, and running past the end gives NIL, even on a dotted pair. 4294967297 is 2^32
    // + 1, so its low 32 bits are 1 and the second element, 2, is returned.
    const EvalCase cases[] = {
        {"(car '(1 2))", "1"},
        {"(car nil)", "NIL"},
        {"(car ())", "NIL"},
        {"(cdr '(1 2))", "(2)"},
        {"(cdr nil)", "NIL"},
        {"(car 5)",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator \"CAR\" expected a "
         "type of \"PAIR\", got \"INTEGER\""},
        {"(cdr \"s\")",
         "!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator \"CDR\" expected "
         "a type of \"PAIR\", got \"STRING\""},
        {"(cdr)", kArgs},
        {"(cons 1 2)", "(1 . 2)"},
        {"(cons 1)", kArgs},
        {"(nth 0 (list 1 2 3))", "1"},
        {"(nth 2 (list 1 2 3))", "3"},
        {"(nth 3 (list 1 2 3))", "NIL"},
        {"(nth 100 '(1 . 2))", "NIL"},
        {"(nth -1 (list 1 2 3))", "1"},
        {"(nth 'a (list 1 2 3))", "1"},
        {"(nth 4294967297 (list 1 2 3))", "2"}, // the low 32 bits count
        {"(nth 1)", kArgs},
        {"(eq? \"ab\" \"ab\")", "T"},
        {"(eq? (list 1) (list 1))", "NIL"},
        {"(eq? 'a 'a)", "T"},
        {"(eq? 2 2)", "T"},
        {"(eq? nil nil)", "T"},
        {"(eq? 'a \"A\")", "NIL"},
        {"(eq? () ())", "NIL"},
        {"(eq? car car)", "T"},
        {"(eq? car cdr)", "NIL"},
        {"(define l '(1)) (eq? l l)", "T"},
        {"(define f (lambda (x) x)) (eq? f f)", "T"},
        {"(eq? 1)", kArgs},
        {"(nil? nil)", "T"},
        {"(nil? ())", "NIL"},
        {"(nil? 'nil)", "NIL"},
        {"(pair? '(1))", "T"},
        {"(pair? nil)", "NIL"},
        {"(listp nil)", "T"},
        {"(listp '(1 2))", "T"},
        {"(listp '(1 . 2))", "NIL"},
        {"(listp 5)", "NIL"},
        {"(listp)", kArgs},
    };
    KRELL_EXPECT_CASES(cases);
}

// Numbers are signed 64-bit and wrap: 4611686018427387904 is 2^62, and twice that, 2^63, comes out
// as the lowest value. Division drops the fraction towards zero, so -7 / 2 is -3, and MOD takes
// the sign of its first operand, so 7 mod -2 is 1. The comparison = is for numbers only; symbols
// need EQ?.
TEST_F(BuiltinsTest, Arithmetic)
{
    // The lowest value divided by -1 would be 2^63, one more than the type can hold. Unlike + and
    // *, division does not wrap but raises an error, and MOD does the same for that pair although
    // the remainder would be 0.
    const EvalCase cases[] = {
        {"(+ 1 2)", "3"},
        {"(- 1 2)", "-1"},
        {"(* 6 7)", "42"},
        {"(/ 7 2)", "3"},
        {"(/ -7 2)", "-3"},
        {"(mod 7 -2)", "1"},
        {"(mod -3 2)", "-1"},
        {"(+ 9223372036854775807 1)", "-9223372036854775808"},
        {"(* 4611686018427387904 2)", "-9223372036854775808"},
        {"(- 1 2 3)", kArgs},
        {"(* 1)", kArgs},
        {"(+ 1 'a)", kType},
        {"(- \"1\" 2)", kType},
        {"(= 1 1)", "T"},
        {"(= 1 2)", "NIL"},
        {"(< 1 2)", "T"},
        {"(< 2 1)", "NIL"},
        {"(> 2 1)", "T"},
        {"(> 1 1)", "NIL"},
        {"(= 'a 'a)", kType},
        // Mend: division traps raise an interpreter error instead of crashing.
        {"(/ 1 0)", kArgs},
        {"(mod 1 0)", kArgs},
        {"(/ -9223372036854775808 -1)", kArgs},
        {"(mod -9223372036854775808 -1)", kArgs},
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(BuiltinsTest, PlusAndCarShowTheirArgumentsOnACountError)
{
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(+ 1 2 3)"), Krell_ArgumentException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(1 2 3)\n");
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(+)"), Krell_ArgumentException);
    EXPECT_THROW(evalAtom("(car 1 \"x\")"), Krell_ArgumentException);
    EXPECT_THROW(evalAtom("(- 1 2 3)"), Krell_ArgumentException);
    EXPECT_THROW(evalAtom("(cdr 1 2)"), Krell_ArgumentException);
    // Four failing calls share this capture but only two lines appear: NIL for the empty argument
    // list of + and the list given to CAR. The - and CDR calls write nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "NIL\n(1 \"x\")\n");
    // The same through APPLY, which passes a list.
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(evalAtom("(apply + '(1 2 3 4 5 6 7 8 9 10))"), Krell_ArgumentException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(1 2 3 4 5 6 7 8 9 10)\n");
}

TEST_F(BuiltinsTest, Strings)
{
    // PARSE-INTEGER reads $ as hexadecimal and % as binary: $10 is 16 and %101 is 4 + 1 = 5.
    // Leading blanks are skipped and reading stops at the first character that does not fit, so "
    // -7x" gives -7 and "x" gives 0. A symbol works through its name, so '$1f is 16 + 15 = 31, and
    // nil is handed back as NIL.
    const EvalCase cases[] = {
        {"(string-upcase \"Hello\")", "\"HELLO\""},
        {"(string-downcase \"Hello\")", "\"hello\""},
        {"(string-upcase 'a)", kType},
        {"(string-downcase)", kArgs},
        {"(parse-integer \"42\")", "42"},
        {"(parse-integer \"$10\")", "16"},
        {"(parse-integer \"%101\")", "5"},
        {"(parse-integer \"  -7x\")", "-7"},
        {"(parse-integer \"x\")", "0"},
        {"(parse-integer nil)", "NIL"},
        {"(parse-integer '$1f)", "31"},
        {"(parse-integer 12)", "0"}, // a number holds no text
        {"(parse-integer)", kArgs},
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(BuiltinsTest, RandAndMillisecs)
{
    // A fixed seed makes the run repeatable. The checks below hold for any seed, since they test
    // only the range.
    randomSeed(7);
    EXPECT_EQ(eval("(rand 5 5)"), "5");
    for (int i = 0; i < 50; ++i) {
        // The bounds are given high to low on purpose: RAND accepts either order, and both ends
        // may be drawn.
        const int64_t v = evalAtom("(rand 6 1)")->value_number;
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
    }
    EXPECT_EQ(outcome("(rand 1)"), kArgs);
    EXPECT_EQ(outcome("(rand 1 'a)"), kType);

    FakeClock fake(123456);
    // The clock is passed by address, so it has to be reset before fake goes out of scope.
    setClock(&fake);
    EXPECT_EQ(eval("(millisecs)"), "123456");
    EXPECT_EQ(eval("(millisecs 1 2)"), "123456"); // arguments are not tested
    setClock(nullptr);
}

TEST_F(BuiltinsTest, PrintWritesPlainTextAndGivesNil)
{
    EXPECT_EQ(output("(print \"hi\")"), "hi\n");
    EXPECT_EQ(eval("(print \"hi\")"), "NIL");
    EXPECT_EQ(output("(print 12)"), "12\n");
    // Only a string printed by itself loses its quotes; strings inside a list keep them.
    EXPECT_EQ(output("(print '(a \"b\"))"), "(A \"b\")\n");
    EXPECT_EQ(output("(print)"), "");
    EXPECT_EQ(output("(print nil)"), "");
    EXPECT_EQ(output("(print 1 2)"), "");
    // PRINT-EXPRESSION keeps the quotes even on a single string, which is what sets it apart from
    // PRINT.
    EXPECT_EQ(output("(print-expression \"hi\")"), "\"hi\"\n");
    EXPECT_EQ(output("(print-expression 'x)"), "X\n");
    EXPECT_EQ(outcome("(print-expression)"), kArgs);
    EXPECT_EQ(outcome("(print-expression nil)"), kArgs);
}

TEST_F(BuiltinsTest, DebuglogWritesToTheDebugOutput)
{
    std::vector<std::string> lines;
    setDebugSink([&](const std::string& line) { lines.push_back(line); });
    // DEBUGLOG returns its argument, so it can be wrapped around part of an expression. The value
    // prints with quotes here, while the sink receives the bare text.
    EXPECT_EQ(eval("(debuglog \"text\")"), "\"text\"");
    EXPECT_EQ(eval("(debuglog 5)"), "5");
    EXPECT_EQ(eval("(debuglog '(1 \"a\"))"), "(1 \"a\")");
    EXPECT_EQ(outcome("(debuglog)"), kArgs);
    EXPECT_EQ(outcome("(debuglog nil)"), kArgs);
    setDebugSink(nullptr);
    // The two failing calls ran while the sink was still in place, so three lines also show that
    // they logged nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{"text", "5", "(1 \"a\")"}));
}

TEST_F(BuiltinsTest, ApplyCallsWithAList)
{
    EXPECT_EQ(eval("(apply + '(1 2))"), "3");
    // A dotted argument list is a syntax error and not a wrong count: its last cdr is 2 where NIL
    // is needed.
    EXPECT_EQ(outcome("(apply + '(1 . 2))"), "!SyntaxErrorException: Syntax Error");
    EXPECT_EQ(outcome("(apply +)"), kArgs);
    EXPECT_EQ(
        outcome("(apply 5 nil)"),
        "!UnexpectedTypeException: Krell_UnexpectedTypeException: Operator \"APPLY\" expected a "
        "type of \"CLOSURE\", got \"INTEGER\"");
}

// The order of binding leaves nothing a caller can see (bindings are found
// by name); what each name is bound to, and the fresh root, are checked.
TEST_F(BuiltinsTest, InitializeEnvironmentBindsTheBuiltinsAndMarkersInANewRoot)
{
    const char* const names[] = {"CAR",
                                 "CDR",
                                 "CONS",
                                 "NTH",
                                 "+",
                                 "-",
                                 "*",
                                 "/",
                                 "MOD",
                                 "=",
                                 "<",
                                 ">",
                                 "EQ?",
                                 "NIL?",
                                 "PAIR?",
                                 "APPLY",
                                 "LISTP",
                                 "STRING-UPCASE",
                                 "STRING-DOWNCASE",
                                 "RAND",
                                 "MILLISECS",
                                 "PARSE-INTEGER",
                                 "DEBUGLOG",
                                 "PRINT",
                                 "PRINT-EXPRESSION"};
    // Checks only that each name is bound to a builtin. What the function does is left to the
    // tests above.
    for (const char* name : names)
        EXPECT_EQ(evalAtom(name)->atom_type, Krell_Atom::ATOM_TYPE_BUILTIN) << name;
    EXPECT_EQ(evalAtom("t"), lisp->makeSymbol("T"));
    EXPECT_EQ(evalAtom("nil").get(), Krell::nil());
    // Each marker is bound to its own symbol, so evaluating one gives the symbol instead of an
    // unbound symbol error.
    for (const char* marker : {"&rest", "&optional", "&key"})
        EXPECT_EQ(evalAtom(marker), lisp->makeSymbol(marker));
    // A second call starts a new global environment.
    eval("(define mine 1)");
    lisp->initializeEnvironment();
    // The fixture's global still refers to the earlier environment, so code that holds on to it
    // does not see the new one.
    EXPECT_NE(lisp->getEnvironment(), global.get());
    EXPECT_EQ(lisp->getEnvironment()->getParent(), nullptr);
    // With no parent to fall through to, null here means that MINE was not carried over.
    EXPECT_EQ(lisp->getEnvironment()->lookup(lisp->makeSymbol("mine")->nameKey()), nullptr);
}

} // namespace vt::test
