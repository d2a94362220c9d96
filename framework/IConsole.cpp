/*
 * Keeps console commands in a map under lower-cased names, so adding, asking and running all
 * ignore case.
 */
#include "framework/IConsole.h"

#include "framework/ConsoleCommand.h"
#include "platform/Exception.h"
#include "platform/text/Text.h"

namespace vt {

void IConsole::addCommand(Ref<ConsoleCommand> command)
{
    if (!command || command->Name.empty())
        return;
    const std::string key = toLower(command->Name);
    // Checked before the parent is set, so a refused command is left untouched. "Help" and "HELP"
    // share the key "help" and clash.
    if (_commandHandlers.count(key))
        throw Exception("Command \"" + command->Name + "\" already has a handler attached.");
    // Has to come before the move below, which gives the reference away.
    command->_setParent(this);
    _commandHandlers[key] = std::move(command);
}

bool IConsole::hasCommand(const std::string& name) const
{
    return _commandHandlers.count(toLower(name)) != 0;
}

void IConsole::executeCommand(const std::string& name, const Arguments& args)
{
    auto it = _commandHandlers.find(toLower(name));
    if (it != _commandHandlers.end())
        it->second->Execute(args);
}

void IConsole::addHookListener(int hookId, HookFunction function)
{
    addHook(hookId, function, 0, this);
}

} // namespace vt
