#pragma once
// RenderState: a snapshot of the whole 2D drawing state, taken when it is
// made (or by capture) and put back by restore.

#include "platform/media/font/ImageFont.h"
#include "platform/reflect/Class.h"

namespace vt {

class RenderState : public Object
{
    VT_CLASS(RenderState, Object)
public:
    /// Holds the drawing state of this moment.
    RenderState();

    /// Reads the drawing state: alpha, font, blend mode, rotation, scale,
    /// drawing colour, clear colour, mask colour, handle, origin, viewport.
    void capture();
    /// Sets the drawing state from the fields, in the same order.
    void restore();

    int _clsColorR = 0, _clsColorG = 0, _clsColorB = 0;
    int _colorR = 0, _colorG = 0, _colorB = 0;
    int _maskColorR = 0, _maskColorG = 0, _maskColorB = 0;
    float _alpha = 0;
    int _blendMode = 0;
    float _rotation = 0;
    float _scaleX = 0, _scaleY = 0;
    float _handleX = 0, _handleY = 0;
    float _originX = 0, _originY = 0;
    Ref<ImageFont> _font;
    int _viewportX = 0, _viewportY = 0, _viewportWidth = 0, _viewportHeight = 0;
};

} // namespace vt
