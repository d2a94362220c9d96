#pragma once
// GameClient: the client side of a connection to a server.
//
// Framed messages are assembled in the connection's own buffer: a frame
// split across reads is kept until it is whole, and the frames after it
// stay for the next call. Over UDP each datagram is one frame. A malformed
// frame is reported on the debug output; it closes a TCP connection (the
// stream can no longer be followed) and is dropped on UDP. Every close
// keeps its reason (closeReason) and says it on the debug output.

#include "net/CloseReason.h"
#include "net/FrameBuffer.h"
#include "net/GameMessage.h"
#include "net/MessageIn.h"
#include "platform/socket/Socket.h"

#include <cstdint>
#include <string>

namespace vt {

class GameClient : public Object
{
    VT_CLASS(GameClient, Object)
public:
    GameClient() = default;
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    /// A client on a connected socket; the peer's address is read once, here.
    static Ref<GameClient> Create(const Ref<Socket>& socket);

    /// Header and body in one send (one datagram on UDP), waiting at most
    /// Socket::SEND_TIMEOUT_MS for room; a send that does not complete
    /// closes the connection (its reason says how much went). 0.
    virtual int Send(const Ref<GameMessage>& message);
    /// The next whole message, reading at most one chunk
    /// (FrameBuffer::READ_CHUNK) first; Null while none is complete.
    virtual Ref<MessageIn> GetWaitingMessage();
    /// Closes the socket; 0.
    virtual int Disconnect();
    /// 1 when the socket has something waiting or a whole frame is buffered.
    virtual int MessageWaiting();
    /// 0 once the connection is closed or the server has gone; the first
    /// time the server's close is seen, its reason is kept and said.
    virtual int IsConnected();
    [[nodiscard]] virtual int RemoteIp() const;

    /// A message handled before, to be filled again by the next
    /// GetWaitingMessage when nothing else holds it by then.
    void reuseMessage(const Ref<MessageIn>& message) { _spare = message; }
    /// One receive (TCP) into the frame buffer, at most one chunk; the
    /// bytes read. A malformed frame is found when it is taken.
    size_t receiveSome();
    /// True when a whole frame (or a malformed one) is already buffered.
    [[nodiscard]] bool hasWholeFrame() const { return _frames.hasFrame(); }
    [[nodiscard]] const FrameBuffer& frames() const noexcept { return _frames; }
    /// Bytes received so far over the connection.
    [[nodiscard]] uint64_t bytesReceived() const noexcept { return _received; }
    /// Why the connection was closed; "" while nothing has closed it.
    [[nodiscard]] const std::string& closeReason() const noexcept { return _reason.text(); }

    Ref<Socket> m_SocketConnection;
    int m_RemoteIp = 0;

private:
    void closeFor(const std::string& reason);

    FrameBuffer _frames;
    std::vector<uint8_t> _scratch; // the message being sent
    Ref<MessageIn> _spare;
    uint64_t _received = 0;
    CloseReason _reason;
};

} // namespace vt
