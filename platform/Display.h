#pragma once
// The display: one window with a hardware 2D renderer, or the headless
// dummy video driver with the software renderer in tests.

#include <string>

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

class Display
{
public:
    /// Chooses the video driver before the display opens ("dummy" headless);
    /// empty leaves the choice to the window system.
    static void setVideoDriver(const std::string& name);
    /// Opens the window; false with lastError() on failure. An open display
    /// is closed first.
    static bool open(const DisplayMode& mode);
    static void close();
    [[nodiscard]] static bool isOpen();
    [[nodiscard]] static const DisplayMode& mode();
    [[nodiscard]] static std::string lastError();
    /// The name of the renderer driver actually in use ("" while closed).
    [[nodiscard]] static std::string rendererName();

    /// The title is kept and applied when the window opens.
    static void setTitle(const std::string& title);
    [[nodiscard]] static const std::string& title();
    static void showMouse(bool visible);

    /// Shows the back buffer; `vsync` false returns without waiting.
    static void flip(bool vsync);
    /// Fills the whole back buffer with a colour.
    static void clear(int r, int g, int b);
};

} // namespace vt
