/*
 * Turns damage records into lost health, events, sounds and death for entities other than the
 * player. processEntity takes each record once and subtracts its damage; an entity that survives
 * reports the hit, one that does not goes to stompedToDeath or destroyed. The first leaves a
 * corpse stripped of its combat components with a short lifespan, the second deletes the entity at
 * once and counts the kill.
 */
#include "game/systems/EntityHealthSystem.h"

#include "components/AttackableComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/DamagesPlayerComponent.h"
#include "components/HealthComponent.h"
#include "components/LifespanComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PathFollowerComponent.h"
#include "components/PlayerComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "framework/GameKernel.h"
#include "game/systems/Spawn.h"
#include "gfx/behaviours/SpriteAnimationHandler.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/text/Text.h"

namespace kestrix {

using namespace vt;

void EntityHealthSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _renderer = kernel->getService<SpriteRenderingService>();
        _contentDb = kernel->getService<ContentDbService>();
        _audio = kernel->getService<AudioService>();
        _resourceDb = kernel->getService<ResourceService>();
        _entityDb = kernel->getService<GameEntityService>();
        _sessionDb = kernel->getService<GameSessionService>();
    }
}

void EntityHealthSystem::processEntity(Entity* entity)
{
    if (entity->getComponent<PlayerComponent>())
        return; // the player health system's
    auto* record = entity->getComponent<RecentlyDamagedComponent>();
    auto* attackable = entity->getComponent<AttackableComponent>();
    if (!record || record->_handled || !attackable)
        return;
    // The record stays on a surviving entity until its timer runs out, so this mark is what keeps
    // one hit from costing health on every pass.
    record->_handled = 1;
    const char* event = record->was_stomped ? "EVENT_ENTITY_STOMPED" : "EVENT_ENTITY_DAMAGED";
    auto* health = entity->getComponent<HealthComponent>();
    // Without health the entity can be hit but not killed here: the event goes out with no damage
    // value.
    if (!health) {
        GameEvent::fireEvent(event, Ref<Object>(entity), nullptr);
        return;
    }
    health->current_health -= record->damage_done;
    // Exactly 0 counts as dead: 3 health less 3 damage goes on to death, while 3 less 2 leaves 1
    // and reports the damage as the text "2".
    if (health->current_health > 0) {
        GameEvent::fireEvent(event, Ref<Object>(entity), box(intToText(record->damage_done)));
        if (_audio)
            _audio->playRandomSoundResource(attackable->_hit_sounds);
        return;
    }
    // A stomp on an entity that names no stomped animation ends in destroyed, like any other kill.
    if (record->was_stomped && !attackable->stomped_anim.empty())
        stompedToDeath(entity);
    else
        destroyed(entity);
}

// The corpse lies 400 ms, harmless: no event, no count.
void EntityHealthSystem::stompedToDeath(Entity* entity)
{
    auto* attackable = entity->getComponent<AttackableComponent>();
    auto* body = entity->getComponent<RenderBodyComponent>();
    ImageSprite* sprite = body ? body->getSprite() : nullptr;
    Ref<AnimationResource> anim =
        _resourceDb ? cast<AnimationResource>(_resourceDb->get(attackable->stomped_anim, false))
                    : nullptr;
    if (anim && sprite) {
        sprite->setAnimation(anim);
        // The facing is read from the end of the running animation's name. Without a runner the
        // name is empty and the left version plays.
        std::string playing =
            sprite->_animationRunner ? sprite->_animationRunner->_currentAnim : "";
        bool right = endsWith(playing, "_right");
        sprite->play(right ? "stomped_right" : "stomped_left", 1.0f);
    }
    if (_audio)
        _audio->playRandomSoundResource(attackable->stomped_sounds.empty()
                                            ? attackable->_destroy_sounds
                                            : attackable->_stomped_sounds);
    // attackable must not be used from here on, as its component goes now. Without that component
    // processEntity returns early, so the corpse takes no further damage.
    entity->removeComponent<AttackableComponent>();
    entity->removeComponent<DamagesPlayerComponent>();
    entity->removeComponent<CollidableBodyComponent>();
    entity->removeComponent<RecentlyDamagedComponent>();
    if (entity->getComponent<PathFollowerComponent>())
        entity->removeComponent<PathFollowerComponent>();
    entity->addComponent(LifespanComponent::Create(400.0f));
    entity->refresh();
}

void EntityHealthSystem::destroyed(Entity* entity)
{
    auto* attackable = entity->getComponent<AttackableComponent>();
    // The flag governs the destroy sound as well as the spawned entity: without it neither comes.
    if (attackable->spawn_entity_on_death) {
        if (Entity* death = spawnTemplate(_contentDb.get(), attackable->default_death_entity)) {
            auto* generator = death->getComponent<ParticleGeneratorComponent>();
            auto* body = entity->getComponent<RenderBodyComponent>();
            if (generator && body) {
                generator->x_pos = body->x_pos + 7.0f;
                generator->y_pos = body->y_pos;
            }
        }
        if (_audio)
            _audio->playRandomSoundResource(attackable->_destroy_sounds);
    }
    // Fired before the entity is deleted. The deletion comes last because the steps above still
    // read and remove its components.
    GameEvent::fireEvent("EVENT_ENTITY_DESTROYED", Ref<Object>(entity), nullptr);
    if (_sessionDb)
        _sessionDb->setInt("stats.enemies_defeated",
                           _sessionDb->getInt("stats.enemies_defeated") + 1);
    if (entity->getComponent<PathFollowerComponent>())
        entity->removeComponent<PathFollowerComponent>();
    getWorld()->deleteEntity(entity);
    getWorld()->refreshEntity(entity);
}

} // namespace kestrix
