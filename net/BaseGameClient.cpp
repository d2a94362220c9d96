/*
 * Moves bytes between one peer's socket and the server without blocking. Outgoing messages go
 * straight to the socket when nothing waits; a remainder joins a queue that flushOutgoing drains
 * on later calls, so order is kept. Incoming bytes gather in the frame buffer, from which
 * getWaitingFrame takes one message per call while a clock limits how long an incomplete frame may
 * last. Closes made here pass through closeFor, which records the reason and then empties both
 * directions. Where totals are attached, each change to the queue or frame buffer is mirrored
 * there, so the two must be updated together.
 */
#include "net/BaseGameClient.h"

#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/Time.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vt {

Ref<BaseGameClient> BaseGameClient::Create(const Ref<Socket>& socket)
{
    auto client = make<BaseGameClient>();
    client->_socketConnection = socket;
    client->_remoteIp = socket ? static_cast<int>(socket->remoteIp()) : 0;
    client->_remotePort = socket ? socket->remotePort() : 0;
    client->_reason.name("Connection from " + ipToText(uint32_t(client->_remoteIp)) + ":" +
                         std::to_string(client->_remotePort));
    return client;
}

// The frame storage's capacity is reported first, because countIn(nullptr) then takes back what is
// still counted, detaches and drops _totals.
BaseGameClient::~BaseGameClient()
{
    if (!_totals)
        return;
    _totals->letGo(_frames.capacity());
    countIn(nullptr);
}

// Moves the whole count from the old totals to the new: each queued buffer is released there and
// held here, and _incomingCounted itself stays as it is. Passing Null only withdraws the count.
void BaseGameClient::countIn(const Ref<PeerTotals>& totals)
{
    if (_totals) {
        for (const auto& bytes : _outgoing)
            _totals->releaseBuffer(bytes.get());
        _totals->changeIncoming(_incomingCounted, 0);
        _totals->detach(this);
    }
    _totals = totals;
    if (_totals) {
        _totals->attach(this);
        for (const auto& bytes : _outgoing)
            _totals->holdBuffer(bytes.get());
        _totals->changeIncoming(0, _incomingCounted);
    }
}

int BaseGameClient::send(const Ref<BaseGameMessage>& message)
{
    if (!message || !_socketConnection || !_socketConnection->isOpen())
        return 0;
    // Writing directly while older bytes wait would put this message ahead of them, so it goes
    // through the queue instead.
    if (_outgoingBytes > 0 || _socketConnection->kind() != Socket::TCP) {
        sendBuffer(message->toBuffer());
        return 0;
    }
    // Nothing waits: the bytes are built where they can be sent from at
    // once, and become a buffer of their own (no copy) only if kept.
    _scratch.clear();
    message->writeFrame(_scratch);
    _bytesGiven += _scratch.size();
    int n = _socketConnection->sendSome(_scratch.data(), _scratch.size());
    if (n == int(_scratch.size())) {
        if (_scratch.capacity() > FrameBuffer::READ_CHUNK)
            _scratch = {}; // a large message's room is not kept
        return 0;
    }
    if (n < 0) {
        closeFor(std::string("Send failed: ") + std::strerror(errno));
        return 0;
    }
    // The whole message is kept, not just its tail: if 600 of 1000 bytes went, the buffer holds
    // 1000, the offset becomes 600 and _outgoingBytes grows by 400.
    auto kept = make<ByteBuffer>(std::move(_scratch));
    _scratch = {};
    queue(kept, size_t(n));
    return 0;
}

void BaseGameClient::sendBuffer(const Ref<ByteBuffer>& bytes)
{
    if (!bytes || !_socketConnection || !_socketConnection->isOpen())
        return;
    // A datagram goes out as one unit, so it is neither split nor queued.
    if (_socketConnection->kind() == Socket::UDP) {
        _socketConnection->send(bytes->data(), bytes->size());
        return;
    }
    // Older bytes get their chance first, which may empty the queue and allow a direct send below.
    // The flush can also close the connection, hence the second check.
    flushOutgoing();
    if (!_socketConnection->isOpen())
        return;
    const size_t size = bytes->size();
    _bytesGiven += size;
    // With 3 MiB waiting, 1 MiB more reaches the limit exactly and is kept; one byte beyond that
    // closes. The test for waiting bytes lets a single larger message through.
    if (_outgoingBytes > 0 && _outgoingBytes + size > MAX_OUTGOING_BYTES) {
        closeFor("Outgoing bytes past the limit: " + std::to_string(_outgoingBytes) +
                 " bytes waiting for the peer and " + std::to_string(size) +
                 " more, over the limit of " + std::to_string(MAX_OUTGOING_BYTES));
        return;
    }
    size_t sent = 0;
    if (_outgoingBytes == 0) {
        int n = _socketConnection->sendSome(bytes->data(), size);
        if (n < 0) {
            closeFor(std::string("Send failed: ") + std::strerror(errno));
            return;
        }
        sent = size_t(n);
        if (sent == size)
            return; // the usual case: nothing kept
    }
    queue(bytes, sent);
}

void BaseGameClient::queue(const Ref<ByteBuffer>& bytes, size_t sent)
{
    const size_t size = bytes->size();
    // A buffer the totals already hold, such as a broadcast waiting for another peer, needs no new
    // room. When room is refused, nothing is queued or counted.
    if (_totals && !_totals->holds(bytes.get()) &&
        !_totals->makeRoom(PeerTotals::OUTGOING, size, this))
        return;
    if (_outgoing.empty()) {
        _outgoingOffset = sent;
        _lastTakenMs = millis(); // the peer's time to take the rest runs from now
    }
    _outgoing.push_back(bytes);
    _outgoingBytes += size - sent;
    if (_totals)
        _totals->holdBuffer(bytes.get());
}

void BaseGameClient::sendWaiting()
{
    bool tookSome = false;
    while (!_outgoing.empty()) {
        const ByteBuffer& front = *_outgoing.front();
        int n = _socketConnection->sendSome(front.data() + _outgoingOffset,
                                            front.size() - _outgoingOffset);
        if (n < 0) {
            // Closing clears the queue and may free the buffer behind `front`, so the loop must
            // not continue after it.
            closeFor(std::string("Send failed: ") + std::strerror(errno));
            return;
        }
        tookSome = tookSome || n > 0;
        _outgoingOffset += size_t(n);
        _outgoingBytes -= size_t(n);
        if (_outgoingOffset < front.size())
            break; // the peer takes no more for now
        // Released before the pop, which may destroy the buffer `front` refers to.
        if (_totals)
            _totals->releaseBuffer(&front);
        _outgoing.pop_front();
        _outgoingOffset = 0;
    }
    if (_outgoingBytes == 0)
        return;
    if (tookSome)
        _lastTakenMs = millis(); // the peer's time to take the rest runs from now
    else if (millis() - _lastTakenMs >= uint64_t(SEND_TIMEOUT_MS))
        closeFor("Send timed out: the peer took nothing for " + std::to_string(SEND_TIMEOUT_MS) +
                 " ms, with " + std::to_string(_outgoingBytes) + " bytes waiting for it");
}

void BaseGameClient::flushOutgoing()
{
    if (_outgoingBytes == 0 || !_socketConnection || !_socketConnection->isOpen())
        return;
    sendWaiting();
}

Ref<ByteBuffer> BaseGameClient::getRaw()
{
    auto buffer = make<ByteBuffer>();
    if (!_socketConnection)
        return buffer;
    // Sized to what waits, then cut to what was received; a failed receive gives an empty buffer.
    buffer->resize(size_t(_socketConnection->bytesWaiting()));
    int got = _socketConnection->receive(buffer->data(), buffer->size());
    buffer->resize(size_t(got > 0 ? got : 0));
    return buffer;
}

Ref<BaseGameMessage> BaseGameClient::getWaitingMessage()
{
    return BaseGameMessage::CreateFromBank(getRaw());
}

int BaseGameClient::disconnect()
{
    closeFor("Closed by the server");
    return 0;
}

int BaseGameClient::messageWaiting()
{
    if (_frames.hasFrame())
        return 1;
    if (_socketConnection && _socketConnection->hasWaitingData())
        return 1;
    _frames.trim(); // idle: a large frame's storage is not kept
    return 0;
}

int BaseGameClient::isMessageWaiting()
{
    return messageWaiting();
}

int BaseGameClient::isConnected()
{
    return _socketConnection && _socketConnection->isConnected() ? 1 : 0;
}

int BaseGameClient::remoteIp() const
{
    return _remoteIp;
}

Ref<MessageIn> BaseGameClient::getWaitingFrame(const Ref<MessageIn>& reuse)
{
    if (!_socketConnection || !_socketConnection->isOpen())
        return nullptr;
    // Time during which the server chose not to read is not charged to the peer: a frame under way
    // gets its full limit again.
    if (_readingHeld) {
        _readingHeld = false;
        if (_frameStartedMs != 0)
            _frameStartedMs = millis();
    }
    // The socket is read only when no whole frame is buffered, so frames that arrived together are
    // handed out first, one per call.
    if (!_frames.hasFrame()) {
        size_t room = FrameBuffer::READ_CHUNK;
        if (_totals) {
            // Asking for a single byte is enough to start reading; the read is then cut to
            // whatever room there is.
            if (_totals->room(PeerTotals::INCOMING) == 0 &&
                !_totals->makeRoom(PeerTotals::INCOMING, 1, this))
                return nullptr;
            room = std::min(room, _totals->room(PeerTotals::INCOMING));
        }
        if (room > 0 && _frames.fill(*_socketConnection, room) == 0)
            _frames.trim(); // idle: a large frame's storage is not kept
        frameBytesChanged(false);
        if (!_frames.hasFrame()) {
            frameTimedOut();
            return nullptr;
        }
    }
    Ref<MessageIn> message;
    try {
        message = _frames.next(reuse);
    } catch (const Exception& e) {
        closeFor(e.what());
        return nullptr;
    }
    // Taking a frame out shrinks the buffer, and a partial frame left behind it starts its own
    // clock here.
    frameBytesChanged(true);
    return message;
}

// Brings the totals and the clock in line with the frame buffer, so it must follow every change to
// it. More bytes of the same incomplete frame leave a running clock alone, so a peer sending one
// byte at a time gains no extra time.
void BaseGameClient::frameBytesChanged(bool frameHandedOut)
{
    const size_t now = _frames.size();
    if (now != _incomingCounted) {
        if (_totals)
            _totals->changeIncoming(_incomingCounted, now);
        _incomingCounted = now;
    }
    // The clock runs while the frame at the front is not whole: one that
    // arrives whole in a read, as nearly all do, reads no clock.
    if (now == 0 || _frames.hasFrame())
        _frameStartedMs = 0;
    else if (frameHandedOut || _frameStartedMs == 0)
        _frameStartedMs = millis();
}

bool BaseGameClient::frameTimedOut()
{
    if (_frameStartedMs == 0 || _frames.hasFrame() ||
        millis() - _frameStartedMs < uint64_t(FRAME_TIMEOUT_MS))
        return false;
    closeFor("Frame not whole within " + std::to_string(FRAME_TIMEOUT_MS) +
             " ms: " + _frames.partialFrame());
    return true;
}

// Expects a frame under way: with _frameStartedMs at 0 the age reported would be the whole of
// millis().
void BaseGameClient::closeForWaitingConnection()
{
    closeFor("Descriptors exhausted: closed for a waiting connection, this peer's frame under "
             "way the longest (" +
             std::to_string(millis() - _frameStartedMs) + " ms): " + _frames.partialFrame());
}

void BaseGameClient::notePeerGone()
{
    // The reason is drawn from the buffered bytes, so it must be read before they are cleared.
    _reason.note(_frames.peerCloseReason());
    releaseBuffers();
}

// Needs _totals set. The text is built before closeFor runs, as closing drops this client's held
// bytes to 0.
void BaseGameClient::closeOverTotal(PeerTotals::Kind kind, size_t more)
{
    const bool out = kind == PeerTotals::OUTGOING;
    closeFor(std::string(out ? "Outgoing bytes past the server's total: "
                             : "Received bytes past the server's total: ") +
             std::to_string(heldBytes(kind)) +
             (out ? " bytes waiting for this peer" : " bytes of frames held from this peer") +
             ", the most of any, with " + std::to_string(_totals->count(kind)) +
             " for all peers and " + std::to_string(more) + " more, over the limit of " +
             std::to_string(_totals->limit(kind)));
}

void BaseGameClient::closeFor(const std::string& reason)
{
    _reason.close(_socketConnection.get(), reason);
    releaseBuffers();
}

// Each queue entry was held once and is released once, before the queue forgets it. The last call
// sees the emptied frame buffer, takes its bytes out of the totals and stops the clock.
void BaseGameClient::releaseBuffers()
{
    if (_totals)
        for (const auto& bytes : _outgoing)
            _totals->releaseBuffer(bytes.get());
    _outgoing.clear();
    _outgoingOffset = 0;
    _outgoingBytes = 0;
    _scratch = {};
    _frames.clear();
    frameBytesChanged(false);
}

} // namespace vt
