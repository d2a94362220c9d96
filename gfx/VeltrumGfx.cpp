/*
 * Sets up graphics by filling two shared singletons, one for the window and one for the virtual
 * screen, and then starting the manager. The size getters read the virtual screen, not the window.
 */
#include "gfx/VeltrumGfx.h"

#include "gfx/Graphics.h"
#include "gfx/GraphicsManager.h"
#include "gfx/VirtualScreenResolution.h"

namespace vt {

int VeltrumGfx::initGraphics(int width, int height, float scale, int refreshRate,
                             uint8_t isWindowed, int depth, int /*unused*/, int driverType)
{
    GraphicsManager* manager = GraphicsManager::getInstance();
    // The scale affects the window alone: 320 x 240 at 2.5 opens 800 x 600. Fractions are cut, so
    // 321 at 1.5 gives 481.
    manager->setWidth(int(float(width) * scale))
        ->setHeight(int(float(height) * scale))
        ->setDepth(depth)
        ->setRefreshRate(refreshRate)
        ->setIsWindowed(isWindowed)
        ->setDriverType(driverType);
    // Must be filled in before startGraphics, because the virtual screen is mapped onto the window
    // when graphics start.
    VirtualScreenResolution* resolution = VirtualScreenResolution::getInstance();
    resolution->_height = float(height);
    resolution->_width = float(width);
    manager->startGraphics();
    return 0;
}

int VeltrumGfx::getGraphicsWidth()
{
    return int(VirtualScreenResolution::getInstance()->getWidth());
}

int VeltrumGfx::getGraphicsHeight()
{
    return int(VirtualScreenResolution::getInstance()->getHeight());
}

void VeltrumGfx::setColorInt(int color)
{
    // The vt:: prefix selects the free function; without it this method would call itself.
    vt::setColorInt(color);
}

int VeltrumGfx::rgbToInt(uint8_t r, uint8_t g, uint8_t b)
{
    return vt::rgbToInt(r, g, b);
}

} // namespace vt
