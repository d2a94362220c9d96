// Atoms, the symbol table, list operations, the atom map and environments.
#include "lisp/Atom.h"

#include "KrellTestSupport.h"
#include "lisp/AtomMap.h"
#include "lisp/Environment.h"

namespace vt::test {

using A = Krell_Atom;

// Covers atoms from the bottom up: how they are made and typed, linked into lists, interned as
// symbols, and held in the ordered map and in chained environments. Most list tests parse Lisp
// source with read, run one operation and compare the text from expressionToString, so they lean
// on the parser and printer as well. Where it matters whether cells are shared, the tests compare
// pointers instead, because two different lists can print alike.
class AtomTest : public KrellTest
{
protected:
    // Parses without evaluating, so "(a b c)" comes back as a list of three symbols, not as a call
    // to A. Tests that need a value use eval or evalAtom.
    Ref<Krell_Atom> read(const std::string& source) { return lisp->parseExpression(source); }
};

TEST_F(AtomTest, NewAtomIsUntypedAndEmpty)
{
    Ref<Krell_Atom> a = Krell::makeAtom();
    EXPECT_EQ(a->atom_type, 0);
    EXPECT_EQ(a->special_symbol, 0);
    EXPECT_EQ(a->getCar(), nullptr);
    EXPECT_EQ(a->getCdr(), nullptr);
    EXPECT_EQ(a->value_symbol, "");
    EXPECT_EQ(a->value_number, 0);
    EXPECT_FALSE(a->value_builtin);
    EXPECT_FALSE(a->_environment);
    // Null car and cdr do not make an atom nil. NIL has them too, so nilp must tell the two apart
    // by something else.
    EXPECT_FALSE(a->nilp());
}

TEST_F(AtomTest, NilIsOneAtomWithAnEmptyPair)
{
    Ref<Krell_Atom> nil = Krell::makeNil();
    // There is a single NIL, so comparing pointers is enough to find the end of a list. It also
    // means that a write into this atom would show in every list that ends with it.
    EXPECT_EQ(nil.get(), Krell::nil());
    EXPECT_EQ(nil->atom_type, A::ATOM_TYPE_NIL);
    EXPECT_EQ(nil->value_symbol, "NIL");
    EXPECT_EQ(nil->getCar(), nullptr);
    EXPECT_EQ(nil->getCdr(), nullptr);
    EXPECT_EQ(read("NIL").get(), Krell::nil());
    EXPECT_TRUE(nil->isNil());
}

TEST_F(AtomTest, SymbolsAreInternedUnderTheirUpperCaseName)
{
    Ref<Krell_Atom> a = lisp->makeSymbol("quote");
    // The name is upper-cased before the table is searched, so all three spellings give one atom
    // and comparing pointers compares names.
    EXPECT_EQ(a, lisp->makeSymbol("QUOTE"));
    EXPECT_EQ(a, lisp->makeSymbol("Quote"));
    EXPECT_EQ(a->value_symbol, "QUOTE");
    EXPECT_EQ(a->atom_type, A::ATOM_TYPE_SYMBOL);
    EXPECT_EQ(lisp->getSymbolTable()->valueForKey("QUOTE"), a.get());

    // getGlobalSymbol gives a new atom at each call. The name is upper-cased, but the atom is not
    // the interned one and carries no special_symbol, so it must be matched by name and not by
    // pointer.
    Ref<Krell_Atom> g1 = Krell::getGlobalSymbol("quote");
    Ref<Krell_Atom> g2 = Krell::getGlobalSymbol("quote");
    EXPECT_NE(g1, g2);
    EXPECT_NE(g1, a);
    EXPECT_EQ(g1->value_symbol, "QUOTE");
    EXPECT_EQ(g1->special_symbol, 0);
}

TEST_F(AtomTest, MakersSetTypeAndValue)
{
    EXPECT_EQ(lisp->makeNumber(-7)->value_number, -7);
    EXPECT_EQ(Krell::MakeInt(12)->atom_type, A::ATOM_TYPE_INTEGER);
    Ref<Krell_Atom> s = Krell::MakeString("Hello World");
    EXPECT_EQ(s->atom_type, A::ATOM_TYPE_STRING);
    // Strings keep their case, unlike symbols, although both store their text in value_symbol.
    EXPECT_EQ(s->value_symbol, "Hello World");
    Ref<Krell_Atom> b =
        Krell::MakeBuiltin([](Krell&, const Ref<Krell_Atom>&) { return Krell::MakeInt(1); });
    EXPECT_EQ(b->atom_type, A::ATOM_TYPE_BUILTIN);
    ASSERT_TRUE(b->value_builtin);
    EXPECT_TRUE(b->isCallable());
    // There is no boolean type: true is the interned symbol T and false is the shared NIL.
    EXPECT_EQ(lisp->makeBool(1), lisp->makeSymbol("T"));
    EXPECT_EQ(lisp->makeBool(0).get(), Krell::nil());
    // The result is an atom that prints as a list around its argument, not a Krell_Environment.
    Ref<Krell_Atom> env = Krell::createEnvironment(Krell::MakeInt(3));
    EXPECT_EQ(Krell::expressionToString(env.get()), "(3)");
}

TEST_F(AtomTest, GettersWalkCarsAndCdrs)
{
    Ref<Krell_Atom> abc = read("(a b c)");
    // The letters are read from left to right, the reverse of the usual Lisp order: cdar takes the
    // cdr, (B C), and then its car, B. In the same way cadr of ((A B) C) first takes the car, (A
    // B), and then the cdr, (B).
    EXPECT_EQ(abc->cdar()->value_symbol, "B");
    EXPECT_EQ(abc->cddar()->value_symbol, "C");
    Ref<Krell_Atom> nested = read("((a b) c)");
    EXPECT_EQ(Krell::expressionToString(nested->cadr()), "(B)");
    EXPECT_EQ(nested->caar()->value_symbol, "A");
    EXPECT_EQ(Krell::expressionToString(nested->cddr()), "NIL");
    EXPECT_EQ(read("(((x)))")->caaar()->value_symbol, "X");
    EXPECT_EQ(Krell::expressionToString(read("(a b c d)")->cdddr()), "(D)");
    // Empty cells give Null instead of failing.
    EXPECT_EQ(Krell::nil()->cdar(), nullptr);
    EXPECT_EQ(Krell::MakeInt(5)->caaar(), nullptr);
}

TEST_F(AtomTest, CarAndCdrStoreWhenGivenAnAtom)
{
    Ref<Krell_Atom> pair = Krell::cons(Krell::MakeInt(1), Krell::MakeInt(2));
    EXPECT_EQ(pair->car()->value_number, 1);
    // With an argument, car and cdr overwrite the cell and return what was stored. The pair (1 .
    // 2) becomes (5 . 2) here and (5 . NIL) on the next line, which prints as (5).
    EXPECT_EQ(pair->car(Krell::MakeInt(5))->value_number, 5);
    EXPECT_EQ(pair->cdr(Krell::makeNil())->atom_type, A::ATOM_TYPE_NIL);
    EXPECT_EQ(Krell::expressionToString(pair.get()), "(5)");
    // getPair refers to the field itself and not to a copy, so changes made through it reach the
    // atom.
    EXPECT_EQ(&pair->getPair(), &pair->value_pair);
}

TEST_F(AtomTest, ListpFollowsTheCdrs)
{
    EXPECT_TRUE(Krell::nil()->listp());
    EXPECT_TRUE(read("(a b)")->listp());
    // The walk has to end at NIL. Here the last cdr is the symbol B, so a dotted pair is a pair
    // but not a list.
    EXPECT_FALSE(read("(a . b)")->listp());
    EXPECT_FALSE(Krell::makeAtom()->listp());
    EXPECT_FALSE(Krell::MakeInt(1)->isList());
}

TEST_F(AtomTest, TypePredicates)
{
    EXPECT_TRUE(read("(a)")->isPairAtom());
    EXPECT_TRUE(read("a")->isSymbolAtom());
    EXPECT_TRUE(read("5")->isAtomType(A::ATOM_TYPE_INTEGER));
    eval("(defmacro (m x) x)");
    Ref<Krell_Atom> macro = evalAtom("m");
    EXPECT_TRUE(macro->isMacroAtom());
    // isCallable holds for builtins and closures but not for macros, so code that accepts macros
    // must also ask isMacroAtom.
    EXPECT_FALSE(macro->isCallable());
    EXPECT_TRUE(evalAtom("(lambda (x) x)")->isCallable());
}

TEST_F(AtomTest, CopyKeepsFieldsAndSharesElements)
{
    Ref<Krell_Atom> closure = evalAtom("(lambda (x) x)");
    Ref<Krell_Atom> c = closure->copy();
    EXPECT_NE(c, closure);
    EXPECT_EQ(c->atom_type, A::ATOM_TYPE_CLOSURE);
    // The copy is shallow: a new atom that points to the same car, cdr and environment. Changing a
    // cell below it would show through both atoms.
    EXPECT_EQ(c->getCar(), closure->getCar());
    EXPECT_EQ(c->getCdr(), closure->getCdr());
    EXPECT_EQ(c->_environment, closure->_environment);
    Ref<Krell_Atom> sym = lisp->makeSymbol("if")->copy();
    EXPECT_EQ(sym->value_symbol, "IF");
    // The mark has to be copied along with the name, since a symbol can bear a special name
    // without it, as the atoms from getGlobalSymbol do.
    EXPECT_EQ(sym->special_symbol, A::SYMBOL_IF);
}

TEST_F(AtomTest, DestroyOnlyWritesToTheDebugOutput)
{
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so it is taken out again before the vector
    // goes out of scope.
    setDebugSink([&](const std::string& line) { lines.push_back(line); });
    Ref<Krell_Atom> a = Krell::MakeInt(3);
    a->Destroy();
    setDebugSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Object sploded"});
    EXPECT_EQ(a->value_number, 3);
}

TEST_F(AtomTest, CopyListMakesNewCells)
{
    Ref<Krell_Atom> list = read("(1 2 3)");
    Ref<Krell_Atom> copy = Krell::copyList(list.get());
    EXPECT_NE(copy, list);
    // Only the cells are new. The elements are the same atoms as in the source list, so relinking
    // the copy leaves the source intact, but changing an element affects both.
    EXPECT_EQ(copy->getCar(), list->getCar());
    EXPECT_EQ(Krell::expressionToString(copy.get()), "(1 2 3)");
    EXPECT_EQ(Krell::copyList(Krell::nil()).get(), Krell::nil());
}

TEST_F(AtomTest, ListReverseRewritesCellsInPlace)
{
    Ref<Krell_Atom> list = read("(a b c)");
    Krell_Atom* firstCell = list.get();
    // Callers must go on with the returned atom. The old reference still points to the cell that
    // was first and is now last, so from there only one element can be reached.
    Ref<Krell_Atom> reversed = Krell::listReverse(list);
    EXPECT_EQ(Krell::expressionToString(reversed.get()), "(C B A)");
    EXPECT_TRUE(firstCell->getCdr()->nilp()); // the former first cell ends the list
    EXPECT_EQ(Krell::listReverse(Krell::makeNil()).get(), Krell::nil());
}

TEST_F(AtomTest, AppendChangesANonEmptyListInPlace)
{
    // NIL is shared and must not be written to, so appending to it builds a new list. Callers
    // therefore have to keep the return value, even though a non-empty list comes back as the same
    // head.
    Ref<Krell_Atom> fresh = Krell::append(Krell::makeNil(), lisp->makeSymbol("x"));
    EXPECT_EQ(Krell::expressionToString(fresh.get()), "(X)");
    EXPECT_EQ(Krell::nil()->getCar(), nullptr);

    Ref<Krell_Atom> l = read("(a)");
    Ref<Krell_Atom> same = Krell::append(l, lisp->makeSymbol("x"));
    EXPECT_EQ(same, l);
    EXPECT_EQ(Krell::expressionToString(l.get()), "(A X)");
}

TEST_F(AtomTest, MapOrdersKeysByByteValue)
{
    Krell_AtomMap map;
    for (const char* key : {"b", "A", "a", "AB"})
        map.insert(key, Krell::MakeString(key));
    // Keys are case-sensitive, unlike symbol names. Upper-case letters have lower byte values than
    // lower-case ones, so AB comes before a, and a prefix such as A comes before the longer AB.
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"A", "AB", "a", "b"}));
    EXPECT_EQ(map.size(), 4);
    // Inserting under an existing key replaces the value, so the size stays 4.
    map.insert("a", Krell::MakeInt(9));
    EXPECT_EQ(map.size(), 4);
    EXPECT_EQ(map.valueForKey("a")->value_number, 9);
    EXPECT_TRUE(map.contains("AB"));
    // The result tells whether the key was there, which is why the second call gives false.
    EXPECT_TRUE(map.remove("AB"));
    EXPECT_FALSE(map.remove("AB"));
    EXPECT_EQ(map.valueForKey("AB"), nullptr);
    // The copy has its own entries: the three keys left after AB was removed survive the clear of
    // the source.
    Ref<Krell_AtomMap> copy = map.copy();
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(copy->size(), 3);
    EXPECT_EQ(copy->values().front()->value_symbol, "A");
}

TEST_F(AtomTest, EnvironmentsFallThroughToTheirParent)
{
    Ref<Krell_Environment> root = Krell_Environment::Create(nullptr);
    Ref<Krell_Environment> child = Krell_Environment::Create(root);
    Ref<Krell_Atom> x = lisp->makeSymbol("x");
    root->set(x.get(), Krell::MakeInt(1));
    EXPECT_EQ(child->get(x.get())->value_number, 1);

    // set writes to the level it is called on and never reaches up to the parent's binding of the
    // same name.
    child->set(x.get(), Krell::MakeInt(2)); // shadows
    EXPECT_EQ(child->get(x.get())->value_number, 2);
    EXPECT_EQ(root->get(x.get())->value_number, 1);

    // Bindings are by name: an uninterned symbol finds them too.
    EXPECT_EQ(child->get(Krell::getGlobalSymbol("x").get())->value_number, 2);
    // Removal touches the child only, so the root's value 1 is visible again.
    child->remove(x.get());
    EXPECT_EQ(child->get(x.get())->value_number, 1);
    // removeByName is given the stored, upper-case form of the name.
    root->removeByName("X");
    // get throws when no level binds the name. A try block is used because the symbol in the
    // exception is checked too, and FAIL covers the case where get returns normally.
    try {
        (void)child->get(x.get());
        FAIL() << "no exception";
    } catch (const Krell_UnboundSymbolException& e) {
        EXPECT_EQ(e.getSymbol(), "X");
    }
}

TEST_F(AtomTest, NullBindingCountsAsAbsent)
{
    Ref<Krell_Environment> root = Krell_Environment::Create(nullptr);
    Ref<Krell_Environment> child = Krell_Environment::Create(root);
    Ref<Krell_Atom> y = lisp->makeSymbol("y");
    root->set(y.get(), Krell::MakeInt(4));
    // The null is stored as a binding, as dump shows by reporting such names, but a search passes
    // over it and finds the root's 4.
    child->set(y.get(), nullptr);
    EXPECT_EQ(Krell::getEnvironmentValue(*child, y.get())->value_number, 4);
    Krell::setEnvironmentValue(*child, y.get(), Krell::MakeInt(5));
    EXPECT_EQ(child->get(y.get())->value_number, 5);
}

TEST_F(AtomTest, EnvironmentCopyKeepsParentAndBindings)
{
    Ref<Krell_Environment> root = Krell_Environment::Create(nullptr);
    Ref<Krell_Environment> child = Krell_Environment::Create(root);
    child->set(lisp->makeSymbol("a").get(), Krell::MakeInt(1));
    Ref<Krell_Environment> copy = child->copy();
    // The parent is shared and not copied, so later changes in the root are seen from both
    // environments. Only the child's own level is duplicated.
    EXPECT_EQ(copy->getParent(), root.get());
    copy->set(lisp->makeSymbol("a").get(), Krell::MakeInt(2));
    EXPECT_EQ(child->get(lisp->makeSymbol("a").get())->value_number, 1);
    EXPECT_EQ(copy->get(lisp->makeSymbol("a").get())->value_number, 2);
}

TEST_F(AtomTest, LargeEnvironmentsStayConsistent)
{
    // Past a dozen bindings a level is indexed; removal moves the last binding.
    Ref<Krell_Environment> root = Krell_Environment::Create(nullptr);
    for (int i = 0; i < 40; ++i)
        root->set(lisp->makeSymbol("v" + std::to_string(i)).get(), Krell::MakeInt(i));
    // Removes V0, V3 and so on up to V39, 14 of the 40. As the last binding is moved into each
    // gap, its index entry has to follow it, or later lookups would hit the wrong slot.
    for (int i = 0; i < 40; i += 3)
        root->remove(lisp->makeSymbol("v" + std::to_string(i)).get());
    for (int i = 0; i < 40; ++i) {
        // lookup takes the name key and gives null for an unbound name, where get would throw, so
        // absent names can be tested in the same loop.
        Krell_Atom* v = root->lookup(lisp->makeSymbol("v" + std::to_string(i))->nameKey());
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            // An ASSERT, since the next line dereferences v.
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(v->value_number, i);
        }
    }
}

TEST_F(AtomTest, DumpListsEveryLevelInNameOrder)
{
    Ref<Krell_Environment> root = Krell_Environment::Create(nullptr);
    Ref<Krell_Environment> child = Krell_Environment::Create(root);
    // B is set before A so that the sorted output cannot come from the order of insertion.
    root->set(lisp->makeSymbol("b").get(), Krell::MakeInt(-2));
    root->set(lisp->makeSymbol("a").get(), Krell::MakeString("s"));
    child->set(lisp->makeSymbol("k").get(), lisp->makeSymbol("sym"));
    child->set(lisp->makeSymbol("f").get(), evalAtom("(lambda (x) x)"));
    child->set(lisp->makeSymbol("c").get(), evalAtom("car"));
    child->set(lisp->makeSymbol("m").get(), evalAtom("and"));
    // A null binding is left out of the text. Its name goes to the debug output instead.
    child->set(lisp->makeSymbol("z").get(), nullptr);
    std::vector<std::string> lines;
    setDebugSink([&](const std::string& line) { lines.push_back(line); });
    const std::string text = child->dump();
    setDebugSink(nullptr);
    // The parent's level comes first, in its own parentheses, followed by the child's bindings.
    // Strings are quoted, numbers and symbols are plain, and anything callable or a macro shows
    // only its type.
    EXPECT_EQ(text, "(\n(\n  (A . \"s\")\n  (B . -2)\n)  (C . <#BUILTIN>)\n  (F . <#CLOSURE>)\n"
                    "  (K . SYM)\n  (M . <#MACRO>)\n)");
    EXPECT_EQ(lines, std::vector<std::string>{"Z is null!"});

    child->set(lisp->makeSymbol("n").get(), Krell::makeNil());
    // NIL has no text of its own here, so only the part up to the @ is compared.
    EXPECT_NE(child->dump().find("(N . Krell_Atom@"), std::string::npos);
}

TEST_F(AtomTest, DumpEnvironmentPrintsTheAtom)
{
    ::testing::internal::CaptureStdout();
    // The atom is written to standard output in the form expressionToString gives, with the quotes
    // kept and a newline added.
    EXPECT_EQ(lisp->dumpEnvironment(lisp->parseExpression("(a \"b\")").get()), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(A \"b\")\n");
}

} // namespace vt::test
