/*
 * Splits the comma-separated sound texts into lists; the texts must be filled in before
 * afterCreate runs.
 */
#include "components/AttackableComponent.h"

#include "platform/text/Text.h"

namespace kestrix {

void AttackableComponent::afterCreate()
{
    _hit_sounds = vt::split(hit_sounds, ",");
    _destroy_sounds = vt::split(destroy_sounds, ",");
    _stomped_sounds = vt::split(stomped_sounds, ",");
}

} // namespace kestrix
