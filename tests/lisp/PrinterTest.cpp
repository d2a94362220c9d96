// The printer and the texts of the interpreter's exceptions.
#include "lisp/Exceptions.h"

#include "KrellTestSupport.h"

namespace vt::test {

// Pins the text the interpreter produces for values, type numbers and exceptions, comparing nearly
// everything character for character. Value cases run through the fixture, which evaluates a
// source string and hands back the printed result. Type names and exception messages need no
// evaluation: those tests call static functions or build the exception objects directly and read
// their text.
class PrinterTest : public KrellTest
{
};

TEST_F(PrinterTest, PrintedForms)
{
    // Symbols come out in upper case whatever the source used. A closure prints as its parameters
    // followed by its body, without the word LAMBDA. A macro falls back to its type number, 7, and
    // '() prints as ATOM: 0, unlike nil. Quotes inside a string are not escaped again, so such
    // output does not read back as the same string.
    const EvalCase cases[] = {
        {"'(a b . c)", "(A B . C)"},
        {"(list '(a) \"s\" 12)", "((A) \"s\" 12)"},
        {"(lambda (x) (+ x 1))", "(X) ((+ X 1))"},
        {"(lambda args 1 2)", "ARGS (1 2)"},
        {"(defmacro (m) 1) m", "ATOM: 7"},
        {"'()", "ATOM: 0"},
        {"\"say \\\"hi\\\"\"", "\"say \"hi\"\""},
        {"-5", "-5"},
        {"nil", "NIL"},
        {"'foo", "FOO"},
        {"'(nil)", "(NIL)"},
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(PrinterTest, BuiltinPrintsItsCallable)
{
    Ref<Krell_Atom> car = evalAtom("car");
    // The qualified call picks the base class version of toString, past any override, so the
    // expected text is built from the same object at run time.
    EXPECT_EQ(eval("car"), "#<BUILTIN:" + car->value_builtin->Object::toString() + ">");
    // Searching backwards from position 0 can match only at the start, so 0 means the prefix is
    // there; what follows the @ is left open.
    EXPECT_EQ(eval("car").rfind("#<BUILTIN:Krell_Builtin@", 0), 0u);
}

TEST_F(PrinterTest, PrintExpressionWritesALine)
{
    ::testing::internal::CaptureStdout();
    Krell::printExpression(lisp->parseExpression("(1 \"two\")").get());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(1 \"two\")\n");
}

TEST_F(PrinterTest, TypeNames)
{
    // Type numbers start at 1, so type 4 is names[3], PAIR.
    const char* const names[] = {"INTEGER", "SYMBOL",  "NIL",   "PAIR",
                                 "BUILTIN", "CLOSURE", "MACRO", "STRING"};
    for (int t = 1; t <= 8; ++t) {
        EXPECT_EQ(Krell::GetAtomTypeAsString(t), names[t - 1]);
        EXPECT_EQ(atomTypeName(t), names[t - 1]);
    }
    EXPECT_EQ(Krell::GetAtomTypeAsString(9), "Unknown");
    EXPECT_EQ(Krell::GetAtomTypeAsString(0), "Unknown");
    // Outside 1 to 8 the two functions differ: this one keeps the number in its answer, which the
    // message for type 12 below relies on.
    EXPECT_EQ(atomTypeName(9), "Unknown [9]");
    EXPECT_EQ(atomTypeName(0), "Unknown [0]");
}

TEST_F(PrinterTest, ExceptionMessages)
{
    // The text is held by value because the exception it came from is a temporary. Create takes
    // the expected type before the actual one, so 8, 1 reads as STRING expected, INTEGER given; an
    // empty argument name selects the shorter wording.
    const struct
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {Krell_NullStackException().toString(), "Null stack during execution"},
        {Krell_SyntaxErrorException().toString(), "Syntax Error"},
        {Krell_SyntaxErrorException::Create("bad").toString(), "Syntax Error: bad"},
        {Krell_UnboundSymbolException::Create("FOO").toString(),
         "Attempted to evaluate symbol \"FOO\", for which no binding exists"},
        {Krell_ArgumentException().toString(),
         "A list expression was shorter or longer than expected"},
        {Krell_UnexpectedTypeException().toString(),
         "Krell_UnexpectedTypeException: An object in an expression was of a different type than "
         "expected"},
        {Krell_UnexpectedTypeException::Create("display-textbox", 8, 1, "text").toString(),
         "Krell_UnexpectedTypeException: Operator \"display-textbox\" expected argument \"text\" "
         "to be "
         "type \"STRING\", \"INTEGER\" given."},
        {Krell_UnexpectedTypeException::Create("CAR", 4, 1, "").toString(),
         "Krell_UnexpectedTypeException: Operator \"CAR\" expected a type of \"PAIR\", got "
         "\"INTEGER\""},
        {Krell_UnexpectedTypeException::Create("X", 4, 12, "").toString(),
         "Krell_UnexpectedTypeException: Operator \"X\" expected a type of \"PAIR\", got \"Unknown "
         "[12]\""},
        {Krell_MissingArgumentException::Create("emit-event", "").toString(),
         "Operator \"emit-event\" did not receive enough arguments"},
        {Krell_MissingArgumentException::Create("emit-event", "event-name").toString(),
         "Operator \"emit-event\" is missing argument \"event-name\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);

    // The family shares one base with the framework's exception.
    const Krell_Exception& base = Krell_UnexpectedTypeException::Create("S", 8, 3, "a");
    const Exception& framework = base;
    EXPECT_STREQ(framework.what(), base.toString().c_str());
    Krell_UnexpectedTypeException e = Krell_UnexpectedTypeException::Create("S", 8, 3, "a");
    EXPECT_EQ(e.getSource(), "S");
    EXPECT_EQ(e.getExpected(), 8);
    // The getters return the raw type numbers, not the names used in the message.
    EXPECT_EQ(e.getActual(), 3);
    EXPECT_EQ(e.getArg(), "a");
}

} // namespace vt::test
