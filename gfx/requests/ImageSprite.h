#pragma once
// ImageSprite: one frame of an image, drawn at its position through the
// camera, optionally played as the named frame sets of an
// AnimationResource by its SpriteAnimationHandler.
//
// render applies the sprite's drawing state before it tests visibility,
// so even a hidden sprite or one without an image leaves its state on the
// platform.

#include "gfx/requests/AbstractSpriteRequest.h"
#include "gfx/behaviours/SpriteAnimationHandler.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/media/image/Image.h"

namespace vt {

class ImageSprite : public AbstractSpriteRequest
{
    VT_CLASS(ImageSprite, AbstractSpriteRequest)
public:
    ImageSprite();
    /// A sprite of frame 0 of the image at (x, y).
    static Ref<ImageSprite> Create(const Ref<Image>& image, int x, int y);

    virtual void setImage(const Ref<Image>& image, int frame);
    virtual void setFrame(int frame) { _frame = frame; }
    /// The resource whose frame sets play() starts.
    virtual void setAnimation(const Ref<AnimationResource>& animation);
    /// Milliseconds per frame, until the next play of another name takes
    /// the resource's frame time.
    virtual void setFrameTime(int ms);
    /// Starts the named frame set; the speed is not used.
    void play(const std::string& name, float speed) override;
    void update(float frameTime) override;
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    int _frame = 0;
    Ref<Image> _image;
    Ref<SpriteAnimationHandler> _animationRunner;
    Ref<AnimationResource> _animation;
};

} // namespace vt
