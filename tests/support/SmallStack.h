#pragma once
// Runs a function on a thread with a small stack, so that a walk which
// recurses on the depth of its input shows itself at a modest depth. Run it
// in a child process (EXPECT_EXIT): an overflow then fails one test.

#include <pthread.h>

#include <functional>

namespace kxtest {

/// Runs `fn` on a thread with `bytes` of stack and waits for it; false when
/// the thread could not be started.
inline bool runWithSmallStack(const std::function<void()>& fn, size_t bytes = 256 * 1024)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    bool started =
        pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&fn)) == 0;
    pthread_attr_destroy(&attr);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

} // namespace kxtest
