#pragma once
// SpriteBehaviour: the base of the concrete behaviours: a target request
// and the choice to hide it when the behaviour finishes.

#include "gfx/requests/AbstractRenderRequest.h"
#include "gfx/behaviours/AbstractSpriteBehaviour.h"

namespace vt {

class SpriteBehaviour : public AbstractSpriteBehaviour
{
    VT_CLASS(SpriteBehaviour, AbstractSpriteBehaviour)
public:
    [[nodiscard]] virtual AbstractRenderRequest* getTarget() const { return _target.get(); }
    /// Hooks around drawing; nothing calls them.
    virtual void preRender(float /*frameTime*/) {}
    virtual void postRender(float /*frameTime*/) {}
    /// Hide the target when finished; returns the behaviour.
    virtual SpriteBehaviour* hideOnFinish();
    /// Keeps the object when it is a render request, else Null.
    void setTarget(const Ref<Object>& target) override;
    void update(float /*frameTime*/) override {}
    void onFinish() override;

    Ref<AbstractRenderRequest> _target;
    uint8_t _hideOnFinish = 0;
};

} // namespace vt
