#pragma once
// TileAnimationHandler: the frame player of one animated tile: tile
// indices with a time in milliseconds each, advanced at most one frame per
// update and looped for ever once played.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <vector>

namespace vt {

class TileAnimationHandler : public Object
{
    VT_CLASS(TileAnimationHandler, Object)
public:
    /// Advances the frame; nothing without frames or while stopped.
    virtual void update(float frameTime);
    /// Starts from the first frame, looping for ever; a handler without
    /// frames stays stopped.
    virtual void play();

    /// The time of frame `pos`: its timer, or the last timer given when the
    /// list of timers is shorter (0 without timers).
    [[nodiscard]] float timerAt(int pos) const;

    std::vector<int> _frames;
    std::vector<int> _frameTimers;
    int _currentFrame = 0;
    int _nextFrame = 0;
    int _framePos = 0;
    float _elapsedFrameTime = 0;
    float _animationFrameTime = 0;
    int _animDirection = 0;
    int _playing = 0;
    int _loopCount = 0;
    int _loopPosition = 0;
};

} // namespace vt
