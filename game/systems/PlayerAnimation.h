#pragma once
// The player's animations, shared by the player's systems: a named
// animation and frame set started on the body's sprite only when either
// name changes, frame sets per facing ("walk_left"), frame times; and the
// knock-back of a hurt player.

#include <cstdint>
#include <string>

namespace vt {
class Entity;
class ResourceService;
class TileMap;
class TileSet;
} // namespace vt

namespace kestrix {

class PlayerComponent;
class RenderBodyComponent;

namespace player_animation {

/// "right" for 0, "left" for 1, "" for any other direction.
std::string getDirectionString(int direction);
/// Nothing when both names are the body's already; otherwise stores them
/// and plays the frame set of that animation resource (Null when it is
/// none) on the sprite at speed 1.0.
void playAnimation(vt::ResourceService* resources, RenderBodyComponent* body,
                   const std::string& animationName, const std::string& framesetName);
/// "trevok.entities.animations.player." + name, frame set (the name when
/// empty) + "_" + the facing; nothing for a facing other than right or left.
void playDirectionalAnimation(vt::ResourceService* resources, RenderBodyComponent* body,
                              const PlayerComponent* player, const std::string& name,
                              const std::string& frameset);
/// The sprite's frame time in milliseconds.
void setAnimationSpeed(RenderBodyComponent* body, int milliseconds);
/// The hurt player thrown up and away from the side it faces, then facing
/// the throw, "hurt" playing; a damage record of that time only when none
/// is pending. A throw toward a wall of the map ends at its face.
void knockBack(vt::ResourceService* resources, const vt::TileMap* map, const vt::TileSet* tiles,
               vt::Entity* playerEntity, RenderBodyComponent* body, PlayerComponent* player,
               int32_t damage, float recordMs);

} // namespace player_animation
} // namespace kestrix
