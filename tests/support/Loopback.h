#pragma once
// Serving on loopback sockets, for the tests and the benchmarks of the
// network layer: the address, a free port, a bounded poll, raw peers that
// connect without waiting, a process run out of descriptors for new
// connections, and the processor time that tells a server waiting there
// from one spinning.

#include "platform/Exception.h"
#include "platform/Random.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kxtest {

constexpr uint32_t LOOPBACK = 0x7F000001;
/// Generous: only a broken build waits this long.
constexpr int WAIT_MS = 5000;

/// Calls step until done() holds or WAIT_MS pass; the final done().
inline bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& step)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

/// Starts the server on a random free port in 1024-32766; the port. Random
/// rather than the first free one, so that suites run side by side seldom
/// meet on a port one of them is still closing.
template <class Server>
int listenOnFreePort(Server& server)
{
    static const bool seeded = [] {
        vt::randomSeed(
            static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return true;
    }();
    (void)seeded;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int port = vt::randomInt(1024, 32766);
        try {
            server.startListening(port);
            return port;
        } catch (const vt::Exception&) {
        }
    }
    throw vt::Exception("no free port");
}

/// A TCP socket to 127.0.0.1:port whose connect has begun without waiting,
/// so that many can start at once; its receive buffer is set first when
/// one is given (before the connect, as the window is agreed then). -1
/// when the system gives no socket or refuses the connect at once.
inline int startConnect(int port, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// The processor time this process has used, user and system, in seconds.
inline double processorSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// From now on accept4 fails in this process with EMFILE, as it does at
/// the descriptor limit; false when the filter could not be set. For the
/// sanitizer builds, whose check of a vtable opens a pipe: a real limit
/// makes that check fail and report every virtual call not checked before.
inline bool refuseAcceptsAsAtTheLimit()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_accept4, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof filter / sizeof filter[0], filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace kxtest
