#pragma once
// BackgroundThread: a second thread that never outlives what it works on.
//
// Its body looks at stopPoint() between the pieces of its work (the files
// and resources a loader reads). Whoever owns it, and the end of the
// process, ask it to stop and wait for it: the owner's destructor, the
// game object going (stopAll), the process's normal end (exit or the
// return from main, through an exit handler) and immediateExit (which
// waits a moment at most, as it destroys nothing). So no thread runs on
// into objects the process is tearing down.
//
// The body runs under runGuarded: a failure in it ends the process, as on
// the main thread. A stop is no failure: the body ends quietly.

#include <chrono>
#include <functional>
#include <memory>

namespace vt {

class BackgroundThread
{
public:
    /// What stopPoint throws on a thread asked to stop. Not a
    /// std::exception, so no handler meant for failures takes it.
    struct Stopped
    {
    };

    /// Starts the thread running `body`.
    explicit BackgroundThread(std::function<void()> body);
    /// requestStop, then join; from its own thread, only lets it go.
    ~BackgroundThread();
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    /// Asks the body to stop at its next stopPoint; returns at once.
    void requestStop();
    [[nodiscard]] bool stopRequested() const;
    /// True once the body has returned (or stopped) and let go of what it held.
    [[nodiscard]] bool finished() const;
    /// Waits for the body to end. Nothing from the thread itself, or once joined.
    void join();

    /// Throws Stopped when the calling thread is a BackgroundThread asked to
    /// stop; nothing on any other thread.
    static void stopPoint();
    /// Asks every live BackgroundThread but the caller's own to stop and
    /// waits for each to finish, for at most `bound`; true when all did.
    static bool stopAll(std::chrono::milliseconds bound = std::chrono::milliseconds::max());

    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace vt
