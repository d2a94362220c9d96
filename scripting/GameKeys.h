#pragma once
// The game's keys, by what they do: the one table of which letter key does
// what, read by the player's input, the text box, the gameplay screen and
// the programs that drive the game. The arrows, Space and Escape keep the
// platform's own names (VK_LEFT, VK_SPACE, ...), which already say what
// they are. The keys cannot be changed while the game runs.

#include "platform/media/Input.h"

namespace vt {

enum GameKey : int
{
    // The player's two keys, in play and in a text box, where the hands
    // already are: either closes a box once its text is all shown.
    KEY_JUMP = 'S',   // with Down held: drop through a plank
    KEY_ATTACK = 'D', // a punch, or a shuriken once the throwing star is
                      // found; held in a text box, it types faster

    // The gameplay screen's own.
    KEY_GIVE_UP = 'G', // the game over, on demand
    KEY_TRACE = 'T',   // the render queue's trace, to the debug output
};

} // namespace vt
