#pragma once
// ScriptEngineFunction: the base of every function the game adds to the
// interpreter. It is a built-in callable that also holds the kernel, so a
// function reaches the game's services; the script engine sets the kernel,
// then calls afterInit, where each function looks its services up once.
//
// Argument convention: positional arguments first; keyword options, where a
// function takes them, as one further argument holding a list of
// alternating keywords and values, read by getArgs. Option values always
// arrive as text (numbers as decimal text, keywords in upper case).

#include "lisp/Atom.h"
#include "lisp/Callable.h"

#include <map>
#include <string>

namespace vt {

class GameKernel;
class Krell;

void registerScriptingTypes();

class ScriptEngineFunction : public Krell_Callable
{
    VT_CLASS(ScriptEngineFunction, Krell_Callable)
public:
    using Options = std::map<std::string, std::string>;

    /// Throws Krell_UnexpectedTypeException(op, expected, actual, argName)
    /// when the atom's type is not `expected`; a missing atom counts as NIL.
    static void requireArgType(const std::string& op, const std::string& argName,
                               const Krell_Atom* atom, int expected);
    /// Throws Krell_MissingArgumentException(op, argName) for a missing atom or NIL.
    static void requireArg(const std::string& op, const std::string& argName,
                           const Krell_Atom* atom);
    /// The options of the first element of `rest` (the option list): key
    /// text -> value text, a repeated key keeping the later value, a key
    /// without a value reading "". Empty for a missing or empty list.
    static Options getArgs(const Krell_Atom* rest);
    /// A list of (key . value) string pairs in ascending key order.
    static Ref<Krell_Atom> convertTMapToAssocList(Krell& interpreter, const Options& map);

    /// Called once after the kernel was set; the base does nothing.
    virtual void afterInit() {}
    virtual void setKernel(GameKernel* kernel) { _kernel = kernel; }
    [[nodiscard]] virtual GameKernel* getKernel() const { return _kernel; }

    /// An atom's text: an INTEGER's decimal digits, else a symbol's or
    /// keyword's name or a string's contents; "" for a missing atom.
    static std::string atomText(const Krell_Atom* atom);
    /// The element at `index` of a list; Null past its end.
    static Krell_Atom* argAt(const Krell_Atom* list, int index);

    /// Writes "In <origin>: <op>: <problem>", the origin being the script
    /// that called (ScriptOrigin::current), the first time a problem of
    /// this `kind` and `op` comes from that script's owner (an entity, a
    /// script file); later ones are silent, so a script that repeats a
    /// mistake every frame does not flood the log. Returns whether it wrote.
    bool sayOnce(const std::string& op, const std::string& kind, const std::string& problem) const;
    /// For a value the function will not use: sayOnce of the problem and
    /// "; the call does nothing", then NIL, for the call to return.
    Ref<Krell_Atom> refuse(const std::string& op, const std::string& kind,
                           const std::string& problem) const;

    /// The kernel outlives every function bound in its script engine.
private:
    friend void registerScriptingTypes();
    GameKernel* _kernel = nullptr; // registered as "__kernel"
};

/// Part of the system's types; nothing creates or throws it.
class ScriptEngineException : public Object
{
    VT_CLASS(ScriptEngineException, Object)
};

} // namespace vt
