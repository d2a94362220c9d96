#include "gfx/requests/ImageSprite.h"

#include "gfx/resources/AnimationResource.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"

namespace vt {

ImageSprite::ImageSprite() : _animationRunner(make<SpriteAnimationHandler>())
{
    _animationRunner->setParent(this);
}

Ref<ImageSprite> ImageSprite::Create(const Ref<Image>& image, int x, int y)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setImage(image, 0);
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

void ImageSprite::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    _interpolate(tween);
    setRenderState();
    if (!_image || !isVisible())
        return;
    float x, y;
    drawnPosition(camera, noCamera, x, y);
    Draw::image(*_image, x, y, _frame);
}

} // namespace vt
