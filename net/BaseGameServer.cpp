#include "net/BaseGameServer.h"

#include "platform/Event.h"
#include "platform/Exception.h"
#include "platform/Time.h"

#include <algorithm>

namespace vt {

Ref<BaseGameServer> BaseGameServer::Create(int type)
{
    auto server = make<BaseGameServer>();
    server->_serverType = type;
    return server;
}

int BaseGameServer::getPortNumber() const
{
    return _serverSocket ? _serverSocket->localPort() : 0;
}

int BaseGameServer::countConnectedClients() const
{
    return static_cast<int>(_clients.size());
}

const std::vector<Ref<BaseGameClient>>& BaseGameServer::getConnectedClients() const
{
    return _clients;
}

int BaseGameServer::startListening(int port)
{
    Ref<Socket> socket;
    if (_serverType == SERVER_TYPE_TCP)
        socket = Socket::createTcp();
    else if (_serverType == SERVER_TYPE_UDP)
        socket = Socket::createUdp();
    if (!socket)
        throw Exception("Could not create socket");
    if (!socket->bind(port)) {
        socket->close();
        throw Exception("Could not bind socket (" + std::to_string(port) + ")");
    }
    socket->listen(0);
    _serverSocket = socket;
    return 1;
}

int BaseGameServer::stopListening()
{
    for (const auto& client : _clients)
        client->disconnect();
    if (_serverSocket)
        _serverSocket->close();
    return 0;
}

int BaseGameServer::sendGlobalData(const Ref<BaseGameMessage>& message)
{
    for (const auto& client : std::vector<Ref<BaseGameClient>>(_clients))
        client->send(message);
    return 0;
}

int BaseGameServer::process(int milliseconds)
{
    const uint64_t start = millis();
    while (int64_t(millis() - start) <= int64_t(milliseconds)) {
        handleIncomingClients(milliseconds);
        handleConnectedClients();
    }
    return 0;
}

int BaseGameServer::handleIncomingClients(int timeout)
{
    if (!_serverSocket)
        return 0;
    Ref<Socket> socket = _serverSocket->accept(timeout);
    if (!socket)
        return 0;
    Ref<BaseGameClient> client = BaseGameClient::Create(socket);
    _clients.push_back(client);
    emitClientEvent(EVENT_CLIENT_CONNECTED, client.get());
    onConnect(client);
    return 0;
}

int BaseGameServer::handleConnectedClients()
{
    // A copy, so processMessage may add or remove clients safely.
    for (const auto& client : std::vector<Ref<BaseGameClient>>(_clients)) {
        if (!client->isConnected()) {
            removeClient(client);
            return 0;
        }
        if (client->isMessageWaiting())
            processMessage(client, client->getWaitingMessage());
    }
    return 0;
}

int BaseGameServer::processMessage(const Ref<BaseGameClient>&, const Ref<BaseGameMessage>&)
{
    throw Exception("Needs overriding");
}

int BaseGameServer::removeClient(const Ref<BaseGameClient>& client)
{
    auto it = std::find(_clients.begin(), _clients.end(), client);
    if (it != _clients.end())
        _clients.erase(it);
    emitClientEvent(EVENT_CLIENT_DISCONNECTED, client.get());
    onDisconnect(client);
    return 0;
}

int BaseGameServer::onConnect(const Ref<BaseGameClient>&)
{
    return 0;
}

int BaseGameServer::onDisconnect(const Ref<BaseGameClient>&)
{
    return 0;
}

void BaseGameServer::emitClientEvent(int eventId, const BaseGameClient* client)
{
    auto event = make<PlatformEvent>(eventId);
    event->source = Ref<Object>(this);
    event->data = client ? client->remoteIp() : 0;
    emitEvent(event);
}

} // namespace vt
