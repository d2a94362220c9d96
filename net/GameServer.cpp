#include "net/GameServer.h"

namespace vt {

GameServer::GameServer() : _messageLookup(make<ObjectBag>()) {}

Ref<GameServer> GameServer::Create(int type)
{
    auto server = make<GameServer>();
    server->_serverType = type;
    return server;
}

int GameServer::process(int milliseconds)
{
    return BaseGameServer::process(milliseconds);
}

int GameServer::handleConnectedClients()
{
    Ref<BaseGameServer> alive = keepAlive();
    {
        const std::vector<Ref<BaseGameClient>> clients(_clients);
        for (size_t i = 0; i < clients.size(); ++i) {
            // Most clients have nothing to do, and the time goes in fetching
            // their state from memory: the next ones' is fetched while this
            // one's read is with the system.
            if (i + 2 < clients.size())
                __builtin_prefetch(clients[i + 2].get());
            if (i + 1 < clients.size())
                __builtin_prefetch(clients[i + 1]->_socketConnection.get());
            serveClient(clients[i]);
        }
    } // the clients removed are let go here, unless the owner holds them
    _totals->trimIfIdle();
    return 0;
}

void GameServer::serveClient(const Ref<BaseGameClient>& client)
{
    const Socket* socket = client->_socketConnection.get();
    if (client->outgoingBytes() > 0) {
        client->flushOutgoing();
        // A peer is served more once it has taken the replies it was given;
        // until then its close is asked after, as nothing is read from it.
        if (client->outgoingBytes() > 0) {
            if (client->isConnected() || client->hasWholeFrame())
                client->holdReading();
            else
                removeGone(client);
            return;
        }
    }
    // Whole frames that arrived before the peer closed are still served.
    if ((!socket || !socket->isOpen() || socket->peerClosed()) && !client->hasWholeFrame()) {
        removeGone(client);
        return;
    }
    if (client->passShareOwed >= MAX_BYTES_PER_CLIENT) {
        client->passShareOwed -= MAX_BYTES_PER_CLIENT; // its share went to an earlier pass
        client->holdReading();
        return;
    }
    size_t spent = client->passShareOwed;
    client->passShareOwed = 0;
    for (int i = 0; i < MAX_FRAMES_PER_CLIENT; ++i) {
        const size_t cost = client->frames().nextFrameCost();
        if (i > 0 && spent + cost > MAX_BYTES_PER_CLIENT)
            break; // the rest waits for the next pass
        Ref<MessageIn> message = client->getWaitingFrame(_spare);
        if (!message)
            break;
        spent += cost > 0 ? cost : size_t(message->getTotalSize());
        const bool reused = message == _spare;
        processMessage(client, message);
        // Filled again next time when nobody kept it.
        if (message->refCount() == (reused ? 2 : 1))
            _spare = std::move(message);
        else if (reused)
            _spare = nullptr;
        // What arrives meanwhile waits for the next pass, and nothing
        // more is read from a client that processMessage closed.
        if (!client->hasWholeFrame() || !client->_socketConnection ||
            !client->_socketConnection->isOpen())
            break;
    }
    if (spent > MAX_BYTES_PER_CLIENT)
        client->passShareOwed = spent - MAX_BYTES_PER_CLIENT;
}

int GameServer::processMessage(const Ref<BaseGameClient>&, const Ref<BaseGameMessage>&)
{
    return 0;
}

int GameServer::onConnect(const Ref<BaseGameClient>&)
{
    return 0;
}

int GameServer::onDisconnect(const Ref<BaseGameClient>&)
{
    return 0;
}

int GameServer::sendGlobalMessage(const Ref<GameMessage>& message)
{
    const int clients = countConnectedClients();
    sendGlobalData(message);
    return clients;
}

} // namespace vt
