/*
 * Keeps bytes in one vector and reads and writes integers low byte first, whatever the machine's
 * own byte order. The appends get their room through roomFor and grow, while the peeks and pokes
 * leave the size alone and ask holds first, so a value that would reach past the end is refused
 * whole.
 */
#include "net/ByteBuffer.h"

#include <algorithm>

namespace vt {

ByteBuffer::ByteBuffer(const void* data, size_t size)
{
    append(data, size);
}

Ref<ByteBuffer> ByteBuffer::Create(int size)
{
    // A negative size cast straight to size_t would ask for an enormous block.
    return make<ByteBuffer>(static_cast<size_t>(size > 0 ? size : 0));
}

void ByteBuffer::grow(size_t more)
{
    // With 60 bytes held in room for 64, adding 10 reserves 128 and adding 200 reserves 260.
    // Doubling keeps the moves few when many small values are appended.
    _bytes.reserve(std::max({_bytes.size() + more, 2 * _bytes.capacity(), FIRST_ROOM}));
}

void ByteBuffer::append(const void* data, size_t size)
{
    // Returns before data is looked at, so it may be null when size is 0.
    if (size == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    if (!_bytes.empty() && p >= _bytes.data() && p < _bytes.data() + _bytes.size()) {
        // Appending part of itself: copy first, the insert may move the bytes.
        std::vector<uint8_t> copy(p, p + size);
        _bytes.insert(_bytes.end(), copy.begin(), copy.end());
        return;
    }
    roomFor(size);
    _bytes.insert(_bytes.end(), p, p + size);
}

void ByteBuffer::appendShort(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    append(bytes, sizeof bytes);
}

void ByteBuffer::appendInt(int32_t value)
{
    uint8_t bytes[4];
    storeInt(bytes, value);
    append(bytes, sizeof bytes);
}

uint8_t ByteBuffer::peekByte(int64_t offset) const noexcept
{
    return holds(offset, 1) ? _bytes[size_t(offset)] : 0;
}

uint16_t ByteBuffer::peekShort(int64_t offset) const noexcept
{
    // With 5 bytes held, offset 3 reads the last two; offset 4 gives 0, not the single byte left.
    if (!holds(offset, 2))
        return 0;
    const uint8_t* p = &_bytes[size_t(offset)];
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t ByteBuffer::peekInt(int64_t offset) const noexcept
{
    if (!holds(offset, 4))
        return 0;
    return loadInt(&_bytes[size_t(offset)]);
}

void ByteBuffer::pokeByte(int64_t offset, uint8_t value) noexcept
{
    if (holds(offset, 1))
        _bytes[size_t(offset)] = value;
}

void ByteBuffer::pokeShort(int64_t offset, uint16_t value) noexcept
{
    if (!holds(offset, 2))
        return;
    // 0x1234 is stored as 0x34, then 0x12.
    _bytes[size_t(offset)] = static_cast<uint8_t>(value);
    _bytes[size_t(offset) + 1] = static_cast<uint8_t>(value >> 8);
}

void ByteBuffer::pokeInt(int64_t offset, int32_t value) noexcept
{
    if (!holds(offset, 4))
        return;
    storeInt(&_bytes[size_t(offset)], value);
}

} // namespace vt
