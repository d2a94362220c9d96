/*
 * Times ping round trips: sendPing stamps the clock, and HandleMessage measures each pong against
 * the latest stamp, then may send the next ping.
 */
#include "NetBench.h"

#include "BenchSupport.h"
#include "net/ServerConnection.h"

using namespace vt;

namespace netbench {

PongHandler::PongHandler(int messages, std::vector<int64_t>* rtts) : _left(messages), _rtts(rtts)
{
    m_HandledMessages = {ACTION_PONG};
}

void PongHandler::sendPing()
{
    auto ping = MessageOut::Create(ACTION_PING, 0);
    ping->WriteInt(_left);
    ping->WriteString("ping");
    // Taken before Send, so the round trip includes sending.
    _sentAt = SteadyClock::now();
    _waiting = true;
    m_Connection->_client->Send(ping);
}

int PongHandler::HandleMessage(const Ref<MessageIn>&)
{
    auto rtt = SteadyClock::now() - _sentAt;
    if (_rtts)
        _rtts->push_back(std::chrono::duration_cast<std::chrono::microseconds>(rtt).count());
    ++_answered;
    _waiting = false;
    // With auto-ping, 3 messages leave 2, 1, 0: the third pong sends nothing.
    if (--_left > 0 && _autoPing)
        sendPing();
    return 0;
}

} // namespace netbench
