/*
 * Keeps a render request as target and, if hideOnFinish was called beforehand, hides it from
 * onFinish.
 */
#include "gfx/behaviours/SpriteBehaviour.h"

namespace vt {

SpriteBehaviour* SpriteBehaviour::hideOnFinish()
{
    _hideOnFinish = 1;
    return this;
}

void SpriteBehaviour::setTarget(const Ref<Object>& target)
{
    _target = cast<AbstractRenderRequest>(target);
}

void SpriteBehaviour::onFinish()
{
    if (_hideOnFinish && _target)
        _target->hide();
}

} // namespace vt
