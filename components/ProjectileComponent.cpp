/*
 * Starts a projectile's remaining strength at its configured attack_strength.
 */
#include "components/ProjectileComponent.h"

namespace kestrix {

void ProjectileComponent::afterCreate()
{
    _current_health = attack_strength;
}

} // namespace kestrix
