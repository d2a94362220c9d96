#pragma once
// MessageIn: a message received from a peer.
//
// Nothing a peer sends is trusted. A header is accepted only when its
// packed flag is 0 or 1, its sizes are not negative, both sizes are 0 or
// both above 0, a plain body's two sizes agree, a packed body is no longer
// than zlib's bound for its unpacked size, and the unpacked size is within
// the maximum message size. A packed body must inflate to exactly the
// announced size. Anything else is rejected with an exception whose text
// says what was wrong, before a byte beyond those held is touched.

#include "net/GameMessage.h"

#include <cstddef>
#include <cstdint>

namespace vt {

class Socket;

class MessageIn : public GameMessage
{
    VT_CLASS(MessageIn, GameMessage)
public:
    static constexpr int DEFAULT_MAX_MESSAGE_SIZE = 1 << 20;
    /// How long FromSocket waits for the rest of a frame.
    static constexpr int FRAME_TIMEOUT_MS = 5000;

    /// The largest unpacked body accepted from a peer (process-wide).
    static void setMaxMessageSize(int bytes);
    [[nodiscard]] static int getMaxMessageSize();
    /// "" when a header with these values is acceptable, else the error text.
    [[nodiscard]] static std::string checkHeader(int packedFlag, int packedSize, int unpackedSize);
    /// checkHeader's verdict without its text.
    [[nodiscard]] static bool headerAcceptable(int packedFlag, int packedSize,
                                               int unpackedSize) noexcept;

    /// Fills the message from a buffer holding a header and its body. A
    /// buffer shorter than the header leaves the defaults (action id 0,
    /// empty body); bytes after the body are ignored. Fails on a rejected
    /// header, a body longer than the bytes held, or a packed body that does
    /// not inflate.
    void readFromBank(const Ref<ByteBuffer>& buffer) override;

    /// Reads one whole frame from a connected socket: for TCP the header,
    /// then its body, waiting at most FRAME_TIMEOUT_MS for each; for UDP one
    /// datagram, which must hold exactly one frame. Fails as readFromBank,
    /// and when the frame is truncated; a TCP socket is then closed, since
    /// the stream can no longer be followed. A Null socket gives an empty
    /// message.
    static Ref<MessageIn> FromSocket(const Ref<Socket>& socket);
    /// A new message filled by readFromBank.
    static Ref<MessageIn> FromBank(const Ref<ByteBuffer>& buffer);
    /// A new message from exactly one frame (header and body, nothing
    /// else); fails as FromSocket does.
    static Ref<MessageIn> FromFrame(const uint8_t* data, size_t size);
    /// FromFrame into this message, which is used again: its body buffer
    /// too, unless something else holds it.
    void readWholeFrame(const uint8_t* data, size_t size);
    /// A new message from a frame's 17 header bytes and its whole body,
    /// which becomes the message's own (no copy); fails as FromFrame.
    static Ref<MessageIn> FromHeaderAndBody(const uint8_t* header, const Ref<ByteBuffer>& body);

    /// Inflates a packed body into unpacked_data, which then also becomes
    /// the body the readers read; gives the inflated length (0 for a plain
    /// message; the same length again on a second call). Fails unless the
    /// whole packed body inflates to exactly the unpacked size.
    int UnpackMessage();

    Ref<ByteBuffer> unpacked_data;

private:
    /// readFromBank on a header's 17 bytes and the body bytes held after
    /// it; `whole`, when given, holds exactly those bytes and becomes the
    /// body itself.
    void readFrame(const uint8_t* header, const uint8_t* body, size_t held,
                   const Ref<ByteBuffer>& whole = nullptr);
};

} // namespace vt
