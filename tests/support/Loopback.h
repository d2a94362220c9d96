#pragma once
// Waiting on loopback sockets: the address and a bounded poll.

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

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

} // namespace kxtest
