#pragma once
// BackgroundThread: a second thread that its owner stops and waits for
// before what the thread works on goes.
//
// Its body looks at stopPoint() between the pieces of its work (the files
// and resources a loader reads). Whoever owns it asks it to stop and waits
// for it: the owner's destructor, requestStop and join, or stopAll for the
// threads started for one owner. immediateExit stops every thread too,
// waiting a moment at most, as it destroys nothing.
//
// The process's normal end (exit, or the return from main) stops and
// waits for every thread through an exit handler, registered once, when
// the first BackgroundThread starts. Exit destroys the static objects and
// runs the exit handlers in the reverse order of their making, so that
// handler runs only after every static object first built once it was
// registered is gone. A body therefore must not use a static object first
// built after the first BackgroundThread started, on its own thread or on
// another meanwhile: what a body reads is built before the first thread
// starts, or lives to the process's end (made with new, never deleted).
// An owner that stops its thread before the process ends needs no such
// care.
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

    /// Starts the thread running `body`, for `owner` (see stopAll; Null
    /// for none).
    explicit BackgroundThread(std::function<void()> body, const void* owner = nullptr);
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
    /// The same for the threads started for `owner` alone.
    static bool stopAll(const void* owner, std::chrono::milliseconds bound);

    struct State;

private:
    std::shared_ptr<State> _state;
};

} // namespace vt
