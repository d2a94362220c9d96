/*
 * Holds the one SDL window and its renderer in file-level variables, with settings that outlive
 * them: title, mouse visibility, video driver and last error. Opening closes the old pair, starts
 * SDL video if needed, then makes the window and the renderer on it; a failure leaves both null
 * and SDL's message in the error text. Presenting and clearing do nothing while there is no
 * renderer.
 */
#include "platform/Display.h"

#include "platform/sdl/SdlContext.h"

namespace vt {

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
DisplayMode g_mode;
std::string g_title = "Veltrum";
std::string g_error;
std::string g_videoDriver;
bool g_mouseVisible = true;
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

bool initVideo()
{
    // The driver hint is read when video starts, so a name set after that changes nothing while
    // video stays up.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (!g_videoDriver.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, g_videoDriver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        g_error = SDL_GetError();
        return false;
    }
    return true;
}
} // namespace sdl

void Display::setVideoDriver(const std::string& name)
{
    g_videoDriver = name;
}

bool Display::open(const DisplayMode& mode)
{
    close();
    if (!sdl::initVideo())
        return false;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (!mode.windowed)
        flags |= SDL_WINDOW_FULLSCREEN;
    if (mode.renderDriver == "opengl")
        flags |= SDL_WINDOW_OPENGL;
    g_window = SDL_CreateWindow(g_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                mode.width, mode.height, flags);
    if (!g_window) {
        g_error = SDL_GetError();
        return false;
    }
    // Both hints come before the renderer and its textures, because SDL reads them at creation.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, mode.renderDriver.c_str());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 rflags =
        mode.renderDriver == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    g_renderer = SDL_CreateRenderer(g_window, -1, rflags | SDL_RENDERER_TARGETTEXTURE);
    if (!g_renderer) {
        g_error = SDL_GetError();
        // The window goes too when it gets no renderer, so a failed open leaves nothing half
        // built.
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        return false;
    }
    // Stored on success alone: after a failed open, mode() still gives the last mode that opened,
    // or the defaults.
    g_mode = mode;
    SDL_ShowCursor(g_mouseVisible ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void Display::close()
{
    // The renderer goes before the window it draws to; nulling both lets close run again with no
    // effect.
    if (g_renderer)
        SDL_DestroyRenderer(g_renderer);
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
    g_mouseVisible = visible;
    // Before video starts the choice is just kept, and open applies it.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Display::flip(bool /*vsync*/)
{
    // The renderer is created without vertical sync, so presenting never waits.
    if (g_renderer)
        SDL_RenderPresent(g_renderer);
}

void Display::clear(int r, int g, int b)
{
    if (!g_renderer)
        return;
    SDL_SetRenderDrawColor(g_renderer, Uint8(r), Uint8(g), Uint8(b), 255);
    SDL_RenderClear(g_renderer);
}

} // namespace vt
