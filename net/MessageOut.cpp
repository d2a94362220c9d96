/*
 * Builds a message body by appending values to its buffer, with the header sizes brought up to
 * date after each append.
 */
#include "net/MessageOut.h"

namespace vt {

Ref<MessageOut> MessageOut::Create(int actionId, uint8_t packed)
{
    auto message = make<MessageOut>();
    message->_actionId = actionId;
    message->_isPacked = packed;
    return message;
}

int MessageOut::WriteInt(int value)
{
    _messageData->appendInt(value);
    return UpdateSize();
}

int MessageOut::WriteShort(uint16_t value)
{
    _messageData->appendShort(value);
    return UpdateSize();
}

int MessageOut::WriteByte(uint8_t value)
{
    _messageData->appendByte(value);
    return UpdateSize();
}

int MessageOut::WriteString(const std::string& text)
{
    // The length comes from the string object, so a 0 byte inside the text is copied as well and
    // does not end it.
    _messageData->append(text.data(), text.size());
    _messageData->appendByte(0);
    return UpdateSize();
}

int MessageOut::WriteData(const Ref<ByteBuffer>& data)
{
    // UpdateSize can be skipped, as the body has not changed.
    if (!data || data->size() == 0)
        return 0;
    _messageData->append(data->data(), data->size());
    return UpdateSize();
}

int MessageOut::UpdateSize()
{
    _unpackedSize = getBodySize();
    _packedSize = _unpackedSize;
    return 0;
}

} // namespace vt
