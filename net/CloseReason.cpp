/*
 * Closes a socket and records why, an empty _reason meaning that none was given yet.
 */
#include "net/CloseReason.h"

#include "platform/System.h"

namespace vt {

void CloseReason::note(const std::string& reason)
{
    if (!_reason.empty())
        return;
    _reason = reason;
    debugOutput(_connection + " closed: " + reason);
}

void CloseReason::close(Socket* socket, const std::string& reason)
{
    // Asked before closing, since afterwards the socket would no longer be open.
    if (socket && socket->isOpen())
        note(reason);
    if (socket)
        socket->close();
}

} // namespace vt
