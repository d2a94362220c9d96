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
// Passes run only between evaluation steps, when no step of any interpreter
// is running: from Krell::reset and automatically once enough environments
// were made since the last pass.

#include <cstddef>
#include <cstdint>

namespace vt {

class Krell_Environment;

class KrellCollector
{
public:
    /// One pass; returns the number of objects freed. Does nothing and returns
    /// 0 while a step of any interpreter is running.
    static size_t collect();
    /// Runs a pass when enough environments were made since the last one.
    static void collectIfDue()
    {
        if (s_made - s_madeAtLastPass > s_threshold)
            collect();
    }
    /// Number of environments alive.
    static size_t environmentCount() noexcept { return s_tracked; }

    // Bookkeeping used by the interpreter.
    static void track(Krell_Environment* env) noexcept;
    static void untrack(Krell_Environment* env) noexcept;
    static void enterStep() noexcept { ++s_stepsRunning; }
    static void leaveStep() noexcept { --s_stepsRunning; }
    /// Steps of all interpreters under way, one inside another.
    static int stepsRunning() noexcept { return s_stepsRunning; }

private:
    static inline Krell_Environment* s_head = nullptr;
    static inline size_t s_tracked = 0;
    static inline uint64_t s_made = 0;
    static inline uint64_t s_madeAtLastPass = 0;
    static inline uint64_t s_threshold = 20000;
    static inline int s_stepsRunning = 0;
    static inline uint32_t s_epoch = 0;
};

} // namespace vt
