#pragma once
// GameClient: the client side of a connection to a server.
//
// Framed messages are assembled in the connection's own buffer: a frame
// split across reads is kept until it is whole, and the frames after it
// stay for the next call. Over UDP each datagram is one frame. A malformed
// frame is reported on the debug output; it closes a TCP connection (the
// stream can no longer be followed) and is dropped on UDP.

#include "net/FrameBuffer.h"
#include "net/GameMessage.h"
#include "net/MessageIn.h"
#include "platform/socket/Socket.h"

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

    /// Header and body in one send (one datagram on UDP); 0.
    virtual int Send(const Ref<GameMessage>& message);
    /// The next whole message; Null while none is complete.
    virtual Ref<MessageIn> GetWaitingMessage();
    /// Closes the socket; 0.
    virtual int Disconnect();
    /// 1 when the socket has something waiting or a whole frame is buffered.
    virtual int MessageWaiting();
    virtual int IsConnected();
    [[nodiscard]] virtual int RemoteIp() const;

    Ref<Socket> m_SocketConnection;
    int m_RemoteIp = 0;

private:
    FrameBuffer _frames;
};

} // namespace vt
