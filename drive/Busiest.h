#pragma once
// The busiest zone of the level being played: the one whose entities file
// spawns the most entities, found from the level's own zone definitions.

#include "drive/SteeredGame.h"

#include <string>

namespace kxdrive {

struct Zone
{
    std::string name; // the zone definition's tag; "" when the level has none
    int entities = 0; // the entities its file spawns
};

/// From the title by keys (its prompt, the menu, start) through the
/// loader's thread and the level's intro, stepping frames on the clock;
/// false when no player came within the intro's frames (the loading
/// screen's not counted), or, said on standard error, when the time ran out.
bool startPlaying(SteeredGame& game, vt::FakeClock& clock);
/// The keys of one frame of the busiest zone's benchmark loop: runs right
/// and left by turns of 120 frames, jumps every 45 and punches every 70.
void busyKeys(int frame);

/// The busiest zone of the level on the gameplay screen under the stack.
Zone busiestZone(SteeredGame& game);
/// Moves the player into the zone near its west edge, as a teleporter would.
void enterZone(SteeredGame& game, const std::string& zone);
/// Spawns `copies` more of each enemy of the current zone (an entity with
/// health and a body); the number spawned.
int addEnemies(SteeredGame& game, int copies);

} // namespace kxdrive
