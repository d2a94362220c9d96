#pragma once
// TileImageRequest: one image frame tiled over an area. With a non-zero
// width and height the tiles are clipped to that area at the request's
// position; with 0 x 0 they cover the whole current viewport. The camera
// is never applied: a tiled image sits in screen coordinates.

#include "gfx/requests/AbstractSpriteRequest.h"
#include "platform/media/image/Image.h"

namespace vt {

class TileImageRequest : public AbstractSpriteRequest
{
    VT_CLASS(TileImageRequest, AbstractSpriteRequest)
public:
    static Ref<TileImageRequest> Create(const Ref<Image>& image, int x, int y, int width,
                                        int height);

    virtual void setImage(const Ref<Image>& image, int frame);
    virtual void setFrame(int frame) { _frame = frame; }
    /// The clip area; 0 x 0 clips nothing.
    virtual void setDimensions(int width, int height);
    /// Offset of the tiling origin from the position.
    virtual void setOffset(float x, float y);
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    int _frame = 0;
    Ref<Image> _image;
    int _width = 0;
    int _height = 0;
    float _xOff = 0;
    float _yOff = 0;
};

} // namespace vt
