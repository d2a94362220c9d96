#include "net/FrameBuffer.h"

#include "net/MessageIn.h"
#include "platform/Exception.h"
#include "platform/socket/Socket.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace vt {

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;

int32_t peekInt(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

} // namespace

size_t FrameBuffer::readAheadLimit()
{
    return size_t(GameMessage::HEADER_SIZE) + compressBound(uLong(MessageIn::getMaxMessageSize()));
}

void FrameBuffer::reserveTail(size_t n)
{
    if (_start > 0) {
        std::memmove(_bytes.data(), _bytes.data() + _start, size());
        _end -= _start;
        _start = 0;
    }
    if (_bytes.size() < _end + n)
        _bytes.resize(std::max(_end + n, _bytes.size() * 2));
}

void FrameBuffer::fill(Socket& socket)
{
    // Receives straight away instead of asking how much is waiting first:
    // one call per poll when only a little has come, as is usual.
    const size_t limit = readAheadLimit();
    while (size() < limit) {
        const size_t want = std::min(limit - size(), READ_CHUNK);
        if (_bytes.size() - _end < want)
            reserveTail(want);
        int got = socket.receive(_bytes.data() + _end, want);
        if (got <= 0)
            return;
        _end += size_t(got);
        if (size_t(got) < want)
            return;
    }
}

void FrameBuffer::append(const void* data, size_t size)
{
    reserveTail(size);
    std::memcpy(_bytes.data() + _end, data, size);
    _end += size;
}

void FrameBuffer::clear() noexcept
{
    _start = 0;
    _end = 0;
}

int64_t FrameBuffer::completeFrameSize() const
{
    if (size() < size_t(GameMessage::HEADER_SIZE))
        return 0;
    const uint8_t* h = _bytes.data() + _start;
    if (!MessageIn::checkHeader(h[4], peekInt(h + 5), peekInt(h + 9)).empty())
        return -1;
    int64_t frame = int64_t(GameMessage::HEADER_SIZE) + peekInt(h + 5);
    return int64_t(size()) >= frame ? frame : 0;
}

bool FrameBuffer::hasFrame() const
{
    return completeFrameSize() != 0;
}

Ref<MessageIn> FrameBuffer::next()
{
    int64_t frame = completeFrameSize();
    if (frame == 0)
        return nullptr;
    Ref<MessageIn> message;
    try {
        if (frame < 0) {
            const uint8_t* h = _bytes.data() + _start;
            throw Exception(MessageIn::checkHeader(h[4], peekInt(h + 5), peekInt(h + 9)));
        }
        message = MessageIn::FromFrame(_bytes.data() + _start, size_t(frame));
    } catch (...) {
        clear();
        throw;
    }
    _start += size_t(frame);
    if (_start == _end)
        clear();
    return message;
}

} // namespace vt
