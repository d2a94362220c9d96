#pragma once
// FrameBuffer: assembles the frames of one stream connection.
//
// A stream delivers bytes, not messages: one read may hold half a header,
// or the end of one frame and the start of several more. The buffer keeps
// what arrived and hands out each frame once it is complete, keeping the
// bytes after it for the next one. A header is checked as soon as its 17
// bytes are in, so a frame announcing more than the maximum message size
// is rejected before any of its body is waited for.
//
// Each fill is one receive of at most READ_CHUNK bytes, so the caller
// decides how much one call of its own may read. Frames up to
// ORDINARY_CAPACITY are assembled in the buffer's own storage; a larger one
// is read straight into the body its message will keep, so it is neither
// copied nor left behind in the buffer once handled, and its memory is
// touched a chunk a read rather than all at once when it completes.

#include "net/ByteBuffer.h"
#include "net/GameMessage.h"
#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vt {

class MessageIn;
class Socket;

class FrameBuffer
{
public:
    /// The most one fill reads.
    static constexpr size_t READ_CHUNK = 64 * 1024;
    /// The buffer's own storage; larger frames are read into their body.
    static constexpr size_t ORDINARY_CAPACITY = READ_CHUNK;

    /// One receive of what the socket has waiting, at most `most` bytes
    /// (READ_CHUNK at the most) and never past one largest frame ahead;
    /// the bytes read.
    size_t fill(Socket& socket, size_t most = READ_CHUNK);
    void append(const void* data, size_t size);
    /// True when next() would give a frame or fail, without waiting.
    [[nodiscard]] bool hasFrame() const
    {
        if (_largeBody) [[unlikely]]
            return _largeBody->size() == _largeBodySize;
        return completeFrameSize() != 0;
    }
    /// The next complete frame, or Null while it is incomplete. Fails on a
    /// malformed frame (see MessageIn); the buffer is then emptied, as the
    /// stream cannot be followed any further. A frame held in the buffer's
    /// own storage is read into `reuse` when one is given that nothing
    /// else holds (a message handled and let go), instead of a new one.
    Ref<MessageIn> next(const Ref<MessageIn>& reuse = nullptr);
    /// The bytes held, a large frame's included.
    [[nodiscard]] size_t size() const noexcept
    {
        return stored() + (_largeBody ? _largeBody->size() + GameMessage::HEADER_SIZE : 0);
    }
    /// The bytes of memory held for frames, used or not.
    [[nodiscard]] size_t capacity() const noexcept;
    /// Empties the buffer; storage beyond the ordinary size is let go.
    void clear() noexcept;
    /// Goes back to ORDINARY_CAPACITY when what is held fits there (the
    /// storage grows beyond it only through append).
    void trim();
    /// What the next frame costs to hand out: the bytes its body unpacks
    /// to (or its plain body's) and its header; 0 when no whole frame is
    /// buffered, or its header is rejected.
    [[nodiscard]] size_t nextFrameCost() const;
    /// The bytes the next whole frame inflates to when it is packed; 0
    /// for a plain one, or when no whole frame is buffered.
    [[nodiscard]] size_t nextFrameInflation() const;
    /// The frame under way, cut off after the whole ones held: "a header
    /// and 483 of its 1000 body bytes", "10 of its 17 header bytes"; ""
    /// when the buffer ends on a frame boundary.
    [[nodiscard]] std::string partialFrame() const;
    /// The reason for the peer's close of the stream now: what it cuts off
    /// ("Frame cut off by the peer's close: ..."), or "Closed by the peer"
    /// when the buffer ends on a frame boundary.
    [[nodiscard]] std::string peerCloseReason() const;

private:
    [[nodiscard]] size_t stored() const noexcept { return _end - _start; }
    /// A frame larger than the storage whose header is in starts being
    /// read into its own body.
    void startLargeFrame();
    size_t fillLarge(Socket& socket, size_t most);
    /// Moves what is held to the start of the storage.
    void compact() noexcept;
    /// Room for n more bytes after the end.
    void reserveTail(size_t n);
    /// Moves what is held into storage of the given capacity.
    void reallocate(size_t capacity);
    /// Header checks passed and the whole frame's size, or 0 when the
    /// header is incomplete; -1 when the header is rejected.
    // Asked many times a frame, so inline; the header is checked once.
    [[nodiscard]] int64_t completeFrameSize() const
    {
        if (stored() < size_t(GameMessage::HEADER_SIZE))
            return 0;
        if (_frontFrame == 0)
            _frontFrame = frontFrameSize();
        if (_frontFrame < 0)
            return -1;
        return int64_t(stored()) >= _frontFrame ? _frontFrame : 0;
    }
    /// The size of the frame whose header is at the start, its header
    /// checks passed; -1 when they fail.
    [[nodiscard]] int64_t frontFrameSize() const;
    /// A whole frame is held and its header was accepted.
    [[nodiscard]] bool wholeAcceptedFrame() const
    {
        if (_largeBody) // its header was accepted when its body was begun
            return _largeBody->size() == _largeBodySize;
        return completeFrameSize() > 0;
    }
    [[nodiscard]] static size_t readAheadLimit();

    // Bytes _start .. _end of the storage are held. The storage is left
    // uninitialised: a read never pays for clearing memory it overwrites.
    std::unique_ptr<uint8_t[]> _bytes;
    size_t _capacity = 0;
    size_t _start = 0;
    size_t _end = 0;
    // The size of the frame at _start once its header is in (-1: rejected),
    // 0 until then: a frame's header is checked once, not at every look.
    mutable int64_t _frontFrame = 0;
    // The large frame under way, if any: its body so far (its room reserved
    // for the whole body, which is _largeBodySize), and its header.
    Ref<ByteBuffer> _largeBody;
    size_t _largeBodySize = 0;
    uint8_t _largeHeader[GameMessage::HEADER_SIZE] = {};
};

} // namespace vt
