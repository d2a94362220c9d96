#pragma once
// SequentialSpriteBehaviour: runs its children one after another,
// RepeatLimit + 1 passes in all. Children are not reset between passes: a
// child that ended before is updated once more and passed at once.

#include "gfx/behaviours/SpriteBehaviour.h"

#include <vector>

namespace vt {

class SequentialSpriteBehaviour : public SpriteBehaviour
{
    VT_CLASS(SequentialSpriteBehaviour, SpriteBehaviour)
public:
    static Ref<SequentialSpriteBehaviour> Create(int repeatLimit);

    /// Appends a child; the first becomes current.
    virtual void Add(const Ref<AbstractSpriteBehaviour>& behaviour);
    void update(float frameTime) override;

    int RepeatLimit = 0;
    std::vector<Ref<AbstractSpriteBehaviour>> m_Animations;
    int m_RepeatCount = 0;
    Ref<AbstractSpriteBehaviour> m_CurrentSprite;
    int m_AnimPosition = -1;
};

} // namespace vt
