#pragma once
// BaseGameClient: one accepted connection on the server side.
//
// The raw operations (getRaw, getWaitingMessage) hand over whatever bytes
// are waiting, framed or not. getWaitingFrame instead assembles framed
// messages in the connection's own buffer, so split and coalesced frames
// come out whole; a malformed frame closes the connection, and so does a
// frame begun and not whole within FRAME_TIMEOUT_MS (the clock stops while
// the server reads nothing from the peer, see below).
//
// Sending never waits: what the peer cannot take at once is kept for it
// and sent as it reads (flushOutgoing, each pass of the server), so a peer
// that reads slowly holds up nobody else. A peer that lets more than
// MAX_OUTGOING_BYTES pile up, or takes nothing for SEND_TIMEOUT_MS, is
// closed. What waits is kept as it was built, with no copy: a broadcast is
// one buffer, held by every queue it waits in (sendBuffer).
//
// A client accepted by a server also counts its bytes in the server's
// totals (PeerTotals), which close the connection holding the most when
// all of them together pass the server's limits. Every close keeps its
// reason (closeReason) and says it on the debug output.

#include "net/BaseGameMessage.h"
#include "net/CloseReason.h"
#include "net/FrameBuffer.h"
#include "net/MessageIn.h"
#include "net/PeerTotals.h"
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
    /// A frame begun must be whole this long after its first byte was read
    /// (as MessageIn::FromSocket waits for one), or the connection is closed.
    static constexpr int FRAME_TIMEOUT_MS = MessageIn::FRAME_TIMEOUT_MS;

    BaseGameClient() = default;
    ~BaseGameClient() override;
    BaseGameClient(const BaseGameClient&) = delete;
    BaseGameClient& operator=(const BaseGameClient&) = delete;

    /// A client holding the socket; the peer's address is read once, here.
    static Ref<BaseGameClient> Create(const Ref<Socket>& socket);

    /// The message's toBuffer (header and body for a GameMessage) through
    /// sendBuffer; 0.
    virtual int send(const Ref<BaseGameMessage>& message);
    /// Sends the bytes as far as the peer takes them now and keeps the
    /// rest, the buffer itself, for it. Bytes that would take what waits
    /// past MAX_OUTGOING_BYTES close the connection instead, as does the
    /// server's total when this connection holds the most.
    void sendBuffer(const Ref<ByteBuffer>& bytes);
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
    /// none is complete. A malformed frame, a frame past FRAME_TIMEOUT_MS,
    /// or a read the server's total has no room for closes the connection
    /// (Null). `reuse`, a message handled before, is filled again when
    /// nothing else holds it (see FrameBuffer::next); the caller keeps it
    /// when no frame came.
    Ref<MessageIn> getWaitingFrame(const Ref<MessageIn>& reuse = nullptr);
    /// True when a whole frame (or a malformed one) is already buffered.
    [[nodiscard]] bool hasWholeFrame() const { return _frames.hasFrame(); }
    [[nodiscard]] const FrameBuffer& frames() const noexcept { return _frames; }
    /// When the frame under way, begun and not whole, began (millis); 0
    /// when none is.
    [[nodiscard]] uint64_t frameUnderWaySince() const noexcept { return _frameStartedMs; }
    /// Closed, at the descriptor limit, for a connection waiting to be
    /// accepted, as the peer whose frame has been longest under way.
    void closeForWaitingConnection();
    /// The server reads nothing from the peer this pass (replies wait for
    /// it): the frame's time limit starts again when reading does.
    void holdReading() noexcept { _readingHeld = true; }

    /// What the peer took of passes beyond its share (a frame that
    /// inflated past it), which the next passes make up by not reading it.
    size_t passShareOwed = 0;
    /// What the last pass that handed the peer's frames over cost: the
    /// bytes read, counting what packed frames inflate to, and the bytes
    /// the server gave to send in answer; unknown (the most) until then.
    size_t lastTurnCost = SIZE_MAX;
    /// Every byte handed to send or sendBuffer for the peer so far, sent
    /// at once or kept.
    [[nodiscard]] uint64_t bytesGiven() const noexcept { return _bytesGiven; }

    /// Sends what the peer takes now of what waits for it; closes the
    /// connection when the peer has taken nothing for SEND_TIMEOUT_MS.
    void flushOutgoing();
    /// The bytes still to be sent to the peer.
    [[nodiscard]] size_t outgoingBytes() const noexcept { return _outgoingBytes; }
    /// Why the connection was closed; "" while nothing has closed it.
    [[nodiscard]] const std::string& closeReason() const noexcept { return _reason.text(); }
    /// The peer has gone: the reason becomes what its close cut off, or
    /// "Closed by the peer", unless the connection was closed already; the
    /// bytes held for and from it are let go.
    void notePeerGone();

    /// Counts this client's bytes in the totals (a server's); Null: none.
    void countIn(const Ref<PeerTotals>& totals);
    /// The bytes of the kind this client holds in its totals' count.
    [[nodiscard]] size_t heldBytes(PeerTotals::Kind kind) const noexcept
    {
        return kind == PeerTotals::OUTGOING ? _outgoingBytes : _incomingCounted;
    }

    Ref<Socket> _socketConnection;
    int _remoteIp = 0;

private:
    friend class PeerTotals;
    /// Closed by the totals, holding the most of the kind, as `more`
    /// bytes of it were asked for.
    void closeOverTotal(PeerTotals::Kind kind, size_t more);
    /// Keeps the reason (the first one given), says it and closes.
    void closeFor(const std::string& reason);
    /// Keeps the bytes, of which the first `sent` went, for the peer,
    /// when the server's total has room for them.
    void queue(const Ref<ByteBuffer>& bytes, size_t sent);
    /// Sends from the front of what waits until the peer takes no more,
    /// closing on a failed socket, or on SEND_TIMEOUT_MS without a byte
    /// taken; the time-out starts again when bytes were taken.
    void sendWaiting();
    /// The frame buffer's bytes into the totals, and the frame's clock.
    void frameBytesChanged(bool frameHandedOut);
    /// Closes a frame begun FRAME_TIMEOUT_MS ago; true when it did.
    bool frameTimedOut();
    void releaseBuffers();

    // What a pass looks at for every client comes first, on as few cache
    // lines as it can: most passes find most clients with nothing to do.
    size_t _outgoingBytes = 0;
    uint64_t _frameStartedMs = 0; // when the frame under way began
    size_t _incomingCounted = 0;
    uint64_t _bytesGiven = 0;
    bool _readingHeld = false;
    Ref<PeerTotals> _totals;
    FrameBuffer _frames;
    // What waits for the peer: whole messages, kept as they were built (no
    // copy), the first of them sent up to _outgoingOffset.
    std::deque<Ref<ByteBuffer>> _outgoing;
    std::vector<uint8_t> _scratch; // a message built to be sent at once
    size_t _outgoingOffset = 0;
    uint64_t _lastTakenMs = 0; // when the peer last took bytes
    CloseReason _reason;
    int _remotePort = 0;
};

} // namespace vt
