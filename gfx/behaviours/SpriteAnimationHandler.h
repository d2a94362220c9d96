#pragma once
// SpriteAnimationHandler: plays the named frame sets of an ImageSprite's
// AnimationResource, advancing at most one frame per update and carrying
// the remaining time over. A set plays its loop count of passes (-1: for
// ever; 0 and 1: once) and then stops on its last frame.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>
#include <vector>

namespace vt {

class ImageSprite;

class SpriteAnimationHandler : public Object
{
    VT_CLASS(SpriteAnimationHandler, Object)
public:
    /// Advances the frame set and shows the current frame on the sprite;
    /// nothing when the sprite has no animation, the set is empty or ended.
    virtual void update(float frameTime);
    /// The sprite animated (not owned: the sprite owns the handler).
    virtual void setParent(ImageSprite* sprite) { _parent = sprite; }
    /// Starts the named frame set. The name already playing (even when
    /// ended) changes nothing, nor does a sprite without animation.
    virtual void play(const std::string& name);

    std::vector<int> _frames;
    Ref<Object> _animation;
    int _currentFrame = 0;
    int _nextFrame = 0;
    std::string _currentAnim;
    int _framePos = 0;
    float _frameTime = 0;
    int _animDirection = 0;
    ImageSprite* _parent = nullptr;
    int _playing = 0;
    int _loopCount = 0;
    int _loopPosition = 0;
    float _animationFrameTime = 0;
};

} // namespace vt
