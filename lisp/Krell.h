#pragma once
// Krell: the Lisp interpreter.
//
// One class holds the reader (Reader.cpp), the evaluator (Evaluator.cpp),
// the atom and list operations (Krell.cpp), the printer (Printer.cpp) and the
// built-in functions with the global environment (Builtins.cpp).
//
// The evaluator runs on an explicit stack of Krell_StackFrames: each call of
// evaluateCurrentExpression is one small step, so a process can stop between
// any two. Scope is dynamic: a called closure binds its parameters in a child
// of the caller's current environment; only apply binds in a child of the
// closure's own. Nothing is unwound when a step throws: the stack, the
// expression and the environment stay as they were at the failing step, and
// a later evaluation continues into leftover frames unless reset() clears
// them. Only an evaluation to completion stopped by one of the limits (the
// embedder's watchdog and depth limit, the nesting limit) is taken off the
// stack, so that the program can go on.
//
// Memory: the NIL atom and a table of small numbers live for the whole
// program. A dropped interpreter's global environment and closures refer to
// one another; the cycle collector frees them at its next pass (paced, or
// at once by KrellCollector::collect()).

#include "lisp/Atom.h"
#include "lisp/AtomMap.h"
#include "lisp/Callable.h"
#include "lisp/Environment.h"
#include "lisp/Lexer.h"
#include "lisp/StackFrame.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class Krell_Process;
class Stream;

class Krell : public Object
{
    VT_CLASS(Krell, Object)
public:
    Krell();
    ~Krell() override;
    Krell(const Krell&) = delete;
    Krell& operator=(const Krell&) = delete;

    // --- Limits ----------------------------------------------------------------
    //
    // The interpreter runs every evaluation to its end and every process
    // slice by slice until it finishes or is killed. Guards against runaway
    // scripts are the embedder's: set per interpreter with setLimits, and
    // handed on to the processes it spawns. Reaching one throws
    // Krell_LimitException; an evaluation to completion that it stops is taken
    // off the stack. The watchdog is shared by everything an evaluation sets
    // off (Watchdog.h).

    /// The default depth limit: frames one stack may hold. A plain recursion
    /// takes a frame a level, and a level costs about 320 bytes with its
    /// environment and argument (bench/lisp/limits_bench): the default lets
    /// a recursion two million levels deep run, about 640 MB, and stops an
    /// endless one before it takes the machine's memory.
    static constexpr size_t kDefaultDepthLimit = 2000000;
    /// Evaluations running inside one another's steps (a script function
    /// firing an event whose handler fires it again): each costs the C++
    /// stack, which a sanitizer build exhausts at a few hundred. Not an
    /// embedder's choice: it guards the program itself.
    static constexpr int kNestingLimit = 100;

    struct Limits
    {
        /// Steps an evaluation to completion may take (evaluateExpression,
        /// loadFile, apply from C++), with all it sets off and a step for
        /// each character printed: a watchdog. 0, the default: no bound. A
        /// process's own steps are never counted; each slice ends by its
        /// budget.
        uint64_t steps = 0;
        /// Frames the stack of one interpreter or process may hold.
        size_t depth = kDefaultDepthLimit;
        /// Milliseconds on the clock the same evaluation may take, however
        /// slow its steps; 0, the default: no bound.
        uint64_t milliseconds = 0;
    };
    /// Sets the limits of this interpreter and of the processes it spawns
    /// from now on.
    void setLimits(const Limits& limits) noexcept { _limits = limits; }
    [[nodiscard]] const Limits& getLimits() const noexcept { return _limits; }
    /// Whether a step of any interpreter is under way on this thread: a
    /// caller is then inside what some evaluation set off.
    [[nodiscard]] static bool stepUnderWay() noexcept;

    // --- Evaluation ------------------------------------------------------------

    /// Binds makeSymbol(name) to a BUILTIN atom around the callable in the
    /// current environment.
    void addFunction(const std::string& name, Ref<Krell_Callable> callable);
    [[nodiscard]] Ref<Krell_Atom> getResult() const { return _result; }
    /// Here: throws the text "SUSPEND only works in process mode". A process
    /// stops running instead.
    virtual void stopProcess();
    /// A process evaluating `expr` in a new child of `env` (of this
    /// interpreter's current environment when Null); not yet running.
    Ref<Krell_Process> createProcess(Ref<Krell_Atom> expr, Ref<Krell_Environment> env);

    /// Evaluates `expr` to completion, in `env` when it is not Null. Called
    /// from inside a step (a built-in, an event fired by a script function) or
    /// on a process whose own evaluation is under way, it sets that evaluation
    /// aside and restores its stack, expression, result and environment
    /// afterwards, also when it fails. Otherwise it runs on the stack as it
    /// stands, and the current environment is what the last step left.
    /// Runs to the end however many steps it takes, unless the limits say
    /// otherwise (Krell_LimitException; nested in another evaluation, it
    /// charges that one's watchdog); stopped by a limit, the evaluation
    /// leaves the stack and the environment as they were before the call
    /// (other failures leave the failing step's state).
    Ref<Krell_Atom> evaluateExpression(Ref<Krell_Atom> expr, Ref<Krell_Environment> env);
    /// evaluateExpression, then the current environment is put back to what
    /// it was before the call, also when the evaluation fails.
    Ref<Krell_Atom> evaluateIn(Ref<Krell_Atom> expr, Ref<Krell_Environment> env);
    /// One step; true when the evaluation is complete.
    bool evaluateCurrentExpression();
    /// Clears the result, the stack and the expression and runs the cycle
    /// collector's pass when its pace says one is due (KrellCollector::collect
    /// runs one at once); the environment and the symbol table stay.
    void reset();

    [[nodiscard]] Krell_Environment* getEnvironment() const noexcept { return _environment.get(); }
    void setEnvironment(Ref<Krell_Environment> env) { _environment = std::move(env); }
    /// Whether an evaluation of this interpreter is under way (its holder
    /// must keep it alive until it returns).
    [[nodiscard]] bool isEvaluating() const noexcept { return evaluationUnderWay(); }
    /// Number of frames on the stack.
    [[nodiscard]] size_t stackDepth() const noexcept { return _frames.size(); }
    [[nodiscard]] Krell_Atom* getExpression() const noexcept { return _expression.get(); }
    [[nodiscard]] Krell_AtomMap* getSymbolTable() const noexcept { return symbolTable.get(); }

    /// Throws Krell_ArgumentException unless `args` holds exactly one element.
    static void throwExceptionIfNoArgs(const Krell_Atom* args);

    // --- Reading ---------------------------------------------------------------

    /// The first expression of the text (a NUL is added when missing); Null
    /// when it holds none. Later expressions come from readExpression(Null).
    Ref<Krell_Atom> parseExpression(const std::string& source);
    /// One expression starting with `token`, or with the next token of the
    /// current lexer when Null; Null at the end of the input.
    Ref<Krell_Atom> readExpression(const Ref<Krell_Token>& token);
    /// The list (NAME x) for the next expression x.
    Ref<Krell_Atom> readPrefixedExpression(const std::string& name);
    /// The elements of a list after its "(" up to its ")".
    Ref<Krell_Atom> readList();
    /// The atom of a number, symbol or string token.
    Ref<Krell_Atom> parseSimple(const Krell_Token& token);
    /// The lexer of the text being read; Null before the first.
    [[nodiscard]] Krell_Lexer* getLexer() const noexcept { return _lexer.get(); }
    /// Where in the lexer's buffer the latest top-level expression read (or
    /// being read) began: its first token.
    [[nodiscard]] int getFormStart() const noexcept { return _formStart; }
    /// The stream's lines, each ended by a line feed, then a NUL.
    static std::string readAll(Stream& stream);
    /// Reads the URL's text and evaluates its top-level expressions in `env`,
    /// one after another; the current environment is put back afterwards.
    /// Throws "Could not open stream: " + url when it cannot be opened.
    void loadFile(Ref<Krell_Environment> env, const std::string& url);

    // --- Atoms and lists ---------------------------------------------------------

    static Ref<Krell_Atom> makeAtom();
    /// A new, uninterned SYMBOL atom named by the upper-cased text.
    static Ref<Krell_Atom> getGlobalSymbol(const std::string& name);
    Ref<Krell_Atom> makeNumber(int64_t value) { return MakeInt(value); }
    static Ref<Krell_Atom> MakeInt(int64_t value);
    static Ref<Krell_Atom> cons(Ref<Krell_Atom> car, Ref<Krell_Atom> cdr);
    static Ref<Krell_Atom> MakeString(const std::string& text);
    static Ref<Krell_Atom> MakeBuiltin(Krell_Builtin::Handler handler);
    static Ref<Krell_Atom> MakeCallable(Ref<Krell_Callable> callable);
    /// The interned symbol of the upper-cased name, made on first use.
    Ref<Krell_Atom> makeSymbol(const std::string& name);
    static Ref<Krell_Atom> makeNil();
    /// The NIL atom itself (never Null).
    static Krell_Atom* nil() noexcept;
    /// The symbol T when the flag is not 0, else NIL.
    Ref<Krell_Atom> makeBool(int flag);
    /// A new chain of pairs holding the same elements, ended by NIL.
    static Ref<Krell_Atom> copyList(const Krell_Atom* list);
    /// A CLOSURE of the parameter list and body forms, made in `env`.
    static Ref<Krell_Atom> makeClosure(Ref<Krell_Environment> env, Ref<Krell_Atom> params,
                                       Ref<Krell_Atom> body);
    /// Reverses the list in place and returns its former last cell; NIL gives NIL.
    static Ref<Krell_Atom> listReverse(Ref<Krell_Atom> list);
    /// Makes `item` the last element; use the result (a new list for NIL).
    static Ref<Krell_Atom> append(Ref<Krell_Atom> list, Ref<Krell_Atom> item);
    /// cons(atom, NIL).
    static Ref<Krell_Atom> createEnvironment(Ref<Krell_Atom> atom);
    static Ref<Krell_Atom> getEnvironmentValue(Krell_Environment& env, const Krell_Atom* symbol);
    static void setEnvironmentValue(Krell_Environment& env, const Krell_Atom* symbol,
                                    Ref<Krell_Atom> value);
    /// Prints the atom as printExpression does; returns "".
    std::string dumpEnvironment(const Krell_Atom* atom);

    // --- Binding and apply ---------------------------------------------------------

    /// The keys of a list of key parameters: pairs (name . default) in order,
    /// up to a "&REST".
    static Ref<Krell_Atom> getExpressionKeys(const Krell_Atom* keyParams);
    /// True when a pair of `keys` has a car named `name` (exact).
    static bool listContainsValue(const Krell_Atom* keys, const std::string& name);
    /// Calls a BUILTIN or CLOSURE with an argument list, synchronously; a
    /// closure binds in a child of its own environment.
    Ref<Krell_Atom> apply(const Ref<Krell_Atom>& function, const Ref<Krell_Atom>& args);
    /// The built-in APPLY's arguments (function list): exactly two, else
    /// Krell_ArgumentException; a list that is not one, Krell_SyntaxErrorException.
    static void splitApplyArguments(const Ref<Krell_Atom>& args, Ref<Krell_Atom>& function,
                                    Ref<Krell_Atom>& list);

    // --- Printing --------------------------------------------------------------------

    /// The printed form. Under a watchdog each character is charged as a
    /// step, so a structure too large to print stops the evaluation instead
    /// of the program.
    static std::string expressionToString(const Krell_Atom* atom);
    /// The printed form cut after `limit` characters, marked so; the walk
    /// stops there, however large the structure.
    static std::string expressionToString(const Krell_Atom* atom, size_t limit);
    /// The printed form and a line end on standard output.
    static void printExpression(const Krell_Atom* atom);
    /// A line on standard output, charged to the watchdog under way.
    static void writeLine(const std::string& line);
    /// What the diagnostic lines of apply and of the argument-count checks
    /// show of a value: past this the printed form is cut. Far beyond the
    /// calls a script makes; a list of thousands of numbers is cut.
    static constexpr size_t kDiagnosticLength = 4000;
    /// The printed form as a diagnostic line shows it.
    static std::string diagnosticText(const Krell_Atom* atom)
    {
        return expressionToString(atom, kDiagnosticLength);
    }
    /// "INTEGER" ... "STRING" for codes 1 to 8; "Unknown" for others.
    static std::string GetAtomTypeAsString(int type);

    // --- Global environment ------------------------------------------------------------

    /// A new root environment with the 25 built-ins, T, NIL, &REST, &OPTIONAL,
    /// &KEY and the core library.
    void initializeEnvironment();

protected:
    /// True while steps of an evaluation of this interpreter are under way, so
    /// that a nested evaluateExpression must set that evaluation aside.
    [[nodiscard]] virtual bool evaluationUnderWay() const noexcept { return _stepDepth > 0; }

    /// Set by a process whose flags ask it to stop: steps then end at every
    /// point where the evaluator may pause, exactly as the step machine does.
    /// While it is clear, a step also evaluates the constants and symbols that
    /// follow at once, which no one between two steps can tell apart.
    bool _haltSteps = false;
    /// Set while a process runs a slice under a time budget: a built-in may
    /// take time (or change the flags), so the step ends after any call and
    /// the budget is tested before the next form.
    bool _endStepAfterCall = false;
    bool _calledInStep = false;

    Ref<Krell_Environment> _environment;
    Ref<Krell_Atom> _expression;
    std::vector<Krell_StackFrame> _frames; // the stack; the top is the back
    std::vector<Ref<Krell_Atom>> _values;  // evaluated arguments of pending calls
    Ref<Krell_Atom> _result;
    Ref<Krell_Lexer> _lexer;
    int _formStart = 0;
    Ref<Krell_AtomMap> symbolTable;
    Limits _limits;

private:
    friend class Krell_Process;

    // The step machine (Evaluator.cpp). The functions that return bool give
    // true when they produced a value in _result and false when they set the
    // next _expression.
    Ref<Krell_Atom> readNested(const Ref<Krell_Token>& first, const char* opened);
    bool evaluateHead();
    bool evaluateForm(Krell_Atom* form);
    bool trySimpleCall(Krell_Atom* form);
    [[noreturn]] void failSimpleArgument(Krell_Atom* form, Krell_Atom* fn, Krell_Atom* const* argv,
                                         int count, Krell_Atom* cell);
    bool evaluateSymbol(Krell_Atom* symbol);
    bool specialForm(Krell_Atom* op, Krell_Atom* args);
    bool defineForm(Krell_Atom* args);
    bool defunForm(Krell_Atom* args);
    bool defmacroForm(Krell_Atom* args);
    bool doReturn();
    bool returnToSpecialForm(uint8_t code);
    bool nextArgument();
    bool doApply();
    bool bindCurrentArguments();
    bool moveToNextExpression();
    bool expandMacro();
    bool callBuiltin(Ref<Krell_Atom> op, uint32_t argBase);
    Ref<Krell_Atom> callCallable(Krell_Callable& callable, const Ref<Krell_Atom>& args);
    bool callWithList(Ref<Krell_Atom> op, Ref<Krell_Atom> args);
    bool applyOnStack(Ref<Krell_Atom> args);
    Ref<Krell_Environment> bindApplyArguments(Krell_Atom* closure, const Ref<Krell_Atom>& args);
    void bindFromValues(Krell_Environment& env, Krell_Atom* params, uint32_t argBase);
    void bindFromList(Krell_Environment& env, Krell_Atom* params, Krell_Atom* args);
    void bindKeys(Krell_Environment& env, Krell_Atom* keyParams, Krell_Atom* args);
    Ref<Krell_Atom> valuesToList(uint32_t from) const;
    void pushFrame(Krell_StackFrame::Kind kind, Ref<Krell_Atom> hold, Krell_Atom* tail);
    void popFrame();
    void ensureEnvironment();
    Ref<Krell_Atom> runToCompletion();
    Ref<Krell_Atom> evaluateOnStack(Ref<Krell_Atom> expr, Ref<Krell_Environment> env);
    Krell_Atom* symbolNamed(Ref<Krell_Atom>& cache, const char* name);

    // Interned symbols of symbolTable, looked up once.
    Ref<Krell_Atom> _symQuote;
    Ref<Krell_Atom> _symProgn;
    Ref<Krell_Atom> _symT;
    int _stepDepth = 0;
};

} // namespace vt
