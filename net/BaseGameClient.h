#pragma once
// BaseGameClient: one accepted connection on the server side.
//
// The raw operations (getRaw, getWaitingMessage) hand over whatever bytes
// are waiting, framed or not. getWaitingFrame instead assembles framed
// messages in the connection's own buffer, so split and coalesced frames
// come out whole; a malformed frame closes the connection.
//
// Sending never waits: what the peer cannot take at once is kept for it
// and sent as it reads (flushOutgoing, each pass of the server), so a peer
// that reads slowly holds up nobody else. A peer that lets more than
// MAX_OUTGOING_BYTES pile up, or takes nothing for SEND_TIMEOUT_MS, is
// closed. Every close keeps its reason (closeReason) and says it on the
// debug output.

#include "net/BaseGameMessage.h"
#include "net/FrameBuffer.h"
#include "net/MessageIn.h"
#include "platform/socket/Socket.h"

#include <cstdint>
#include <deque>
#include <string>

namespace vt {

class BaseGameClient : public Object
{
    VT_CLASS(BaseGameClient, Object)
public:
    /// The most kept for a peer that reads slowly: four of the largest
    /// messages a peer may send, so an echo of each fits, and a burst of
    /// small replies as well. A single larger message is kept whole when
    /// nothing else waits.
    static constexpr size_t MAX_OUTGOING_BYTES = 4u << 20;
    /// A peer that takes nothing of what waits for it this long is closed.
    static constexpr int SEND_TIMEOUT_MS = Socket::SEND_TIMEOUT_MS;

    BaseGameClient() = default;
    BaseGameClient(const BaseGameClient&) = delete;
    BaseGameClient& operator=(const BaseGameClient&) = delete;

    /// A client holding the socket; the peer's address is read once, here.
    static Ref<BaseGameClient> Create(const Ref<Socket>& socket);

    /// The message's toBuffer (header and body for a GameMessage), sent as
    /// far as the peer takes it now and the rest kept for it; 0. A message
    /// that would take what waits past MAX_OUTGOING_BYTES closes the
    /// connection instead.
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

    /// The next whole frame, reading at most one chunk first; Null while
    /// none is complete. A malformed frame closes the connection (Null).
    Ref<MessageIn> getWaitingFrame();
    /// True when a whole frame (or a malformed one) is already buffered.
    [[nodiscard]] bool hasWholeFrame() const { return _frames.hasFrame(); }
    [[nodiscard]] const FrameBuffer& frames() const noexcept { return _frames; }

    /// Sends what the peer takes now of what waits for it; closes the
    /// connection when the peer has taken nothing for SEND_TIMEOUT_MS.
    void flushOutgoing();
    [[nodiscard]] size_t outgoingBytes() const noexcept { return _outgoingBytes; }
    /// Why the connection was closed; "" while nothing has closed it.
    [[nodiscard]] const std::string& closeReason() const noexcept { return _closeReason; }
    /// The peer has gone: the reason becomes what its close cut off, or
    /// "Closed by the peer", unless the connection was closed already; the
    /// bytes held for and from it are let go.
    void notePeerGone();

    Ref<Socket> _socketConnection;
    int _remoteIp = 0;

private:
    /// Keeps the reason (the first one given), says it and closes.
    void closeFor(const std::string& reason);
    void setReason(const std::string& reason);
    /// Sends from the front of what waits until the peer takes no more,
    /// closing on a failed socket, or on SEND_TIMEOUT_MS without a byte
    /// taken; the time-out starts again when bytes were taken or when the
    /// message just queued is the only one waiting.
    void sendWaiting(bool justQueued);
    void releaseBuffers();

    FrameBuffer _frames;
    // What waits for the peer: whole messages, kept as they were built (no
    // copy), the first of them sent up to _outgoingOffset.
    std::deque<Ref<ByteBuffer>> _outgoing;
    size_t _outgoingOffset = 0;
    size_t _outgoingBytes = 0;
    uint64_t _lastTakenMs = 0; // when the peer last took bytes
    std::string _closeReason;
    int _remotePort = 0;
};

} // namespace vt
