#include "net/BaseGameClient.h"

#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/Time.h"

#include <cerrno>
#include <cstring>

namespace vt {

Ref<BaseGameClient> BaseGameClient::Create(const Ref<Socket>& socket)
{
    auto client = make<BaseGameClient>();
    client->_socketConnection = socket;
    client->_remoteIp = socket ? static_cast<int>(socket->remoteIp()) : 0;
    client->_remotePort = socket ? socket->remotePort() : 0;
    return client;
}

int BaseGameClient::send(const Ref<BaseGameMessage>& message)
{
    if (!message || !_socketConnection || !_socketConnection->isOpen())
        return 0;
    Ref<ByteBuffer> bytes = message->toBuffer();
    if (_socketConnection->kind() == Socket::UDP) {
        _socketConnection->send(bytes->data(), bytes->size());
        return 0;
    }
    flushOutgoing();
    if (!_socketConnection->isOpen())
        return 0;
    if (_outgoingBytes > 0 && _outgoingBytes + bytes->size() > MAX_OUTGOING_BYTES) {
        closeFor("Outgoing bytes past the limit: " + std::to_string(_outgoingBytes) +
                 " bytes waiting for the peer and " + std::to_string(bytes->size()) +
                 " more, over the limit of " + std::to_string(MAX_OUTGOING_BYTES));
        return 0;
    }
    const bool nothingWaited = _outgoingBytes == 0;
    _outgoing.push_back(bytes);
    _outgoingBytes += bytes->size();
    sendWaiting(nothingWaited);
    return 0;
}

void BaseGameClient::sendWaiting(bool justQueued)
{
    bool tookSome = false;
    while (!_outgoing.empty()) {
        const ByteBuffer& front = *_outgoing.front();
        int n = _socketConnection->sendSome(front.data() + _outgoingOffset,
                                            front.size() - _outgoingOffset);
        if (n < 0) {
            closeFor(std::string("Send failed: ") + std::strerror(errno));
            return;
        }
        tookSome = tookSome || n > 0;
        _outgoingOffset += size_t(n);
        _outgoingBytes -= size_t(n);
        if (_outgoingOffset < front.size())
            break; // the peer takes no more for now
        _outgoing.pop_front();
        _outgoingOffset = 0;
    }
    if (_outgoingBytes == 0)
        return;
    if (tookSome || justQueued)
        _lastTakenMs = millis(); // the peer's time to take the rest runs from now
    else if (millis() - _lastTakenMs >= uint64_t(SEND_TIMEOUT_MS))
        closeFor("Send timed out: the peer took nothing for " + std::to_string(SEND_TIMEOUT_MS) +
                 " ms, with " + std::to_string(_outgoingBytes) + " bytes waiting for it");
}

void BaseGameClient::flushOutgoing()
{
    if (_outgoingBytes == 0 || !_socketConnection || !_socketConnection->isOpen())
        return;
    sendWaiting(false);
}

Ref<ByteBuffer> BaseGameClient::getRaw()
{
    auto buffer = make<ByteBuffer>();
    if (!_socketConnection)
        return buffer;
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

Ref<MessageIn> BaseGameClient::getWaitingFrame()
{
    if (!_socketConnection)
        return nullptr;
    if (!_frames.hasFrame())
        _frames.fill(*_socketConnection);
    try {
        return _frames.next();
    } catch (const Exception& e) {
        closeFor(e.what());
        return nullptr;
    }
}

void BaseGameClient::notePeerGone()
{
    setReason(_frames.peerCloseReason());
    releaseBuffers();
}

void BaseGameClient::closeFor(const std::string& reason)
{
    if (_socketConnection && _socketConnection->isOpen())
        setReason(reason);
    if (_socketConnection)
        _socketConnection->close();
    releaseBuffers();
}

void BaseGameClient::setReason(const std::string& reason)
{
    if (!_closeReason.empty())
        return;
    _closeReason = reason;
    debugOutput("Connection from " + ipToText(uint32_t(_remoteIp)) + ":" +
                std::to_string(_remotePort) + " closed: " + reason);
}

void BaseGameClient::releaseBuffers()
{
    _frames.clear();
    _outgoing.clear();
    _outgoingOffset = 0;
    _outgoingBytes = 0;
}

} // namespace vt
