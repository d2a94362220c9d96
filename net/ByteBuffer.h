#pragma once
// ByteBuffer: a growable block of bytes with little-endian access by offset.
//
// Reads outside the block give 0 and writes outside it do nothing, so an
// offset taken from a peer can never reach memory beyond the bytes held.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt {

/// The little-endian 32-bit integer in the four bytes at p.
[[nodiscard]] inline int32_t loadInt(const uint8_t* p) noexcept
{
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

/// The value into the four bytes at p, little-endian.
inline void storeInt(uint8_t* p, int32_t value) noexcept
{
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

class ByteBuffer : public Object
{
    VT_CLASS(ByteBuffer, Object)
public:
    ByteBuffer() = default;
    explicit ByteBuffer(size_t size) : _bytes(size, 0) {}
    explicit ByteBuffer(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}
    ByteBuffer(const void* data, size_t size);
    /// A buffer of size zero bytes (none for a negative size).
    static Ref<ByteBuffer> Create(int size);

    [[nodiscard]] size_t size() const noexcept { return _bytes.size(); }
    [[nodiscard]] int getSize() const noexcept { return static_cast<int>(_bytes.size()); }
    /// New bytes are 0.
    void resize(size_t size) { _bytes.resize(size, 0); }
    [[nodiscard]] uint8_t* data() noexcept { return _bytes.data(); }
    [[nodiscard]] const uint8_t* data() const noexcept { return _bytes.data(); }
    [[nodiscard]] std::vector<uint8_t>& bytes() noexcept { return _bytes; }
    [[nodiscard]] const std::vector<uint8_t>& bytes() const noexcept { return _bytes; }

    /// The appends make room for more than they add (a message is written
    /// value by value): FIRST_ROOM bytes at the first, twice as much at each
    /// growth after.
    void append(const void* data, size_t size);
    void appendByte(uint8_t value)
    {
        roomFor(1);
        _bytes.push_back(value);
    }
    void appendShort(uint16_t value);
    void appendInt(int32_t value);

    /// True when size bytes from offset lie wholly inside the buffer.
    [[nodiscard]] bool holds(int64_t offset, int64_t size) const noexcept
    {
        return offset >= 0 && size >= 0 && offset + size <= static_cast<int64_t>(_bytes.size());
    }
    [[nodiscard]] uint8_t peekByte(int64_t offset) const noexcept;
    [[nodiscard]] uint16_t peekShort(int64_t offset) const noexcept;
    [[nodiscard]] int32_t peekInt(int64_t offset) const noexcept;
    void pokeByte(int64_t offset, uint8_t value) noexcept;
    void pokeShort(int64_t offset, uint16_t value) noexcept;
    void pokeInt(int64_t offset, int32_t value) noexcept;

private:
    static constexpr size_t FIRST_ROOM = 64;
    void roomFor(size_t more)
    {
        if (_bytes.capacity() - _bytes.size() < more)
            grow(more);
    }
    void grow(size_t more);

    std::vector<uint8_t> _bytes;
};

} // namespace vt
