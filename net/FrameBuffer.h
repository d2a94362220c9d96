#pragma once
// FrameBuffer: assembles the frames of one stream connection.
//
// A stream delivers bytes, not messages: one read may hold half a header,
// or the end of one frame and the start of several more. The buffer keeps
// what arrived and hands out each frame once it is complete, keeping the
// bytes after it for the next one. A header is checked as soon as its 17
// bytes are in, so a frame announcing more than the maximum message size
// is rejected before any of its body is waited for. The buffer takes at
// most one largest frame's worth of bytes ahead, so a peer that sends
// faster than it is served is held back by the stream itself.

#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt {

class MessageIn;
class Socket;

class FrameBuffer
{
public:
    /// Takes the bytes the socket has waiting, up to the read-ahead limit.
    void fill(Socket& socket);
    void append(const void* data, size_t size);
    /// True when next() would give a frame or fail, without waiting.
    [[nodiscard]] bool hasFrame() const;
    /// The next complete frame, or Null while it is incomplete. Fails on a
    /// malformed frame (see MessageIn); the buffer is then emptied, as the
    /// stream cannot be followed any further.
    Ref<MessageIn> next();
    [[nodiscard]] size_t size() const noexcept { return _end - _start; }
    void clear() noexcept;

private:
    /// Makes room for n more bytes after the end; the start moves to 0.
    void reserveTail(size_t n);
    /// Header checks passed and the whole frame's size, or 0 when the
    /// header is incomplete; -1 when the header is rejected.
    [[nodiscard]] int64_t completeFrameSize() const;
    [[nodiscard]] static size_t readAheadLimit();

    // Bytes _start .. _end of the storage are held; the storage only grows,
    // so a read never pays for clearing memory it will overwrite.
    std::vector<uint8_t> _bytes;
    size_t _start = 0;
    size_t _end = 0;
};

} // namespace vt
