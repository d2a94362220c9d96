/*
 * Describes the component classes to the reflection registry, so that they can be reached by text.
 * Each component registration gives a class name, the "name" it is looked up by, and mostly fields
 * as pairs of a text and a member pointer. The compiler checks the pointer but not the text, so a
 * misspelt text builds and then fails to match. registerGameComponentTypes is the entry point:
 * graphics types first, then the components in an order that lookups depend on.
 */
#include "components/Register.h"

#include "components/AttackableComponent.h"
#include "components/BossComponent.h"
#include "components/CollectableItemComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/DamagesPlayerComponent.h"
#include "components/DestroyedComponent.h"
#include "components/HealthBarComponent.h"
#include "components/HealthComponent.h"
#include "components/LifespanComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PathFollowerComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/PropertiesComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ScriptableComponent.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ComponentTemplate.h"
#include "gfx/Register.h"
#include "platform/reflect/Registry.h"

namespace kestrix {

using namespace vt;

namespace {

// Registers the point class and its component together; the call sits mid-list below so that the
// component keeps its place between projectile and lifespan.
void registerPathFollower()
{
    // A point is a plain Object, not a component, so it has no "name". These texts start with an
    // underscore, unlike the template's own x_speed or x_distance, which
    // PathFollowerComponent::afterCreate reads itself.
    registerClass<PathFollowerPoint>("PathFollowerPoint")
        .field("_frameset", &PathFollowerPoint::_frameset)
        .field("_animation", &PathFollowerPoint::_animation)
        .field("_animationSpeed", &PathFollowerPoint::_animationSpeed)
        .field("_xSpeed", &PathFollowerPoint::_xSpeed)
        .field("_ySpeed", &PathFollowerPoint::_ySpeed)
        .field("_duration", &PathFollowerPoint::_duration)
        .field("_xDistance", &PathFollowerPoint::_xDistance)
        .field("_yDistance", &PathFollowerPoint::_yDistance);
    // The vector _points stays unregistered; afterCreate builds it from points, which is
    // registered.
    registerClass<PathFollowerComponent>("PathFollowerComponent", "name=\"path_follower\"")
        .field("loop_movement", &PathFollowerComponent::loop_movement)
        .field("points", &PathFollowerComponent::points)
        .field("_currentPointNumber", &PathFollowerComponent::_currentPointNumber)
        .field("_currentPoint", &PathFollowerComponent::_currentPoint)
        .field("_currentPointXDistance", &PathFollowerComponent::_currentPointXDistance)
        .field("_currentPointYDistance", &PathFollowerComponent::_currentPointYDistance)
        .field("_currentPointTime", &PathFollowerComponent::_currentPointTime)
        .field("_currentPointFrames", &PathFollowerComponent::_currentPointFrames);
}

} // namespace

// The components in their fixed order (a component found by its "name"
// metadata is the first direct subclass of EntityComponent that carries it),
// the scriptable one last.
void registerGameComponentTypes()
{
    // Comes before the components, some of which register fields that refer to graphics types,
    // such as the ProgressBarRenderRequest in HealthBarComponent::_bar.
    registerGfxTypes();
    // If two components carried the same "name", the one registered earlier would be found, so a
    // new component needs a name of its own.
    registerClass<BossComponent>("BossComponent", "name=\"boss\"")
        .field("is_final_boss", &BossComponent::is_final_boss);
    // The limit table spells "projectile_launcher" and "interval" as text too; a rename here must
    // be made there as well, or the minimum of 1 ms is no longer checked.
    registerClass<ProjectileLauncherComponent>("ProjectileLauncherComponent",
                                               "name=\"projectile_launcher\"")
        .field("projectile_type", &ProjectileLauncherComponent::projectile_type)
        .field("interval", &ProjectileLauncherComponent::interval)
        .field("direction", &ProjectileLauncherComponent::direction)
        .field("_current_interval", &ProjectileLauncherComponent::_current_interval);
    // The limit table asks for whole numbers from 0 in the four box fields, so a zone with x_pos
    // "12.5" or "-8" is reported.
    registerClass<ZoneComponent>("ZoneComponent", "name=\"zone\"")
        .field("id", &ZoneComponent::id)
        .field("name", &ZoneComponent::name)
        .field("x_pos", &ZoneComponent::x_pos)
        .field("y_pos", &ZoneComponent::y_pos)
        .field("width", &ZoneComponent::width)
        .field("height", &ZoneComponent::height)
        .field("entities_file", &ZoneComponent::entities_file)
        .field("on_enter_script", &ZoneComponent::on_enter_script)
        .field("on_leave_script", &ZoneComponent::on_leave_script);
    // _current_health gets attack_strength in afterCreate, and _fade_delta begins at -1. A
    // lifespan of -1 is within the limits and means unlimited.
    registerClass<ProjectileComponent>("ProjectileComponent", "name=\"projectile\"")
        .field("x_velocity", &ProjectileComponent::x_velocity)
        .field("y_velocity", &ProjectileComponent::y_velocity)
        .field("lifespan", &ProjectileComponent::lifespan)
        .field("attack_strength", &ProjectileComponent::attack_strength)
        .field("health", &ProjectileComponent::health)
        .field("fade_out", &ProjectileComponent::fade_out)
        .field("can_harm_player", &ProjectileComponent::can_harm_player)
        .field("can_harm_enemy", &ProjectileComponent::can_harm_enemy)
        .field("can_ignore_tiles", &ProjectileComponent::can_ignore_tiles)
        .field("_current_lifespan", &ProjectileComponent::_current_lifespan)
        .field("_fade_delta", &ProjectileComponent::_fade_delta)
        .field("_current_health", &ProjectileComponent::_current_health);
    registerPathFollower();
    // Not the projectile's own lifespan field: this "lifespan" is a component, and its limit row
    // is for delete_after, from 0 to 3600000 ms.
    registerClass<LifespanComponent>("LifespanComponent", "name=\"lifespan\"")
        .field("delete_after", &LifespanComponent::delete_after)
        .field("_current_time", &LifespanComponent::_current_time);
    // Has no fields: its presence on an entity is the whole message.
    registerClass<DestroyedComponent>("DestroyedComponent", "name=\"destroyed\"");
    registerClass<CollectableItemComponent>("CollectableItemComponent", "name=\"collectable_item\"")
        .field("item_type", &CollectableItemComponent::item_type)
        .field("single_use", &CollectableItemComponent::single_use)
        .field("session_identifier", &CollectableItemComponent::session_identifier);
    // The sides end in _damage here but not in collidable_body, so a side can be set to block
    // without hurting, or the other way round.
    registerClass<DamagesPlayerComponent>("DamagesPlayerComponent", "name=\"damages_player\"")
        .field("collide_left_damage", &DamagesPlayerComponent::collide_left_damage)
        .field("collide_top_damage", &DamagesPlayerComponent::collide_top_damage)
        .field("collide_right_damage", &DamagesPlayerComponent::collide_right_damage)
        .field("collide_bottom_damage", &DamagesPlayerComponent::collide_bottom_damage);
    // The sound fields are registered as comma-separated texts. The vectors made from them in
    // afterCreate are not, so changing hit_sounds later leaves _hit_sounds as it was.
    registerClass<AttackableComponent>("AttackableComponent", "name=\"attackable\"")
        .field("can_stomp", &AttackableComponent::can_stomp)
        .field("can_hit", &AttackableComponent::can_hit)
        .field("stomp_bounce", &AttackableComponent::stomp_bounce)
        .field("hit_sounds", &AttackableComponent::hit_sounds)
        .field("destroy_sounds", &AttackableComponent::destroy_sounds)
        .field("stomped_sounds", &AttackableComponent::stomped_sounds)
        .field("hit_entity", &AttackableComponent::hit_entity)
        .field("spawn_entity_on_death", &AttackableComponent::spawn_entity_on_death)
        .field("default_death_entity", &AttackableComponent::default_death_entity)
        .field("stomp_death_entity", &AttackableComponent::stomp_death_entity)
        .field("min_strength_required", &AttackableComponent::min_strength_required)
        .field("stomped_anim", &AttackableComponent::stomped_anim);
    // x_pos and y_pos are plain floats, so writing them by name leaves the drawn bar where it is;
    // HealthBarComponent::move changes both.
    registerClass<HealthBarComponent>("HealthBarComponent", "name=\"health_bar\"")
        .field("x_pos", &HealthBarComponent::x_pos)
        .field("y_pos", &HealthBarComponent::y_pos)
        .field("layer_name", &HealthBarComponent::layer_name)
        .field("_bar", &HealthBarComponent::_bar);
    // _to_generate starts at -1, outside the 0 to 2000 that the limits allow for min_particles and
    // max_particles. The vector _particles is not registered.
    registerClass<ParticleGeneratorComponent>("ParticleGeneratorComponent",
                                              "name=\"particle_generator\"")
        .field("x_pos", &ParticleGeneratorComponent::x_pos)
        .field("y_pos", &ParticleGeneratorComponent::y_pos)
        .field("min_particles", &ParticleGeneratorComponent::min_particles)
        .field("max_particles", &ParticleGeneratorComponent::max_particles)
        .field("min_frame", &ParticleGeneratorComponent::min_frame)
        .field("max_frame", &ParticleGeneratorComponent::max_frame)
        .field("particle_sprite", &ParticleGeneratorComponent::particle_sprite)
        .field("animation_name", &ParticleGeneratorComponent::animation_name)
        .field("frameset_name", &ParticleGeneratorComponent::frameset_name)
        .field("particle_lifespan", &ParticleGeneratorComponent::particle_lifespan)
        .field("min_lifespan", &ParticleGeneratorComponent::min_lifespan)
        .field("max_lifespan", &ParticleGeneratorComponent::max_lifespan)
        .field("_to_generate", &ParticleGeneratorComponent::_to_generate)
        .field("_generated", &ParticleGeneratorComponent::_generated);
    // damage_done may be negative, down to -1000000, while damage_timer must lie between 0 and
    // 3600000 ms. Create sets these two directly, without the template checks.
    registerClass<RecentlyDamagedComponent>("RecentlyDamagedComponent", "name=\"recently_damaged\"")
        .field("damage_done", &RecentlyDamagedComponent::damage_done)
        .field("damage_timer", &RecentlyDamagedComponent::damage_timer)
        .field("was_stomped", &RecentlyDamagedComponent::was_stomped)
        .field("_handled", &RecentlyDamagedComponent::_handled);
    // Both health values go from 1 to 1000000, or only to 36 when the template also has "player".
    // An empty text counts as 0 and is refused.
    registerClass<HealthComponent>("HealthComponent", "name=\"health\"")
        .field("max_health", &HealthComponent::max_health)
        .field("current_health", &HealthComponent::current_health)
        .field("has_health_bar", &HealthComponent::has_health_bar);
    // This "name" also selects the narrower health limits: if it changes only here and in the
    // templates, the rows with a maximum of 36 no longer apply and 1000000 does. _state and
    // _direction start at 0, which is STATE_STANDING and DIRECTION_RIGHT.
    registerClass<PlayerComponent>("PlayerComponent", "name=\"player\"")
        .field("_is_running", &PlayerComponent::_is_running)
        .field("_is_walking", &PlayerComponent::_is_walking)
        .field("_is_idle", &PlayerComponent::_is_idle)
        .field("_is_falling", &PlayerComponent::_is_falling)
        .field("_is_jumping", &PlayerComponent::_is_jumping)
        .field("_is_double_jumping", &PlayerComponent::_is_double_jumping)
        .field("_is_swimming", &PlayerComponent::_is_swimming)
        .field("_is_punching", &PlayerComponent::_is_punching)
        .field("_x_speed", &PlayerComponent::_x_speed)
        .field("_y_speed", &PlayerComponent::_y_speed)
        .field("_state", &PlayerComponent::_state)
        .field("_direction", &PlayerComponent::_direction)
        .field("_jump_time", &PlayerComponent::_jump_time)
        .field("_collide_timer", &PlayerComponent::_collide_timer)
        .field("_punch_timer", &PlayerComponent::_punch_timer)
        .field("has_double_jump", &PlayerComponent::has_double_jump)
        .field("has_shuriken", &PlayerComponent::has_shuriken)
        .field("_inputIsActive", &PlayerComponent::_inputIsActive);
    // Registers a method where the others register fields, since the property names are free-form.
    // The factory finds it by this text, so the spelling intializeFromTemplate must stay the same
    // on both sides.
    registerClass<PropertiesComponent>("PropertiesComponent", "name=\"properties\"")
        .method("intializeFromTemplate", &PropertiesComponent::intializeFromTemplate);
    // width and height may be 0 but not negative, while x_pos and y_pos may lie on either side of
    // 0.
    registerClass<CollidableBodyComponent>("CollidableBodyComponent", "name=\"collidable_body\"")
        .field("x_pos", &CollidableBodyComponent::x_pos)
        .field("y_pos", &CollidableBodyComponent::y_pos)
        .field("width", &CollidableBodyComponent::width)
        .field("height", &CollidableBodyComponent::height)
        .field("collide_left", &CollidableBodyComponent::collide_left)
        .field("collide_top", &CollidableBodyComponent::collide_top)
        .field("collide_right", &CollidableBodyComponent::collide_right)
        .field("collide_bottom", &CollidableBodyComponent::collide_bottom);
    registerClass<RenderBodyComponent>("RenderBodyComponent", "name=\"render_body\"")
        .field("sprite_name", &RenderBodyComponent::sprite_name)
        .field("animation_name", &RenderBodyComponent::animation_name)
        .field("frameset_name", &RenderBodyComponent::frameset_name)
        .field("frame", &RenderBodyComponent::frame)
        .field("sprite_alpha", &RenderBodyComponent::sprite_alpha)
        .field("rotation_speed", &RenderBodyComponent::rotation_speed)
        .field("x_pos", &RenderBodyComponent::x_pos)
        .field("y_pos", &RenderBodyComponent::y_pos)
        .field("layer_name", &RenderBodyComponent::layer_name)
        .field("_sprite", &RenderBodyComponent::_sprite)
        .field("_image", &RenderBodyComponent::_image);
    // player_x and player_y are held to whole numbers from 0 to 16776960, like the box itself, so
    // a negative target is refused.
    registerClass<ZoneTeleporterComponent>("ZoneTeleporterComponent", "name=\"zone_teleporter\"")
        .field("x_pos", &ZoneTeleporterComponent::x_pos)
        .field("y_pos", &ZoneTeleporterComponent::y_pos)
        .field("width", &ZoneTeleporterComponent::width)
        .field("height", &ZoneTeleporterComponent::height)
        .field("requires_input", &ZoneTeleporterComponent::requires_input)
        .field("player_x", &ZoneTeleporterComponent::player_x)
        .field("player_y", &ZoneTeleporterComponent::player_y)
        .field("target_zone", &ZoneTeleporterComponent::target_zone)
        .field("target_level", &ZoneTeleporterComponent::target_level);
    // checkTexts skips a component by the text "scriptable", so under another name a script longer
    // than 4096 characters would be reported as too long.
    registerClass<ScriptableComponent>("ScriptableComponent", "name=\"scriptable\"")
        .field("script", &ScriptableComponent::script)
        .field("_triggers", &ScriptableComponent::_triggers)
        .field("_expression", &ScriptableComponent::_expression);
}

} // namespace kestrix
