#pragma once
// FadeScreenAction: a black rectangle over the whole screen, in the
// "effects" group, that darkens to black (or, inverted, clears from black)
// and then holds.
//
// The alpha steps as if every frame took 16 ms while the phase is timed by
// the frames' real lengths, so at 60 a second the fade ends nearly, not
// exactly, opaque or clear. A frame over 100 ms is skipped altogether.
// With no "effects" group nothing is drawn; the action only waits out
// whatever of its durations exceeds a second.

#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/actions/BackgroundAction.h"

#include <cstdint>

namespace vt {

class FadeScreenAction : public BackgroundAction
{
    VT_CLASS(FadeScreenAction, BackgroundAction)
public:
    static constexpr uint8_t FADE_IN = 1;
    static constexpr uint8_t KEEP = 2;
    static constexpr uint8_t FADE_OUT = 3;

    /// Stored only: the overlay is always black.
    FadeScreenAction* setFinalColor(int color);
    FadeScreenAction* setDuration(float ms);
    FadeScreenAction* setKeepDuration(float ms);
    /// 1 fades in, 0 fades out.
    FadeScreenAction* invertAnimation(uint8_t inverted);
    [[nodiscard]] bool isKeeping() const { return _fadeState == KEEP; }

    void init() override;
    void execute(float frameTime) override;
    [[nodiscard]] bool isFinished() const override;
    /// The resume event when carrying data, then the overlay leaves the
    /// "effects" group when that group still exists.
    void onFinished() override;

    [[nodiscard]] RectangleRenderRequest* getOverlay() const { return _overlay.get(); }

    int _color = 0;
    float _fadeDuration = 1.0f;
    float _keepDuration = 0.0f;
    uint8_t _inverted = 0;
    float _fadeCounter = 0.0f;
    float _fadeStep = 1.0f;
    float _keepCounter = 0.0f;
    float _keepStep = 0.0f;
    Ref<RectangleRenderRequest> _overlay;
    int _frameCount = 0;
    uint8_t _fadeState = 0;
    Ref<SpriteRenderingService> _renderer;
};

} // namespace vt
