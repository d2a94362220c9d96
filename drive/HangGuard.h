#pragma once
// The one bound in real time on a driven game. Its drivers bound their work
// in frames, which run on the fake clock and take as many on a slow machine
// as on a quiet one; the wall clock is left only to the loader's thread,
// which works in real time, and to this guard against a hang. Its limit is
// far above any honest run however loaded the machine, and what it ends is
// said as the time running out, never as a step or a screen that failed.

#include <chrono>
#include <string>

namespace kxdrive {

class HangGuard
{
public:
    /// Some fifty times what the longest driven test, the play-through,
    /// takes alone in the sanitizer build (some 40 s).
    static constexpr std::chrono::milliseconds kLimit = std::chrono::minutes(30);

    /// Starts counting now.
    explicit HangGuard(std::chrono::milliseconds limit = kLimit);

    /// The limit has passed since the guard was made.
    [[nodiscard]] bool ranOut() const;
    /// "time ran out: still running after <limit> of the wall clock, ...":
    /// what to say once ranOut() holds.
    [[nodiscard]] std::string report() const;
    /// The text is what report() says (it may go on with where it stood).
    [[nodiscard]] static bool said(const std::string& text);

private:
    std::chrono::milliseconds _limit;
    std::chrono::steady_clock::time_point _until;
};

/// A limit as it reads best: "30 minutes", "2 s", "300 ms".
std::string describeLimit(std::chrono::milliseconds limit);

} // namespace kxdrive
