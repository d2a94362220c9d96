/*
 * Loads the launcher's running interval from the configured one at creation.
 */
#include "components/ProjectileLauncherComponent.h"

namespace kestrix {

void ProjectileLauncherComponent::afterCreate()
{
    _current_interval = interval;
}

} // namespace kestrix
