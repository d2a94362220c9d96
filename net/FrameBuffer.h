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
// decides how much one call of its own may read. The storage grows to hold
// a large frame and is kept while frames keep coming (fresh memory for
// each would cost more than the copying); the connection calls trim when
// nothing is waiting, so one that once carried a large frame does not keep
// its memory while idle.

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
    /// What the storage returns to after a large frame.
    static constexpr size_t ORDINARY_CAPACITY = READ_CHUNK;

    /// One receive of what the socket has waiting, at most READ_CHUNK bytes
    /// and never past one largest frame ahead; the bytes read.
    size_t fill(Socket& socket);
    void append(const void* data, size_t size);
    /// True when next() would give a frame or fail, without waiting.
    [[nodiscard]] bool hasFrame() const;
    /// The next complete frame, or Null while it is incomplete. Fails on a
    /// malformed frame (see MessageIn); the buffer is then emptied, as the
    /// stream cannot be followed any further.
    Ref<MessageIn> next();
    [[nodiscard]] size_t size() const noexcept { return _end - _start; }
    /// The bytes of storage held, used or not.
    [[nodiscard]] size_t capacity() const noexcept { return _capacity; }
    /// Empties the buffer; storage beyond the ordinary size is let go.
    void clear() noexcept;
    /// Goes back to ORDINARY_CAPACITY when what is held fits there.
    void trim();
    /// What a close of the stream now would cut off, as the reason for the
    /// close ("Frame cut off by the peer's close: ..."); "" when the buffer
    /// ends on a frame boundary.
    [[nodiscard]] std::string describeCutOff() const;

private:
    /// Moves what is held to the start of the storage.
    void compact() noexcept;
    /// Room for n more bytes after the end.
    void reserveTail(size_t n);
    /// Moves what is held into storage of the given capacity.
    void reallocate(size_t capacity);
    /// Header checks passed and the whole frame's size, or 0 when the
    /// header is incomplete; -1 when the header is rejected.
    [[nodiscard]] int64_t completeFrameSize() const;
    [[nodiscard]] static size_t readAheadLimit();

    // Bytes _start .. _end of the storage are held. The storage is left
    // uninitialised: a read never pays for clearing memory it overwrites.
    std::unique_ptr<uint8_t[]> _bytes;
    size_t _capacity = 0;
    size_t _start = 0;
    size_t _end = 0;
};

} // namespace vt
