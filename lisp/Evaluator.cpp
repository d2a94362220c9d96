// The evaluator: the step machine, special forms, returning values to
// frames, macros. Calling (built-ins, closures, parameter binding, apply) is
// in Apply.cpp.
//
// A step evaluates _expression. A constant or a symbol gives a value at once;
// a form either gives a value (QUOTE, LAMBDA, definitions) or pushes a frame
// and names the next expression to evaluate. A value goes to the top frame
// (doReturn), which stores it and names its next expression, or, once its
// arguments are complete, calls the operator (doApply). The last form of a
// body, an IF branch, a macro's expansion and the body of WHEN and UNLESS are
// evaluated after their frame is popped: tail calls do not grow the stack.
#include "lisp/Krell.h"

#include "lisp/Collector.h"
#include "lisp/Exceptions.h"
#include "lisp/Watchdog.h"
#include "platform/System.h"

namespace vt {

namespace {

using A = Krell_Atom;

/// Elements of a list, counted up to `limit` + 1.
int countElements(const Krell_Atom* list, int limit)
{
    int n = 0;
    for (const Krell_Atom* a = list; a && a->atom_type == A::ATOM_TYPE_PAIR && n <= limit;
         a = a->getCdr())
        ++n;
    return n;
}

/// The element at `index`, or Null when the list is shorter.
Krell_Atom* elementAt(const Krell_Atom* list, int index)
{
    const Krell_Atom* a = list;
    for (; index > 0 && a && a->atom_type == A::ATOM_TYPE_PAIR; --index)
        a = a->getCdr();
    return a && a->atom_type == A::ATOM_TYPE_PAIR ? a->getCar() : nullptr;
}

Ref<Krell_Atom> orNil(Krell_Atom* a)
{
    return a ? Ref<Krell_Atom>(a) : Krell::makeNil();
}

Ref<Krell_Atom> orNil(Ref<Krell_Atom> a)
{
    return a ? std::move(a) : Krell::makeNil();
}

struct StepScope
{
    explicit StepScope(int& depth) : _depth(depth)
    {
        ++_depth;
        KrellCollector::enterStep();
    }
    ~StepScope()
    {
        --_depth;
        KrellCollector::leaveStep();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
    int& _depth;
};

} // namespace

// --- Driving -------------------------------------------------------------------------

void Krell::ensureEnvironment()
{
    if (!_environment)
        _environment = Krell_Environment::Create(nullptr);
}

bool Krell::evaluateCurrentExpression()
{
    if (_stepDepth == 0)
        KrellCollector::collectIfDue();
    // Each step running inside another's holds C++ stack (a built-in that
    // fires an event whose handler fires it again).
    if (KrellCollector::stepsRunning() >= kNestingLimit)
        Krell_Watchdog::raise(Krell_LimitException::nesting(kNestingLimit));
    StepScope scope(_stepDepth);
    ensureEnvironment();
    _calledInStep = false;
    bool haveValue = evaluateHead();
    for (;;) {
        if (haveValue) {
            if (_frames.empty())
                return true;
            haveValue = doReturn();
            continue;
        }
        // The next expression is named. A form needs a step of its own; a
        // constant or a symbol is taken now unless the process must stop, or
        // a built-in has run in this step of a budgeted slice (it may have
        // taken time, which the budget must see before the next form).
        Krell_Atom* e = _expression.get();
        if (_haltSteps || !e || (_endStepAfterCall && _calledInStep))
            return false;
        if (e->atom_type == A::ATOM_TYPE_PAIR) {
            if (!trySimpleCall(e))
                return false;
            haveValue = true;
        } else if (e->atom_type == A::ATOM_TYPE_SYMBOL) {
            haveValue = evaluateSymbol(e);
        } else {
            _result = _expression;
            haveValue = true;
        }
    }
}

Ref<Krell_Atom> Krell::runToCompletion()
{
    // The first evaluation under a watchdog owns it; one nested in it, of
    // any interpreter, charges the same.
    Krell_Watchdog::Scope watch(_limits.steps, _limits.milliseconds);
    if (!Krell_Watchdog::underWay()) {
        while (!evaluateCurrentExpression()) {
        }
        return _result;
    }
    // Steps as well as time: the watchdog holds on a clock that stands still.
    do {
        Krell_Watchdog::charge(1);
    } while (!evaluateCurrentExpression());
    return _result;
}

bool Krell::stepUnderWay() noexcept
{
    return KrellCollector::stepsRunning() > 0;
}

// On the stack as it stands. Stopped by a limit, the evaluation leaves it,
// so that the interpreter can go on with the next one.
Ref<Krell_Atom> Krell::evaluateOnStack(Ref<Krell_Atom> expr, Ref<Krell_Environment> env)
{
    const size_t frames = _frames.size();
    const size_t values = _values.size();
    Ref<Krell_Environment> before = _environment;
    if (env)
        _environment = std::move(env);
    _expression = std::move(expr);
    try {
        return runToCompletion();
    } catch (const Krell_LimitException&) {
        if (_frames.size() > frames)
            _frames.erase(_frames.begin() + static_cast<ptrdiff_t>(frames), _frames.end());
        if (_values.size() > values)
            _values.resize(values);
        _expression = nullptr;
        _environment = std::move(before);
        throw;
    }
}

Ref<Krell_Atom> Krell::evaluateExpression(Ref<Krell_Atom> expr, Ref<Krell_Environment> env)
{
    if (!evaluationUnderWay())
        return evaluateOnStack(std::move(expr), std::move(env));
    // An evaluation of this interpreter is under way (this call comes from one
    // of its steps, or the process is between slices): set it aside, run the
    // new one on an empty stack, and put the old one back as it was.
    struct SetAside
    {
        Krell& k;
        std::vector<Krell_StackFrame> frames;
        std::vector<Ref<Krell_Atom>> values;
        Ref<Krell_Atom> expression;
        Ref<Krell_Atom> result;
        Ref<Krell_Environment> environment;
        ~SetAside()
        {
            k._frames = std::move(frames);
            k._values = std::move(values);
            k._expression = std::move(expression);
            k._result = std::move(result);
            k._environment = std::move(environment);
        }
    } saved{*this,
            std::move(_frames),
            std::move(_values),
            std::move(_expression),
            std::move(_result),
            _environment};
    _frames.clear();
    _values.clear();
    if (env)
        _environment = std::move(env);
    _expression = std::move(expr);
    return runToCompletion();
}

Ref<Krell_Atom> Krell::evaluateIn(Ref<Krell_Atom> expr, Ref<Krell_Environment> env)
{
    struct PutBack
    {
        Krell& k;
        Ref<Krell_Environment> environment;
        ~PutBack() { k._environment = std::move(environment); }
    } saved{*this, _environment};
    return evaluateExpression(std::move(expr), std::move(env));
}

void Krell::reset()
{
    _result = nullptr;
    _frames.clear();
    _values.clear();
    _expression = nullptr;
    // Asked for after every entity script: a pass each time would walk all
    // that the scripts keep, again and again.
    KrellCollector::collectIfDue();
}

// --- One step ----------------------------------------------------------------------------

bool Krell::evaluateHead()
{
    Krell_Atom* e = _expression.get();
    if (!e)
        throw Krell_NullStackException();
    switch (e->atom_type) {
    case A::ATOM_TYPE_SYMBOL:
        return evaluateSymbol(e);
    case A::ATOM_TYPE_PAIR:
        return evaluateForm(e);
    default:
        _result = _expression;
        return true;
    }
}

bool Krell::evaluateSymbol(Krell_Atom* symbol)
{
    Krell_Name* name = symbol->nameKey();
    Krell_Atom* value = _environment->lookup(name);
    if (!value) {
        // A keyword evaluates to itself: the first lookup binds it so.
        if (symbol->value_symbol.empty() || symbol->value_symbol[0] != ':')
            throw Krell_UnboundSymbolException(symbol->value_symbol);
        _environment->bind(name, Ref<Krell_Atom>(symbol));
        value = symbol;
    }
    _result = value;
    return true;
}

bool Krell::evaluateForm(Krell_Atom* form)
{
    if (!_haltSteps && trySimpleCall(form))
        return true;
    if (!form->listp())
        throw Krell_SyntaxErrorException();
    Krell_Atom* op = form->getCar();
    Krell_Atom* args = form->getCdr();
    if (op->atom_type == A::ATOM_TYPE_SYMBOL) {
        switch (op->special_symbol) {
        case A::SYMBOL_QUOTE:
        case A::SYMBOL_DEFINE:
        case A::SYMBOL_DEFUN:
        case A::SYMBOL_PROGN:
        case A::SYMBOL_LAMBDA:
        case A::SYMBOL_IF:
        case A::SYMBOL_WHEN:
        case A::SYMBOL_UNLESS:
        case A::SYMBOL_DEFMACRO:
        case A::SYMBOL_SUSPEND:
            return specialForm(op, args);
        default:
            break; // SETQ and plain symbols: an ordinary call
        }
    } else if (op->atom_type == A::ATOM_TYPE_BUILTIN) {
        // A built-in in operator position (from a macro's expansion, or a
        // call deferred to this step) gets its argument expressions as they
        // stand.
        if (op->value_builtin && op->value_builtin->runsOnEvaluatorStack())
            return applyOnStack(Ref<Krell_Atom>(args));
        _result = orNil(op->value_builtin ? callCallable(*op->value_builtin, Ref<Krell_Atom>(args))
                                          : nullptr);
        return true;
    }
    pushFrame(Krell_StackFrame::CALL, _expression, args);
    _expression = op;
    return false;
}

// A call of a built-in whose arguments are all constants or symbols is the
// most common form. It is evaluated here, within the step, without a frame:
// the steps it saves are ones where nothing can pause. Should a lookup or the
// built-in fail, the state is made what the step machine would have left.
bool Krell::trySimpleCall(Krell_Atom* form)
{
    Krell_Atom* op = form->getCar();
    if (op->atom_type != A::ATOM_TYPE_SYMBOL ||
        (op->special_symbol != 0 && op->special_symbol != A::SYMBOL_SETQ))
        return false;
    int count = 0;
    Krell_Atom* cell = form->getCdr();
    for (; cell->atom_type == A::ATOM_TYPE_PAIR; cell = cell->getCdr(), ++count)
        if (cell->getCar()->atom_type == A::ATOM_TYPE_PAIR)
            return false;
    if (cell->atom_type != A::ATOM_TYPE_NIL || count > Krell_Callable::kMaxArgs)
        return false; // improper lists and long calls take the general path
    Krell_Atom* fn = _environment->lookup(op->nameKey());
    if (!fn || fn->atom_type != A::ATOM_TYPE_BUILTIN || !fn->value_builtin ||
        fn->value_builtin->runsOnEvaluatorStack())
        return false; // APPLY continues on the stack: the general path gives it a frame

    Krell_Atom* argv[Krell_Callable::kMaxArgs];
    int argc = 0;
    for (cell = form->getCdr(); cell->atom_type == A::ATOM_TYPE_PAIR; cell = cell->getCdr()) {
        Krell_Atom* x = cell->getCar();
        Krell_Atom* v = x;
        if (x->atom_type == A::ATOM_TYPE_SYMBOL) {
            v = _environment->lookup(x->nameKey());
            if (!v) {
                if (x->value_symbol.empty() || x->value_symbol[0] != ':')
                    failSimpleArgument(form, fn, argv, argc, cell);
                _environment->bind(x->nameKey(), Ref<Krell_Atom>(x));
                v = x;
            }
        }
        argv[argc++] = v;
    }

    Krell_Callable* callable = fn->value_builtin.get();
    if (Krell_Callable::ArrayHandler handler = callable->arrayHandler()) {
        // The arguments stay bound or in the form while the handler runs: it
        // runs no Lisp code.
        try {
            Ref<Krell_Atom> r = handler(*this, argv, argc, nullptr);
            _calledInStep = true;
            _result = r ? std::move(r) : makeNil();
        } catch (...) {
            _values.insert(_values.end(), argv, argv + argc);
            Ref<Krell_Atom> list = valuesToList(static_cast<uint32_t>(_values.size()) - argc);
            _values.resize(_values.size() - argc);
            _expression = cons(Ref<Krell_Atom>(fn), std::move(list));
            throw;
        }
        return true;
    }
    const uint32_t base = static_cast<uint32_t>(_values.size());
    _values.insert(_values.end(), argv, argv + argc);
    return callBuiltin(Ref<Krell_Atom>(fn), base);
}

void Krell::failSimpleArgument(Krell_Atom* form, Krell_Atom* fn, Krell_Atom* const* argv, int count,
                               Krell_Atom* cell)
{
    // The call's frame with the arguments so far, and the unbound symbol as
    // the expression.
    Krell_Atom* symbol = cell->getCar();
    pushFrame(Krell_StackFrame::CALL, Ref<Krell_Atom>(form), cell->getCdr());
    _frames.back()._op = fn;
    _values.insert(_values.end(), argv, argv + count);
    _expression = symbol;
    throw Krell_UnboundSymbolException(symbol->value_symbol);
}

bool Krell::specialForm(Krell_Atom* op, Krell_Atom* args)
{
    switch (op->special_symbol) {
    case A::SYMBOL_QUOTE:
        throwExceptionIfNoArgs(args);
        _result = args->getCar();
        return true;
    case A::SYMBOL_DEFINE:
        return defineForm(args);
    case A::SYMBOL_DEFUN:
        return defunForm(args);
    case A::SYMBOL_PROGN:
        if (isNilAtom(args)) {
            _result = makeNil();
            return true;
        }
        pushFrame(Krell_StackFrame::BODY, _expression, nullptr);
        _frames.back()._body = args;
        return moveToNextExpression();
    case A::SYMBOL_LAMBDA:
        if (countElements(args, 2) < 2)
            throw Krell_ArgumentException();
        _result = makeClosure(_environment, Ref<Krell_Atom>(args->getCar()),
                              Ref<Krell_Atom>(args->getCdr()));
        return true;
    case A::SYMBOL_IF:
        if (countElements(args, 3) != 3)
            throw Krell_ArgumentException();
        pushFrame(Krell_StackFrame::IF, _expression, args->getCdr());
        _expression = args->getCar();
        return false;
    case A::SYMBOL_WHEN:
    case A::SYMBOL_UNLESS:
        if (countElements(args, 2) < 2)
            throw Krell_ArgumentException();
        pushFrame(op->special_symbol == A::SYMBOL_WHEN ? Krell_StackFrame::WHEN
                                                       : Krell_StackFrame::UNLESS,
                  _expression, args->getCdr());
        _expression = args->getCar();
        return false;
    case A::SYMBOL_DEFMACRO:
        return defmacroForm(args);
    case A::SYMBOL_SUSPEND:
        // The process stops; SUSPEND's value is NIL. In a running body the next
        // form follows when the process resumes; as the last form, an argument
        // or the whole expression, the NIL goes where the value belongs.
        stopProcess();
        _result = makeNil();
        return true;
    default:
        return false;
    }
}

bool Krell::defineForm(Krell_Atom* args)
{
    if (countElements(args, 2) < 2)
        throw Krell_ArgumentException();
    Krell_Atom* first = args->getCar();
    if (first->atom_type == A::ATOM_TYPE_PAIR) {
        // (define (name . params) body...)
        Ref<Krell_Atom> closure =
            makeClosure(_environment, orNil(first->getCdr()), orNil(args->getCdr()));
        Krell_Atom* name = first->getCar();
        if (name->atom_type != A::ATOM_TYPE_SYMBOL)
            throw Krell_UnexpectedTypeException();
        _environment->set(name, std::move(closure));
        _result = name;
        return true;
    }
    if (first->atom_type != A::ATOM_TYPE_SYMBOL)
        throw Krell_UnexpectedTypeException();
    // (define name value): the value is evaluated first.
    pushFrame(Krell_StackFrame::DEFINE, nullptr, nullptr);
    _frames.back()._datum = first;
    _expression = args->cdar();
    return false;
}

bool Krell::defunForm(Krell_Atom* args)
{
    Krell_Atom* rest = args->getCdr();
    if (isNilAtom(args) || !rest || rest->atom_type != A::ATOM_TYPE_PAIR ||
        rest->getCar()->atom_type == A::ATOM_TYPE_NIL)
        throw Krell_ArgumentException();
    Krell_Atom* name = args->getCar();
    Krell_Atom* params = rest->getCar();
    if (params->atom_type == 0)
        params = nil(); // "()" written as the parameter list
    Krell_Atom* body = rest->getCdr();
    if (body->atom_type == A::ATOM_TYPE_PAIR && body->getCar()->atom_type == A::ATOM_TYPE_STRING) {
        Krell_Atom* after = body->getCdr();
        if (after->atom_type == A::ATOM_TYPE_PAIR && after->getCar()->atom_type != A::ATOM_TYPE_NIL)
            body = after; // the string is documentation
    }
    if (body->atom_type != A::ATOM_TYPE_PAIR)
        throw Krell_ArgumentException(); // no body form
    Ref<Krell_Atom> closure =
        makeClosure(_environment, Ref<Krell_Atom>(params), Ref<Krell_Atom>(body));
    _environment->set(name, std::move(closure));
    _result = name;
    return true;
}

bool Krell::defmacroForm(Krell_Atom* args)
{
    if (countElements(args, 2) < 2)
        throw Krell_ArgumentException();
    Krell_Atom* first = args->getCar();
    if (first->atom_type != A::ATOM_TYPE_PAIR)
        throw Krell_SyntaxErrorException();
    Krell_Atom* name = first->getCar();
    if (name->atom_type != A::ATOM_TYPE_SYMBOL)
        throw Krell_UnexpectedTypeException();
    Ref<Krell_Atom> macro =
        makeClosure(_environment, orNil(first->getCdr()), orNil(args->getCdr()));
    macro->atom_type = A::ATOM_TYPE_MACRO;
    _environment->set(name, std::move(macro));
    _result = name;
    return true;
}

// --- Frames ----------------------------------------------------------------------------

void Krell::pushFrame(Krell_StackFrame::Kind kind, Ref<Krell_Atom> hold, Krell_Atom* tail)
{
    if (_frames.size() >= _limits.depth)
        Krell_Watchdog::raise(Krell_LimitException::depth(_limits.depth));
    Krell_StackFrame& f = _frames.emplace_back();
    f._environment = _environment;
    f._hold = std::move(hold);
    f._tail = tail;
    f._argBase = static_cast<uint32_t>(_values.size());
    f._kind = kind;
}

void Krell::popFrame()
{
    const uint32_t base = _frames.back()._argBase;
    _frames.pop_back();
    if (_values.size() > base)
        _values.resize(base);
}

Ref<Krell_Atom> Krell::valuesToList(uint32_t from) const
{
    Ref<Krell_Atom> list = makeNil();
    for (size_t i = _values.size(); i-- > from;)
        list = cons(_values[i], std::move(list));
    return list;
}

// --- Returning values ----------------------------------------------------------------------

bool Krell::doReturn()
{
    Krell_StackFrame& f = _frames.back();
    if (_environment != f._environment)
        _environment = f._environment;
    if (f._body)
        return moveToNextExpression(); // a body form's value is dropped
    switch (f._kind) {
    case Krell_StackFrame::DEFINE:
        return returnToSpecialForm(A::SYMBOL_DEFINE);
    case Krell_StackFrame::IF:
        return returnToSpecialForm(A::SYMBOL_IF);
    case Krell_StackFrame::WHEN:
        return returnToSpecialForm(A::SYMBOL_WHEN);
    case Krell_StackFrame::UNLESS:
        return returnToSpecialForm(A::SYMBOL_UNLESS);
    default:
        break;
    }

    Krell_Atom* op = f._op.get();
    if (isNilAtom(op)) {
        // The first value is the operator's (a NIL operator waits for the next).
        f._op = std::move(_result);
        if (f._op && f._op->atom_type == A::ATOM_TYPE_MACRO)
            return expandMacro();
    } else if (op->atom_type == A::ATOM_TYPE_SYMBOL) {
        // A special-form symbol as the operator's value makes the call behave
        // like that form's frame.
        switch (op->special_symbol) {
        case A::SYMBOL_DEFINE:
        case A::SYMBOL_IF:
        case A::SYMBOL_WHEN:
        case A::SYMBOL_UNLESS:
            return returnToSpecialForm(op->special_symbol);
        default:
            _values.push_back(std::move(_result));
            break;
        }
    } else if (op->atom_type == A::ATOM_TYPE_MACRO) {
        // The expansion has arrived: it is evaluated next, in this frame's environment.
        _expression = std::move(_result);
        popFrame();
        return false;
    } else {
        _values.push_back(std::move(_result));
    }
    return nextArgument();
}

bool Krell::nextArgument()
{
    Krell_StackFrame& f = _frames.back();
    Krell_Atom* tail = f._tail;
    if (!tail || tail->atom_type != A::ATOM_TYPE_PAIR)
        return doApply();
    f._tail = tail->getCdr();
    _expression = tail->getCar(); // the frame's form keeps the cell alive
    return false;
}

bool Krell::returnToSpecialForm(uint8_t code)
{
    Krell_StackFrame& f = _frames.back();
    const bool isNil = isNilAtom(_result.get());
    switch (code) {
    case A::SYMBOL_DEFINE: {
        Ref<Krell_Atom> name = f._datum ? std::move(f._datum) : makeNil();
        _environment->set(name.get(), std::move(_result));
        popFrame();
        // The name is the value, produced by evaluating (QUOTE name).
        _expression = cons(Ref<Krell_Atom>(symbolNamed(_symQuote, "QUOTE")),
                           cons(std::move(name), makeNil()));
        return false;
    }
    case A::SYMBOL_IF: {
        Ref<Krell_Atom> branch = orNil(isNil ? elementAt(f._tail, 1) : elementAt(f._tail, 0));
        popFrame();
        _expression = std::move(branch);
        return false;
    }
    default: { // WHEN, UNLESS
        const bool run = (code == A::SYMBOL_WHEN) != isNil;
        Ref<Krell_Atom> next =
            run ? cons(Ref<Krell_Atom>(symbolNamed(_symProgn, "PROGN")), orNil(f._tail))
                : makeNil();
        popFrame();
        _expression = std::move(next);
        return false;
    }
    }
}

bool Krell::expandMacro()
{
    Krell_StackFrame& f = _frames.back();
    Ref<Krell_Atom> closure = f._op->copy();
    closure->atom_type = A::ATOM_TYPE_CLOSURE;
    Ref<Krell_Atom> args = orNil(f._tail); // unevaluated, in order
    pushFrame(Krell_StackFrame::CALL, nullptr, nullptr);
    Krell_StackFrame& g = _frames.back();
    g._op = std::move(closure);
    g._datum = std::move(args);
    return bindCurrentArguments();
}

} // namespace vt
