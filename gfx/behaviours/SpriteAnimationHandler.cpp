#include "gfx/behaviours/SpriteAnimationHandler.h"

#include "gfx/behaviours/FrameStepper.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/resources/AnimationResource.h"

namespace vt {

void SpriteAnimationHandler::play(const std::string& name)
{
    // Without a resource there is no frame set to start; changing the
    // name would only make a later play of it a no-op.
    if (!_parent || !_parent->_animation || name == _currentAnim)
        return;
    const AnimationResource& resource = *_parent->_animation;
    _currentAnim = name;
    _frames = resource.getFrameset(name);
    _framePos = 0;
    if (!_frames.empty())
        _currentFrame = _frames[0];
    _loopCount = resource._loopCount;
    _animationFrameTime = float(resource._frameTime);
    _loopPosition = 0;
    _playing = 1;
}

void SpriteAnimationHandler::update(float frameTime)
{
    if (!_parent || !_parent->_animation || _frames.empty() || !_playing)
        return;
    _frameTime += frameTime;
    if (_frameTime >= _animationFrameTime) {
        _frameTime -= _animationFrameTime;
        stepLoopedFrame(_framePos, int(_frames.size()), _loopPosition, _loopCount, _playing);
        _currentFrame = _frames[size_t(_framePos)];
    }
    _parent->setFrame(_currentFrame);
}

} // namespace vt
