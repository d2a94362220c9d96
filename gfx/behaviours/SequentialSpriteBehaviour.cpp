/*
 * Each update goes to the current child alone. When that child reports itself finished, the same
 * call selects its successor, which gets its first update on the following call.
 */
#include "gfx/behaviours/SequentialSpriteBehaviour.h"

namespace vt {

Ref<SequentialSpriteBehaviour> SequentialSpriteBehaviour::Create(int repeatLimit)
{
    Ref<SequentialSpriteBehaviour> behaviour = make<SequentialSpriteBehaviour>();
    behaviour->RepeatLimit = repeatLimit;
    return behaviour;
}

void SequentialSpriteBehaviour::Add(const Ref<AbstractSpriteBehaviour>& behaviour)
{
    if (!behaviour)
        return;
    m_Animations.push_back(behaviour);
    if (m_Animations.size() == 1) {
        m_CurrentSprite = behaviour;
        m_AnimPosition = 0;
    }
}

void SequentialSpriteBehaviour::update(float frameTime)
{
    if (m_Animations.empty() || !m_CurrentSprite)
        return;
    m_CurrentSprite->update(frameTime);
    if (!m_CurrentSprite->isFinished())
        return;
    ++m_AnimPosition;
    if (size_t(m_AnimPosition) < m_Animations.size()) {
        m_CurrentSprite = m_Animations[size_t(m_AnimPosition)];
    } else if (m_RepeatCount < RepeatLimit) {
        // With two children and a RepeatLimit of 1, position 2 first starts another pass from
        // child 0; reaching 2 again ends the sequence.
        ++m_RepeatCount;
        m_AnimPosition = 0;
        m_CurrentSprite = m_Animations[0];
    } else {
        finished();
    }
}

} // namespace vt
