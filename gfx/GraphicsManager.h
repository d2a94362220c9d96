#pragma once
// GraphicsManager: the process-wide holder of the display settings; it
// opens the display over the virtual screen.

#include "platform/media/Display.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class VirtualScreenResolution;

class GraphicsManager : public Object
{
    VT_CLASS(GraphicsManager, Object)
public:
    static constexpr int DRIVER_TYPE_DX7 = 1;
    static constexpr int DRIVER_TYPE_DX9 = 2;
    static constexpr int DRIVER_TYPE_OPENGL = 3;

    /// Fails with "Cannot create more than one instance of GraphicsManager"
    /// while the instance exists.
    GraphicsManager();
    ~GraphicsManager() override;

    /// The one instance, made on the first call.
    static GraphicsManager* getInstance();

    GraphicsManager* setWidth(int width);
    GraphicsManager* setHeight(int height);
    GraphicsManager* setDepth(int depth);
    GraphicsManager* setRefreshRate(int rate);
    GraphicsManager* setIsWindowed(uint8_t windowed);
    GraphicsManager* setWaitVBlank(uint8_t wait);
    GraphicsManager* setDriverType(int type);

    /// Opens the display; fails with "Could not make the graphics" when the
    /// platform cannot, after a line naming the driver that failed and why.
    void startGraphics();
    /// Closes the display this manager opened.
    void EndGraphics();
    /// Hook run first by startGraphics; does nothing here.
    virtual void init() {}

    Ref<GraphicsContext> _driver;
    VirtualScreenResolution* _resolution;
    int _depth = 0;
    int _width = 0;
    int _height = 0;
    int _refreshRate = 0;
    /// Back buffer (2) + alpha buffer (4); the renderer always has both.
    int _flags = 6;
    /// Kept only: the display never waits for the vertical blank.
    uint8_t _waitVBlank = 0;
    uint8_t _isWindowed = 0;
    int _driverType = 0;
};

} // namespace vt
