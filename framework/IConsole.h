#pragma once
// IConsole: the interface of a developer console: lines written to it,
// commands stored by lower-cased name and run by name.

#include "platform/Hooks.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string>
#include <vector>

namespace vt {

class ConsoleCommand;

class IConsole : public Object
{
    VT_CLASS(IConsole, Object)
public:
    using Arguments = std::vector<std::string>;
    /// A handler function: its object, the console, the split line.
    using HandlerFunction = int (*)(Object* object, IConsole* console, const Arguments& args);

    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual void AddCommandHandler(const std::string& name, Ref<Object> object,
                                   HandlerFunction function) = 0;
    virtual void WriteLine(const std::string& text) = 0;
    virtual void Write(const std::string& text) = 0;

    /// Ignores Null and a command without a name; fails with "Command \"" +
    /// name + "\" already has a handler attached." for a name already stored.
    virtual void addCommand(Ref<ConsoleCommand> command);
    [[nodiscard]] virtual bool hasCommand(const std::string& name) const;
    /// The stored command's Execute; nothing when there is none.
    virtual void executeCommand(const std::string& name, const Arguments& args);
    /// The function on the platform hook at priority 0, this console its context.
    virtual void addHookListener(int hookId, HookFunction function);

    std::string _lastInputLine;
    std::map<std::string, Ref<ConsoleCommand>> _commandHandlers;
};

} // namespace vt
