/*
 * Carries framed messages over one socket in both directions. Sending builds the whole frame in a
 * reused scratch vector and passes it on in one call. Receiving over TCP takes a frame already
 * buffered before it asks the socket for more, so one read can serve several calls. Where buffered
 * frames are dropped, the close reason is recorded first.
 */
#include "net/GameClient.h"

#include "platform/Exception.h"
#include "platform/System.h"

namespace vt {

Ref<GameClient> GameClient::Create(const Ref<Socket>& socket)
{
    auto client = make<GameClient>();
    client->m_SocketConnection = socket;
    client->m_RemoteIp = socket ? static_cast<int>(socket->remoteIp()) : 0;
    client->_reason.name("Connection to " + ipToText(uint32_t(client->m_RemoteIp)) + ":" +
                         std::to_string(socket ? socket->remotePort() : 0));
    return client;
}

int GameClient::Send(const Ref<GameMessage>& message)
{
    if (!message || !m_SocketConnection || !m_SocketConnection->isOpen())
        return 0;
    // writeFrame appends, so bytes left from the last message would go out ahead of this frame.
    // Clearing keeps the capacity for reuse.
    _scratch.clear();
    message->writeFrame(_scratch);
    int sent = m_SocketConnection->send(_scratch.data(), _scratch.size());
    // The socket closes itself on a send it could not complete.
    if (m_SocketConnection->kind() == Socket::TCP && sent < int(_scratch.size()))
        _reason.note("Send not completed: the server took " + std::to_string(std::max(sent, 0)) +
                     " of " + std::to_string(_scratch.size()) + " bytes within " +
                     std::to_string(Socket::SEND_TIMEOUT_MS) + " ms");
    if (_scratch.capacity() > FrameBuffer::READ_CHUNK)
        _scratch = {}; // a large message's room is not kept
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
            // Counted before parsing, so a datagram rejected as malformed still adds to the total.
            _received += datagram.size();
            return MessageIn::FromFrame(datagram.data(), datagram.size());
        }
        // A malformed frame counts as present too: next() then throws at once, and nothing more is
        // read from the socket.
        if (!_frames.hasFrame())
            receiveSome();
        Ref<MessageIn> message = _frames.next(_spare);
        if (message && message == _spare)
            _spare = nullptr; // the caller's now
        return message;
    } catch (const Exception& e) {
        if (m_SocketConnection->kind() == Socket::TCP)
            closeFor(e.what());
        else
            debugOutput(e.what());
        return nullptr;
    }
}

size_t GameClient::receiveSome()
{
    if (!m_SocketConnection || m_SocketConnection->kind() != Socket::TCP)
        return 0;
    const size_t got = _frames.fill(*m_SocketConnection);
    if (got == 0)
        _frames.trim(); // idle: a large frame's storage is not kept
    _received += got;
    return got;
}

int GameClient::Disconnect()
{
    closeFor("Closed by the client");
    return 0;
}

int GameClient::MessageWaiting()
{
    if (_frames.hasFrame())
        return 1;
    // Waiting bytes may be only part of a frame, so GetWaitingMessage can still return Null after
    // a 1 from here.
    if (m_SocketConnection && m_SocketConnection->hasWaitingData())
        return 1;
    _frames.trim(); // idle: a large frame's storage is not kept
    return 0;
}

int GameClient::IsConnected()
{
    if (m_SocketConnection && m_SocketConnection->isConnected())
        return 1;
    // While a whole frame is buffered the reason and the clearing are put off, though the result
    // is already 0, so the caller can still take what arrived.
    if (m_SocketConnection && m_SocketConnection->isOpen() && !_frames.hasFrame()) {
        // Must come before the clear, as the text is worked out from the bytes held: 500 bytes of
        // a frame with a 1000-byte body give 17 of header and 483 of body.
        _reason.note(_frames.peerCloseReason());
        _frames.clear();
    }
    return 0;
}

int GameClient::RemoteIp() const
{
    return m_RemoteIp;
}

void GameClient::closeFor(const std::string& reason)
{
    _reason.close(m_SocketConnection.get(), reason);
    _frames.clear();
}

} // namespace vt
