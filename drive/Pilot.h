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
    float y() const;
    /// The top-left corner of the zone the player is in (the camera's bounds).
    float left() const;
    float top() const;
    /// Map x and y of a cell of the zone's room.
    float col(float c) const { return left() + c * 16.0f; }
    float row(float r) const { return top() + r * 16.0f; }
    bool onGround() const;
    int64_t session(const std::string& key) const;
    /// The gameplay screen on top with a player in it.
    bool playing() const;
    /// The message box on screen; Null when none.
    vt::ShowMessageBoxAction* textBox() const;
    /// The collidable entity just ahead of the player in their row.
    vt::Entity* ahead(int direction) const;
    /// No wall stands in a shot's row between the player and x.
    bool clearShot(int direction, float x) const;
    /// Another box (an item, a sign) lies in the player's row between the
    /// player and the enemy.
    bool boxBefore(vt::Entity* enemy) const;
    /// The level's door teleporter into the tower is there.
    bool doorTeleporter() const;

    /// An enemy (it has health and hurts) in the player's row, ahead within
    /// `range` px; Null when none.
    vt::Entity* enemyAhead(int direction, float range) const;

    /// Holds one of Left, Right and Up (0: none), releasing the others.
    void hold(int vk);
    /// Runs towards x and brakes to stop there; true once stopped on the
    /// ground within 2 px of it.
    bool steer(float x);
    void release() { hold(0); }
    /// Holds the direction; when the player stands blocked, punches what
    /// has health and jumps over anything else. Waits at the zone's wall
    /// for its teleporter.
    void travel(int direction);
    /// On the ground, punches (or shoots, with the shuriken) an enemy within
    /// reach ahead, or one close behind after turning; false when none is.
    bool fight();
    /// As travel, but fights first.
    void advance(int direction);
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
