#include "net/GameMessage.h"

#include <algorithm>
#include <new>

#include <zlib.h>

namespace vt {

int GameMessage::getHeaderSize() const
{
    return HEADER_SIZE;
}

int GameMessage::readHeader(const Ref<ByteBuffer>& buffer)
{
    if (!buffer || buffer->size() < size_t(HEADER_SIZE))
        return 0;
    _actionId = buffer->peekInt(0);
    _isPacked = buffer->peekByte(4);
    _packedSize = buffer->peekInt(5);
    _unpackedSize = buffer->peekInt(9);
    _dataChecksum = buffer->peekInt(13);
    return 1;
}

int GameMessage::writeHeader(const Ref<ByteBuffer>& buffer) const
{
    if (!buffer || buffer->size() < size_t(HEADER_SIZE))
        return 0;
    buffer->pokeInt(0, _actionId);
    buffer->pokeByte(4, _isPacked);
    buffer->pokeInt(5, _packedSize);
    buffer->pokeInt(9, _unpackedSize);
    buffer->pokeInt(13, _dataChecksum);
    return 1;
}

Ref<ByteBuffer> GameMessage::toBuffer()
{
    auto out = make<ByteBuffer>();
    writeFrame(out->bytes());
    return out;
}

namespace {

void putInt(uint8_t* p, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

void GameMessage::writeFrame(std::vector<uint8_t>& out)
{
    const size_t at = out.size();
    const int bodySize = getBodySize();
    const bool packing = _isPacked && bodySize > 0;
    if (!packing) {
        // Appended, not cleared first and then copied over.
        const size_t total = size_t(getTotalSize());
        out.reserve(at + total);
        uint8_t header[HEADER_SIZE] = {};
        out.insert(out.end(), header, header + HEADER_SIZE);
        if (_packedSize > 0 && _unpackedSize > 0 && bodySize > 0)
            out.insert(out.end(), _messageData->bytes().begin(), _messageData->bytes().end());
        out.resize(at + total);
    } else {
        // The compressed body may be longer than the plain one
        // (incompressible data), so room is made by zlib's bound and trimmed
        // afterwards.
        uLongf packedLength = compressBound(uLong(bodySize));
        out.resize(at + HEADER_SIZE + packedLength);
        int result = compress(out.data() + at + HEADER_SIZE, &packedLength, _messageData->data(),
                              uLong(bodySize));
        if (result != Z_OK)
            throw std::bad_alloc(); // with a bound-sized buffer only memory can run out
        out.resize(at + HEADER_SIZE + packedLength);
        _unpackedSize = bodySize;
        _packedSize = static_cast<int>(packedLength);
    }
    uint8_t* h = out.data() + at;
    putInt(h, _actionId);
    h[4] = _isPacked;
    putInt(h + 5, _packedSize);
    putInt(h + 9, _unpackedSize);
    putInt(h + 13, _dataChecksum);
}

} // namespace vt
