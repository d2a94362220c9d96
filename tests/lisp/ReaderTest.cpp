// The lexer and the reader: tokens, atoms from text, and loading files.
#include "lisp/Lexer.h"

#include "KrellTestSupport.h"
#include "platform/Embedded.h"
#include "platform/stream/Stream.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fstream>

namespace vt::test {

using A = Krell_Atom;
using T = Krell_Token;

// Compares parse results as text, so that values, empty results and errors can share one table.
// Each test gets its own fixture object, while calls inside one test share the interpreter and
// whatever input it has not yet read.
class ReaderTest : public KrellTest
{
protected:
    /// The printed form of the first expression, or "!Kind: message".
    std::string read(const std::string& source)
    {
        // Anything derived from std::exception becomes a string starting with "!", so a syntax
        // error is an expected value like any other. Other thrown types pass through and fail the
        // test.
        try {
            Ref<Krell_Atom> a = lisp->parseExpression(source);
            return a ? Krell::expressionToString(a.get()) : std::string("<none>");
        } catch (const std::exception& e) {
            return "!" + describeFailure(e);
        }
    }
};

TEST_F(ReaderTest, ReadsAtomsAndLists)
{
    // Only the first expression of each source is printed, so a row says nothing about the text
    // left behind it: "1.2.3" gives 1 and the rest stays unread. In strings a backslash keeps the
    // next character as it is, so backslash-t yields a plain t, and printing does not put escapes
    // back. A comment closed by a line end reads as no expression, but one that runs into the end
    // of the text is a syntax error.
    const EvalCase cases[] = {
        {"(a b . c)", "(A B . C)"},
        {"(a . b)", "(A . B)"},
        {"( . a)", "!SyntaxErrorException: Syntax Error"},
        {"(a . b c)", "!SyntaxErrorException: Syntax Error"},
        {"(a . )", "!SyntaxErrorException: Syntax Error"},
        {"(a NIL b)", "(A NIL B)"},
        {"-5", "-5"},
        {"-", "-"},
        {"-x", "-X"},
        {"3.9", "3"},
        {"1.2.3", "1"},
        {"[a]", "A"},
        {"{a}", "A"},
        {"\"a\\\"b\"", "\"a\"b\""},
        {"\"a\\tb\"", "\"atb\""},
        {"\"x\\\\\"", "\"x\"\""},
        {"'x", "(QUOTE X)"},
        {"`(a ,b ,@c)", "(QUASIQUOTE (A (UNQUOTE B) (UNQUOTE-SPLICING C)))"},
        {"'", "(QUOTE NIL)"},
        {"  ; only a comment\n   \n", "<none>"},
        {"", "<none>"},
        {"; no line end",
         "!SyntaxErrorException: Syntax Error: Unexpected/Unknown token during parse: //EOF//"},
        {")", "!SyntaxErrorException: Syntax Error"},
        {".", "!SyntaxErrorException: Syntax Error: Unexpected/Unknown token during parse: ."},
        {"(a b", "!SyntaxErrorException: Syntax Error"},
        {"(a \"open",
         "!SyntaxErrorException: Syntax Error: Unexpected/Unknown token during parse: //EOF//"},
        {"(a ; comment",
         "!SyntaxErrorException: Syntax Error: Unexpected/Unknown token during parse: //EOF//"},
        {"#a|b\\c", "A"},
        {"a.b", "A.B"},
    };
    for (const EvalCase& c : cases) {
        // EXPECT_EQ does not stop the loop, so the trace names the source text of each row that
        // fails.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(read(c.source), c.expected);
    }
}

TEST_F(ReaderTest, EmptyParenthesesReadAsAnUntypedAtom)
{
    // The result is an atom of type 0, distinct from the shared nil object. Code that recognises
    // nil by comparing pointers therefore does not match a freshly read "()".
    Ref<Krell_Atom> a = lisp->parseExpression("()");
    EXPECT_EQ(a->atom_type, 0);
    EXPECT_NE(a.get(), Krell::nil());
}

TEST_F(ReaderTest, LowerCaseNilIsTheSymbolNil)
{
    // Both lists print as (A NIL B), so the test looks at the second element itself. Upper-case
    // NIL gives the shared nil object, while lower-case nil is folded to upper case and becomes an
    // ordinary symbol with that name.
    Ref<Krell_Atom> upper = lisp->parseExpression("(a NIL b)");
    Ref<Krell_Atom> lower = lisp->parseExpression("(a nil b)");
    EXPECT_EQ(upper->cdar(), Krell::nil());
    EXPECT_EQ(lower->cdar()->atom_type, A::ATOM_TYPE_SYMBOL);
    EXPECT_EQ(lower->cdar()->value_symbol, "NIL");
}

TEST_F(ReaderTest, SymbolsAreInternedWithTheirSpecialCodes)
{
    Ref<Krell_Atom> foo = lisp->parseExpression("foo");
    // Compares the references, not the names: both spellings must give the same atom, because
    // symbols are looked up after folding to upper case.
    EXPECT_EQ(foo, lisp->parseExpression("FOO"));
    EXPECT_EQ(foo->value_symbol, "FOO");

    // The names are in lower case on purpose, which shows that the codes are found after folding.
    // "apply" has code 0 just like the ordinary symbol "foo", so the code alone does not tell them
    // apart.
    const struct
    {
        const char* name;
        uint8_t code;
    } codes[] = {{"quote", A::SYMBOL_QUOTE},
                 {"defmacro", A::SYMBOL_DEFMACRO},
                 {"define", A::SYMBOL_DEFINE},
                 {"defun", A::SYMBOL_DEFUN},
                 {"progn", A::SYMBOL_PROGN},
                 {"setq", A::SYMBOL_SETQ},
                 {"lambda", A::SYMBOL_LAMBDA},
                 {"if", A::SYMBOL_IF},
                 {"suspend", A::SYMBOL_SUSPEND},
                 {"when", A::SYMBOL_WHEN},
                 {"unless", A::SYMBOL_UNLESS},
                 {"apply", 0},
                 {"foo", 0}};
    for (const auto& c : codes)
        EXPECT_EQ(lisp->parseExpression(c.name)->special_symbol, c.code) << c.name;

    // A quote mark sets QUOTE's code on its symbol.
    Ref<Krell> fresh = make<Krell>();
    // Needs an interpreter that has not read a quote yet, and must come before the parse below.
    // makeSymbol alone leaves the code at 0; reading 'x then changes the same interned atom.
    EXPECT_EQ(fresh->makeSymbol("QUOTE")->special_symbol, 0);
    Ref<Krell_Atom> quoted = fresh->parseExpression("'x");
    EXPECT_EQ(quoted->getCar(), fresh->makeSymbol("QUOTE").get());
    EXPECT_EQ(quoted->getCar()->special_symbol, A::SYMBOL_QUOTE);
}

TEST_F(ReaderTest, NumberEndsAtTheFirstOtherCharacter)
{
    // parseExpression starts on new text and readExpression(nullptr) goes on where it stopped.
    // "12abc" is thus two expressions, 12 and ABC, followed by null.
    Ref<Krell_Atom> first = lisp->parseExpression("12abc");
    EXPECT_EQ(first->value_number, 12);
    Ref<Krell_Atom> second = lisp->readExpression(nullptr);
    EXPECT_EQ(second->value_symbol, "ABC");
    EXPECT_EQ(lisp->readExpression(nullptr), nullptr);
}

TEST_F(ReaderTest, ReadsOneExpressionAtATime)
{
    EXPECT_EQ(Krell::expressionToString(lisp->parseExpression("(a) b \"c\" 4").get()), "(A)");
    EXPECT_EQ(lisp->readExpression(nullptr)->value_symbol, "B");
    // A string atom keeps its text in value_symbol too, but without folding, so "c" stays in lower
    // case where the symbol b became B.
    EXPECT_EQ(lisp->readExpression(nullptr)->value_symbol, "c");
    EXPECT_EQ(lisp->readExpression(nullptr)->value_number, 4);
    EXPECT_EQ(lisp->readExpression(nullptr), nullptr);
    // Reading past the end is repeatable: it gives null again and does not throw.
    EXPECT_EQ(lisp->readExpression(nullptr), nullptr);
}

TEST_F(ReaderTest, LexerTokensAndPositions)
{
    // The NUL is appended by hand because building a std::string from a literal stops at the first
    // NUL. The lexer relies on it to find the end of its input.
    Krell_Lexer lexer(std::string("(x ,@y \"s\" -12 . ,z `w)") + '\0');
    const struct
    {
        int type;
        const char* contents;
        // The index of the token's last character, not its first. In the text above, -12 fills 11
        // to 13 and reports 13, ",@" fills 3 and 4 and reports 4, and "s" reports 9, its closing
        // quote.
        int position;
    } expected[] = {{T::TOKEN_OPEN_PAREN, "(", 0},     {T::TOKEN_SYMBOL, "x", 1},
                    {T::TOKEN_SPECIAL_QUOTE, ",@", 4}, {T::TOKEN_SYMBOL, "y", 5},
                    {T::TOKEN_LITERAL, "s", 9},        {T::TOKEN_NUMBER, "-12", 13},
                    {T::TOKEN_PERIOD, ".", 15},        {T::TOKEN_SPECIAL_QUOTE, ",", 17},
                    {T::TOKEN_SYMBOL, "z", 18},        {T::TOKEN_SPECIAL_QUOTE, "`", 20},
                    {T::TOKEN_SYMBOL, "w", 21},        {T::TOKEN_CLOSE_PAREN, ")", 22}};
    for (const auto& e : expected) {
        Ref<Krell_Token> t = lexer.readToken();
        // Stops the test here, since the checks below would go through a null reference.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->tokenType, e.type) << e.contents;
        EXPECT_EQ(t->contents, e.contents);
        EXPECT_EQ(t->position, e.position) << e.contents;
    }
    EXPECT_EQ(lexer.readToken(), nullptr); // at the NUL
    EXPECT_EQ(lexer.readToken(), nullptr);
}

TEST_F(ReaderTest, NulEndsAStringAndThenTheInputIsAtItsEnd)
{
    // The NUL closes the open string and the token keeps the text read so far. The next token is
    // then an explicit TOKEN_EOF instead of null, which is what the reader names as //EOF// in its
    // syntax error.
    Krell_Lexer lexer(std::string("\"abc") + '\0');
    Ref<Krell_Token> t = lexer.readToken();
    EXPECT_EQ(t->tokenType, T::TOKEN_LITERAL);
    EXPECT_EQ(t->contents, "abc");
    Ref<Krell_Token> eof = lexer.readToken();
    EXPECT_EQ(eof->tokenType, T::TOKEN_EOF);
    EXPECT_EQ(eof->contents, "//EOF//");
}

TEST_F(ReaderTest, LexerGuardsABufferWithoutNul)
{
    // No NUL is appended to these buffers, so the token is still open when the characters run out.
    // The lexer must throw at that point and not read on, with a message for the kind of token it
    // was in.
    const struct
    {
        const char* buffer;
        const char* message;
    } cases[] = {{"\"abc", "Unterminated string"},
                 {"12", "Unterminated number"},
                 {"abc", "Unterminated symbol"}};
    for (const auto& c : cases) {
        Krell_Lexer lexer(c.buffer);
        try {
            lexer.readToken();
            // Reached only when nothing was thrown. It records the failure and lets the other rows
            // run.
            ADD_FAILURE() << c.buffer;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(ReaderTest, PeekTokenLeavesThePosition)
{
    Krell_Lexer lexer(std::string("a b") + '\0');
    // If peeking consumed the token, the first readToken below would give "b".
    EXPECT_EQ(lexer.peekToken()->contents, "a");
    EXPECT_EQ(lexer.readToken()->contents, "a");
    EXPECT_EQ(lexer.readToken()->contents, "b");
}

class LoadFileTest : public KrellTest
{
protected:
    // A folder of the test's own: CTest runs the cases side by side, and
    // each of them again in the suite's whole run.
    std::string writeFile(const std::string& text) { return scratch.write("load.lisp", text); }
    // GoogleTest builds a new fixture object for each test, so each test has its own directory,
    // and the fixed name load.lisp cannot clash between tests.
    kxtest::TempDir scratch;
};

TEST_F(LoadFileTest, EvaluatesEveryExpressionInTheEnvironment)
{
    // The last line has no line end: every line read gets one.
    const std::string path =
        writeFile("(define a 1)\n; note\n(define (b) (+ a 1))\n(define c (b)) ; tail");
    // A child of the global environment: the file can use the built-ins from the parent while its
    // own definitions stay in the child.
    Ref<Krell_Environment> env = Krell_Environment::Create(global);
    lisp->loadFile(env, path);
    // c is (b), which is (+ a 1) with a = 1, so 2. This needs all three forms to have run in order
    // and in the same environment.
    EXPECT_EQ(env->get(lisp->makeSymbol("c").get())->value_number, 2);
    EXPECT_EQ(global->lookup(lisp->makeSymbol("c")->nameKey()), nullptr);
    EXPECT_EQ(lisp->getEnvironment(), global.get()); // put back
}

TEST_F(LoadFileTest, StopsAtTheFirstFailure)
{
    // Forms are evaluated one after another and nothing is rolled back: a stays defined after (car
    // 5) throws, and the form for b is never reached.
    const std::string path = writeFile("(define a 1)\n(car 5)\n(define b 2)\n");
    EXPECT_THROW(lisp->loadFile(global, path), Krell_UnexpectedTypeException);
    EXPECT_NE(global->lookup(lisp->makeSymbol("a")->nameKey()), nullptr);
    EXPECT_EQ(global->lookup(lisp->makeSymbol("b")->nameKey()), nullptr);
}

TEST_F(LoadFileTest, ReadsBuiltInDataAndReportsMissingStreams)
{
    EXPECT_TRUE(findEmbedded("site-lisp/library.lisp"));
    const std::string library(findEmbedded("site-lisp/library.lisp").view());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(library.rfind(";;;;", 0), 0u); // opens with a comment block
    try {
        // The "incbin::" name goes through the same call as a file path, and the error repeats it
        // in full, prefix included.
        lisp->loadFile(global, "incbin::no-such-file.lisp");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not open stream: incbin::no-such-file.lisp");
    }
}

TEST_F(LoadFileTest, ReadAllEndsEveryLineAndAddsNul)
{
    // Mixes a CR LF ending with a last line that has none. Both come out ending in a single LF,
    // and the NUL the lexer needs follows, so the four bytes after "a" are LF, b, LF and NUL.
    const std::string path = writeFile("a\r\nb");
    Ref<Stream> s = readStream(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(Krell::readAll(*s), std::string("a\nb\n") + '\0');
}

} // namespace vt::test
