/*
 * Passes a command's output on to its console, and pairs a plain function with the object it works
 * on so that a console can run both through one Execute.
 */
#include "framework/ConsoleCommand.h"

namespace vt {

void ConsoleCommand::Write(const std::string& text)
{
    if (m_ParentConsole)
        m_ParentConsole->Write(text);
}

void ConsoleCommand::WriteLine(const std::string& text)
{
    if (m_ParentConsole)
        m_ParentConsole->WriteLine(text);
}

Ref<ConsoleCommandHandler> ConsoleCommandHandler::Create(Ref<Object> object,
                                                         IConsole::HandlerFunction function)
{
    Ref<ConsoleCommandHandler> handler(new ConsoleCommandHandler());
    handler->m_Parent = std::move(object);
    handler->m_Function = function;
    return handler;
}

int ConsoleCommandHandler::Execute(IConsole* console, const IConsole::Arguments& args)
{
    // The function gets a bare pointer, while the m_Parent reference keeps the object alive for as
    // long as the handler exists.
    return m_Function ? m_Function(m_Parent.get(), console, args) : 0;
}

} // namespace vt
