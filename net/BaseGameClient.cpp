#include "net/BaseGameClient.h"

#include "platform/Exception.h"
#include "platform/System.h"

namespace vt {

Ref<BaseGameClient> BaseGameClient::Create(const Ref<Socket>& socket)
{
    auto client = make<BaseGameClient>();
    client->_socketConnection = socket;
    client->_remoteIp = socket ? static_cast<int>(socket->remoteIp()) : 0;
    return client;
}

int BaseGameClient::send(const Ref<BaseGameMessage>& message)
{
    if (!message || !_socketConnection)
        return 0;
    Ref<ByteBuffer> bytes = message->toBuffer();
    _socketConnection->send(bytes->data(), bytes->size());
    return 0;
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
    if (_socketConnection)
        _socketConnection->close();
    _frames.clear();
    return 0;
}

int BaseGameClient::messageWaiting()
{
    if (_frames.hasFrame())
        return 1;
    return _socketConnection && _socketConnection->hasWaitingData() ? 1 : 0;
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
        debugOutput(e.what());
        disconnect();
        return nullptr;
    }
}

} // namespace vt
