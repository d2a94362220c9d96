/*
 * Ties a console to the kernel's start, update and render calls. Loading creates a command from
 * each class and passes it to addCommand, which fills in its services before the console receives
 * it. That step needs _kernelInfo, so the service must be in a kernel before it starts or takes a
 * command.
 */
#include "framework/DebugConsoleService.h"

#include "framework/GameKernel.h"
#include "platform/Exception.h"
#include "platform/reflect/Class.h"

namespace vt {

DebugConsoleService::DebugConsoleService() = default;

Ref<DebugConsoleService> DebugConsoleService::Create(const Ref<Image>& image,
                                                     const std::string& fontName, int fontSize)
{
    Ref<DebugConsoleService> service(new DebugConsoleService());
    service->_console = DebugConsole::Create(image, fontName, fontSize);
    service->_priority = 5;
    service->_updatePriority = 1;
    service->_renderPriority = 255;
    return service;
}

void DebugConsoleService::start()
{
    GameService::start();
    // Again on a restart, every command would already have its handler.
    if (!_autoloaded) {
        // Set before the loading, so if a command throws halfway, a later start does not add the
        // earlier ones a second time.
        _autoloaded = true;
        _autoloadConsole();
    }
}

void DebugConsoleService::update(float)
{
    if (_console)
        _console->Update();
}

void DebugConsoleService::render(float)
{
    if (_console)
        _console->Render();
}

DebugConsoleService* DebugConsoleService::_autoloadConsole()
{
    const Class* base = Class::forName("ConsoleCommand");
    if (!base)
        return this;
    // A class whose object is null or not a ConsoleCommand is passed over, and the rest are still
    // added.
    for (const Class* cls : base->getSubclasses()) // direct ones, in registration order
        if (Ref<ConsoleCommand> command = cast<ConsoleCommand>(cls->create()))
            addCommand(command);
    return this;
}

void DebugConsoleService::addCommand(Ref<ConsoleCommand> command)
{
    if (!_kernelInfo)
        throw Exception("Console has not been added to kernel");
    if (!command)
        return;
    // The fields are recorded before the services are injected, and both happen before the console
    // gets the command, so no typed line can reach it half prepared.
    command->_recordInjectableFields();
    injectServices(*command, _kernelInfo->getKernel());
    if (_console)
        _console->addCommand(command);
}

} // namespace vt
