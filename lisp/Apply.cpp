// The call machinery: built-in calls, closure calls and their parameter
// binding, and APPLY, which runs a closure's body on the evaluator's stack.
// The step machine that reaches these is in Evaluator.cpp.
#include "lisp/Krell.h"

#include "lisp/Exceptions.h"
#include "platform/System.h"

namespace vt {

namespace {

using A = Krell_Atom;

// Turns an empty cell into the NIL atom for places that need an atom. This form adds a reference
// to an atom someone else holds; the next one passes on the reference it is given.
Ref<Krell_Atom> orNil(Krell_Atom* a)
{
    return a ? Ref<Krell_Atom>(a) : Krell::makeNil();
}

Ref<Krell_Atom> orNil(Ref<Krell_Atom> a)
{
    return a ? std::move(a) : Krell::makeNil();
}

} // namespace

// --- Applying ------------------------------------------------------------------------------

bool Krell::doApply()
{
    // Either call returns true when _result holds the value, and false when _expression holds the
    // form to evaluate next. Any other operator type, a macro included, is refused, and an empty
    // operator counts as type 0.
    Krell_StackFrame& f = _frames.back();
    Krell_Atom* op = f._op.get();
    const uint8_t type = op ? op->atom_type : 0;
    if (type == A::ATOM_TYPE_BUILTIN) {
        // The operator is moved out and the base copied first, because pop_back destroys the frame
        // that f refers to.
        Ref<Krell_Atom> fn = std::move(f._op);
        const uint32_t base = f._argBase;
        _frames.pop_back(); // its arguments stay on the value stack for the call
        return callBuiltin(std::move(fn), base);
    }
    if (type == A::ATOM_TYPE_CLOSURE)
        return bindCurrentArguments();
    throw Krell_UnexpectedTypeException(op ? op->value_symbol : std::string(), A::ATOM_TYPE_CLOSURE,
                                        type, "");
}

// Calls a built-in whose arguments are the values from base up. An array handler reads them
// without a list being built; a halted call, a missing handler or more than kMaxArgs arguments
// take the list path. Whichever way the call ends, the values from base up are dropped.
bool Krell::callBuiltin(Ref<Krell_Atom> op, uint32_t base)
{
    Krell_Callable* callable = op->value_builtin.get();
    Krell_Callable::ArrayHandler handler = callable ? callable->arrayHandler() : nullptr;
    const int argc = static_cast<int>(_values.size() - base);
    if (_haltSteps || !callable || !handler || argc > Krell_Callable::kMaxArgs) {
        Ref<Krell_Atom> args = valuesToList(base);
        _values.resize(base);
        if (_haltSteps || !callable) {
            // The call is the next step's, as (op . args) with the values in place.
            _expression = cons(std::move(op), std::move(args));
            return false;
        }
        return callWithList(std::move(op), std::move(args));
    }
    // The pointers are borrowed: _values keeps its references until the handler is done. They
    // point to the atoms and not into _values, so they stay good even if that stack has to grow
    // during the call.
    Krell_Atom* argv[Krell_Callable::kMaxArgs];
    for (int i = 0; i < argc; ++i)
        argv[i] = _values[base + i].get();
    try {
        Ref<Krell_Atom> r = handler(*this, argv, argc, nullptr);
        _calledInStep = true;
        _result = r ? std::move(r) : makeNil();
    } catch (...) {
        // A failed call is put back as (op . args), the same form a halted call gets. For (CAR 1
        // 2), which has one argument too many, _expression becomes the CAR atom consed onto the
        // list (1 2).
        Ref<Krell_Atom> args = valuesToList(base);
        _values.resize(base);
        _expression = cons(std::move(op), std::move(args));
        throw;
    }
    _values.resize(base);
    return true;
}

bool Krell::callWithList(Ref<Krell_Atom> op, Ref<Krell_Atom> args)
{
    Krell_Callable& callable = *op->value_builtin;
    try {
        // applyOnStack gets its own reference to args, which leaves this one for the catch block.
        // op is held until the end as well, since callable is only a reference to the object it
        // owns.
        if (callable.runsOnEvaluatorStack())
            return applyOnStack(args);
        _result = orNil(callCallable(callable, args));
    } catch (...) {
        // Leave the state the failing step would have had.
        _expression = cons(std::move(op), std::move(args));
        throw;
    }
    return true;
}

Ref<Krell_Atom> Krell::callCallable(Krell_Callable& callable, const Ref<Krell_Atom>& args)
{
    Ref<Krell_Atom> r = callable.call(*this, args);
    // Set after the call returns, so a call that throws leaves the flag as it was.
    _calledInStep = true;
    return r;
}

// The built-in APPLY: a closure's body runs on this stack, a step at a time,
// in a frame whose parameters are already bound, so APPLY recursion is
// bounded by memory like any call and a process's budget is tested between
// its steps.
bool Krell::applyOnStack(Ref<Krell_Atom> args)
{
    Ref<Krell_Atom> function, list;
    splitApplyArguments(args, function, list);
    // (apply apply (list f l)) applies f to l.
    while (function && function->atom_type == A::ATOM_TYPE_BUILTIN && function->value_builtin &&
           function->value_builtin->runsOnEvaluatorStack()) {
        // With (apply apply (list f l)) the first split gives function = APPLY and list = (f l);
        // this one gives function = f and list = l. inner keeps the old list alive while both
        // outputs are overwritten.
        Ref<Krell_Atom> inner = std::move(list);
        splitApplyArguments(inner, function, list);
    }
    const uint8_t type = function ? function->atom_type : 0;
    if (type == A::ATOM_TYPE_BUILTIN) {
        // A built-in has no Lisp body to step through, so it is called at once and its result is
        // final.
        _result =
            orNil(function->value_builtin ? callCallable(*function->value_builtin, list) : nullptr);
        return true;
    }
    if (type != A::ATOM_TYPE_CLOSURE)
        throw Krell_UnexpectedTypeException("APPLY", A::ATOM_TYPE_CLOSURE, type, "");
    // Binding comes before the push: when the arguments do not fit, it throws with the frame stack
    // unchanged.
    Ref<Krell_Environment> env = bindApplyArguments(function.get(), list);
    Krell_Atom* body = function->getCdr();
    pushFrame(Krell_StackFrame::CALL, function, nullptr);
    Krell_StackFrame& f = _frames.back();
    // _op keeps the closure alive, and with it the body that _body only borrows. A body that is
    // set also tells bindCurrentArguments that the parameters are bound.
    f._op = function;
    f._environment = env;
    f._body = body;
    _environment = std::move(env);
    return moveToNextExpression();
}

bool Krell::bindCurrentArguments()
{
    if (_frames.empty())
        throw Krell_NullStackException();
    Krell_StackFrame& f = _frames.back();
    // The parameters were bound on an earlier visit, so only the next body form is due.
    if (f._body)
        return moveToNextExpression();
    Krell_Atom* op = f._op.get();
    // Dynamic scope: the parent is the environment current when the frame was
    // pushed, the caller's.
    Ref<Krell_Environment> env = Krell_Environment::Create(f._environment);
    _environment = env;
    f._environment = std::move(env);
    f._body = op->getCdr();
    // _datum holds arguments that already form a list; otherwise they lie on the value stack from
    // _argBase up.
    if (f._datum)
        bindFromList(*f._environment, op->getCar(), f._datum.get());
    else
        bindFromValues(*f._environment, op->getCar(), f._argBase);
    f._environment->absorbUnsharedParents();
    f._datum = nullptr;
    // bindFromValues moves values out but leaves their emptied slots, which are dropped here.
    if (_values.size() > f._argBase)
        _values.resize(f._argBase);
    return moveToNextExpression();
}

// Advances the top frame by one body form. For a body (a b), the first visit stores (b) in _body
// and a in _expression; the second pops the frame and stores b. Returns true only for a body
// without forms, whose value is ready at once.
bool Krell::moveToNextExpression()
{
    if (_frames.empty())
        throw Krell_NullStackException();
    Krell_StackFrame& f = _frames.back();
    // Evaluating the previous form may have left another environment current, and the next form
    // must see this call's bindings.
    if (_environment != f._environment)
        _environment = f._environment;
    Krell_Atom* body = f._body;
    if (!body || body->atom_type != A::ATOM_TYPE_PAIR) {
        popFrame(); // an empty body gives NIL
        _result = makeNil();
        return true;
    }
    Krell_Atom* rest = body->getCdr();
    if (rest->atom_type == A::ATOM_TYPE_PAIR) {
        f._body = rest;
        _expression = body->getCar();
        return false;
    }
    // The reference is taken before popFrame, because the frame may be the last holder of the
    // closure that owns this form. With the frame gone before the form runs, a tail-recursive loop
    // does not pile up frames.
    Ref<Krell_Atom> last(body->getCar());
    popFrame(); // the last form runs in tail position
    _expression = std::move(last);
    return false;
}

// --- Parameters ------------------------------------------------------------------------------

namespace {

Krell_Name* restMarker()
{
    // A text has one record, which is never freed, so the marker is looked up once and then
    // compared by pointer.
    static Krell_Name* const name = internName("&REST");
    return name;
}

Krell_Name* keyMarker()
{
    static Krell_Name* const name = internName("&KEY");
    return name;
}

} // namespace

// Binds parameters straight from the value stack, building a list only where one is needed. For (A
// . R) and the values 1 2 3, A takes 1, then the walk reaches the symbol R, which takes (2 3).
void Krell::bindFromValues(Krell_Environment& env, Krell_Atom* p, uint32_t base)
{
    uint32_t next = base;
    const uint32_t end = static_cast<uint32_t>(_values.size());
    for (;;) {
        if (p->atom_type == A::ATOM_TYPE_SYMBOL) {
            env.bind(p->nameKey(), valuesToList(next)); // the rest of the arguments
            next = end;
            break;
        }
        Krell_Atom* first = p->getCar();
        // NIL as a parameter list has an empty pair, so the walk ends here and any argument still
        // left is one too many.
        if (!first)
            break;
        Krell_Name* name = first->nameKey();
        if (name == restMarker() || name == keyMarker()) {
            // From a marker on, the list version takes over. For (A &REST R) and 1 2 3, A is
            // already 1, and bindFromList gets (&REST R) with (2 3).
            Ref<Krell_Atom> rest = valuesToList(next);
            next = end;
            bindFromList(env, p, rest.get());
            return;
        }
        if (next == end)
            throw Krell_ArgumentException(); // too few arguments
        env.bind(name, std::move(_values[next++]));
        p = p->getCdr();
        if (isNilAtom(p))
            break;
    }
    if (next != end)
        throw Krell_ArgumentException(); // too many arguments
}

void Krell::bindFromList(Krell_Environment& env, Krell_Atom* p, Krell_Atom* args)
{
    Krell_Atom* a = args;
    for (;;) {
        if (p->atom_type == A::ATOM_TYPE_SYMBOL) {
            env.bind(p->nameKey(), orNil(a)); // the list itself, not copied
            a = nullptr;
            break;
        }
        Krell_Atom* first = p->getCar();
        if (!first)
            break;
        Krell_Name* name = first->nameKey();
        if (name == restMarker()) {
            Krell_Atom* more = p->getCdr();
            // Exactly one name must follow the marker: (&REST R) passes, while (&REST) and (&REST
            // R S) throw.
            if (!more || more->atom_type != A::ATOM_TYPE_PAIR || !isNilAtom(more->getCdr()))
                throw Krell_ArgumentException();
            env.bind(more->getCar()->nameKey(), copyList(a));
            a = nullptr;
            break;
        }
        if (name == keyMarker()) {
            bindKeys(env, p->getCdr(), a);
            a = nullptr;
            break;
        }
        if (isNilAtom(a))
            throw Krell_ArgumentException(); // too few arguments
        env.bind(name, orNil(a->getCar()));
        p = p->getCdr();
        a = a->getCdr();
        if (isNilAtom(p))
            break;
    }
    if (!isNilAtom(a))
        throw Krell_ArgumentException(); // too many arguments
}

// Defaults are bound first and matching arguments then replace them. With keys SIZE and COLOR, the
// arguments (:SIZE 3 X :COLOR) set SIZE to 3, pass over X and set COLOR to NIL, as no value
// follows it. When a key is repeated, the last value stands.
void Krell::bindKeys(Krell_Environment& env, Krell_Atom* keyParams, Krell_Atom* args)
{
    Ref<Krell_Atom> keys = getExpressionKeys(keyParams);
    for (Krell_Atom* k = keys.get(); k->atom_type == A::ATOM_TYPE_PAIR; k = k->getCdr())
        env.bind(k->getCar()->getCar()->nameKey(), orNil(k->getCar()->getCdr()));
    Krell_Atom* a = args;
    while (a && a->atom_type == A::ATOM_TYPE_PAIR) {
        Krell_Atom* arg = a->getCar();
        if (arg && arg->atom_type == A::ATOM_TYPE_SYMBOL) {
            // Colons are removed wherever they stand, so :SIZE and SIZE name the same key.
            std::string stripped;
            for (char c : arg->value_symbol)
                if (c != ':')
                    stripped += c;
            if (listContainsValue(keys.get(), stripped)) {
                Krell_Atom* valueCell = a->getCdr();
                const bool hasValue = valueCell && valueCell->atom_type == A::ATOM_TYPE_PAIR;
                env.set(makeSymbol(stripped).get(),
                        hasValue ? orNil(valueCell->getCar()) : makeNil());
                // The value cell is skipped along with its key, so a value that looks like a key
                // is not taken for one.
                a = hasValue ? valueCell->getCdr() : nullptr;
                continue;
            }
        }
        a = a->getCdr();
    }
}

// --- apply ---------------------------------------------------------------------------------

Ref<Krell_Atom> Krell::apply(const Ref<Krell_Atom>& function, const Ref<Krell_Atom>& args)
{
    // Runs the body to its end before returning, unlike applyOnStack, which leaves it to later
    // steps. The result is Null for a closure without body forms, so a caller that needs an atom
    // must turn it into NIL.
    const uint8_t type = function ? function->atom_type : 0;
    if (type == A::ATOM_TYPE_BUILTIN)
        return function->value_builtin ? function->value_builtin->call(*this, args) : nullptr;
    if (type != A::ATOM_TYPE_CLOSURE)
        throw Krell_UnexpectedTypeException("APPLY", A::ATOM_TYPE_CLOSURE, type, "");
    Ref<Krell_Environment> env = bindApplyArguments(function.get(), args);
    Ref<Krell_Atom> result;
    for (Krell_Atom* form = function->getCdr(); form && form->atom_type == A::ATOM_TYPE_PAIR;
         form = form->getCdr())
        result = evaluateExpression(Ref<Krell_Atom>(form->getCar()), env);
    return result;
}

Ref<Krell_Environment> Krell::bindApplyArguments(Krell_Atom* function, const Ref<Krell_Atom>& args)
{
    // Unlike an ordinary call, the parent is the environment stored in the closure.
    Ref<Krell_Environment> env = Krell_Environment::Create(function->_environment);
    Krell_Atom* params = function->getCar();
    // Diagnostic lines: a value past kDiagnosticLength shows cut (the
    // binding takes it whole), so a call on a huge list writes a short line.
    writeLine("Starting ---");
    writeLine("argNames : " + diagnosticText(params));
    writeLine("args     : " + diagnosticText(args.get()));
    writeLine("Looping ---");
    Krell_Atom* p = params;
    Krell_Atom* a = args.get();
    // p and a are captured by reference, so the lines show the parameters and arguments still
    // unmatched at the point of failure. It always throws, which is why the code after a call to
    // it can rely on the test that led there.
    auto fail = [&] {
        writeLine("argNames : " + diagnosticText(p));
        writeLine("args     : " + diagnosticText(orNil(a).get()));
        throw Krell_ArgumentException();
    };
    while (!isNilAtom(p)) {
        if (p->atom_type == A::ATOM_TYPE_SYMBOL) {
            // A symbol in place of a pair takes all that is left: (A . R) with (1 2 3) gives A = 1
            // and R = (2 3), the list's own cells.
            env->bind(p->nameKey(), orNil(a));
            a = nullptr;
            break;
        }
        if (p->atom_type != A::ATOM_TYPE_PAIR)
            break;
        if (isNilAtom(a))
            fail();
        env->bind(p->getCar()->nameKey(), orNil(a->getCar()));
        p = p->getCdr();
        a = a->getCdr();
    }
    if (!isNilAtom(a))
        fail();
    return env;
}

} // namespace vt
