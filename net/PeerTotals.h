#pragma once
// PeerTotals: what a server holds for all its connections together.
//
// Two counts, each against a limit of its own: the bytes waiting to be
// sent to the peers, and the bytes of frames received in part (or whole
// and not yet handed out). A buffer queued for many peers (a broadcast) is
// held once and counted once, for as long as any of them still holds it.
// When queuing or reading more would take a count past its limit, the
// connection holding the most of that kind is closed (which may be the one
// asking), until what is asked fits. Every close gives its bytes back, so
// once no connection holds anything both counts are 0.
//
// The memory let go is counted too: once a large amount was let go and
// nothing waits, the heap is trimmed, so that a burst of peers leaves the
// process's resident memory as it was before.

#include "net/ByteBuffer.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace vt {

class BaseGameClient;

class PeerTotals : public Object
{
    VT_CLASS(PeerTotals, Object)
public:
    static constexpr size_t DEFAULT_LIMIT = size_t(64) << 20;
    /// Letting go of this much, with nothing waiting, trims the heap.
    static constexpr size_t TRIM_AFTER_BYTES = size_t(16) << 20;

    enum Kind
    {
        OUTGOING,
        INCOMING
    };

    PeerTotals() = default;
    PeerTotals(const PeerTotals&) = delete;
    PeerTotals& operator=(const PeerTotals&) = delete;

    [[nodiscard]] size_t count(Kind kind) const noexcept { return _count[kind]; }
    [[nodiscard]] size_t limit(Kind kind) const noexcept { return _limit[kind]; }
    void setLimit(Kind kind, size_t bytes) noexcept { _limit[kind] = bytes; }
    /// What the kind's count may still grow by; 0 at or past its limit
    /// (a limit lowered below the count).
    [[nodiscard]] size_t room(Kind kind) const noexcept
    {
        return _limit[kind] - std::min(_count[kind], _limit[kind]);
    }

    /// The clients whose bytes are counted here.
    void attach(BaseGameClient* client);
    void detach(BaseGameClient* client);

    /// Room for `bytes` more of the kind, closing the attached client
    /// that holds the most of it while they would not fit; false when the
    /// asking client was closed for it. Nothing is closed when no client
    /// holds anything of the kind: a single large message still goes.
    bool makeRoom(Kind kind, size_t bytes, BaseGameClient* asking);

    /// True when the buffer is held for some client already.
    [[nodiscard]] bool holds(const ByteBuffer* buffer) const;
    /// One more queue holds the buffer; counted at its first.
    void holdBuffer(const ByteBuffer* buffer);
    /// One queue less; the buffer's bytes leave the count with its last.
    void releaseBuffer(const ByteBuffer* buffer);
    /// A client's bytes of frames went from `before` to `after`.
    void changeIncoming(size_t before, size_t after) noexcept;
    /// Memory given back otherwise (a connection's storage).
    void letGo(size_t bytes) noexcept { _letGo += bytes; }
    /// Trims the heap when a large amount was let go and nothing waits.
    void trimIfIdle();

private:
    std::vector<BaseGameClient*> _clients;
    std::unordered_map<const ByteBuffer*, size_t> _holders;
    size_t _count[2] = {0, 0};
    size_t _limit[2] = {DEFAULT_LIMIT, DEFAULT_LIMIT};
    size_t _letGo = 0;
};

} // namespace vt
