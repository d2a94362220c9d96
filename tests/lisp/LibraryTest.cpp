// The core library built into the executable.
#include "lisp/Krell.h"

#include "KrellTestSupport.h"
#include "platform/Embedded.h"

#include <functional>
#include <set>

namespace vt::test {

// Checks the library that an interpreter has after initializeEnvironment, first by calling its
// functions and comparing printed results or output. One test then treats the library as data: a
// second interpreter reads the embedded source without evaluating it, and the definitions are
// walked to compare parameter names with function names. The last test looks at the state that
// loading leaves behind, on which the fixture depends when it takes the current environment as
// global.
class LibraryTest : public KrellTest
{
};

TEST_F(LibraryTest, Definitions)
{
    // Some results are easy to mistake: or gives T and not the value it found, while (and t 2)
    // gives 2. foldl passes the accumulator first, so cons builds (NIL . 1) and then ((NIL . 1) .
    // 2), whereas foldr ends in a plain list. The random functions get lists of one element, which
    // leaves a single possible answer.
    const EvalCase cases[] = {
        {"(and t 2)", "2"},
        {"(and nil (undefined-function))", "NIL"},
        {"(nand t t)", "NIL"},
        {"(nand t nil)", "T"},
        {"(or nil nil)", "NIL"},
        {"(or nil 5)", "T"},
        {"(or 1 2)", "T"},
        {"(not nil)", "T"},
        {"(not 0)", "NIL"},
        {"(old-when t 1 2)", "2"},
        {"(old-when nil (undefined))", "NIL"},
        {"(old-unless nil 1 2)", "2"},
        {"(old-unless t 1)", "NIL"},
        {"(abs -4)", "4"},
        {"(abs 4)", "4"},
        {"(zero? 0)", "T"},
        {"(positive? 0)", "NIL"},
        {"(negative? -1)", "T"},
        {"(odd? 3)", "T"},
        {"(odd? -3)", "NIL"}, // (mod -3 2) is -1
        {"(even? 4)", "T"},
        {"(acons 'a 1 nil)", "((A . 1))"},
        {"(caar '((1 2) 3))", "1"},
        {"(cadr '(1 2 3))", "2"},
        {"(length (list 1 2 3))", "3"},
        {"(length nil)", "0"},
        {"(list)", "NIL"},
        {"(list 1 (+ 1 1) 'c)", "(1 2 C)"},
        {"(reverse (list 1 2 3))", "(3 2 1)"},
        {"(foldl cons nil '(1 2))", "((NIL . 1) . 2)"},
        {"(foldr cons nil '(1 2))", "(1 2)"},
        {"(reduce + 0 '(1 2 3))", "6"},
        {"(sum (list 1 2 3))", "6"},
        {"(square 5)", "25"},
        {"(! 5)", "120"},
        {"(! 0)", "1"},
        {"(random-list-item '(7))", "7"},
        {"(random-list-index '(a))", "0"},
        {"(assoc 'b '((a . 1) (b . 2)))", "(B . 2)"},
        {"(assoc 'c '((a . 1)))", "NIL"},
        {"(assoc 'c nil)", "NIL"},
        {"(cdr-assoc 'b (list (cons 'a 1) (cons 'b 2)))", "2"},
        {"(cdr-assoc 'z (list (cons 'a 1)))", "NIL"},
        {"(unary-map square '(1 2))", "(1 4)"},
        {"(mapcar square (list 1 2 3))", "(1 4 9)"},
        {"(mapcar car nil)", "NIL"},
        {"(append '(1 2) '(3))", "(1 2 3)"},
        {"(append nil '(3))", "(3)"},
        {"(funcall + 1 2)", "3"},
        {"(define (twice f x) (funcall f (funcall f x))) (twice square 3)", "81"},
        {"`(a ,(+ 1 2) ,@(list 4 5) b)", "(A 3 4 5 B)"},
        {"`x", "X"},
        {"`(1 (2 ,(+ 1 2)))", "(1 (2 3))"},
        {"(let ((a 1) (b 2)) (+ a b))", "3"},
        {"(let ((a 1)) (define b 2) (+ a b))", "3"},
        {"(cond ((= 1 2) 'x) (t 'y))", "Y"},
        {"(cond ((= 1 2) 'x))", "NIL"},
        {"(cond (t 1 2))", "1"}, // only the first expression of a clause
    };
    KRELL_EXPECT_CASES(cases);
}

TEST_F(LibraryTest, MapcCallsInOrderAndGivesTheList)
{
    EXPECT_EQ(output("(mapc print (list 1 2))"), "1\n2\n");
    // The list is bound to a name first because eq? has to see the same object on both sides; two
    // calls of list would build two.
    eval("(define l (list 1 2))");
    EXPECT_EQ(eval("(eq? (mapc print l) l)"), "T");
}

// Mend: map takes its lists as a rest parameter, so it walks two or more
// lists side by side (and lists longer than one element).
TEST_F(LibraryTest, MapWalksSeveralLists)
{
    ::testing::internal::CaptureStdout(); // apply writes its diagnostic lines
    // Each call takes one element from every list: 1 and 10, 2 and 20, 3 and 30.
    EXPECT_EQ(eval("(map + (list 1 2 3) (list 10 20 30))"), "(11 22 33)");
    EXPECT_EQ(eval("(map square (list 1 2 3))"), "(1 4 9)");
    EXPECT_EQ(eval("(map list '(a b) '(1 2) '(x y))"), "((A 1 X) (B 2 Y))");
    const std::string lines = ::testing::internal::GetCapturedStdout();
    // The dot in the printed parameters shows that ARG-LIST collects all the remaining arguments.
    // With a fixed second parameter the line would have no dot.
    EXPECT_NE(lines.find("Starting ---\nargNames : (PROC . ARG-LIST)\n"), std::string::npos);
}

// Mend: no library parameter is named after a library function, so the
// functions a caller passes in still see the library's functions.
TEST_F(LibraryTest, ParametersNeverHideLibraryFunctions)
{
    // Called functions see their callers' bindings, so a foldl parameter named list would replace
    // the function list inside this lambda. As it is, the accumulator goes from NIL to ((1)) and
    // then to ((2) (1)).
    EXPECT_EQ(eval("(foldl (lambda (acc x) (cons (list x) acc)) nil '(1 2))"), "((2) (1))");
    EXPECT_EQ(eval("(unary-map (lambda (x) (list x)) '(1 2))"), "((1) (2))");
    EXPECT_EQ(eval("(reverse (list (list 1) (list 2)))"), "((2) (1))");

    // Every parameter of every library definition, against every name defined.
    Ref<Krell> reader = make<Krell>();
    std::set<std::string> names;
    std::vector<Ref<Krell_Atom>> definitions;
    const std::string source(findEmbedded("site-lisp/library.lisp").view());
    for (Ref<Krell_Atom> e = reader->parseExpression(source); e;
         e = reader->readExpression(nullptr)) {
        // Every top-level form of the library must look like (define (name parameters) body): the
        // second element is a list, and its head is the name.
        names.insert(e->cdar()->getCar()->value_symbol);
        definitions.push_back(e);
    }
    // The set drops duplicates, so this counts distinct names. It has to be updated when a library
    // function is added or removed, and it fails if reading stops early.
    EXPECT_EQ(names.size(), 37u);
    // Walks a form along its tail and calls itself for each element that is a list, which needs a
    // std::function because the lambda refers to itself.
    std::function<void(const Krell_Atom*)> checkTree = [&](const Krell_Atom* form) {
        for (const Krell_Atom* a = form; a && a->atom_type == Krell_Atom::ATOM_TYPE_PAIR;
             a = a->getCdr()) {
            const Krell_Atom* x = a->getCar();
            if (x->atom_type != Krell_Atom::ATOM_TYPE_PAIR)
                continue;
            // For (lambda (x) body) the second element is the parameter list, whose names are
            // checked one by one.
            if (x->getCar()->value_symbol == "LAMBDA") {
                for (const Krell_Atom* p = x->cdar();
                     p && p->atom_type == Krell_Atom::ATOM_TYPE_PAIR; p = p->getCdr()) {
                    EXPECT_EQ(names.count(p->getCar()->value_symbol), 0u)
                        << p->getCar()->value_symbol;
                }
            }
            // Lambda forms are descended into as well, so lambdas nested in their bodies are
            // found.
            checkTree(x);
        }
    };
    for (const Ref<Krell_Atom>& d : definitions) {
        // Skips the function's own name, which heads the same list as its parameters and is of
        // course in the set.
        const Krell_Atom* p = d->cdar()->getCdr();
        for (; p && p->atom_type == Krell_Atom::ATOM_TYPE_PAIR; p = p->getCdr()) {
            EXPECT_EQ(names.count(p->getCar()->value_symbol), 0u)
                << p->getCar()->value_symbol << " in " << d->cdar()->getCar()->value_symbol;
        }
        // The loop ends at the first atom that is not a pair. In a dotted list such as (map proc .
        // arg-list) that atom is the rest parameter, which needs the same check.
        if (p && p->atom_type == Krell_Atom::ATOM_TYPE_SYMBOL) {
            EXPECT_EQ(names.count(p->value_symbol), 0u) << p->value_symbol;
        }
        checkTree(d.get());
    }
}

TEST_F(LibraryTest, LoadingLeavesTheGlobalEnvironmentCurrent)
{
    // Having no parent marks the outermost environment. If loading ended inside a call's
    // environment, the fixture would take that one for global.
    EXPECT_EQ(lisp->getEnvironment()->getParent(), nullptr);
    // A frame left over from loading would take the first value evaluated afterwards as its
    // argument.
    EXPECT_EQ(lisp->stackDepth(), 0u);
    // The library reads PROGN and QUOTE, which the evaluator's own forms need.
    EXPECT_EQ(lisp->makeSymbol("progn")->special_symbol, Krell_Atom::SYMBOL_PROGN);
    EXPECT_EQ(lisp->makeSymbol("quote")->special_symbol, Krell_Atom::SYMBOL_QUOTE);
}

} // namespace vt::test
