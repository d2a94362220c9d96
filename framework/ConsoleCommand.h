#pragma once
// ConsoleCommand: a command of the developer console, found among the
// classes that derive from it and injected with services like one.
// ConsoleCommandHandler: a plain handler function stored by name.

#include "framework/IConsole.h"
#include "framework/IInjectable.h"

#include <string>

namespace vt {

class ConsoleCommand : public IInjectable
{
    VT_CLASS(ConsoleCommand, IInjectable)
public:
    virtual void writeHelpText() {}
    /// To the parent console; nothing without one.
    virtual void Write(const std::string& text);
    virtual void WriteLine(const std::string& text);
    virtual void _setParent(IConsole* console) { m_ParentConsole = console; }
    /// The arguments are [the whole line, argument 1, ...].
    virtual void Execute(const IConsole::Arguments& args) = 0;

    std::string Name;
    std::string Description;
    std::string HelpText;
    IConsole* m_ParentConsole = nullptr; // the console outlives its commands
};

class ConsoleCommandHandler : public Object
{
    VT_CLASS(ConsoleCommandHandler, Object)
public:
    static Ref<ConsoleCommandHandler> Create(Ref<Object> object,
                                             IConsole::HandlerFunction function);
    /// m_Function(m_Parent, console, args); 0 without a function.
    virtual int Execute(IConsole* console, const IConsole::Arguments& args);

    Ref<Object> m_Parent;
    IConsole::HandlerFunction m_Function = nullptr;
};

} // namespace vt
