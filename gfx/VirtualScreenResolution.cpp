#include "gfx/VirtualScreenResolution.h"

#include "platform/media/Display.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

VirtualScreenResolution* VirtualScreenResolution::getInstance()
{
    static Ref<VirtualScreenResolution> instance(new VirtualScreenResolution());
    return instance.get();
}

float VirtualScreenResolution::getMouseX() const
{
    return _isEnabled ? Draw::virtualMouseX() : float(Display::mouseX());
}

float VirtualScreenResolution::getMouseY() const
{
    return _isEnabled ? Draw::virtualMouseY() : float(Display::mouseY());
}

void VirtualScreenResolution::start()
{
    if (_stretchDisplay && Display::isOpen() && Display::mode().height > 0) {
        // Keep the height and give the virtual screen the window's shape, so
        // pixels stay square on a window of another aspect.
        _width = _height * float(Display::mode().width) / float(Display::mode().height);
    }
    Draw::setVirtualResolution(_width, _height);
    if (_isEnabled)
        Draw::setViewport(0, 0, int(_width), int(_height));
    else
        Draw::setViewport(0, 0, Display::mode().width, Display::mode().height);
}

} // namespace vt
