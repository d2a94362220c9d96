/*
 * Drives a group of behaviours from one update call and ends when all of them have ended.
 */
#include "gfx/behaviours/ParallelSpriteBehaviour.h"

namespace vt {

Ref<ParallelSpriteBehaviour> ParallelSpriteBehaviour::Create()
{
    return make<ParallelSpriteBehaviour>();
}

void ParallelSpriteBehaviour::Add(const Ref<AbstractSpriteBehaviour>& behaviour)
{
    if (behaviour)
        m_Animations.push_back(behaviour);
}

void ParallelSpriteBehaviour::update(float frameTime)
{
    // Without this, an empty group would finish at once, since 0 of 0 children are done. It stays
    // unfinished instead, waiting for children.
    if (m_Animations.empty())
        return;
    size_t done = 0;
    for (const Ref<AbstractSpriteBehaviour>& child : m_Animations) {
        if (child->isFinished())
            ++done;
        else
            child->update(frameTime);
    }
    if (done == m_Animations.size())
        finished();
}

} // namespace vt
