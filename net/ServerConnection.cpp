/*
 * Runs one connection to a server and hands its incoming messages to handlers chosen by action id.
 * connect replaces the socket and the client built on it; registerHandler fills the table that
 * dispatchMessages looks ids up in. A dispatch reads what has arrived, within limits on messages
 * and, for TCP, on bytes, so the caller has to call it again and again. A handler may disconnect,
 * reconnect or release the connection while it runs, so the loops check the client again before
 * they go on. Messages without a handler are counted and reported at intervals.
 */
#include "net/ServerConnection.h"

#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/Time.h"

#include <algorithm>

namespace vt {

namespace {

std::string classNameOf(const Object* object)
{
    return object->getClass()->getName();
}

} // namespace

ServerConnection::~ServerConnection()
{
    // Handlers are shared and can outlive the connection, so their pointer back is cleared. One
    // registered with another connection since then points there and is left alone.
    for (const auto& handler : m_MessageHandlers)
        if (handler->m_Connection == this)
            handler->_setConnection(nullptr);
}

int ServerConnection::connect(const std::string& address, int port, int type)
{
    std::vector<uint32_t> ips = lookupHost(address);
    if (ips.empty())
        throw Exception("ServerConnection.Connect failed - invalid address (" + address + ")");
    // Ports 1 to 32766 pass. Both checks come before any member changes, so a throw leaves the
    // present connection in place.
    if (port <= 0 || port >= 32767)
        throw Exception("ServerConnection.Connect failed - invalid port (" + std::to_string(port) +
                        ")");
    _address = address;
    _port = port;
    _client = nullptr; // belongs to the socket being replaced
    if (type == CONNECTION_TYPE_TCP)
        _socket = Socket::createTcp();
    else if (type == CONNECTION_TYPE_UDP)
        _socket = Socket::createUdp();
    else
        _socket = nullptr;
    if (!_socket)
        return 0;
    // A failed attempt keeps the closed socket but has no client, so isConnected falls back to
    // asking the socket and dispatching returns at once.
    if (!_socket->connect(ips.front(), port)) {
        _socket->close();
        return 0;
    }
    _client = GameClient::Create(_socket);
    return 1;
}

int ServerConnection::disconnect()
{
    if (_client)
        _client->Disconnect();
    return 0;
}

int ServerConnection::processMessages()
{
    return Flush();
}

int ServerConnection::isConnected()
{
    if (_client && _client->m_SocketConnection == _socket)
        return _client->IsConnected(); // which keeps the reason of a close it sees
    return _socket && _socket->isConnected() ? 1 : 0;
}

int ServerConnection::isMessageReady()
{
    if (!_socket || !_client)
        return 0;
    return _client->MessageWaiting();
}

int ServerConnection::registerHandler(const Ref<MessageHandler>& handler)
{
    if (!handler || std::find(m_MessageHandlers.begin(), m_MessageHandlers.end(), handler) !=
                        m_MessageHandlers.end())
        return 0;
    const std::string name = classNameOf(handler.get());
    // All ids are checked before anything is stored, so a clash throws with the list and the table
    // unchanged. An id repeated within one handler's own list is no clash.
    for (int id : handler->m_HandledMessages) {
        auto it = m_MessageLookup.find(std::to_string(id));
        if (it != m_MessageLookup.end())
            throw Exception("MessageHandler " + name + " cannot handle message ID " +
                            std::to_string(id) + " - already handled by " +
                            classNameOf(it->second.get()));
    }
    if (handler->m_HandledMessages.empty())
        throw Exception("MessageHandler " + name + " does not handle any messages");
    handler->_setConnection(this);
    m_MessageHandlers.push_back(handler);
    for (int id : handler->m_HandledMessages) {
        debugOutput("Handler added: " + std::to_string(id));
        m_MessageLookup[std::to_string(id)] = handler;
    }
    return 1;
}

int ServerConnection::UnRegisterHandler(const Ref<MessageHandler>& handler)
{
    auto it = std::find(m_MessageHandlers.begin(), m_MessageHandlers.end(), handler);
    if (!handler || it == m_MessageHandlers.end())
        return 0;
    for (int id : handler->m_HandledMessages) {
        auto entry = m_MessageLookup.find(std::to_string(id));
        // An entry is removed only if it leads to this handler, as the handler's id list may have
        // changed since it was registered.
        if (entry != m_MessageLookup.end() && entry->second == handler)
            m_MessageLookup.erase(entry);
    }
    m_MessageHandlers.erase(it);
    if (handler->m_Connection == this)
        handler->_setConnection(nullptr);
    return 0;
}

Ref<MessageIn> ServerConnection::getNextMessage()
{
    return _client ? _client->GetWaitingMessage() : nullptr;
}

Ref<MessageHandler> ServerConnection::findMessageHandler(int id) const
{
    auto it = m_MessageLookup.find(std::to_string(id));
    return it == m_MessageLookup.end() ? nullptr : it->second;
}

int ServerConnection::dispatchMessages()
{
    GameClient* const current = _client.get();
    if (!current)
        return 0;
    size_t read = 0;
    // A whole frame left from an earlier dispatch is handled before anything more is read.
    if (_socket && _socket->kind() == Socket::TCP && !current->hasWholeFrame()) {
        // The first read calls no handler, so it holds no reference: most
        // dispatches of a quiet connection end with it.
        if (!_socket->isOpen())
            return 0;
        read = current->receiveSome();
        // A read shorter than a full chunk means nothing more waits, so the frame cannot be
        // completed now. A full chunk may have more behind it and goes on to dispatchStream.
        if (!current->hasWholeFrame() && read < FrameBuffer::READ_CHUNK) {
            reportUnhandledCounts();
            return 0;
        }
    }
    // A handler may disconnect and let go of the caller's last reference.
    Ref<ServerConnection> alive(refCount() > 0 ? this : nullptr);
    // The client is held for the same reason, and comparing it with _client shows whether a
    // handler has reconnected. The reference above is skipped at a count of 0, since releasing it
    // would destroy an object that no Ref owns.
    Ref<GameClient> client = _client;
    if (_socket && _socket->kind() == Socket::TCP) {
        dispatchStream(client, read);
        reportUnhandledCounts();
        return 0;
    }
    // A datagram is a frame: one receive each, dropped when malformed.
    for (int handled = 0; handled < MAX_MESSAGES_PER_DISPATCH; ++handled) {
        // A dropped datagram also raises the count, so a run of malformed ones still ends at the
        // limit.
        if (_client != client || !isMessageReady())
            break;
        if (Ref<MessageIn> message = getNextMessage())
            dispatchOne(message);
    }
    reportUnhandledCounts();
    return 0;
}

void ServerConnection::dispatchStream(const Ref<GameClient>& client, size_t read)
{
    size_t spent = read;
    // A read of 0 here means that no read was made, because a whole frame was already held, so the
    // socket may still have data.
    bool drained = read > 0 && read < FrameBuffer::READ_CHUNK; // nothing more waits
    for (int handled = 0; handled < MAX_MESSAGES_PER_DISPATCH;) {
        if (_client != client || !_socket->isOpen())
            return;
        if (!client->hasWholeFrame()) {
            if (drained || spent >= MAX_BYTES_PER_DISPATCH)
                return;
            const size_t got = client->receiveSome();
            spent += got;
            drained = got < FrameBuffer::READ_CHUNK;
            // Going round again repeats the checks above: a read of 0 bytes has set drained and
            // ends the loop there, while a partial frame may be read further.
            if (got == 0 || !client->hasWholeFrame())
                continue;
        }
        // A frame read is counted by its bytes; a packed one also by what
        // it inflates to, before it is inflated.
        const size_t inflation = client->frames().nextFrameInflation();
        // The first message is exempt, or a frame whose inflation alone passes the budget could
        // not be delivered. With a budget of 100, 60 spent and an inflation of 50, a later frame
        // stays buffered and opens the next dispatch with a new budget.
        if (handled > 0 && spent + inflation > MAX_BYTES_PER_DISPATCH)
            return;
        spent += inflation;
        Ref<MessageIn> message = getNextMessage();
        if (!message)
            continue; // malformed: the connection is closed
        ++handled;
        dispatchOne(message);
        if (_client == client)
            client->reuseMessage(message); // filled again unless the handler kept it
    }
}

void ServerConnection::dispatchOne(const Ref<MessageIn>& message)
{
    static const std::string received = "Received a message";
    debugOutput(received);
    // The local reference keeps the handler alive if it unregisters itself while handling the
    // message.
    Ref<MessageHandler> handler = findMessageHandler(message->getActionID());
    if (handler)
        handler->HandleMessage(message);
    else
        reportUnhandled(message->getActionID());
}

int ServerConnection::Flush()
{
    return dispatchMessages();
}

std::string ServerConnection::closeReason() const
{
    return _client ? _client->closeReason() : std::string();
}

void ServerConnection::reportUnhandled(int actionId)
{
    auto it = _unhandled.find(actionId);
    if (it != _unhandled.end()) {
        ++it->second.count;
        _countsToSay = true;
        return;
    }
    // Once the table is full, further ids share one counter, so the table stays bounded however
    // many ids the peer sends.
    if (_unhandled.size() >= MAX_UNHANDLED_IDS_SAID) {
        ++_otherUnhandled.count;
        _countsToSay = true;
        return;
    }
    // The listing printed below already tells of this first message, so it counts as said.
    _unhandled[actionId] = {1, 1};
    printLine("FUUUUU");
    printLine("Message ID: " + std::to_string(actionId));
    printLine("Registered handlers:");
    for (const auto& handler : m_MessageHandlers) {
        std::string line = " * " + classNameOf(handler.get()) + " [";
        for (int id : handler->m_HandledMessages)
            line += std::to_string(id) + ", ";
        printLine(line + " ]");
    }
}

void ServerConnection::reportUnhandledCounts()
{
    if (!_countsToSay)
        return; // nearly every dispatch ends here
    std::string line;
    // The line gives totals, not what was added since the last report: an id 7 that came 5 times,
    // with 1 said, reads "ID 7 5 times".
    for (const auto& [id, counts] : _unhandled)
        if (counts.count != counts.said)
            line += (line.empty() ? "" : ", ") + std::string("ID ") + std::to_string(id) + " " +
                    std::to_string(counts.count) + " times";
    if (_otherUnhandled.count != _otherUnhandled.said)
        line +=
            (line.empty() ? "" : ", ") + std::to_string(_otherUnhandled.count) + " of other IDs";
    const uint64_t now = millis();
    // When it is too soon, _countsToSay stays set, so a dispatch after the interval prints the
    // counts. The first report does not wait.
    if (_countsSaid && now - _countsSaidAtMs < uint64_t(UNHANDLED_COUNT_INTERVAL_MS))
        return;
    printLine("Messages without a handler so far: " + line);
    for (auto& entry : _unhandled)
        entry.second.said = entry.second.count;
    _otherUnhandled.said = _otherUnhandled.count;
    _countsSaidAtMs = now;
    _countsSaid = true;
    _countsToSay = false;
}

} // namespace vt
