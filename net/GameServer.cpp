#include "net/GameServer.h"

#include <algorithm>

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
        const size_t count = clients.size();
        // The pass starts where the last one's budget ran out, so that
        // every client's turn comes; light clients are served wherever
        // they stand.
        const size_t first = count > 0 ? _nextFirst % count : 0;
        size_t budget = PASS_BUDGET;
        bool cut = false;
        auto after = [count](size_t i, size_t n) { return i + n < count ? i + n : i + n - count; };
        for (size_t k = 0, i = first; k < count; ++k, i = after(i, 1)) {
            // Most clients have nothing to do, and the time goes in fetching
            // their state from memory: the next ones' is fetched while this
            // one's read is with the system.
            if (k + 2 < count)
                __builtin_prefetch(clients[after(i, 2)].get());
            if (k + 1 < count)
                __builtin_prefetch(clients[after(i, 1)]->_socketConnection.get());
            const Ref<BaseGameClient>& client = clients[i];
            const bool light = client->lastTurnCost <= MAX_BYTES_PER_CLIENT;
            if (!light && budget == 0 && !cut) {
                cut = true;
                _nextFirst = i;
            }
            const size_t spent = serveClient(client, light || budget > 0);
            budget -= std::min(budget, spent);
        }
        _passCutShort = cut;
    } // the clients removed are let go here, unless the owner holds them
    _totals->trimIfIdle();
    return 0;
}

size_t GameServer::serveClient(const Ref<BaseGameClient>& client, bool mayHandOver)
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
            return 0;
        }
    }
    // Whole frames that arrived before the peer closed are still served.
    if ((!socket || !socket->isOpen() || socket->peerClosed()) && !client->hasWholeFrame()) {
        removeGone(client);
        return 0;
    }
    if (client->passShareOwed >= MAX_BYTES_PER_CLIENT) {
        client->passShareOwed -= MAX_BYTES_PER_CLIENT; // its share went to an earlier pass
        client->holdReading();
        return 0;
    }
    if (!mayHandOver) {
        client->holdReading(); // the pass's budget is spent: its turn comes first next time
        return 0;
    }
    const uint64_t givenBefore = client->bytesGiven();
    size_t read = 0, given = 0;
    size_t spent = client->passShareOwed; // of the client's share, reading
    client->passShareOwed = 0;
    int handedOver = 0;
    for (; handedOver < MAX_FRAMES_PER_CLIENT; ++handedOver) {
        const size_t cost = client->frames().nextFrameCost();
        if (handedOver > 0 && (spent + cost > MAX_BYTES_PER_CLIENT || given > MAX_BYTES_PER_CLIENT))
            break; // the rest waits for the next pass
        Ref<MessageIn> message = client->getWaitingFrame(_spare);
        if (!message)
            break;
        const size_t took = cost > 0 ? cost : size_t(message->getTotalSize());
        spent += took;
        read += took;
        processMessage(client, message);
        given = size_t(client->bytesGiven() - givenBefore);
        // Filled again next time, unless the handler kept it (next() looks).
        _spare = std::move(message);
        // What arrives meanwhile waits for the next pass, and nothing
        // more is read from a client that processMessage closed.
        if (!client->hasWholeFrame() || !client->_socketConnection ||
            !client->_socketConnection->isOpen()) {
            ++handedOver;
            break;
        }
    }
    if (spent > MAX_BYTES_PER_CLIENT)
        client->passShareOwed = spent - MAX_BYTES_PER_CLIENT;
    if (handedOver == 0)
        return 0; // nothing came: what its last turn cost still holds
    client->lastTurnCost = read + given;
    return read + given;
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
