#pragma once
// The display: one window with a hardware 2D renderer, or the headless
// dummy video driver with the software renderer in tests.
//
// There is one display per process. Drawing onto it goes through Draw
// (platform/gfx/Draw.h); this class only opens, shows and closes it.

#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

struct DisplayMode
{
    int width = 640;
    int height = 480;
    int depth = 32;
    int refreshRate = 60;
    bool windowed = true;
    /// The renderer's driver: "opengl" in the game, "software" headless.
    std::string renderDriver = "opengl";
};

/// A token for one opening of the display; closing it closes the display
/// only while that opening is still the current one.
class GraphicsContext : public Object
{
public:
    explicit GraphicsContext(uint64_t opening) : _opening(opening) {}
    /// True while the display this token opened is still open.
    [[nodiscard]] bool isOpen() const;
    void close();

private:
    uint64_t _opening;
};

class Display
{
public:
    /// Chooses the video driver before the display opens ("dummy" headless);
    /// empty leaves the choice to the window system.
    static void setVideoDriver(const std::string& name);
    /// Headless runs: every display opens with this renderer driver whatever
    /// the mode asks for, while mode() still reports what was asked. Empty
    /// (the default) honours the mode.
    static void forceRenderDriver(const std::string& name);
    /// Why no window can be shown here: "" when one can, and always when a
    /// video driver was asked for (setVideoDriver, or SDL_VIDEODRIVER in the
    /// environment: the headless runs' dummy driver). Otherwise "no display:
    /// set DISPLAY or run under Xvfb" when there is no display to open or the
    /// video system could only fall back to drawing off screen, or "no
    /// display: " + the video system's own reason when it cannot start.
    /// Starts the video system when a display is named.
    [[nodiscard]] static std::string whyNoDisplay();
    /// Opens the window; false on failure, with lastError() naming the
    /// driver that failed (the video driver asked for, or the render driver
    /// on the one in use) and the video system's reason. An open display is
    /// closed first.
    static bool open(const DisplayMode& mode);
    /// As open(), giving a token for this opening; Null on failure.
    static Ref<GraphicsContext> openContext(const DisplayMode& mode);
    static void close();
    [[nodiscard]] static bool isOpen();
    /// The mode asked for by the last successful open.
    [[nodiscard]] static const DisplayMode& mode();
    [[nodiscard]] static std::string lastError();
    /// The name of the renderer driver actually in use ("" while closed).
    [[nodiscard]] static std::string rendererName();

    /// The title is kept and applied when the window opens.
    static void setTitle(const std::string& title);
    [[nodiscard]] static const std::string& title();
    static void showMouse(bool visible);
    /// The mouse position in window pixels (0 while closed).
    [[nodiscard]] static int mouseX();
    [[nodiscard]] static int mouseY();

    /// Shows the back buffer; `vsync` false returns without waiting.
    static void flip(bool vsync);
    /// The hook chain run after every present of an open display, with no
    /// data (a measurement of the start-up waits for the first).
    [[nodiscard]] static int presentHook();
    /// Fills the whole back buffer with a colour.
    static void clear(int r, int g, int b);

    /// The back buffer's pixels in window pixels as 0xAARRGGBB, row by row;
    /// empty while closed or when the rectangle is empty. For tests.
    [[nodiscard]] static std::vector<uint32_t> readPixels(int x, int y, int width, int height);
    /// One pixel of the back buffer as 0xRRGGBB (alpha dropped); 0 outside.
    [[nodiscard]] static uint32_t readPixel(int x, int y);
};

} // namespace vt
