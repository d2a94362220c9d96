/*
 * Holds the process's single window and renderer in file-level state, and opens, draws to,
 * presents and closes them through SDL. Opening first tears down whatever was there, then starts
 * the video subsystem, creates the window and creates the renderer on it, in that order. A
 * generation number moves on when a renderer is created and when it is destroyed, so a token can
 * tell its own opening from a later one. Failed steps leave their reason in g_error.
 */
#include "platform/media/Display.h"

#include "platform/EventPump.h"
#include "platform/Hooks.h"
#include "platform/media/SdlEvents.h"
#include "platform/media/sdl/SdlContext.h"

#include <cstdlib>

namespace vt {

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
// Written only by a successful open and kept after close, so it describes the last display that
// did open.
DisplayMode g_mode;
std::string g_title = "Veltrum";
std::string g_error;
std::string g_videoDriver;
std::string g_forcedRenderDriver;
bool g_mouseVisible = true;
// Goes up once when a renderer is created and once when it is destroyed: the first open gives 1,
// its close 2, the next open 3.
uint64_t g_generation = 0;
} // namespace

namespace sdl {
SDL_Window* window()
{
    return g_window;
}
SDL_Renderer* renderer()
{
    return g_renderer;
}
uint64_t rendererGeneration()
{
    return g_generation;
}

// Can be called repeatedly: once the subsystem runs, only the pump is installed again. On failure
// SDL's reason is left in g_error, which callers build their own message from.
bool initVideo()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // SDL reads this hint while the subsystem starts, so it has to be set before
        // SDL_InitSubSystem; a name chosen later waits for the next start.
        if (!g_videoDriver.empty())
            SDL_SetHint(SDL_HINT_VIDEODRIVER, g_videoDriver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            g_error = SDL_GetError();
            return false;
        }
    }
    // From now on the timer's waits hand window messages to the hook chain.
    setEventPump(&pumpSdlEvents);
    return true;
}
} // namespace sdl

std::string Display::whyNoDisplay()
{
    // An unset variable and an empty one both come out as "", so the tests below treat them alike.
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(value ? value : "");
    };
    if (!g_videoDriver.empty() || !named("SDL_VIDEODRIVER").empty())
        return "";
    const std::string none = "no display: set DISPLAY or run under Xvfb";
    const std::string display = named("DISPLAY");
    if (display.empty() && named("WAYLAND_DISPLAY").empty())
        return none;
    // Only an X display named: SDL would try the others too when it does
    // not open, writing lines of their own, and end on one that draws
    // nowhere, where the game would run unseen.
    if (named("WAYLAND_DISPLAY").empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // DISPLAY is the one reported when both variables are set.
    const std::string which =
        display.empty() ? "WAYLAND_DISPLAY=" + named("WAYLAND_DISPLAY") : "DISPLAY=" + display;
    if (!sdl::initVideo())
        return none + " (" + which + " did not open: " + g_error + ")";
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    // Starting without an error is not enough: with WAYLAND_DISPLAY set no driver is pinned above,
    // and SDL may settle on one that shows nothing.
    if (chosen.empty() || chosen == "offscreen" || chosen == "dummy")
        return none + " (" + which + " did not open)";
    return "";
}

bool GraphicsContext::isOpen() const
{
    // A token from the first open holds 1. After a close and a reopen the generation is 3, so that
    // token reads as closed although a renderer exists.
    return g_renderer && _opening == g_generation;
}

void GraphicsContext::close()
{
    // A token left over from an earlier opening does nothing here, and so cannot close a display
    // opened after it.
    if (isOpen())
        Display::close();
}

void Display::setVideoDriver(const std::string& name)
{
    g_videoDriver = name;
}

void Display::forceRenderDriver(const std::string& name)
{
    g_forcedRenderDriver = name;
}

namespace {

/// The video driver asked for, quoted, or what stands for SDL's own choice.
/// The environment's comes first, as it does for SDL.
std::string videoDriverAsked()
{
    const char* variable = std::getenv("SDL_VIDEODRIVER");
    const std::string asked = variable && *variable ? std::string(variable) : g_videoDriver;
    return asked.empty() ? "the video driver of the system's choice"
                         : "the video driver \"" + asked + "\"";
}

/// The video driver in use, quoted.
std::string videoDriverInUse()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return "the video driver \"" + std::string(driver ? driver : "") + "\"";
}

} // namespace

bool Display::open(const DisplayMode& mode)
{
    // The globals are overwritten below, so the old window and renderer must be released first. A
    // failed open therefore leaves no display at all, not the previous one.
    close();
    if (!sdl::initVideo()) {
        g_error = videoDriverAsked() + " did not start: " + g_error;
        return false;
    }
    const std::string& driver =
        g_forcedRenderDriver.empty() ? mode.renderDriver : g_forcedRenderDriver;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (!mode.windowed)
        flags |= SDL_WINDOW_FULLSCREEN;
    // OpenGL support belongs to the window itself, so it is asked for here, before the renderer
    // exists.
    if (driver == "opengl")
        flags |= SDL_WINDOW_OPENGL;
    g_window = SDL_CreateWindow(g_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                mode.width, mode.height, flags);
    if (!g_window) {
        g_error = "the window did not open on " + videoDriverInUse() + ": " + SDL_GetError();
        return false;
    }
    // The render driver hint is read by SDL_CreateRenderer, and must be settled before that call.
    // It outlives this open, hence the reset when no driver is named.
    if (!driver.empty())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
    else
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER); // SDL's own choice, not the last one asked
    // Textures take their scaling filter from this hint when they are created, so it is in place
    // before sdl::onRendererCreated runs.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 rflags = driver == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    g_renderer = SDL_CreateRenderer(g_window, -1, rflags | SDL_RENDERER_TARGETTEXTURE);
    if (!g_renderer) {
        g_error = "the render driver \"" + driver + "\" did not start on " + videoDriverInUse() +
                  ": " + SDL_GetError();
        // Giving the window back keeps the rule that a failed open leaves both pointers null.
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    // Counted only once window and renderer both exist, and before the callback, so code run from
    // it that asks for the generation gets the new number.
    ++g_generation;
    g_mode = mode;
    SDL_ShowCursor(g_mouseVisible ? SDL_ENABLE : SDL_DISABLE);
    sdl::onRendererCreated();
    return true;
}

Ref<GraphicsContext> Display::openContext(const DisplayMode& mode)
{
    if (!open(mode))
        return nullptr;
    return Ref<GraphicsContext>(new GraphicsContext(g_generation));
}

void Display::close()
{
    // With nothing open this whole function has no effect, and the generation stays as it is.
    // Otherwise the callback runs while the renderer is still valid, and the renderer goes before
    // the window it draws to.
    if (g_renderer) {
        sdl::onRendererDestroyed();
        SDL_DestroyRenderer(g_renderer);
        // Textures died with their renderer; a new number tells their owners.
        ++g_generation;
    }
    if (g_window)
        SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

bool Display::isOpen()
{
    return g_renderer != nullptr;
}
const DisplayMode& Display::mode()
{
    return g_mode;
}
std::string Display::lastError()
{
    // A later success does not clear the text, so it is meaningful only right after a call that
    // failed.
    return g_error;
}

std::string Display::rendererName()
{
    SDL_RendererInfo info;
    if (!g_renderer || SDL_GetRendererInfo(g_renderer, &info) != 0)
        return {};
    return info.name;
}

void Display::setTitle(const std::string& title)
{
    g_title = title;
    if (g_window)
        SDL_SetWindowTitle(g_window, title.c_str());
}

const std::string& Display::title()
{
    return g_title;
}

void Display::showMouse(bool visible)
{
    // The wish is remembered even before video starts; open applies it once there is a window.
    g_mouseVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

int Display::mouseX()
{
    int x = 0;
    if (g_window)
        SDL_GetMouseState(&x, nullptr);
    return x;
}

int Display::mouseY()
{
    int y = 0;
    if (g_window)
        SDL_GetMouseState(nullptr, &y);
    return y;
}

void Display::flip(bool /*vsync*/)
{
    // The renderer is created without vertical sync, so presenting never waits.
    if (!g_renderer)
        return;
    SDL_RenderPresent(g_renderer);
    runHook(presentHook(), nullptr);
}

int Display::presentHook()
{
    // Allocated on the first call and the same from then on, so those who add hooks and flip share
    // one chain.
    static const int id = allocHook("display presented");
    return id;
}

void Display::clear(int r, int g, int b)
{
    if (!g_renderer)
        return;
    // The casts keep the low eight bits, so 256 becomes 0. The colour stays the renderer's draw
    // colour afterwards.
    SDL_SetRenderDrawColor(g_renderer, Uint8(r), Uint8(g), Uint8(b), 255);
    SDL_RenderClear(g_renderer);
}

std::vector<uint32_t> Display::readPixels(int x, int y, int width, int height)
{
    if (!g_renderer || width <= 0 || height <= 0)
        return {};
    // Read-back is in output pixels whatever the drawing scale.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    SDL_Rect rect{x, y, width, height};
    // Rows are packed without padding, four bytes a pixel, so the pixel at column c of row r is
    // element r * width + c.
    int rc =
        SDL_RenderReadPixels(g_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    if (rc != 0)
        return {};
    return pixels;
}

uint32_t Display::readPixel(int x, int y)
{
    // The bounds are those of the mode asked for. Outside, closed and failed reads all give 0,
    // which looks the same as black.
    if (x < 0 || y < 0 || x >= g_mode.width || y >= g_mode.height)
        return 0;
    std::vector<uint32_t> p = readPixels(x, y, 1, 1);
    return p.empty() ? 0 : (p[0] & 0xFFFFFF);
}

} // namespace vt
