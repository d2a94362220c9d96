/*
 * play loads the first frame and its time; update accumulates time and, once that is reached, lets
 * stepLoopedFrame move the position, then loads the frame and time found there.
 */
#include "gfx/behaviours/TileAnimationHandler.h"

#include "gfx/behaviours/FrameStepper.h"

namespace vt {

float TileAnimationHandler::timerAt(int pos) const
{
    if (_frameTimers.empty())
        return 0;
    // With timers 100 and 50, position 2 takes 50, as does a negative one.
    size_t i =
        pos >= 0 && size_t(pos) < _frameTimers.size() ? size_t(pos) : _frameTimers.size() - 1;
    return float(_frameTimers[i]);
}

void TileAnimationHandler::play()
{
    if (_frames.empty())
        return;
    _playing = 1;
    _framePos = 0;
    _currentFrame = _frames[0];
    _animationFrameTime = timerAt(0);
    _loopCount = -1;
    _loopPosition = 0;
}

void TileAnimationHandler::update(float frameTime)
{
    if (_frames.empty() || !_playing)
        return;
    _elapsedFrameTime += frameTime;
    if (_elapsedFrameTime < _animationFrameTime)
        return;
    // The excess carries over: 120 against 100 leaves 20.
    _elapsedFrameTime -= _animationFrameTime;
    stepLoopedFrame(_framePos, int(_frames.size()), _loopPosition, _loopCount, _playing);
    _currentFrame = _frames[size_t(_framePos)];
    _animationFrameTime = timerAt(_framePos);
}

} // namespace vt
