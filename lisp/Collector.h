#pragma once
// The cycle collector of the interpreter.
//
// Reference counts free most interpreter objects the moment they are dropped,
// but a closure refers to the environment it was made in, and that
// environment often binds the closure: such rings never reach a count of 0.
// The collector finds them by trial deletion over every environment and the
// atoms reachable from them: each object's count minus the references it gets
// from inside that graph is what holds it from outside (interpreters, frames,
// C++ holders, the symbol table). Objects not reachable from one held from
// outside are garbage; their references are cut and they are freed.
// Objects the graph does not cover (callables, frames, interpreters) count as
// outside holders, so a ring through them is kept, never freed early.
//
// A pass walks everything the environments reach, so its cost grows with
// what the scripts keep. Passes are paced by what lives: one comes once the
// interpreter's objects alive (atoms and environments, the kinds a pass
// walks) have grown past their count after the last pass by as many as
// survived it (at least kMinimumInterval). Objects that reference counts
// free as they go make no pass due; garbage rings do, whatever they hold.
// What this bounds: the garbage a pass finds is at most what survived the
// pass before plus the interval, so the objects alive stay within about
// twice the live heap of the last pass plus kMinimumInterval, however many
// rings the scripts leave; and a pass walks at most about twice as many
// objects as were made since the one before, so the passes cost a bounded
// share of the work. Krell::reset and every evaluation step ask for the
// paced pass; collect() runs one at once, for a caller that must free now.
// Passes run only between evaluation steps, when no step of any
// interpreter is running. A pass's lists are kept for the next one.

#include <cstddef>
#include <cstdint>

namespace vt {

class Krell_Environment;

class KrellCollector
{
public:
    /// The least growth of objectCount() since the last pass that makes a
    /// paced pass due.
    static constexpr uint64_t kMinimumInterval = 20000;

    /// What the passes did since the program began.
    struct Stats
    {
        uint64_t passes = 0;
        uint64_t visited = 0; // objects the passes walked, all together
        uint64_t freed = 0;
        uint64_t nanoseconds = 0; // on the steady clock
        uint64_t lastVisited = 0; // by the latest pass
        uint64_t lastFreed = 0;   // by the latest pass
    };
    [[nodiscard]] static const Stats& stats() noexcept { return s_stats; }

    /// One pass now; returns the number of objects freed. Does nothing and
    /// returns 0 while a step of any interpreter, or a pass, is running.
    static size_t collect();
    /// The paced pass: runs one when it is due (see above), else nothing.
    static void collectIfDue()
    {
        if (objectCount() > s_aliveAfterPass + s_interval)
            collect();
    }
    /// Number of environments alive.
    static size_t environmentCount() noexcept { return s_tracked; }
    /// Number of the interpreter's atoms and environments alive.
    static size_t objectCount() noexcept { return s_atoms + s_tracked; }

    // Bookkeeping used by the interpreter.
    static void track(Krell_Environment* env) noexcept;
    static void untrack(Krell_Environment* env) noexcept;
    static void atomMade() noexcept { ++s_atoms; }
    static void atomGone() noexcept { --s_atoms; }
    static void enterStep() noexcept { ++s_stepsRunning; }
    static void leaveStep() noexcept { --s_stepsRunning; }
    /// Steps of all interpreters under way, one inside another.
    static int stepsRunning() noexcept { return s_stepsRunning; }

private:
    static inline Krell_Environment* s_head = nullptr;
    static inline size_t s_tracked = 0;
    static inline size_t s_atoms = 0;
    /// objectCount() when the latest pass ended.
    static inline uint64_t s_aliveAfterPass = 0;
    static inline uint64_t s_interval = kMinimumInterval;
    static inline int s_stepsRunning = 0;
    static inline bool s_collecting = false;
    static inline uint32_t s_epoch = 0;
    static Stats s_stats;
};

} // namespace vt
