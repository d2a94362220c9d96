/*
 * Copies the global drawing state of Draw into fields and writes it back later, so that code in
 * between may change it freely. Each getter in capture has its setter in restore, and a new piece
 * of state needs both.
 */
#include "gfx/RenderState.h"

#include "platform/media/gfx/Draw.h"

namespace vt {

RenderState::RenderState()
{
    // The snapshot dates from construction, so the object must be made before the drawing state is
    // changed.
    capture();
}

void RenderState::capture()
{
    _alpha = Draw::getAlpha();
    _font = Draw::getFont();
    _blendMode = Draw::getBlend();
    _rotation = Draw::getRotation();
    Draw::getScale(_scaleX, _scaleY);
    Draw::getColor(_colorR, _colorG, _colorB);
    Draw::getClsColor(_clsColorR, _clsColorG, _clsColorB);
    Draw::getMaskColor(_maskColorR, _maskColorG, _maskColorB);
    Draw::getHandle(_handleX, _handleY);
    Draw::getOrigin(_originX, _originY);
    Draw::getViewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
}

// Leaves the fields as they are, so one snapshot can be restored repeatedly.
void RenderState::restore()
{
    Draw::setAlpha(_alpha);
    Draw::setFont(_font);
    Draw::setBlend(_blendMode);
    Draw::setRotation(_rotation);
    Draw::setScale(_scaleX, _scaleY);
    Draw::setColor(_colorR, _colorG, _colorB);
    Draw::setClsColor(_clsColorR, _clsColorG, _clsColorB);
    Draw::setMaskColor(_maskColorR, _maskColorG, _maskColorB);
    Draw::setHandle(_handleX, _handleY);
    Draw::setOrigin(_originX, _originY);
    Draw::setViewport(_viewportX, _viewportY, _viewportWidth, _viewportHeight);
}

} // namespace vt
