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
    for (const auto& client : std::vector<Ref<BaseGameClient>>(_clients)) {
        // Whole frames that arrived before the peer closed are still served.
        if (!client->isConnected() && !client->hasWholeFrame()) {
            removeClient(client);
            return 0;
        }
        if (!client->isMessageWaiting())
            continue;
        for (int i = 0; i < MAX_FRAMES_PER_CLIENT; ++i) {
            Ref<MessageIn> message = client->getWaitingFrame();
            if (!message)
                break;
            processMessage(client, message);
            if (!client->hasWholeFrame())
                break; // what arrives meanwhile waits for the next pass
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
