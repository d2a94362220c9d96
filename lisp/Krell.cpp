/*
 * Creates and links the atoms that make up Lisp data, and sets up the interpreter around them. All
 * data shares the type Krell_Atom, whose atom_type tells which fields count; factories such as
 * MakeInt and cons take a blank atom from makeAtom and fill those in. Names pass through two
 * tables: internName keeps one Krell_Name per text for the whole program, while an interpreter's
 * symbolTable keeps one atom per upper-cased name. The list functions share elements instead of
 * copying them; listReverse and append relink the cells they are given, copyList makes new ones.
 */
#include "lisp/Krell.h"

#include "lisp/Collector.h"
#include "lisp/Exceptions.h"
#include "lisp/Process.h"
#include "platform/System.h"
#include "platform/text/Text.h"

#include <memory>
#include <unordered_map>

namespace vt {

// --- Names ----------------------------------------------------------------------

Krell_Name* internName(std::string_view text)
{
    // The table is never deleted, so a Krell_Name pointer stays valid until the program ends.
    // Holding the names by unique_ptr keeps their addresses fixed when the map rehashes. Keys are
    // case-sensitive here; callers that want "foo" and "FOO" to match must convert first.
    static auto* names = new std::unordered_map<std::string, std::unique_ptr<Krell_Name>>();
    std::string key(text);
    auto it = names->find(key);
    if (it != names->end())
        return it->second.get();
    auto name = std::make_unique<Krell_Name>();
    name->text = key;
    Krell_Name* raw = name.get();
    names->emplace(std::move(key), std::move(name));
    return raw;
}

// --- Atoms --------------------------------------------------------------------------

Krell_Atom::Krell_Atom() noexcept
{
    // Paired with atomGone in the destructor. Because the constructor itself reports, atoms made
    // by copy() and nil(), which bypass makeAtom, are reported too.
    KrellCollector::atomMade();
}

Krell_Atom::~Krell_Atom()
{
    KrellCollector::atomGone();
}

// Works as getter and setter in one: a Null `set` only reads, so this call cannot store Null. The
// result is a borrowed pointer, kept alive by the cell. cdr below does the same for the second
// half.
Krell_Atom* Krell_Atom::car(const Ref<Krell_Atom>& set)
{
    if (set)
        value_pair.atom[0] = set;
    return value_pair.atom[0].get();
}

Krell_Atom* Krell_Atom::cdr(const Ref<Krell_Atom>& set)
{
    if (set)
        value_pair.atom[1] = set;
    return value_pair.atom[1].get();
}

// In this family of accessors the letters apply from left to right, and a missing link gives Null
// instead of a crash. For the list (A B C), cdar takes the cdr and then its car, giving B, and
// cddar gives C; cadr is the cdr of the first element.
Krell_Atom* Krell_Atom::caar() const noexcept
{
    const Krell_Atom* a = getCar();
    return a ? a->getCar() : nullptr;
}

Krell_Atom* Krell_Atom::cddr() const noexcept
{
    const Krell_Atom* a = getCdr();
    return a ? a->getCdr() : nullptr;
}

Krell_Atom* Krell_Atom::caaar() const noexcept
{
    const Krell_Atom* a = caar();
    return a ? a->getCar() : nullptr;
}

Krell_Atom* Krell_Atom::cdddr() const noexcept
{
    const Krell_Atom* a = cddr();
    return a ? a->getCdr() : nullptr;
}

Krell_Atom* Krell_Atom::cadr() const noexcept
{
    const Krell_Atom* a = getCar();
    return a ? a->getCdr() : nullptr;
}

Krell_Atom* Krell_Atom::cdar() const noexcept
{
    const Krell_Atom* a = getCdr();
    return a ? a->getCar() : nullptr;
}

Krell_Atom* Krell_Atom::cddar() const noexcept
{
    const Krell_Atom* a = cddr();
    return a ? a->getCar() : nullptr;
}

// NIL itself counts as a list. A chain ending in any other atom, such as (1 . 2), or in Null does
// not.
bool Krell_Atom::listp() const noexcept
{
    const Krell_Atom* a = this;
    while (a && a->atom_type == ATOM_TYPE_PAIR)
        a = a->getCdr();
    return a && a->atom_type == ATOM_TYPE_NIL;
}

// A shallow copy: the new atom has its own fields but shares the car, cdr, callable and
// environment with this one. Relinking the copy leaves this atom alone, while changing a shared
// child shows in both.
Ref<Krell_Atom> Krell_Atom::copy() const
{
    Ref<Krell_Atom> a(new Krell_Atom());
    a->atom_type = atom_type;
    a->special_symbol = special_symbol;
    a->value_pair.atom[0] = value_pair.atom[0];
    a->value_pair.atom[1] = value_pair.atom[1];
    a->value_symbol = value_symbol;
    a->value_number = value_number;
    a->value_builtin = value_builtin;
    a->_environment = _environment;
    a->_name = _name;
    return a;
}

void Krell_Atom::Destroy() const
{
    debugOutput("Object sploded");
}

// A key found for a SYMBOL is remembered, so later calls skip the table. An atom of another type
// without a key is looked up again on each call.
Krell_Name* Krell_Atom::nameKey() const
{
    if (_name)
        return _name;
    Krell_Name* n = internName(value_symbol);
    if (atom_type == ATOM_TYPE_SYMBOL)
        _name = n;
    return n;
}

// A list handler takes precedence over an array handler; with neither, the result is Null. The
// argv entries are borrowed from `args`, which must outlive the call.
Ref<Krell_Atom> Krell_Builtin::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    if (_handler)
        return _handler(interpreter, args);
    if (!_arrayHandler)
        return nullptr;
    Krell_Atom* argv[kMaxArgs];
    int argc = 0;
    for (const Krell_Atom* a = args.get(); a && a->atom_type == Krell_Atom::ATOM_TYPE_PAIR;
         a = a->getCdr()) {
        // Arguments past kMaxArgs are counted but not stored. A handler can thus tell from argc
        // that it got too many, but must not read argv beyond kMaxArgs; the full list is passed as
        // well.
        if (argc < kMaxArgs)
            argv[argc] = a->getCar();
        ++argc;
    }
    return _arrayHandler(interpreter, argv, argc, args.get());
}

// --- The interpreter ------------------------------------------------------------------

static Krell_Atom* g_nil = nullptr;

Krell_Atom* Krell::nil() noexcept
{
    if (!g_nil) {
        // Made once and never released: every list of every interpreter ends in it.
        g_nil = new Krell_Atom();
        // This extra reference belongs to no Ref, so the count cannot fall to zero as Refs to NIL
        // come and go.
        g_nil->retain();
        g_nil->atom_type = Krell_Atom::ATOM_TYPE_NIL;
        g_nil->value_symbol = "NIL";
    }
    return g_nil;
}

// The current environment is left Null here, which is why addFunction calls ensureEnvironment
// before it binds anything.
Krell::Krell() : symbolTable(make<Krell_AtomMap>())
{
    nil();
}

Krell::~Krell() = default;

// The name matters only on the first call; after that the cache answers alone. A cache must
// therefore serve a single name and a single interpreter, whose symbolTable the atom comes from.
Krell_Atom* Krell::symbolNamed(Ref<Krell_Atom>& cache, const char* name)
{
    if (!cache)
        cache = makeSymbol(name);
    return cache.get();
}

void Krell::addFunction(const std::string& name, Ref<Krell_Callable> callable)
{
    ensureEnvironment();
    _environment->set(makeSymbol(name).get(), MakeCallable(std::move(callable)));
}

void Krell::stopProcess()
{
    throw Exception("SUSPEND only works in process mode");
}

Ref<Krell_Process> Krell::createProcess(Ref<Krell_Atom> expr, Ref<Krell_Environment> env)
{
    Ref<Krell_Process> p = Krell_Process::SpawnProcess(this);
    // When `env` is Null, the environment that SpawnProcess gave the process stays.
    if (env)
        p->_environment = Krell_Environment::Create(std::move(env));
    p->_expression = std::move(expr);
    return p;
}

// Fails on too many arguments as well as on none: (A) passes, while NIL and (A B) throw.
void Krell::throwExceptionIfNoArgs(const Krell_Atom* args)
{
    if (!args || args->atom_type != Krell_Atom::ATOM_TYPE_PAIR || !isNilAtom(args->getCdr()))
        throw Krell_ArgumentException();
}

// --- Making atoms ----------------------------------------------------------------------

Ref<Krell_Atom> Krell::makeAtom()
{
    return Ref<Krell_Atom>(new Krell_Atom());
}

// Two calls with "foo" give two distinct atoms that share the one Krell_Name "FOO". They match by
// name key but not by address, unlike the results of makeSymbol.
Ref<Krell_Atom> Krell::getGlobalSymbol(const std::string& name)
{
    Ref<Krell_Atom> a = makeAtom();
    a->atom_type = Krell_Atom::ATOM_TYPE_SYMBOL;
    a->value_symbol = toUpper(name);
    a->setNameKey(internName(a->value_symbol));
    return a;
}

Ref<Krell_Atom> Krell::MakeInt(int64_t value)
{
    Ref<Krell_Atom> a = makeAtom();
    a->atom_type = Krell_Atom::ATOM_TYPE_INTEGER;
    a->value_number = value;
    return a;
}

Ref<Krell_Atom> Krell::cons(Ref<Krell_Atom> car, Ref<Krell_Atom> cdr)
{
    Ref<Krell_Atom> a = makeAtom();
    a->atom_type = Krell_Atom::ATOM_TYPE_PAIR;
    a->value_pair.atom[0] = std::move(car);
    a->value_pair.atom[1] = std::move(cdr);
    return a;
}

Ref<Krell_Atom> Krell::MakeString(const std::string& text)
{
    Ref<Krell_Atom> a = makeAtom();
    a->atom_type = Krell_Atom::ATOM_TYPE_STRING;
    a->value_symbol = text;
    return a;
}

Ref<Krell_Atom> Krell::MakeBuiltin(Krell_Builtin::Handler handler)
{
    return MakeCallable(make<Krell_Builtin>(handler));
}

Ref<Krell_Atom> Krell::MakeCallable(Ref<Krell_Callable> callable)
{
    Ref<Krell_Atom> a = makeAtom();
    a->atom_type = Krell_Atom::ATOM_TYPE_BUILTIN;
    a->value_builtin = std::move(callable);
    return a;
}

// Upper-casing comes before the lookup, so "foo" and "Foo" give the same atom within one
// interpreter. Setting the name key at once spares nameKey its first lookup.
Ref<Krell_Atom> Krell::makeSymbol(const std::string& name)
{
    const std::string upper = toUpper(name);
    if (Krell_Atom* s = symbolTable->valueForKey(upper))
        return Ref<Krell_Atom>(s);
    Ref<Krell_Atom> s = makeAtom();
    s->atom_type = Krell_Atom::ATOM_TYPE_SYMBOL;
    s->value_symbol = upper;
    s->setNameKey(internName(upper));
    symbolTable->insert(upper, s);
    return s;
}

Ref<Krell_Atom> Krell::makeNil()
{
    return Ref<Krell_Atom>(nil());
}

Ref<Krell_Atom> Krell::makeBool(int flag)
{
    return flag ? Ref<Krell_Atom>(symbolNamed(_symT, "T")) : makeNil();
}

// A closure is a pair cell retyped as CLOSURE: its car holds the parameters, its cdr the body
// forms. Missing parts become NIL. The parameters may be NIL, one symbol or a pair; the elements
// of that list are not checked here.
Ref<Krell_Atom> Krell::makeClosure(Ref<Krell_Environment> env, Ref<Krell_Atom> params,
                                   Ref<Krell_Atom> body)
{
    if (!body)
        body = makeNil();
    if (!params)
        params = makeNil();
    if (!body->listp()) {
        writeLine("Body too short");
        throw Krell_SyntaxErrorException();
    }
    // Read before `params` is moved into the new cell, and used in both the check and the error.
    const uint8_t t = params->atom_type;
    if (t != Krell_Atom::ATOM_TYPE_NIL && t != Krell_Atom::ATOM_TYPE_SYMBOL &&
        t != Krell_Atom::ATOM_TYPE_PAIR) {
        writeLine("ATOM TYPE: " + intToText(t));
        throw Krell_UnexpectedTypeException(params->Object::toString(), Krell_Atom::ATOM_TYPE_PAIR,
                                            t, "");
    }
    Ref<Krell_Atom> c = cons(std::move(params), std::move(body));
    c->atom_type = Krell_Atom::ATOM_TYPE_CLOSURE;
    c->_environment = std::move(env);
    return c;
}

// --- Lists ---------------------------------------------------------------------------

Ref<Krell_Atom> Krell::copyList(const Krell_Atom* list)
{
    // Elements are shared and only the cells are new. Anything but NIL at the end is dropped: (1 2
    // . 3) is copied as (1 2).
    Ref<Krell_Atom> head = makeNil();
    Krell_Atom* last = nullptr;
    for (const Krell_Atom* a = list; a && a->atom_type == Krell_Atom::ATOM_TYPE_PAIR;
         a = a->getCdr()) {
        Ref<Krell_Atom> cell = cons(a->value_pair.atom[0], makeNil());
        // The raw pointer is taken before the move empties `cell`. Keeping the last cell at hand
        // lets each element be attached without walking the list again.
        Krell_Atom* raw = cell.get();
        if (last)
            last->value_pair.atom[1] = std::move(cell);
        else
            head = std::move(cell);
        last = raw;
    }
    return head;
}

// Anyone still holding the old first cell sees a list of one element afterwards, since that cell
// is now the last. A tail that is neither a pair nor NIL is lost.
Ref<Krell_Atom> Krell::listReverse(Ref<Krell_Atom> list)
{
    if (isNilAtom(list.get()) || list->atom_type != Krell_Atom::ATOM_TYPE_PAIR)
        return makeNil();
    Ref<Krell_Atom> prev = makeNil();
    Ref<Krell_Atom> cur = std::move(list);
    while (cur && cur->atom_type == Krell_Atom::ATOM_TYPE_PAIR) {
        // The link to the rest must be taken before it is overwritten, or the remaining cells
        // would be lost. For (1 2), the first round leaves prev as (1) and cur as (2); the second
        // gives (2 1).
        Ref<Krell_Atom> next = std::move(cur->value_pair.atom[1]);
        cur->value_pair.atom[1] = std::move(prev);
        prev = std::move(cur);
        cur = std::move(next);
    }
    return prev;
}

// Reverses, puts the item in front and reverses back: (1 2) with 3 goes through (2 1) and (3 2 1)
// to (1 2 3). Each call walks the whole list twice. The old cells are reused, so a list shared
// with others grows for them too.
Ref<Krell_Atom> Krell::append(Ref<Krell_Atom> list, Ref<Krell_Atom> item)
{
    Ref<Krell_Atom> reversed = listReverse(std::move(list));
    return listReverse(cons(std::move(item), std::move(reversed)));
}

Ref<Krell_Atom> Krell::createEnvironment(Ref<Krell_Atom> atom)
{
    return cons(std::move(atom), makeNil());
}

Ref<Krell_Atom> Krell::getEnvironmentValue(Krell_Environment& env, const Krell_Atom* symbol)
{
    return env.get(symbol);
}

void Krell::setEnvironmentValue(Krell_Environment& env, const Krell_Atom* symbol,
                                Ref<Krell_Atom> value)
{
    env.set(symbol, std::move(value));
}

std::string Krell::dumpEnvironment(const Krell_Atom* atom)
{
    printExpression(atom);
    return {};
}

// --- Keys -----------------------------------------------------------------------------

Ref<Krell_Atom> Krell::getExpressionKeys(const Krell_Atom* keyParams)
{
    // With the parameters (A 5), B, &REST, R the result is the pairs (A . 5) and (B . NIL); the
    // walk ends at &REST. A parameter without a default gets NIL, so the two cases cannot be told
    // apart from a default of NIL.
    Ref<Krell_Atom> result = makeNil();
    for (const Krell_Atom* s = keyParams; s && s->atom_type == Krell_Atom::ATOM_TYPE_PAIR;
         s = s->getCdr()) {
        Krell_Atom* param = s->getCar();
        if (!param || param->value_symbol == "&REST")
            break;
        Ref<Krell_Atom> key;
        if (param->atom_type == Krell_Atom::ATOM_TYPE_PAIR) {
            Krell_Atom* fallback = param->cdar();
            key = cons(Ref<Krell_Atom>(param->getCar()),
                       fallback ? Ref<Krell_Atom>(fallback) : makeNil());
        } else {
            key = cons(Ref<Krell_Atom>(param), makeNil());
        }
        result = append(std::move(result), std::move(key));
    }
    return result;
}

// Expects the shape getExpressionKeys returns, and skips entries without a car. The comparison is
// case-sensitive, so a name must be upper-cased to match a symbol made by makeSymbol.
bool Krell::listContainsValue(const Krell_Atom* keys, const std::string& name)
{
    for (const Krell_Atom* k = keys; k && k->atom_type == Krell_Atom::ATOM_TYPE_PAIR;
         k = k->getCdr()) {
        const Krell_Atom* key = k->getCar();
        const Krell_Atom* keyName = key ? key->getCar() : nullptr;
        if (keyName && keyName->value_symbol == name)
            return true;
    }
    return false;
}

} // namespace vt
