#pragma once
// AnimationHandler: runs a sprite's animations one after another, each
// until it reports finished, optionally repeating the whole list.
// Animations are not reset between passes: a finished one ends again at
// its next update.

#include "gfx/behaviours/AbstractSpriteAnimation.h"

#include <vector>

namespace vt {

class AnimationHandler : public Object
{
    VT_CLASS(AnimationHandler, Object)
public:
    /// A handler whose animations act on `parent` (not owned).
    static Ref<AnimationHandler> Create(Object* parent);

    [[nodiscard]] virtual uint8_t isFinished() const { return _isFinished; }
    /// Gives the animation the parent and appends it; the first one added
    /// becomes current.
    virtual void add(const Ref<AbstractSpriteAnimation>& animation);
    /// Advances the current animation. Nothing when finished or empty;
    /// fails with "Invalid sprite in AnimationHandler.update()" when there
    /// is no current animation (a Null one was added).
    virtual void update(float frameTime);

    Ref<AbstractSpriteAnimation> _currentAnim;
    Object* _parent = nullptr;
    std::vector<Ref<AbstractSpriteAnimation>> _animations;
    int _repeatLimit = 0;
    uint8_t _isFinished = 0;
    int _repeatCount = 0;
    int _animPosition = -1;
};

} // namespace vt
