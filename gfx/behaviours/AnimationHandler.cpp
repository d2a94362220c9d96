/*
 * Plays a list of animations in order, with a current animation and its index moving together.
 * Each update advances one animation at most; its successor first runs on the following update.
 */
#include "gfx/behaviours/AnimationHandler.h"

#include "platform/Exception.h"

namespace vt {

Ref<AnimationHandler> AnimationHandler::Create(Object* parent)
{
    Ref<AnimationHandler> handler = make<AnimationHandler>();
    handler->_parent = parent;
    return handler;
}

void AnimationHandler::add(const Ref<AbstractSpriteAnimation>& animation)
{
    if (animation)
        animation->setParent(_parent);
    _animations.push_back(animation);
    // Only the first animation is made current here; later ones wait until update reaches their
    // index.
    if (_animations.size() == 1) {
        _currentAnim = animation;
        _animPosition = 0;
    }
}

void AnimationHandler::update(float frameTime)
{
    if (_isFinished || _animations.empty())
        return;
    if (!_currentAnim)
        throw Exception("Invalid sprite in AnimationHandler.update()");
    // Keeps the animation alive while its own update runs, even if that code changes the handler.
    Ref<AbstractSpriteAnimation> current = _currentAnim;
    current->update(frameTime);
    if (!current->isFinished())
        return;
    ++_animPosition;
    if (_animPosition >= 0 && size_t(_animPosition) < _animations.size()) {
        _currentAnim = _animations[size_t(_animPosition)];
    } else if (_repeatCount < _repeatLimit) {
        // The limit counts repeats after the first pass, so a limit of 2 plays the list three
        // times.
        ++_repeatCount;
        _animPosition = 0;
        _currentAnim = _animations[0];
    } else {
        _currentAnim = nullptr;
        _isFinished = 1;
    }
}

} // namespace vt
