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
    const int bodySize = getBodySize();
    if (!_isPacked || bodySize == 0) {
        auto out = make<ByteBuffer>(size_t(getTotalSize()));
        writeHeader(out);
        if (_packedSize > 0 && _unpackedSize > 0 && bodySize > 0)
            std::copy(_messageData->bytes().begin(), _messageData->bytes().end(),
                      out->bytes().begin() + HEADER_SIZE);
        return out;
    }
    // The compressed body may be longer than the plain one (incompressible
    // data), so the buffer is sized by zlib's bound and trimmed afterwards.
    uLongf packedLength = compressBound(uLong(bodySize));
    auto out = make<ByteBuffer>(size_t(HEADER_SIZE) + packedLength);
    int result =
        compress(out->data() + HEADER_SIZE, &packedLength, _messageData->data(), uLong(bodySize));
    if (result != Z_OK)
        throw std::bad_alloc(); // with a bound-sized buffer only memory can run out
    out->resize(size_t(HEADER_SIZE) + packedLength);
    _unpackedSize = bodySize;
    _packedSize = static_cast<int>(packedLength);
    writeHeader(out);
    return out;
}

} // namespace vt
