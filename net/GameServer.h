#pragma once
// GameServer: a server that speaks framed messages.
//
// Its poll assembles each client's frames in that client's own buffer and
// hands every whole frame to processMessage as a MessageIn, at most
// MAX_FRAMES_PER_CLIENT per client and pass, reading at most one chunk
// (FrameBuffer::READ_CHUNK) from each client a pass, so a client that never
// stops sending, or sends large frames, cannot stall the others. A
// malformed frame closes that client's connection (it is removed, with its
// disconnect event, at the next poll) and the others are served as before.
// processMessage, onConnect and onDisconnect do nothing here; subclasses
// give them a meaning.

#include "framework/ObjectBag.h"
#include "net/BaseGameServer.h"
#include "net/GameMessage.h"

namespace vt {

class GameServer : public BaseGameServer
{
    VT_CLASS(GameServer, BaseGameServer)
public:
    static constexpr int MAX_FRAMES_PER_CLIENT = 64;

    GameServer();

    /// The same loop as BaseGameServer::process.
    int process(int milliseconds) override;
    /// One poll of the clients, frame by frame (see above); 0.
    int handleConnectedClients() override;
    /// 0; message is a MessageIn holding one whole frame.
    int processMessage(const Ref<BaseGameClient>& client,
                       const Ref<BaseGameMessage>& message) override;
    int onConnect(const Ref<BaseGameClient>& client) override;
    int onDisconnect(const Ref<BaseGameClient>& client) override;
    /// A GameServer of the type, so startListening opens a socket of it.
    static Ref<GameServer> Create(int type);

    /// send to each client in list order; the number of clients.
    int sendGlobalMessage(const Ref<GameMessage>& message);

    int m_ServerType = 0;
    Ref<Socket> m_ServerSocket;
    std::vector<Ref<Object>> _messageHandlers;
    Ref<ObjectBag> _messageLookup;
};

} // namespace vt
