#pragma once
// FadeScreenAction: a full-screen black overlay in the sprite-rendering
// service's "effects" group that fades out (clear to black) or, inverted,
// fades in (black to clear), then holds.
//
// The alpha moves by a fixed step per frame (1/16th of the duration in
// milliseconds per step) while the phase ends by accumulated time, so at
// 60 frames per second the fade ends close to full cover or clearness.
// Frames longer than 100 ms are ignored. Without an "effects" group the
// fade is skipped: nothing is drawn and it finishes once its durations
// (up to 1000 ms) are met.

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
