/*
 * Turns frames made of a header and a body, coming from a buffer, raw bytes or a socket, into
 * messages whose body is ready to read. The entry points differ in how they get the bytes and
 * whether they accept extra ones; full frames meet in readFrame, which checks the header and the
 * length held before it changes the message. A packed body then goes through UnpackMessage, which
 * puts the inflated bytes in its place. The size limit is shared by the whole process and read
 * afresh at each check.
 */
#include "net/MessageIn.h"

#include "platform/Exception.h"
#include "platform/socket/Socket.h"

#include <atomic>

#include <zlib.h>

namespace vt {

namespace {

std::atomic<int> g_maxMessageSize{MessageIn::DEFAULT_MAX_MESSAGE_SIZE};

[[noreturn]] void reject(const std::string& why)
{
    throw Exception("Malformed message: " + why);
}

} // namespace

void MessageIn::setMaxMessageSize(int bytes)
{
    // A limit of 0 or less is stored as 0, after which only frames with empty bodies pass.
    g_maxMessageSize.store(bytes > 0 ? bytes : 0, std::memory_order_relaxed);
}

int MessageIn::getMaxMessageSize()
{
    return g_maxMessageSize.load(std::memory_order_relaxed);
}

bool MessageIn::headerAcceptable(int packedFlag, int packedSize, int unpackedSize) noexcept
{
    if ((packedFlag != 0 && packedFlag != 1) || packedSize < 0 || unpackedSize < 0 ||
        unpackedSize > getMaxMessageSize() || (packedSize == 0) != (unpackedSize == 0))
        return false;
    // Negative sizes were refused above, so the casts keep the values. Sizes 10 and 12 fail here
    // for a plain body but pass for a packed one, as 10 is below zlib's bound for 12 bytes.
    return packedFlag == 0 ? packedSize == unpackedSize
                           : uLong(packedSize) <= compressBound(uLong(unpackedSize));
}

// The combined test runs first, so an acceptable header builds no text. The tests after it repeat
// the same rules one by one to name the first that is broken; a rule added to headerAcceptable
// needs its counterpart here, or the refused header would get an empty text.
std::string MessageIn::checkHeader(int packedFlag, int packedSize, int unpackedSize)
{
    if (headerAcceptable(packedFlag, packedSize, unpackedSize))
        return {};
    const std::string sizes = "(packed " + std::to_string(packedSize) + ", unpacked " +
                              std::to_string(unpackedSize) + ")";
    if (packedFlag != 0 && packedFlag != 1)
        return "Malformed message: packed flag " + std::to_string(packedFlag);
    if (packedSize < 0 || unpackedSize < 0)
        return "Malformed message: negative size " + sizes;
    if (unpackedSize > getMaxMessageSize())
        return "Malformed message: body of " + std::to_string(unpackedSize) +
               " bytes exceeds the maximum of " + std::to_string(getMaxMessageSize());
    bool consistent = (packedSize == 0) == (unpackedSize == 0);
    if (packedFlag == 0)
        consistent = consistent && packedSize == unpackedSize;
    else
        consistent = consistent && uLong(packedSize) <= compressBound(uLong(unpackedSize));
    if (!consistent)
        return "Malformed message: inconsistent sizes " + sizes;
    return {};
}

void MessageIn::readFromBank(const Ref<ByteBuffer>& buffer)
{
    if (!buffer || buffer->size() < size_t(HEADER_SIZE))
        return;
    readFrame(buffer->data(), buffer->data() + HEADER_SIZE, buffer->size() - size_t(HEADER_SIZE));
}

void MessageIn::readFrame(const uint8_t* header, const uint8_t* body, size_t held,
                          const Ref<ByteBuffer>& whole)
{
    // The flag is at byte 4, the packed size at byte 5 and the unpacked size at byte 9. They are
    // read straight from the bytes, so a refused header leaves the message as it was.
    const int packedSize = loadInt(header + 5);
    if (!headerAcceptable(header[4], packedSize, loadInt(header + 9)))
        throw Exception(checkHeader(header[4], packedSize, loadInt(header + 9)));
    if (size_t(packedSize) > held)
        reject("frame of " + std::to_string(size_t(HEADER_SIZE) + size_t(packedSize)) +
               " bytes exceeds the " + std::to_string(size_t(HEADER_SIZE) + held) + " bytes held");
    readHeaderAt(header);
    // After an inflation this reference and _messageData share one buffer. Dropping it first lets
    // the count test below find the buffer unshared and use it again.
    unpacked_data = nullptr;
    if (!_messageData || _messageData->refCount() > 1)
        _messageData = make<ByteBuffer>();
    _messageData->bytes().clear();
    if (_packedSize > 0 && _unpackedSize > 0) {
        // A body buffer of another length is not adopted; the announced number of bytes is copied
        // from it instead.
        if (whole && whole->size() == size_t(_packedSize))
            _messageData = whole;
        else
            _messageData->bytes().assign(body, body + _packedSize);
        if (_isPacked)
            UnpackMessage();
    }
}

Ref<MessageIn> MessageIn::FromBank(const Ref<ByteBuffer>& buffer)
{
    auto message = make<MessageIn>();
    message->readFromBank(buffer);
    return message;
}

Ref<MessageIn> MessageIn::FromFrame(const uint8_t* data, size_t size)
{
    auto message = make<MessageIn>();
    message->readWholeFrame(data, size);
    return message;
}

void MessageIn::readWholeFrame(const uint8_t* data, size_t size)
{
    if (size < size_t(HEADER_SIZE))
        reject("truncated frame");
    // The body is copied once, into the message.
    const int packedSize = loadInt(data + 5);
    // Only surplus bytes are refused here: a packed size of 20 makes a frame of 37 bytes, so 40
    // bytes fail. A short frame or a negative size is left to readFrame, which has its own text
    // for them.
    if (packedSize >= 0 && size_t(HEADER_SIZE) + size_t(packedSize) < size)
        reject("frame of " + std::to_string(HEADER_SIZE + packedSize) + " bytes in " +
               std::to_string(size) + " bytes");
    readFrame(data, data + HEADER_SIZE, size - size_t(HEADER_SIZE));
}

Ref<MessageIn> MessageIn::FromHeaderAndBody(const uint8_t* header, const Ref<ByteBuffer>& body)
{
    auto message = make<MessageIn>();
    // The body must not be null, as it is dereferenced before any check.
    message->readFrame(header, body->data(), body->size(), body);
    return message;
}

Ref<MessageIn> MessageIn::FromSocket(const Ref<Socket>& socket)
{
    if (!socket)
        return make<MessageIn>();
    // A bad datagram leaves the socket open, since the next datagram starts a frame of its own.
    if (socket->kind() == Socket::UDP) {
        std::vector<uint8_t> datagram;
        if (!socket->waitReadable(FRAME_TIMEOUT_MS) || !socket->receiveDatagram(datagram))
            reject("truncated frame");
        return FromFrame(datagram.data(), datagram.size());
    }
    try {
        auto buffer = make<ByteBuffer>(size_t(HEADER_SIZE));
        if (!socket->receiveExact(buffer->data(), buffer->size(), FRAME_TIMEOUT_MS))
            reject("truncated frame");
        const int packedSize = buffer->peekInt(5);
        // This check has to come before the resize, because the announced size decides how much
        // memory is taken.
        std::string error = checkHeader(buffer->peekByte(4), packedSize, buffer->peekInt(9));
        if (!error.empty())
            throw Exception(error);
        buffer->resize(size_t(HEADER_SIZE) + size_t(packedSize));
        if (!socket->receiveExact(buffer->data() + HEADER_SIZE, size_t(packedSize),
                                  FRAME_TIMEOUT_MS))
            reject("truncated frame");
        return FromBank(buffer);
    } catch (...) {
        // This also covers a body that was received whole but fails to inflate in FromBank.
        socket->close();
        throw;
    }
}

int MessageIn::UnpackMessage()
{
    if (unpacked_data)
        return unpacked_data->getSize();
    if (!_isPacked)
        return 0;
    if (_packedSize <= 0 || _unpackedSize <= 0) {
        // The empty buffer marks the message as unpacked, so a later call returns at the first
        // test.
        unpacked_data = make<ByteBuffer>();
        return 0;
    }
    std::string error = checkHeader(_isPacked, _packedSize, _unpackedSize);
    if (!error.empty())
        throw Exception(error);
    if (getBodySize() == 0)
        reject("packed body does not inflate to " + std::to_string(_unpackedSize) + " bytes");
    auto out = make<ByteBuffer>(size_t(_unpackedSize));
    uLongf outLength = uLongf(_unpackedSize);
    uLong inLength = uLong(getBodySize());
    // uncompress2 rewrites both lengths to the bytes written and the bytes consumed. Comparing
    // both refuses leftovers too: 50 bytes held with 45 consumed fails even when the output is
    // complete.
    int result = uncompress2(out->data(), &outLength, _messageData->data(), &inLength);
    if (result != Z_OK || outLength != uLongf(_unpackedSize) || inLength != uLong(getBodySize()))
        reject("packed body does not inflate to " + std::to_string(_unpackedSize) + " bytes");
    // Both references change only after success, so a failed inflation keeps the packed bytes as
    // the body.
    unpacked_data = out;
    _messageData = out;
    return static_cast<int>(outLength);
}

} // namespace vt
