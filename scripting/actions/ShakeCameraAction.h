#pragma once
// ShakeCameraAction: moves the sprite-rendering service's camera by a
// random offset each frame for a number of frames. A camera that follows a
// target is put back on it by its behaviour the next frame, so each frame
// shows a fresh offset; a camera without a target drifts by their sum.

#include "gfx/cameras/RenderCamera.h"
#include "scripting/actions/BackgroundAction.h"

namespace vt {

class ShakeCameraAction : public BackgroundAction
{
    VT_CLASS(ShakeCameraAction, BackgroundAction)
public:
    /// The largest offset in pixels, either way on each axis.
    ShakeCameraAction* setIntensity(float pixels);
    /// Seconds at 60 frames a second, truncated to whole frames.
    ShakeCameraAction* setDuration(float seconds);

    void init() override;
    void execute(float frameTime) override;
    [[nodiscard]] bool isFinished() const override { return _counter >= _duration; }

    Ref<RenderCamera> _camera;
    int _counter = 0;
    float _intensity = 2.0f;
    int _duration = 120;
    float _shownX = 0.0f; // the offset the camera holds now
    float _shownY = 0.0f;
};

} // namespace vt
