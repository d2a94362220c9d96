#include "gfx/GraphicsManager.h"

#include "framework/Problems.h"
#include "gfx/VirtualScreenResolution.h"
#include "platform/Exception.h"
#include "platform/media/Input.h"

namespace vt {

namespace {
GraphicsManager* g_instance = nullptr;

/// The renderer a driver type stands for. Only OpenGL exists here: the two
/// Direct3D types fall back to it. Any other type leaves the choice to the
/// platform ("").
std::string rendererForDriverType(int type)
{
    switch (type) {
    case GraphicsManager::DRIVER_TYPE_DX7:
    case GraphicsManager::DRIVER_TYPE_DX9:
    case GraphicsManager::DRIVER_TYPE_OPENGL:
        return "opengl";
    default:
        return "";
    }
}
} // namespace

GraphicsManager::GraphicsManager() : _resolution(VirtualScreenResolution::getInstance())
{
    if (g_instance)
        throw Exception("Cannot create more than one instance of GraphicsManager");
    g_instance = this;
}

GraphicsManager::~GraphicsManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

GraphicsManager* GraphicsManager::getInstance()
{
    static Ref<GraphicsManager> instance(g_instance ? g_instance : new GraphicsManager());
    return instance.get();
}

GraphicsManager* GraphicsManager::setWidth(int width)
{
    _width = width;
    return this;
}
GraphicsManager* GraphicsManager::setHeight(int height)
{
    _height = height;
    return this;
}
GraphicsManager* GraphicsManager::setDepth(int depth)
{
    _depth = depth;
    return this;
}
GraphicsManager* GraphicsManager::setRefreshRate(int rate)
{
    _refreshRate = rate;
    return this;
}
GraphicsManager* GraphicsManager::setIsWindowed(uint8_t windowed)
{
    _isWindowed = windowed;
    return this;
}
GraphicsManager* GraphicsManager::setWaitVBlank(uint8_t wait)
{
    _waitVBlank = wait;
    return this;
}
GraphicsManager* GraphicsManager::setDriverType(int type)
{
    _driverType = type;
    return this;
}

void GraphicsManager::startGraphics()
{
    init();
    DisplayMode mode;
    mode.renderDriver = rendererForDriverType(_driverType);
    mode.width = _width;
    mode.height = _height;
    mode.depth = _isWindowed ? 0 : _depth;
    mode.refreshRate = _refreshRate;
    mode.windowed = _isWindowed != 0;
    // There is one display, so the one just opened is the current one.
    _driver = Display::openContext(mode);
    if (!_driver) {
        // Ends in the video system's reason: a colon after it would read as
        // a reason cut off.
        reportProblem("The display did not open: " + Display::lastError());
        throw Exception("Could not make the graphics");
    }
    if (_resolution->_isEnabled)
        _resolution->start();
    Input::enablePolling();
}

void GraphicsManager::EndGraphics()
{
    if (!_driver)
        return;
    _driver->close();
    _driver = nullptr;
}

} // namespace vt
