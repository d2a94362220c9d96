#pragma once
// A steered game for a program of its own that plays the real game without
// a window (the soak's sessions, the memory, frame and collector
// benchmarks): the set-up each of them needs before the game is made, in
// one place.

#include "drive/SteeredGame.h"
#include "platform/Time.h"

#include <string>

namespace kxdrive {

/// A new steered game on the headless drivers and `clock`, reading the data
/// tree beside the executable as the game does (or `tree`, when given, as
/// if the executable stood there), with the built-in font and every class
/// the game and its drivers (the winning run's too) register. Once per
/// process: the classes are registered for good. The clock must outlive the
/// game.
vt::Ref<SteeredGame> headlessGame(vt::Clock& clock, const std::string& tree = {});

} // namespace kxdrive
