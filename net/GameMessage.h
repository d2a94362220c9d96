#pragma once
// GameMessage: a body with an action id and the 17-byte wire header.
//
// Wire layout, all integers little-endian:
//   0  int32  action id (which handler receives the message)
//   4  uint8  packed flag: 1 = body compressed with zlib, 0 = plain
//   5  int32  packed size: body bytes that follow the header
//   9  int32  unpacked size: body bytes before packing
//   13 int32  checksum (always 0)
//   17 ...    the body (packed size bytes)
// A body is present only when both sizes are above 0; an empty message is
// the 17 header bytes alone.

#include "net/BaseGameMessage.h"

namespace vt {

class GameMessage : public BaseGameMessage
{
    VT_CLASS(GameMessage, BaseGameMessage)
public:
    static constexpr int HEADER_SIZE = 17;

    [[nodiscard]] int getHeaderSize() const override;
    /// Sets the five header fields from the buffer's first 17 bytes; 0,
    /// changing nothing, for a Null or shorter buffer.
    int readHeader(const Ref<ByteBuffer>& buffer) override;
    /// Writes the five header fields at offsets 0 to 16; 0, writing nothing,
    /// for a Null or shorter buffer.
    int writeHeader(const Ref<ByteBuffer>& buffer) const override;
    /// Header and body as sent. A packed message's body is compressed here
    /// and its packed size set to the compressed length before the header
    /// is written, so the header always tells the receiver the real sizes.
    Ref<ByteBuffer> toBuffer() override;
    void writeFrame(std::vector<uint8_t>& out) override;
    [[nodiscard]] int getActionID() const { return _actionId; }

    int _actionId = 0;

protected:
    /// readHeader and writeHeader on the 17 bytes at `header`, which the
    /// caller has checked are there.
    void readHeaderAt(const uint8_t* header) noexcept;
    void writeHeaderAt(uint8_t* header) const noexcept;
};

} // namespace vt
