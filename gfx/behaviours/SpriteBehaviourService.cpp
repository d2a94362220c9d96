/*
 * Runs behaviours straight from a list that may change during the pass.
 */
#include "gfx/behaviours/SpriteBehaviourService.h"

#include <algorithm>

namespace vt {

void SpriteBehaviourService::init()
{
    GameService::init();
    _behaviours.clear();
}

void SpriteBehaviourService::add(const Ref<AbstractSpriteBehaviour>& behaviour)
{
    if (!behaviour)
        return;
    _behaviours.push_back(behaviour);
    behaviour->onStart();
}

void SpriteBehaviourService::update(float frameTimeMs)
{
    // By index: a behaviour may add others while it runs.
    for (size_t i = 0; i < _behaviours.size();) {
        // This own reference keeps the behaviour alive even if the list drops it during the calls
        // below.
        Ref<AbstractSpriteBehaviour> behaviour = _behaviours[i];
        behaviour->update(frameTimeMs);
        if (!behaviour->isFinished()) {
            ++i;
            continue;
        }
        behaviour->onFinish();
        // Searched again because those calls may have moved it; after the erase, i already points
        // at the next behaviour.
        auto it = std::find(_behaviours.begin(), _behaviours.end(), behaviour);
        if (it != _behaviours.end()) {
            i = size_t(it - _behaviours.begin());
            _behaviours.erase(it);
        }
    }
}

} // namespace vt
