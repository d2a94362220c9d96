#pragma once
// SpriteBehaviourService: the kernel service that runs sprite behaviours,
// once per frame each, and drops them when they finish (after their
// onFinish). Class metadata: implements="update".

#include "framework/GameService.h"
#include "gfx/behaviours/AbstractSpriteBehaviour.h"

#include <vector>

namespace vt {

class SpriteBehaviourService : public GameService
{
    VT_CLASS(SpriteBehaviourService, GameService)
public:
    /// The base service's init, then an empty list of behaviours.
    void init() override;
    /// Appends the behaviour, then its onStart.
    virtual void add(const Ref<AbstractSpriteBehaviour>& behaviour);
    /// Each behaviour in list order; a finished one gets onFinish and leaves
    /// the list. Behaviours added meanwhile run in the same pass.
    void update(float frameTimeMs) override;

    std::vector<Ref<AbstractSpriteBehaviour>> _behaviours;
};

} // namespace vt
