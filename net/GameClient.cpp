#include "net/GameClient.h"

#include "platform/Exception.h"
#include "platform/System.h"

namespace vt {

Ref<GameClient> GameClient::Create(const Ref<Socket>& socket)
{
    auto client = make<GameClient>();
    client->m_SocketConnection = socket;
    client->m_RemoteIp = socket ? static_cast<int>(socket->remoteIp()) : 0;
    return client;
}

int GameClient::Send(const Ref<GameMessage>& message)
{
    if (!message || !m_SocketConnection)
        return 0;
    Ref<ByteBuffer> bytes = message->toBuffer();
    m_SocketConnection->send(bytes->data(), bytes->size());
    return 0;
}

Ref<MessageIn> GameClient::GetWaitingMessage()
{
    if (!m_SocketConnection)
        return nullptr;
    try {
        if (m_SocketConnection->kind() == Socket::UDP) {
            std::vector<uint8_t> datagram;
            if (!m_SocketConnection->receiveDatagram(datagram))
                return nullptr;
            return MessageIn::FromFrame(datagram.data(), datagram.size());
        }
        if (!_frames.hasFrame())
            _frames.fill(*m_SocketConnection);
        return _frames.next();
    } catch (const Exception& e) {
        debugOutput(e.what());
        if (m_SocketConnection->kind() == Socket::TCP)
            Disconnect();
        return nullptr;
    }
}

int GameClient::Disconnect()
{
    if (m_SocketConnection)
        m_SocketConnection->close();
    _frames.clear();
    return 0;
}

int GameClient::MessageWaiting()
{
    if (_frames.hasFrame())
        return 1;
    return m_SocketConnection && m_SocketConnection->hasWaitingData() ? 1 : 0;
}

int GameClient::IsConnected()
{
    return m_SocketConnection && m_SocketConnection->isConnected() ? 1 : 0;
}

int GameClient::RemoteIp() const
{
    return m_RemoteIp;
}

} // namespace vt
