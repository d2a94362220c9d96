#pragma once
// The frame step shared by sprite and tile animations: move to the next
// frame; past the last one, start a new loop while loops remain (a loop
// count of -1 loops for ever), otherwise stop on the last frame.

namespace vt {

inline void stepLoopedFrame(int& framePos, int frameCount, int& loopPosition, int loopCount,
                            int& playing)
{
    ++framePos;
    if (framePos < frameCount)
        return;
    ++loopPosition;
    if (loopCount == -1 || loopPosition < loopCount) {
        framePos = 0;
    } else {
        playing = 0;
        --framePos;
    }
}

} // namespace vt
