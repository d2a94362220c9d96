/*
 * Converts between the header fields and their 17 bytes, and builds whole frames at the end of a
 * byte vector. Reading and writing use the same offsets, so a change to one needs the same change
 * in the other. The header is written last, once compression has settled the sizes it announces.
 */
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
    readHeaderAt(buffer->data());
    return 1;
}

void GameMessage::readHeaderAt(const uint8_t* header) noexcept
{
    _actionId = loadInt(header);
    _isPacked = header[4];
    _packedSize = loadInt(header + 5);
    _unpackedSize = loadInt(header + 9);
    _dataChecksum = loadInt(header + 13);
}

int GameMessage::writeHeader(const Ref<ByteBuffer>& buffer) const
{
    if (!buffer || buffer->size() < size_t(HEADER_SIZE))
        return 0;
    writeHeaderAt(buffer->data());
    return 1;
}

void GameMessage::writeHeaderAt(uint8_t* header) const noexcept
{
    storeInt(header, _actionId);
    header[4] = _isPacked;
    storeInt(header + 5, _packedSize);
    storeInt(header + 9, _unpackedSize);
    storeInt(header + 13, _dataChecksum);
}

Ref<ByteBuffer> GameMessage::toBuffer()
{
    auto out = make<ByteBuffer>();
    writeFrame(out->bytes());
    return out;
}

void GameMessage::writeFrame(std::vector<uint8_t>& out)
{
    // Kept as an offset, not a pointer, because growing the vector may move its storage.
    const size_t at = out.size();
    const int bodySize = getBodySize();
    // A packed message with an empty body takes the plain path, so zlib is never run on nothing.
    const bool packing = _isPacked && bodySize > 0;
    if (!packing) {
        // Appended, not cleared first and then copied over.
        const size_t total = size_t(getTotalSize());
        out.reserve(at + total);
        uint8_t header[HEADER_SIZE] = {};
        out.insert(out.end(), header, header + HEADER_SIZE);
        if (_packedSize > 0 && _unpackedSize > 0 && bodySize > 0)
            out.insert(out.end(), _messageData->bytes().begin(), _messageData->bytes().end());
        // Makes the frame exactly the announced total, filling with zeros when fewer body bytes
        // were copied.
        out.resize(at + total);
    } else {
        // The compressed body may be longer than the plain one
        // (incompressible data), so room is made by zlib's bound and trimmed
        // afterwards.
        uLongf packedLength = compressBound(uLong(bodySize));
        out.resize(at + HEADER_SIZE + packedLength);
        // packedLength goes in as the room available and comes back as the length used. If 1000
        // bytes shrink to 300, the frame is trimmed to 317 bytes after `at`.
        int result = compress(out.data() + at + HEADER_SIZE, &packedLength, _messageData->data(),
                              uLong(bodySize));
        if (result != Z_OK)
            throw std::bad_alloc(); // with a bound-sized buffer only memory can run out
        out.resize(at + HEADER_SIZE + packedLength);
        // Both sizes are stored in the message before the header is written from them;
        // _messageData itself stays uncompressed.
        _unpackedSize = bodySize;
        _packedSize = static_cast<int>(packedLength);
    }
    writeHeaderAt(out.data() + at);
}

} // namespace vt
