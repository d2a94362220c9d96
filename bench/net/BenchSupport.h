#pragma once
// What the networking benchmarks share: an echo server, a free port, raw
// peers that connect without waiting (so a thousand can start at once) and
// the clock.

#include "net/GameServer.h"
#include "net/MessageOut.h"
#include "platform/Exception.h"
#include "platform/Random.h"
#include "support/Loopback.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netbench {

using SteadyClock = std::chrono::steady_clock;

inline double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

constexpr int ACTION_PING = 1;
constexpr int ACTION_PONG = 2;

/// Answers every frame with its body under ACTION_PONG.
class EchoServer : public vt::GameServer
{
    VT_CLASS(EchoServer, vt::GameServer)
public:
    int processMessage(const vt::Ref<vt::BaseGameClient>& client,
                       const vt::Ref<vt::BaseGameMessage>& message) override
    {
        auto reply = vt::MessageOut::Create(ACTION_PONG, 0);
        reply->WriteData(message->_messageData);
        client->send(reply);
        return 0;
    }
};

using kxtest::listenOnFreePort;
using kxtest::startConnect;

inline std::vector<uint8_t> frameOf(vt::GameMessage& message)
{
    return message.toBuffer()->bytes();
}

/// A frame of the action id whose body is `bodySize` bytes starting with `seq`.
inline std::vector<uint8_t> numberedFrame(int actionId, int seq, size_t bodySize)
{
    auto m = vt::MessageOut::Create(actionId, 0);
    m->WriteInt(seq);
    if (bodySize > 4) {
        auto rest = vt::make<vt::ByteBuffer>(bodySize - 4);
        m->WriteData(rest);
    }
    return frameOf(*m);
}

/// `count` raw peers, each connected and accepted by the server (on the
/// calling thread) before the next connects.
inline std::vector<int> connectAccepted(vt::GameServer& server, int port, int count)
{
    std::vector<int> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(startConnect(port));
        while (server.countConnectedClients() <= i)
            server.handleIncomingClients(100);
    }
    return peers;
}

/// Room for `wanted` descriptors in this process, as far as its hard limit allows.
inline void allowDescriptors(int wanted)
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < rlim_t(wanted)) {
        r.rlim_cur = std::min(rlim_t(wanted), r.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

/// The calling thread's processor time, in microseconds.
inline int64_t threadMicros()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

/// The process's resident memory now, and at its peak, in KiB.
inline long residentKiB(bool peak = false)
{
    std::ifstream in("/proc/self/status");
    const std::string key = peak ? "VmHWM:" : "VmRSS:";
    for (std::string word; in >> word;)
        if (word == key) {
            long kib = 0;
            in >> kib;
            return kib;
        }
    return 0;
}

/// Writes what the socket takes now; the bytes written, -1 once it has failed.
inline ssize_t writeSome(int fd, const uint8_t* data, size_t n)
{
    ssize_t r = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0)
        return r;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

} // namespace netbench
