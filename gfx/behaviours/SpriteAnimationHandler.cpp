#include "gfx/behaviours/SpriteAnimationHandler.h"

#include "gfx/ReportOnce.h"
#include "gfx/behaviours/FrameStepper.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/text/Text.h"

namespace vt {

namespace {

/// A frame set's frames that its sprite's image lacks draw nothing: said
/// once a set, naming the resource file that lists them.
void checkFrames(const AnimationResource& resource, const std::string& name,
                 const std::vector<int>& frames, const Image* image)
{
    if (!image)
        return;
    const int count = image->frameCount();
    std::string outside;
    for (int frame : frames)
        if (frame < 0 || frame >= count)
            outside += (outside.empty() ? "" : ", ") + intToText(frame);
    if (outside.empty())
        return;
    Ref<ResourceDefinition> d = resource.getDefinition();
    const std::string where = d ? d->describeSource() : std::string();
    reportProblemOnce(
        "In the animation " + resource.getName() + (where.empty() ? "" : " (" + where + ")") +
        ", the frame set " + name + " shows frames outside the " + intToText(count) + " of " +
        (image->source().empty() ? std::string("its sprite's image") : image->source()) +
        " (0 to " + intToText(count - 1) + "): " + outside +
        "; the sprite draws nothing while it shows them");
}

} // namespace

void SpriteAnimationHandler::play(const std::string& name)
{
    // Without a resource there is no frame set to start; changing the
    // name would only make a later play of it a no-op.
    if (!_parent || !_parent->_animation || name == _currentAnim)
        return;
    const AnimationResource& resource = *_parent->_animation;
    _currentAnim = name;
    _frames = resource.getFrameset(name);
    checkFrames(resource, name, _frames, _parent->_image.get());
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
