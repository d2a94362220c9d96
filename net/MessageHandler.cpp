/*
 * Stores the connection pointer a handler works with, without owning it.
 */
#include "net/MessageHandler.h"

namespace vt {

void MessageHandler::_setConnection(ServerConnection* connection)
{
    m_Connection = connection;
}

} // namespace vt
