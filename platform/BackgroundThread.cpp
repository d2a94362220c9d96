#include "platform/BackgroundThread.h"

#include "platform/System.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace vt {

struct BackgroundThread::State
{
    std::function<void()> body;
    const void* owner = nullptr; // whose stopAll takes it
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock; // guards finished
    std::condition_variable ended;
    bool finished = false;
    std::mutex joinLock; // guards thread

    ~State()
    {
        if (thread.joinable())
            thread.detach(); // only reached once the body has let go of it
    }
};

namespace {

// Never destroyed: the exit handler that reads them runs among the static
// destructors.
std::mutex& registryLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

std::vector<std::weak_ptr<BackgroundThread::State>>& registry()
{
    static auto* all = new std::vector<std::weak_ptr<BackgroundThread::State>>();
    return *all;
}

thread_local BackgroundThread::State* t_current = nullptr;

void stopAllAtExit()
{
    BackgroundThread::stopAll();
}

// A child made by fork has only the thread that forked: the others' records
// stand for threads that do not run there and are dropped (their thread
// objects let go of without a join, which would never return).
void lockBeforeFork()
{
    registryLock().lock();
}

void unlockInParent()
{
    registryLock().unlock();
}

void forgetInChild()
{
    for (const auto& weak : registry())
        if (auto state = weak.lock()) {
            new std::thread(std::move(state->thread)); // never joined, never freed
            state->finished = true;
        }
    registry().clear();
    registryLock().unlock();
}

void run(const std::shared_ptr<BackgroundThread::State>& state)
{
    t_current = state.get();
    runGuarded([&] {
        try {
            state->body();
        } catch (const BackgroundThread::Stopped&) {
            // asked to stop: nothing to say
        }
        return 0;
    });
    state->body = nullptr; // what it held goes now, before anyone is told it ended
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->finished = true;
    }
    state->ended.notify_all();
    t_current = nullptr;
}

void joinState(BackgroundThread::State& state)
{
    if (t_current == &state)
        return;
    std::lock_guard<std::mutex> hold(state.joinLock);
    if (state.thread.joinable())
        state.thread.join();
}

/// Asks the live threads that `taken` takes, but the caller's own, to stop
/// and waits for each to finish, for at most `bound` in all.
template <class Taken>
bool stopEach(Taken taken, std::chrono::milliseconds bound)
{
    std::vector<std::shared_ptr<BackgroundThread::State>> live;
    {
        std::lock_guard<std::mutex> hold(registryLock());
        for (const auto& weak : registry())
            if (auto state = weak.lock(); state && state.get() != t_current && taken(*state))
                live.push_back(std::move(state));
    }
    for (const auto& state : live)
        state->stop.store(true, std::memory_order_release);
    const bool forever = bound == std::chrono::milliseconds::max();
    const auto deadline = std::chrono::steady_clock::now() + (forever ? bound.zero() : bound);
    bool all = true;
    for (const auto& state : live) {
        std::unique_lock<std::mutex> hold(state->lock);
        auto done = [&] { return state->finished; };
        if (forever)
            state->ended.wait(hold, done);
        else if (!state->ended.wait_until(hold, deadline, done)) {
            all = false;
            continue;
        }
        hold.unlock();
        joinState(*state);
    }
    return all;
}

} // namespace

BackgroundThread::BackgroundThread(std::function<void()> body, const void* owner)
    : _state(std::make_shared<State>())
{
    // Once: each registration would stay for the rest of the process.
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        pthread_atfork(lockBeforeFork, unlockInParent, forgetInChild);
        std::atexit(stopAllAtExit);
    });
    _state->body = std::move(body);
    _state->owner = owner;
    std::shared_ptr<State> state = _state;
    {
        std::lock_guard<std::mutex> hold(_state->joinLock);
        _state->thread = std::thread([state] { run(state); });
    }
    std::lock_guard<std::mutex> hold(registryLock());
    auto& all = registry();
    std::erase_if(all, [](const std::weak_ptr<State>& w) { return w.expired(); });
    all.push_back(_state);
}

BackgroundThread::~BackgroundThread()
{
    requestStop();
    if (t_current == _state.get()) {
        // The last holder of its owner let go on this very thread.
        std::lock_guard<std::mutex> hold(_state->joinLock);
        if (_state->thread.joinable())
            _state->thread.detach();
        return;
    }
    join();
}

void BackgroundThread::requestStop()
{
    _state->stop.store(true, std::memory_order_release);
}

bool BackgroundThread::stopRequested() const
{
    return _state->stop.load(std::memory_order_acquire);
}

bool BackgroundThread::finished() const
{
    std::lock_guard<std::mutex> hold(_state->lock);
    return _state->finished;
}

void BackgroundThread::join()
{
    joinState(*_state);
}

void BackgroundThread::stopPoint()
{
    if (t_current && t_current->stop.load(std::memory_order_acquire))
        throw Stopped{};
}

bool BackgroundThread::stopAll(std::chrono::milliseconds bound)
{
    return stopEach([](const State&) { return true; }, bound);
}

bool BackgroundThread::stopAll(const void* owner, std::chrono::milliseconds bound)
{
    return stopEach([owner](const State& state) { return state.owner == owner; }, bound);
}

} // namespace vt
