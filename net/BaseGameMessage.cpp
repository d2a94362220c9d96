/*
 * Offset reads over one byte buffer, with the ways to fill that buffer and copy it out. The
 * readers test _messageData, a public member that may be Null, and leave the bounds to ByteBuffer.
 * The header methods give neutral values for a subclass to override; getTotalSize calls them
 * virtually, so it follows such an override by itself.
 */
#include "net/BaseGameMessage.h"

namespace vt {

BaseGameMessage::BaseGameMessage() : _messageData(make<ByteBuffer>()) {}

int BaseGameMessage::getMessageSize() const
{
    return _unpackedSize;
}

int BaseGameMessage::getTotalSize() const
{
    return getHeaderSize() + getBodySize();
}

int BaseGameMessage::getHeaderSize() const
{
    return 0;
}

int BaseGameMessage::getBodySize() const
{
    return _messageData ? _messageData->getSize() : 0;
}

std::string BaseGameMessage::ReadString(int offset, int length) const
{
    std::string text;
    // Asks for one byte only, so a text that runs to the end of the body without a 0 is still
    // returned. A negative offset is refused here, before the cast to size_t.
    if (!_messageData || !_messageData->holds(offset, 1))
        return text;
    const auto& bytes = _messageData->bytes();
    for (size_t i = size_t(offset); i < bytes.size() && bytes[i] != 0; ++i) {
        // With length 3 and the bytes "abcd" the loop stops at 'd'; a length of 0 gives "".
        if (length >= 0 && text.size() >= size_t(length))
            break;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

int BaseGameMessage::ReadShort(int offset) const
{
    return _messageData ? _messageData->peekShort(offset) : 0;
}

int BaseGameMessage::ReadInt(int offset) const
{
    return _messageData ? _messageData->peekInt(offset) : 0;
}

int BaseGameMessage::ReadByte(int offset) const
{
    return _messageData ? _messageData->peekByte(offset) : 0;
}

int BaseGameMessage::readHeader(const Ref<ByteBuffer>&)
{
    return 1;
}

int BaseGameMessage::writeHeader(const Ref<ByteBuffer>&) const
{
    return 1;
}

Ref<ByteBuffer> BaseGameMessage::toBuffer()
{
    auto out = make<ByteBuffer>();
    // Goes through the virtual writeFrame, so overriding that one method changes both outputs.
    writeFrame(out->bytes());
    return out;
}

void BaseGameMessage::writeFrame(std::vector<uint8_t>& out)
{
    if (_messageData)
        out.insert(out.end(), _messageData->bytes().begin(), _messageData->bytes().end());
}

Ref<BaseGameMessage> BaseGameMessage::CreateFromString(const std::string& text)
{
    auto message = make<BaseGameMessage>();
    message->_messageData->append(text.data(), text.size());
    return message;
}

Ref<BaseGameMessage> BaseGameMessage::CreateFromBank(const Ref<ByteBuffer>& buffer)
{
    auto message = make<BaseGameMessage>();
    message->readFromBank(buffer);
    return message;
}

void BaseGameMessage::readFromBank(const Ref<ByteBuffer>& buffer)
{
    // A new buffer each time: whoever still holds the old body keeps it unchanged, and later
    // changes to the given buffer do not reach this message.
    _messageData = buffer ? make<ByteBuffer>(buffer->bytes()) : make<ByteBuffer>();
}

std::string BaseGameMessage::toString() const
{
    return _messageData ? _messageData->Object::toString() : std::string();
}

} // namespace vt
