/*
 * Runs a fade of a full-screen overlay in two phases, the fade and then the hold, each with its
 * own counter of elapsed milliseconds. The setters return the action so that calls chain, and they
 * belong before init, which derives the alpha step from the duration and the starting alpha from
 * the direction. After that execute moves the counters, isFinished compares them with the
 * durations, and onFinished takes the overlay out again.
 */
#include "scripting/actions/FadeScreenAction.h"

#include "framework/GameKernel.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

FadeScreenAction* FadeScreenAction::setFinalColor(int color)
{
    _color = color;
    return this;
}

FadeScreenAction* FadeScreenAction::setDuration(float ms)
{
    _fadeDuration = ms;
    return this;
}

FadeScreenAction* FadeScreenAction::setKeepDuration(float ms)
{
    _keepDuration = ms;
    return this;
}

FadeScreenAction* FadeScreenAction::invertAnimation(uint8_t inverted)
{
    _inverted = inverted;
    return this;
}

void FadeScreenAction::init()
{
    GameKernel* kernel = getKernel();
    _renderer = kernel ? kernel->getService<SpriteRenderingService>() : nullptr;
    RenderGroup* effects = _renderer ? _renderer->getGroup("effects") : nullptr;
    if (!effects) {
        _fadeCounter = 1000.0f;
        _keepCounter = 1000.0f;
        return;
    }
    _overlay = RectangleRenderRequest::Create(0, 0, VeltrumGfx::getGraphicsWidth(),
                                              VeltrumGfx::getGraphicsHeight());
    _overlay->ignoreCamera(1);
    _overlay->setBlendMode(3);
    _overlay->setBackgroundAlpha(_inverted ? 1.0f : 0.0f);
    _overlay->setBackgroundColor(0, 0, 0);
    effects->add(_overlay, "");
    // A fade of 250 ms is 15.625 steps of 16 ms, so each frame moves the alpha by 0.064.
    if (_fadeDuration > 0.0f) // a fade of no duration takes no steps
        _fadeStep = 1.0f / (_fadeDuration / 16.0f);
}

void FadeScreenAction::execute(float frameTime)
{
    if (frameTime > 100.0f) {
        debugOutput("DELTA: " + floatToText(frameTime));
        return;
    }
    // The frame that completes the fade still counts as fading; KEEP is set on the next one.
    if (_fadeCounter < _fadeDuration) {
        _fadeCounter += frameTime;
        _fadeState = _inverted ? FADE_IN : FADE_OUT;
        // A skipped fade has no overlay: it only counts time.
        if (_overlay)
            _overlay->_backgroundAlpha += _inverted ? -_fadeStep : _fadeStep;
    } else {
        ++_frameCount;
        _keepCounter += frameTime;
        _fadeState = KEEP;
    }
}

bool FadeScreenAction::isFinished() const
{
    // With a hold of 0 ms this is true before execute has set KEEP, so a caller that waits for
    // isKeeping needs a hold above zero.
    return _fadeCounter >= _fadeDuration && _keepCounter >= _keepDuration;
}

void FadeScreenAction::onFinished()
{
    BackgroundAction::onFinished();
    if (!_overlay || !_renderer)
        return;
    if (RenderGroup* effects = _renderer->getGroup("effects"))
        effects->remove(_overlay.get());
}

} // namespace vt
