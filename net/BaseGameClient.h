#pragma once
// BaseGameClient: one accepted connection on the server side.
//
// The raw operations (getRaw, getWaitingMessage) hand over whatever bytes
// are waiting, framed or not. getWaitingFrame instead assembles framed
// messages in the connection's own buffer, so split and coalesced frames
// come out whole; a malformed frame closes the connection.

#include "net/BaseGameMessage.h"
#include "net/FrameBuffer.h"
#include "net/MessageIn.h"
#include "platform/socket/Socket.h"

namespace vt {

class BaseGameClient : public Object
{
    VT_CLASS(BaseGameClient, Object)
public:
    BaseGameClient() = default;
    BaseGameClient(const BaseGameClient&) = delete;
    BaseGameClient& operator=(const BaseGameClient&) = delete;

    /// A client holding the socket; the peer's address is read once, here.
    static Ref<BaseGameClient> Create(const Ref<Socket>& socket);

    /// The message's toBuffer (header and body for a GameMessage) in one
    /// send; 0. A send that cannot complete closes the connection.
    virtual int send(const Ref<BaseGameMessage>& message);
    /// Every byte waiting on the socket, in one receive.
    virtual Ref<ByteBuffer> getRaw();
    /// getRaw as a header-less message.
    virtual Ref<BaseGameMessage> getWaitingMessage();
    /// Closes the socket; 0.
    virtual int disconnect();
    /// 1 when the socket has bytes waiting or a whole frame is buffered.
    virtual int messageWaiting();
    virtual int isMessageWaiting();
    /// The socket's connected state: 0 once closed or the peer has gone.
    virtual int isConnected();
    [[nodiscard]] virtual int remoteIp() const;

    /// The next whole frame, reading what is waiting first; Null while none
    /// is complete. A malformed frame is reported on the debug output and
    /// closes the connection (Null).
    Ref<MessageIn> getWaitingFrame();
    /// True when a whole frame (or a malformed one) is already buffered.
    [[nodiscard]] bool hasWholeFrame() const { return _frames.hasFrame(); }

    Ref<Socket> _socketConnection;
    int _remoteIp = 0;

private:
    FrameBuffer _frames;
};

} // namespace vt
