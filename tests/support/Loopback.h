#pragma once
// Serving on loopback sockets, for the tests and the benchmarks of the
// network layer: the address, a free port, a bounded poll, and a process
// run out of descriptors for new connections.

#include "platform/Exception.h"
#include "platform/Random.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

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
