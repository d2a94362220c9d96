#pragma once
// GameServer: a server that speaks framed messages.
//
// Its poll assembles each client's frames in that client's own buffer and
// hands every whole frame to processMessage as a MessageIn, at most
// MAX_FRAMES_PER_CLIENT per client and pass and, after the first, no more
// than MAX_BYTES_PER_CLIENT of them, a packed frame counted at the size it
// inflates to; it reads at most one chunk (FrameBuffer::READ_CHUNK) from
// each client a pass. The first frame always goes, and what it took past
// the share is made up in the passes after, which read nothing from that
// client until it is. So a client that never stops sending, sends large
// frames or frames that inflate a thousandfold, has its share of a pass
// and cannot stall the others. A malformed frame closes that client's
// connection (it is removed, with its disconnect event, at the next poll)
// and the others are served as before. A peer's close is seen by the read
// that meets it, so a pass asks the system nothing more of a client than
// that one read.
//
// The turns of all clients together have a budget too, since one frame
// can ask for megabytes of replies: once a pass has read and given to send
// PASS_BUDGET bytes, it hands frames over only to the light clients, those
// whose last turn stayed within MAX_BYTES_PER_CLIENT read and given; the
// others (and new clients, whose cost is not yet known) wait, and the next
// pass starts with the first of them, without waiting for a connection. So
// a client that asks for little is answered in every pass however many ask
// for much, and each of those has its turn in order. A client's own turn
// ends, after a frame, once the replies given for it pass
// MAX_BYTES_PER_CLIENT.
//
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
    static constexpr size_t MAX_BYTES_PER_CLIENT = FrameBuffer::READ_CHUNK;
    /// The bytes a pass reads and gives to send for all its clients before
    /// it serves only the light ones (see above). Building and sending
    /// this much takes a few milliseconds.
    static constexpr size_t PASS_BUDGET = size_t(8) << 20;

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

    /// The message built once and sent to each client in list order, as
    /// sendGlobalData; the number of clients.
    int sendGlobalMessage(const Ref<GameMessage>& message);

    int m_ServerType = 0;
    Ref<Socket> m_ServerSocket;
    std::vector<Ref<Object>> _messageHandlers;
    Ref<ObjectBag> _messageLookup;

private:
    /// One client's turn in a pass; what it cost (BaseGameClient::
    /// lastTurnCost). Without `mayHandOver` its frames wait.
    size_t serveClient(const Ref<BaseGameClient>& client, bool mayHandOver);

    Ref<MessageIn> _spare; // the message handled last, filled again unless kept
    size_t _nextFirst = 0; // where the next pass starts
};

} // namespace vt
