#pragma once
// ParallelSpriteBehaviour: runs its children together; it finishes on the
// update after the last child ended. Children's onStart and onFinish are
// not called.

#include "gfx/behaviours/SpriteBehaviour.h"

#include <vector>

namespace vt {

class ParallelSpriteBehaviour : public SpriteBehaviour
{
    VT_CLASS(ParallelSpriteBehaviour, SpriteBehaviour)
public:
    static Ref<ParallelSpriteBehaviour> Create();

    virtual void Add(const Ref<AbstractSpriteBehaviour>& behaviour);
    /// Updates the children not yet finished; finished once all were
    /// finished at the start of an update.
    void update(float frameTime) override;

    std::vector<Ref<AbstractSpriteBehaviour>> m_Animations;
};

} // namespace vt
