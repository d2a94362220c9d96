#pragma once
// MessageHandler: receives the messages of a fixed set of action ids.
//
// A subclass fills m_HandledMessages before the handler is registered with
// a ServerConnection, which then hands it every message with one of those
// ids. The connection is a plain pointer: it is set at registration and
// cleared when the handler is unregistered or the connection goes.

#include "net/MessageIn.h"

#include <vector>

namespace vt {

class ServerConnection;

class MessageHandler : public Object
{
    VT_CLASS(MessageHandler, Object)
public:
    MessageHandler() = default;
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    /// Called on the dispatching thread for each message with one of the
    /// handler's ids.
    virtual int HandleMessage(const Ref<MessageIn>& message) = 0;
    virtual void _setConnection(ServerConnection* connection);

    std::vector<int> m_HandledMessages;
    ServerConnection* m_Connection = nullptr;
};

} // namespace vt
