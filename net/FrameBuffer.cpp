/*
 * Collects the bytes received from a socket and cuts them into frames, each a header followed by a
 * body whose size the header gives. fill adds bytes and next takes out one whole frame at a time.
 * Ordinary frames lie between _start and _end in reused storage; fill moves an unfinished one
 * larger than ORDINARY_CAPACITY into _largeBody, which then is the front frame, ahead of anything
 * in the storage. A rejected header or a failed decode clears everything and throws, as the start
 * of the next frame is then unknown.
 */
#include "net/FrameBuffer.h"

#include "net/MessageIn.h"
#include "platform/Exception.h"
#include "platform/socket/Socket.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace vt {

namespace {

/// The size of the frame whose header starts at h (header checks passed),
/// or -1 when the header is rejected.
int64_t frameSizeAt(const uint8_t* h)
{
    if (!MessageIn::headerAcceptable(h[4], loadInt(h + 5), loadInt(h + 9)))
        return -1;
    // The integer at offset 5 is the body size as sent, so 100 there gives 117. The sum is made in
    // 64 bits, where a large size cannot overflow it.
    return int64_t(GameMessage::HEADER_SIZE) + loadInt(h + 5);
}

} // namespace

size_t FrameBuffer::readAheadLimit()
{
    // compressBound is zlib's worst case, which exceeds its input, so the largest message allowed
    // still fits when packing makes it longer.
    return size_t(GameMessage::HEADER_SIZE) + compressBound(uLong(MessageIn::getMaxMessageSize()));
}

void FrameBuffer::reallocate(size_t capacity)
{
    // The new storage is not cleared, so only the bytes from _start to _end may be read. capacity
    // must be at least stored().
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (stored() > 0)
        std::memcpy(bytes.get(), _bytes.get() + _start, stored());
    // _end is set first, because stored() depends on _start as well.
    _end = stored();
    _start = 0;
    _bytes = std::move(bytes);
    _capacity = capacity;
}

void FrameBuffer::compact() noexcept
{
    if (_start == 0)
        return;
    // memmove, because the old and new places overlap when more bytes are held than lie free in
    // front of them.
    std::memmove(_bytes.get(), _bytes.get() + _start, stored());
    _end -= _start;
    _start = 0;
}

void FrameBuffer::reserveTail(size_t n)
{
    if (_capacity - _end >= n)
        return;
    compact();
    // After compact, _end equals the bytes held, so _end + n is the exact need.
    if (_capacity - _end < n)
        reallocate(std::max({_end + n, _capacity * 2, ORDINARY_CAPACITY}));
}

size_t FrameBuffer::capacity() const noexcept
{
    return _capacity + (_largeBody ? _largeBody->bytes().capacity() : 0);
}

void FrameBuffer::startLargeFrame()
{
    const size_t header = size_t(GameMessage::HEADER_SIZE);
    if (_largeBody || stored() < header)
        return;
    // 0 means not worked out yet. A rejected header is remembered as a negative size, so later
    // calls do not check it again.
    if (_frontFrame == 0)
        _frontFrame = frontFrameSize();
    const int64_t frame = _frontFrame;
    if (frame <= int64_t(ORDINARY_CAPACITY) || frame <= int64_t(stored()))
        return; // a rejected header, a frame that fits, or one already whole
    std::memcpy(_largeHeader, _bytes.get() + _start, header);
    _largeBodySize = size_t(frame) - header;
    _largeBody = make<ByteBuffer>();
    _largeBody->bytes().reserve(_largeBodySize);
    _largeBody->append(_bytes.get() + _start + header, stored() - header);
    // The frame is not whole yet, so every byte held belonged to it and has been copied.
    _start = _end = 0;
    _frontFrame = 0;
}

size_t FrameBuffer::fillLarge(Socket& socket, size_t most)
{
    // Through the storage, empty meanwhile: growing the body to receive in
    // place would first clear every byte of it.
    if (_capacity < READ_CHUNK)
        reallocate(ORDINARY_CAPACITY);
    // Asks for no more than this body lacks, so the bytes of the following frame stay in the
    // socket.
    const size_t want = std::min({most, READ_CHUNK, _largeBodySize - _largeBody->size()});
    int got = socket.receive(_bytes.get(), want);
    if (got <= 0)
        return 0;
    _largeBody->append(_bytes.get(), size_t(got)); // within the room reserved: nothing moves
    return size_t(got);
}

size_t FrameBuffer::fill(Socket& socket, size_t most)
{
    startLargeFrame();
    if (_largeBody)
        return fillLarge(socket, most);
    const size_t limit = readAheadLimit();
    // At the limit nothing is read until next has taken frames out. The test also keeps limit -
    // stored() from wrapping round below zero.
    if (stored() >= limit || most == 0)
        return 0;
    size_t want = std::min({most, READ_CHUNK, limit - stored()});
    if (_capacity - _end < want) {
        // Read what fits (the frame under way fits the storage, or it would
        // be read into its own body); the rest waits in the socket.
        compact();
        // Still full after compacting, or no storage at all, where both are 0.
        if (_capacity == _end)
            reallocate(std::max(ORDINARY_CAPACITY, _end + want));
        want = std::min(want, _capacity - _end);
    }
    int got = socket.receive(_bytes.get() + _end, want);
    if (got <= 0)
        return 0;
    _end += size_t(got);
    return size_t(got);
}

void FrameBuffer::append(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (_largeBody) {
        // The large frame comes first in the stream: with 10 bytes lacking and 25 given, 10
        // complete the body and 15 go to the storage.
        const size_t body = std::min(size, _largeBodySize - _largeBody->size());
        _largeBody->append(bytes, body);
        bytes += body;
        size -= body;
    }
    reserveTail(size);
    std::memcpy(_bytes.get() + _end, bytes, size);
    _end += size;
}

void FrameBuffer::clear() noexcept
{
    _start = 0;
    _end = 0;
    _frontFrame = 0;
    _largeBody = nullptr;
    // Larger storage is freed rather than shrunk, since allocating could throw and this method is
    // noexcept.
    if (_capacity > ORDINARY_CAPACITY) {
        _bytes.reset();
        _capacity = 0;
    }
}

void FrameBuffer::trim()
{
    if (_capacity > ORDINARY_CAPACITY && stored() <= ORDINARY_CAPACITY)
        reallocate(ORDINARY_CAPACITY);
}

int64_t FrameBuffer::frontFrameSize() const
{
    return frameSizeAt(_bytes.get() + _start);
}

Ref<MessageIn> FrameBuffer::next(const Ref<MessageIn>& reuse)
{
    if (_largeBody) {
        if (_largeBody->size() < _largeBodySize)
            return nullptr;
        Ref<ByteBuffer> body = std::move(_largeBody);
        _largeBody = nullptr;
        try {
            return MessageIn::FromHeaderAndBody(_largeHeader, body);
        } catch (...) {
            clear();
            throw;
        }
    }
    // 0 means no whole frame yet; a negative size means a rejected header, which becomes an
    // exception below.
    int64_t frame = completeFrameSize();
    if (frame == 0)
        return nullptr;
    Ref<MessageIn> message;
    try {
        if (frame < 0) {
            const uint8_t* h = _bytes.get() + _start;
            throw Exception(MessageIn::checkHeader(h[4], loadInt(h + 5), loadInt(h + 9)));
        }
        // A higher count means someone else still holds the earlier message, and refilling it
        // would change the content under them.
        if (reuse && reuse->refCount() == 1) { // the caller's alone
            message = reuse;
            message->readWholeFrame(_bytes.get() + _start, size_t(frame));
        } else {
            message = MessageIn::FromFrame(_bytes.get() + _start, size_t(frame));
        }
    } catch (...) {
        clear();
        throw;
    }
    _start += size_t(frame);
    // The remembered size belonged to the frame just taken and would be wrong for the next one.
    _frontFrame = 0;
    if (_start == _end)
        _start = _end = 0;
    return message;
}

size_t FrameBuffer::nextFrameCost() const
{
    const uint8_t* h = _largeBody ? _largeHeader : _bytes.get() + _start;
    // h is read only after this test, as the storage may hold less than a header before it.
    if (!wholeAcceptedFrame())
        return 0;
    // Counts the larger of the sent and unpacked sizes: 40 bytes that unpack to 100 cost 117. The
    // header's share keeps a whole frame from ever costing 0.
    return size_t(GameMessage::HEADER_SIZE) + size_t(std::max(loadInt(h + 5), loadInt(h + 9)));
}

size_t FrameBuffer::nextFrameInflation() const
{
    const uint8_t* h = _largeBody ? _largeHeader : _bytes.get() + _start;
    if (!wholeAcceptedFrame() || h[4] != 1)
        return 0;
    return size_t(loadInt(h + 9));
}

std::string FrameBuffer::partialFrame() const
{
    const size_t header = size_t(GameMessage::HEADER_SIZE);
    if (_largeBody && _largeBody->size() < _largeBodySize)
        return "a header and " + std::to_string(_largeBody->size()) + " of its " +
               std::to_string(_largeBodySize) + " body bytes";
    const uint8_t* at = _bytes.get() + _start;
    size_t left = stored();
    // Whole frames still held are not cut off; what follows them is.
    for (int64_t frame;
         left >= header && (frame = frameSizeAt(at)) >= 0 && size_t(frame) <= left;) {
        // Two whole frames of 117 bytes and 10 more: left goes from 244 to 127 to 10, told as "10
        // of its 17 header bytes".
        at += frame;
        left -= size_t(frame);
    }
    if (left == 0)
        return {};
    if (left < header)
        return std::to_string(left) + " of its 17 header bytes";
    return "a header and " + std::to_string(left - header) + " of its " +
           std::to_string(loadInt(at + 5)) + " body bytes";
}

std::string FrameBuffer::peerCloseReason() const
{
    const std::string cut = partialFrame();
    // An empty text means that the peer closed between two frames.
    return cut.empty() ? "Closed by the peer" : "Frame cut off by the peer's close: " + cut;
}

} // namespace vt
