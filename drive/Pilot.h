#pragma once
// What a player of the running game sees, and the keys they press: the
// player's place and state, what blocks them, the text box, and a walk that
// punches what has health and jumps over anything else.

#include "drive/SteeredGame.h"

#include <cstdint>
#include <string>

namespace vt {
class Entity;
class ShowMessageBoxAction;
} // namespace vt
namespace kestrix {
class PlayerComponent;
class RenderBodyComponent;
} // namespace kestrix

namespace kxdrive {

/// A key pressed and released, as the window system would report it.
void tapKey(int vk);

class Pilot
{
public:
    explicit Pilot(SteeredGame& game) : _game(game) {}

    vt::Entity* player() const;
    kestrix::RenderBodyComponent* body() const;
    kestrix::PlayerComponent* state() const;
    /// The player's x; -1 without a player.
    float x() const;
    bool onGround() const;
    int64_t session(const std::string& key) const;
    /// The gameplay screen on top with a player in it.
    bool playing() const;
    /// The message box on screen; Null when none.
    vt::ShowMessageBoxAction* textBox() const;
    /// The collidable entity just ahead of the player in their row.
    vt::Entity* ahead(int direction) const;
    /// The level's door teleporter into the tower is there.
    bool doorTeleporter() const;

    /// Holds one of Left, Right and Up (0: none), releasing the others.
    void hold(int vk);
    void release() { hold(0); }
    /// Holds the direction; when the player stands blocked, punches what
    /// has health and jumps over anything else. Waits at the zone's wall
    /// for its teleporter.
    void travel(int direction);
    /// Forgets how long the player stood still (a new step begins).
    void reset()
    {
        stuck = 0;
        cooldown = 0;
    }

    float lastX = -1.0f;
    int stuck = 0;
    int cooldown = 0;

private:
    SteeredGame& _game;
};

} // namespace kxdrive
