/*
 * Draws one image frame and lets a SpriteAnimationHandler drive playback. play hands the name to
 * that runner, update advances it after the base class's own animations, and render interpolates,
 * applies the state and draws whatever _frame holds.
 */
#include "gfx/requests/ImageSprite.h"

#include "gfx/ReportOnce.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"

namespace vt {

ImageSprite::ImageSprite() : _animationRunner(make<SpriteAnimationHandler>())
{
    // The runner gets its owner here, before play or update can reach it.
    _animationRunner->setParent(this);
}

Ref<ImageSprite> ImageSprite::Create(const Ref<Image>& image, int x, int y)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setImage(image, 0);
    // Sets the current position alone; the previous one catches up at the first update.
    sprite->setPosition(float(x), float(y));
    return sprite;
}

void ImageSprite::setImage(const Ref<Image>& image, int frame)
{
    _image = image;
    _frame = frame;
}

void ImageSprite::setAnimation(const Ref<AnimationResource>& animation)
{
    _animation = animation;
}

void ImageSprite::setFrameTime(int ms)
{
    _animationRunner->_animationFrameTime = float(ms);
}

void ImageSprite::play(const std::string& name, float /*speed*/)
{
    _animationRunner->play(name);
}

void ImageSprite::update(float frameTime)
{
    AbstractSpriteRequest::update(frameTime);
    _animationRunner->update(frameTime);
}

namespace {

/// A frame the image does not have draws nothing: said once for each
/// image and frame. A frame set's frames are said where it starts.
void sayFrameOutside(const Image& image, int frame)
{
    const int count = image.frameCount();
    reportProblemOnce("A sprite shows frame " + intToText(frame) + " of " +
                      (image.source().empty() ? std::string("an image") : image.source()) +
                      ", which has " + intToText(count) + " frame" + (count == 1 ? "" : "s") +
                      " (0 to " + intToText(count - 1) + "), so it draws nothing");
}

} // namespace

void ImageSprite::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    _interpolate(tween);
    setRenderState();
    if (!_image || !isVisible())
        return;
    float x, y;
    drawnPosition(camera, noCamera, x, y);
    // The report is for sprites whose runner holds no frame set. Frame 4 of a 4-frame image is
    // reported, since 3 is the last one.
    if ((_frame < 0 || _frame >= _image->frameCount()) && _animationRunner->_frames.empty())
        sayFrameOutside(*_image, _frame);
    Draw::image(*_image, x, y, _frame);
}

} // namespace vt
