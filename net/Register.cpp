/*
 * Describes the networking classes to the reflection registry, tying classes, fields and methods
 * to text names. registerNetTypes is the entry point and runs the framework's registration, then
 * the messages, then the endpoints. The members are given as member pointers, so renaming one in
 * its class breaks the build here, while the text name beside it stays until it is edited by hand.
 * A member left out of these lists still works from C++ but is not registered here.
 */
#include "net/Register.h"

#include "framework/Register.h"
#include "net/BaseGameServer.h"
#include "net/GameClient.h"
#include "net/GameServer.h"
#include "net/MessageHandler.h"
#include "net/MessageOut.h"
#include "net/ServerConnection.h"
#include "platform/reflect/Registry.h"

namespace vt {

// A member listed by a plain address must have a single overload; adding a second one to its class
// makes the expression ambiguous until a cast picks one.
static void registerMessageTypes()
{
    // Socket and ByteBuffer are registered by name alone, with no fields or methods.
    registerClass<Socket>("Socket");
    registerClass<ByteBuffer>("ByteBuffer");
    // readFromBank is overridden in MessageIn. A call through a pointer to a virtual member runs
    // the object's own override, so this one entry also gives a MessageIn its checked reading.
    registerClass<BaseGameMessage>("BaseGameMessage")
        .field("_isPacked", &BaseGameMessage::_isPacked)
        .field("_packedSize", &BaseGameMessage::_packedSize)
        .field("_unpackedSize", &BaseGameMessage::_unpackedSize)
        .field("_dataChecksum", &BaseGameMessage::_dataChecksum)
        .field("_messageData", &BaseGameMessage::_messageData)
        .method("getMessageSize", &BaseGameMessage::getMessageSize)
        .method("getTotalSize", &BaseGameMessage::getTotalSize)
        .method("getHeaderSize", &BaseGameMessage::getHeaderSize)
        .method("getBodySize", &BaseGameMessage::getBodySize)
        .method("ReadString", &BaseGameMessage::ReadString)
        .method("ReadShort", &BaseGameMessage::ReadShort)
        .method("ReadInt", &BaseGameMessage::ReadInt)
        .method("ReadByte", &BaseGameMessage::ReadByte)
        .method("readHeader", &BaseGameMessage::readHeader)
        .method("writeHeader", &BaseGameMessage::writeHeader)
        .method("toBuffer", &BaseGameMessage::toBuffer)
        .method("readFromBank", &BaseGameMessage::readFromBank);
    registerClass<GameMessage>("GameMessage")
        .field("_actionId", &GameMessage::_actionId)
        .method("getActionID", &GameMessage::getActionID);
    // After a packed body was inflated, unpacked_data and the _messageData field name the same
    // buffer, so a change made through one shows in the other. The static makers and
    // readWholeFrame are not listed.
    registerClass<MessageIn>("MessageIn")
        .field("unpacked_data", &MessageIn::unpacked_data)
        .method("UnpackMessage", &MessageIn::UnpackMessage);
    // UpdateSize is listed with the writers because code that changes _messageData directly
    // through its field has to call it afterwards; the writers do so themselves.
    registerClass<MessageOut>("MessageOut")
        .method("WriteInt", &MessageOut::WriteInt)
        .method("WriteShort", &MessageOut::WriteShort)
        .method("WriteByte", &MessageOut::WriteByte)
        .method("WriteString", &MessageOut::WriteString)
        .method("WriteData", &MessageOut::WriteData)
        .method("UpdateSize", &MessageOut::UpdateSize);
}

static void registerEndpointTypes()
{
    registerClass<BaseGameClient>("BaseGameClient")
        .field("_socketConnection", &BaseGameClient::_socketConnection)
        .field("_remoteIp", &BaseGameClient::_remoteIp)
        .method("send", &BaseGameClient::send)
        .method("getRaw", &BaseGameClient::getRaw)
        .method("getWaitingMessage", &BaseGameClient::getWaitingMessage)
        .method("disconnect", &BaseGameClient::disconnect)
        .method("messageWaiting", &BaseGameClient::messageWaiting)
        .method("isMessageWaiting", &BaseGameClient::isMessageWaiting)
        .method("isConnected", &BaseGameClient::isConnected)
        .method("remoteIp", &BaseGameClient::remoteIp);
    registerClass<BaseGameServer>("BaseGameServer")
        .field("_serverType", &BaseGameServer::_serverType)
        .field("_serverSocket", &BaseGameServer::_serverSocket)
        .method("getPortNumber", &BaseGameServer::getPortNumber)
        .method("countConnectedClients", &BaseGameServer::countConnectedClients)
        .method("startListening", &BaseGameServer::startListening)
        .method("stopListening", &BaseGameServer::stopListening)
        .method("sendGlobalData", &BaseGameServer::sendGlobalData)
        .method("process", &BaseGameServer::process)
        .method("handleIncomingClients", &BaseGameServer::handleIncomingClients)
        .method("handleConnectedClients", &BaseGameServer::handleConnectedClients)
        .method("processMessage", &BaseGameServer::processMessage)
        .method("removeClient", &BaseGameServer::removeClient)
        .method("onConnect", &BaseGameServer::onConnect)
        .method("onDisconnect", &BaseGameServer::onDisconnect);
    registerClass<GameServer>("GameServer")
        .field("m_ServerType", &GameServer::m_ServerType)
        .field("m_ServerSocket", &GameServer::m_ServerSocket)
        .field("_messageLookup", &GameServer::_messageLookup)
        .method("sendGlobalMessage", &GameServer::sendGlobalMessage);
    // Several names differ from those listed for BaseGameClient only in case or prefix, such as
    // Send and send, or m_RemoteIp and _remoteIp. They are separate entries, so an edit to one
    // list does not carry over to the other.
    registerClass<GameClient>("GameClient")
        .field("m_SocketConnection", &GameClient::m_SocketConnection)
        .field("m_RemoteIp", &GameClient::m_RemoteIp)
        .method("Send", &GameClient::Send)
        .method("GetWaitingMessage", &GameClient::GetWaitingMessage)
        .method("Disconnect", &GameClient::Disconnect)
        .method("MessageWaiting", &GameClient::MessageWaiting)
        .method("IsConnected", &GameClient::IsConnected)
        .method("RemoteIp", &GameClient::RemoteIp);
    // processMessages and Flush both end in dispatchMessages, so these three names run the same
    // work. The handler list and the lookup table are not listed as fields: registerHandler and
    // UnRegisterHandler change them together, and setting one alone would break their agreement.
    registerClass<ServerConnection>("ServerConnection")
        .field("_address", &ServerConnection::_address)
        .field("_port", &ServerConnection::_port)
        .field("_socket", &ServerConnection::_socket)
        .field("_client", &ServerConnection::_client)
        .method("connect", &ServerConnection::connect)
        .method("disconnect", &ServerConnection::disconnect)
        .method("processMessages", &ServerConnection::processMessages)
        .method("isConnected", &ServerConnection::isConnected)
        .method("isMessageReady", &ServerConnection::isMessageReady)
        .method("registerHandler", &ServerConnection::registerHandler)
        .method("UnRegisterHandler", &ServerConnection::UnRegisterHandler)
        .method("getNextMessage", &ServerConnection::getNextMessage)
        .method("findMessageHandler", &ServerConnection::findMessageHandler)
        .method("dispatchMessages", &ServerConnection::dispatchMessages)
        .method("Flush", &ServerConnection::Flush);
    // ServerConnection calls _setConnection to link a handler and to unlink it with null, and
    // HandleMessage for a message whose action id it found in its table.
    registerClass<MessageHandler>("MessageHandler")
        .field("m_Connection", &MessageHandler::m_Connection)
        .method("HandleMessage", &MessageHandler::HandleMessage)
        .method("_setConnection", &MessageHandler::_setConnection);
}

// The endpoint classes come last, as their members refer to sockets and messages. No flag is kept
// here, so a second call runs the registrations again and relies on registerClass accepting
// classes it already knows.
void registerNetTypes()
{
    registerFrameworkTypes();
    registerMessageTypes();
    registerEndpointTypes();
}

} // namespace vt
