#pragma once
// MessageOut: a message being built to send.
//
// Each writer appends at the end of the body and keeps both header sizes
// equal to the body size; a packed message gets its real packed size when
// it is turned into bytes (toBuffer).

#include "net/GameMessage.h"

#include <cstdint>
#include <string>

namespace vt {

class MessageOut : public GameMessage
{
    VT_CLASS(MessageOut, GameMessage)
public:
    /// A new message with that action id and packed flag (0 or 1) and an empty body.
    static Ref<MessageOut> Create(int actionId, uint8_t packed);

    /// Each appends and gives 0.
    int WriteInt(int value);
    int WriteShort(uint16_t value);
    int WriteByte(uint8_t value);
    /// The text's bytes, then a 0 byte.
    int WriteString(const std::string& text);
    /// All bytes of the buffer; a Null or empty buffer appends nothing.
    int WriteData(const Ref<ByteBuffer>& data);
    /// Both sizes become the body size.
    int UpdateSize();
};

} // namespace vt
