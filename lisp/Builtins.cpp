// The built-in functions and the global environment.
#include "lisp/Krell.h"

#include "lisp/Exceptions.h"
#include "platform/Random.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vt {

namespace {

using A = Krell_Atom;
using Argv = Krell_Atom* const*;

// Built-ins take their evaluated arguments as an array (see Krell_Callable):
// argc counts them all, argv holds at most Krell_Callable::kMaxArgs.

void requireCount(int argc, int n)
{
    if (argc != n)
        throw Krell_ArgumentException();
}

/// The argument list as a diagnostic line shows it: the list when the
/// caller has one, else the array.
std::string argumentListText(Argv argv, int argc, const Krell_Atom* list)
{
    if (list)
        return Krell::diagnosticText(list);
    // Consing from the last argument to the first keeps their order: for 1 2 it makes (2), then (1
    // 2).
    Ref<Krell_Atom> made = Krell::makeNil();
    for (int i = argc; i-- > 0;)
        made = Krell::cons(Ref<Krell_Atom>(argv[i]), std::move(made));
    return Krell::diagnosticText(made.get());
}

/// As requireCount, but first writes the argument list as a line.
void requireCountShowing(Argv argv, int argc, const Krell_Atom* list, int n)
{
    if (argc != n) {
        Krell::writeLine(argumentListText(argv, argc, list));
        throw Krell_ArgumentException();
    }
}

int64_t integer(const Krell_Atom* a)
{
    // Other types also have a value_number field, so the type must be tested before the field
    // means anything.
    if (a->atom_type != A::ATOM_TYPE_INTEGER)
        throw Krell_UnexpectedTypeException();
    return a->value_number;
}

const std::string& stringText(const Krell_Atom* a)
{
    if (a->atom_type != A::ATOM_TYPE_STRING)
        throw Krell_UnexpectedTypeException();
    return a->value_symbol;
}

/// The text PRINT and DEBUGLOG write: a string's text, a number, else the printed form.
std::string plainText(const Krell_Atom* a)
{
    if (a->atom_type == A::ATOM_TYPE_STRING)
        return a->value_symbol;
    if (a->atom_type == A::ATOM_TYPE_INTEGER)
        return intToText(a->value_number);
    return Krell::expressionToString(a);
}

bool oneNonNilArgument(Argv argv, int argc)
{
    // The count is tested first, so argv[0] is read only when it exists.
    return argc == 1 && argv[0]->atom_type != A::ATOM_TYPE_NIL;
}

// Integer arithmetic wraps like the machine's; division traps are refused.
int64_t wrapAdd(int64_t a, int64_t b)
{
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps: the largest integer
    // plus 1 gives the smallest.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
void requireDivisible(int64_t a, int64_t b)
{
    // The smallest integer divided by -1 would be 2^63, one more than int64_t can hold. The
    // remainder of that pair is undefined in C++ too, so MOD needs the same test.
    if (b == 0 || (b == -1 && a == std::numeric_limits<int64_t>::min()))
        throw Krell_ArgumentException();
}

/// An arithmetic result. Small numbers come from a table of shared atoms:
/// nothing changes an INTEGER atom, and Lisp compares numbers by value.
Ref<Krell_Atom> number(int64_t value)
{
    // The range includes kLow and excludes kHigh, which makes 1280 atoms: -256 sits at index 0 and
    // 1023 at index 1279, while 1024 gets a new atom. Code that changed an INTEGER atom in place
    // would change that number everywhere it is shared.
    constexpr int64_t kLow = -256;
    constexpr int64_t kHigh = 1024;
    static Krell_Atom** table = [] {
        auto** t = new Krell_Atom*[kHigh - kLow];
        // detach leaves the reference with the table, which is never freed, so these atoms live as
        // long as the program.
        for (int64_t v = kLow; v < kHigh; ++v)
            t[v - kLow] = Krell::MakeInt(v).detach();
        return t;
    }();
    if (value >= kLow && value < kHigh)
        return Ref<Krell_Atom>(table[value - kLow]);
    return Krell::MakeInt(value);
}

Ref<Krell_Atom> orNil(Krell_Atom* a)
{
    return a ? Ref<Krell_Atom>(a) : Krell::makeNil();
}

Ref<Krell_Atom> headOrTail(const Krell_Atom* x, int cell, const char* name)
{
    // Both NIL and the untyped atom that "()" reads as act as an empty list, so CAR and CDR of
    // either give NIL without an error. cell is the index into the pair, 0 for the car and 1 for
    // the cdr.
    if (x->atom_type == A::ATOM_TYPE_NIL || x->atom_type == 0)
        return Krell::makeNil();
    if (x->atom_type != A::ATOM_TYPE_PAIR)
        throw Krell_UnexpectedTypeException(name, A::ATOM_TYPE_PAIR, x->atom_type, "");
    return orNil(x->value_pair.atom[cell].get());
}

// --- The built-ins, in the order they are bound ----------------------------------------

Ref<Krell_Atom> builtinCar(Krell&, Argv argv, int argc, const Krell_Atom* list)
{
    requireCountShowing(argv, argc, list, 1);
    return headOrTail(argv[0], 0, "CAR");
}

Ref<Krell_Atom> builtinCdr(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return headOrTail(argv[0], 1, "CDR");
}

Ref<Krell_Atom> builtinCons(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return Krell::cons(Ref<Krell_Atom>(argv[0]), Ref<Krell_Atom>(argv[1]));
}

Ref<Krell_Atom> builtinNth(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    // The low 32 bits of the number count; the type is not tested.
    const int32_t index = static_cast<int32_t>(argv[0]->value_number);
    Krell_Atom* list = argv[1];
    // Counting starts at 0, so index 1 in (A B C) takes one cdr and gives B. A zero or negative
    // index skips the loop and gives the first element.
    for (int32_t i = 0; i < index; ++i) {
        if (list->atom_type != A::ATOM_TYPE_PAIR)
            return Krell::makeNil(); // past the end
        list = list->getCdr();
    }
    if (list->atom_type != A::ATOM_TYPE_PAIR)
        return Krell::makeNil();
    return orNil(list->getCar());
}

Ref<Krell_Atom> builtinAdd(Krell&, Argv argv, int argc, const Krell_Atom* list)
{
    requireCountShowing(argv, argc, list, 2);
    return number(wrapAdd(integer(argv[0]), integer(argv[1])));
}

Ref<Krell_Atom> builtinSubtract(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return number(wrapSub(integer(argv[0]), integer(argv[1])));
}

Ref<Krell_Atom> builtinMultiply(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return number(wrapMul(integer(argv[0]), integer(argv[1])));
}

Ref<Krell_Atom> builtinDivide(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    const int64_t a = integer(argv[0]);
    const int64_t b = integer(argv[1]);
    requireDivisible(a, b);
    // C++ division drops the fraction toward zero: -7 / 2 gives -3.
    return number(a / b);
}

Ref<Krell_Atom> builtinMod(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    const int64_t a = integer(argv[0]);
    const int64_t b = integer(argv[1]);
    requireDivisible(a, b);
    // The remainder takes the sign of the dividend: -7 MOD 2 gives -1, which fits the quotient -3
    // of the division above.
    return number(a % b);
}

Ref<Krell_Atom> builtinEqual(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    // Both arguments must be integers, as for < and >; other types throw here and are compared
    // with EQ? instead.
    return k.makeBool(integer(argv[0]) == integer(argv[1]));
}

Ref<Krell_Atom> builtinLess(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return k.makeBool(integer(argv[0]) < integer(argv[1]));
}

Ref<Krell_Atom> builtinGreater(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return k.makeBool(integer(argv[0]) > integer(argv[1]));
}

bool sameAtom(const Krell_Atom* a, const Krell_Atom* b)
{
    // Types must match before contents count, so the symbol ABC and the string "ABC" differ
    // although their texts are the same.
    if (a->atom_type != b->atom_type)
        return false;
    switch (a->atom_type) {
    case A::ATOM_TYPE_NIL:
        return true;
    case A::ATOM_TYPE_PAIR:
    case A::ATOM_TYPE_CLOSURE:
    case A::ATOM_TYPE_MACRO:
        // These are compared by identity: two separate calls of (CONS 1 2) give pairs that are not
        // equal, while a pair is equal to itself.
        return a == b;
    case A::ATOM_TYPE_SYMBOL:
    case A::ATOM_TYPE_STRING:
        return a->value_symbol == b->value_symbol;
    case A::ATOM_TYPE_INTEGER:
        return a->value_number == b->value_number;
    case A::ATOM_TYPE_BUILTIN:
        // The function object decides, so two atoms that hold the same object are equal.
        return a->value_builtin == b->value_builtin;
    default:
        return false; // untyped atoms are never equal
    }
}

Ref<Krell_Atom> builtinEq(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    return k.makeBool(sameAtom(argv[0], argv[1]));
}

Ref<Krell_Atom> builtinNilP(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return k.makeBool(argv[0]->atom_type == A::ATOM_TYPE_NIL);
}

Ref<Krell_Atom> builtinPairP(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return k.makeBool(argv[0]->atom_type == A::ATOM_TYPE_PAIR);
}

} // namespace

void Krell::splitApplyArguments(const Ref<Krell_Atom>& args, Ref<Krell_Atom>& function,
                                Ref<Krell_Atom>& list)
{
    // Splits (f (1 2)) into function = f and list = (1 2). Counting pairs first makes sure that
    // both cells exist before they are read.
    int argc = 0;
    for (const Krell_Atom* a = args.get(); a && a->atom_type == A::ATOM_TYPE_PAIR; a = a->getCdr())
        ++argc;
    requireCount(argc, 2);
    function = args->getCar();
    list = args->cdar();
    // NIL passes as a proper list, which is how a function is applied to no arguments. Both
    // outputs are already overwritten when this throws.
    if (!list->listp())
        throw Krell_SyntaxErrorException();
}

namespace {

// APPLY runs Lisp code, so it takes its arguments as a list it holds. The
// evaluator runs it on its own stack; this handler serves callers that call
// the built-in directly.
Ref<Krell_Atom> builtinApply(Krell& k, const Ref<Krell_Atom>& args)
{
    Ref<Krell_Atom> function, list;
    Krell::splitApplyArguments(args, function, list);
    // This runs the closure inside the handler call, so APPLY calls nested this way use the native
    // stack, unlike those that go through applyOnStack.
    return k.apply(function, list);
}

Ref<Krell_Atom> builtinListP(Krell& k, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return k.makeBool(argv[0]->listp());
}

Ref<Krell_Atom> builtinStringUpcase(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return Krell::MakeString(toUpper(stringText(argv[0])));
}

Ref<Krell_Atom> builtinStringDowncase(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    return Krell::MakeString(toLower(stringText(argv[0])));
}

Ref<Krell_Atom> builtinRand(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 2);
    // The low 32 bits of each bound count; the bounds may come in either order.
    const int32_t a = static_cast<int32_t>(integer(argv[0]));
    const int32_t b = static_cast<int32_t>(integer(argv[1]));
    // Sorting the bounds makes (RAND 5 1) ask for the same range as (RAND 1 5).
    return number(randomInt(std::min(a, b), std::max(a, b)));
}

Ref<Krell_Atom> builtinMillisecs(Krell&, Argv, int, const Krell_Atom*)
{
    // The argument count is not tested, so arguments have no effect. The value goes straight to
    // MakeInt without trying the table of small numbers.
    return Krell::MakeInt(static_cast<int64_t>(millis()));
}

Ref<Krell_Atom> builtinParseInteger(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    requireCount(argc, 1);
    const Krell_Atom* x = argv[0];
    // NIL must be caught before the text test, so that NIL in gives NIL out instead of a number.
    if (x->atom_type == A::ATOM_TYPE_NIL)
        return Krell::makeNil();
    // Strings and symbols keep their text in value_symbol; any remaining type is parsed as an
    // empty text.
    const bool hasText = x->atom_type == A::ATOM_TYPE_STRING || x->atom_type == A::ATOM_TYPE_SYMBOL;
    return number(textToInt(hasText ? x->value_symbol : std::string()));
}

Ref<Krell_Atom> builtinDebugLog(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    if (!oneNonNilArgument(argv, argc))
        throw Krell_ArgumentException();
    debugOutput(plainText(argv[0]));
    // Handing back the argument lets a call be wrapped around any non-NIL expression without
    // changing its value.
    return Ref<Krell_Atom>(argv[0]);
}

Ref<Krell_Atom> builtinPrint(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    // Where DEBUGLOG throws, PRINT writes nothing for NIL or a wrong argument count; its result is
    // NIL either way.
    if (oneNonNilArgument(argv, argc))
        Krell::writeLine(plainText(argv[0]));
    return Krell::makeNil();
}

Ref<Krell_Atom> builtinPrintExpression(Krell&, Argv argv, int argc, const Krell_Atom*)
{
    if (!oneNonNilArgument(argv, argc))
        throw Krell_ArgumentException();
    Krell::printExpression(argv[0]);
    return Krell::makeNil();
}

Ref<Krell_Atom> arrayBuiltin(Krell_Callable::ArrayHandler handler)
{
    return Krell::MakeCallable(make<Krell_Builtin>(handler));
}

} // namespace

void Krell::initializeEnvironment()
{
    // An entry without a handler marks the built-in that takes its arguments as a list; APPLY is
    // the only one.
    static const struct
    {
        const char* name;
        Krell_Callable::ArrayHandler handler;
    } builtins[] = {
        {"CAR", builtinCar},
        {"CDR", builtinCdr},
        {"CONS", builtinCons},
        {"NTH", builtinNth},
        {"+", builtinAdd},
        {"-", builtinSubtract},
        {"*", builtinMultiply},
        {"/", builtinDivide},
        {"MOD", builtinMod},
        {"=", builtinEqual},
        {"<", builtinLess},
        {">", builtinGreater},
        {"EQ?", builtinEq},
        {"NIL?", builtinNilP},
        {"PAIR?", builtinPairP},
        {"APPLY", nullptr},
        {"LISTP", builtinListP},
        {"STRING-UPCASE", builtinStringUpcase},
        {"STRING-DOWNCASE", builtinStringDowncase},
        {"RAND", builtinRand},
        {"MILLISECS", builtinMillisecs},
        {"PARSE-INTEGER", builtinParseInteger},
        {"DEBUGLOG", builtinDebugLog},
        {"PRINT", builtinPrint},
        {"PRINT-EXPRESSION", builtinPrintExpression},
    };
    number(0); // the table of small numbers exists from here on
    // Without a parent, this environment is the root that lookups fall back to. It replaces the
    // current one, so everything below is bound in it.
    _environment = Krell_Environment::Create(nullptr);
    for (const auto& b : builtins) {
        Ref<Krell_Atom> fn = b.handler ? arrayBuiltin(b.handler) : MakeBuiltin(builtinApply);
        // The mark makes callWithList send APPLY to applyOnStack instead of calling builtinApply.
        // It also lets applyOnStack recognize an APPLY that is itself being applied.
        if (!b.handler)
            fn->value_builtin->markRunsOnEvaluatorStack();
        _environment->set(makeSymbol(b.name).get(), std::move(fn));
    }
    // T is bound to its own symbol, so looking it up gives T again; the parameter markers below
    // are bound in the same way.
    _environment->set(makeSymbol("T").get(), makeSymbol("T"));
    _environment->set(makeSymbol("NIL").get(), makeNil());
    for (const char* marker : {"&REST", "&OPTIONAL", "&KEY"})
        _environment->set(makeSymbol(marker).get(), makeSymbol(marker));
    // The library is loaded last, so its forms find the built-ins and constants already bound.
    loadFile(_environment, "incbin::site-lisp/library.lisp");
}

} // namespace vt
