#pragma once
// CloseReason: why a connection was closed, kept and said once.
//
// The first reason given is kept, and said on the debug output as
// "<connection> closed: <reason>"; later ones are dropped, so a connection
// that several checks find at fault says one thing.

#include "platform/socket/Socket.h"

#include <string>

namespace vt {

class CloseReason
{
public:
    /// The connection as it is named when its close is said ("Connection
    /// from 127.0.0.1:40312").
    void name(std::string connection) { _connection = std::move(connection); }
    /// Keeps and says the reason, unless one is kept already.
    void note(const std::string& reason);
    /// Notes the reason when the socket is still open, then closes it.
    void close(Socket* socket, const std::string& reason);
    [[nodiscard]] const std::string& text() const noexcept { return _reason; }

private:
    std::string _connection;
    std::string _reason;
};

} // namespace vt
