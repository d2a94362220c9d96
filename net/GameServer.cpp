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
    for (const auto& client : std::vector<Ref<BaseGameClient>>(_clients)) {
        client->flushOutgoing();
        // Whole frames that arrived before the peer closed are still served.
        if (!client->isConnected() && !client->hasWholeFrame()) {
            client->notePeerGone();
            removeClient(client);
            return 0;
        }
        // A peer is served more once it has taken the replies it was given.
        if (client->outgoingBytes() > 0 || !client->isMessageWaiting())
            continue;
        for (int i = 0; i < MAX_FRAMES_PER_CLIENT; ++i) {
            Ref<MessageIn> message = client->getWaitingFrame();
            if (!message)
                break;
            processMessage(client, message);
            // What arrives meanwhile waits for the next pass, and nothing
            // more is read from a client that processMessage closed.
            if (!client->hasWholeFrame() || !client->_socketConnection ||
                !client->_socketConnection->isOpen())
                break;
        }
    }
    return 0;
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
    std::vector<Ref<BaseGameClient>> clients(_clients);
    for (const auto& client : clients)
        client->send(message);
    return static_cast<int>(clients.size());
}

} // namespace vt
