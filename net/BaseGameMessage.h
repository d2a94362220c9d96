#pragma once
// BaseGameMessage: a message body without a header, and its readers.
//
// A body is bytes appended by a sender and read back by offset; nothing in
// it says what the bytes are, so the reader must know the sender's layout.
// Integers are little-endian; a text is its bytes followed by one 0 byte.
// The readers never fail: a read that does not lie wholly inside the body
// gives 0 or "".

#include "net/ByteBuffer.h"

#include <string>

namespace vt {

class BaseGameMessage : public Object
{
    VT_CLASS(BaseGameMessage, Object)
public:
    BaseGameMessage();

    /// The body size before packing (_unpackedSize).
    [[nodiscard]] virtual int getMessageSize() const;
    /// Header size plus body size.
    [[nodiscard]] virtual int getTotalSize() const;
    /// 0: this message has no header.
    [[nodiscard]] virtual int getHeaderSize() const;
    [[nodiscard]] virtual int getBodySize() const;

    /// The bytes from offset on as text, stopping before the first 0 byte,
    /// after length characters (a negative length means no limit) or at the
    /// end of the body; "" for an offset outside the body.
    [[nodiscard]] virtual std::string ReadString(int offset, int length) const;
    /// Unsigned 16-bit value at offset; 0 outside the body.
    [[nodiscard]] virtual int ReadShort(int offset) const;
    /// Signed 32-bit value at offset; 0 outside the body.
    [[nodiscard]] virtual int ReadInt(int offset) const;
    /// Unsigned 8-bit value at offset; 0 outside the body.
    [[nodiscard]] virtual int ReadByte(int offset) const;

    /// No header here: nothing is read or written, and both give 1.
    virtual int readHeader(const Ref<ByteBuffer>& buffer);
    virtual int writeHeader(const Ref<ByteBuffer>& buffer) const;
    /// A copy of the body.
    virtual Ref<ByteBuffer> toBuffer();
    /// Appends to `out` the bytes toBuffer gives, without a buffer object
    /// of their own (what the endpoints send through).
    virtual void writeFrame(std::vector<uint8_t>& out);

    /// A message whose body is the low byte of each character, no terminator.
    static Ref<BaseGameMessage> CreateFromString(const std::string& text);
    /// A message whose body is a copy of the whole buffer (empty for Null).
    static Ref<BaseGameMessage> CreateFromBank(const Ref<ByteBuffer>& buffer);
    /// Replaces the body with a copy of the whole buffer (empty for Null).
    virtual void readFromBank(const Ref<ByteBuffer>& buffer);

    /// The body buffer's identity text, not its content.
    std::string toString() const override;

    uint8_t _isPacked = 0;
    int _packedSize = 0;
    int _unpackedSize = 0;
    /// Carried in the header; nothing computes or checks it.
    int _dataChecksum = 0;
    Ref<ByteBuffer> _messageData;
};

} // namespace vt
