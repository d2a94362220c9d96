#include "platform/media/gfx/Draw.h"

#include "platform/media/Display.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/gfx/Textures.h"
#include "platform/media/image/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vt {

namespace {

DrawState g_state;
float g_virtualWidth = 0;
float g_virtualHeight = 0;

// The clip rectangle last handed to the renderer, so unchanged viewports
// cost nothing per draw.
bool g_clipValid = false;
SDL_Rect g_clip{};

// The software renderer scales a copy that crosses the target's edge
// through a scratch surface made and freed on every such draw (most of a
// headless frame's time, and under the address sanitizer a fresh mapping
// each time); such copies take a texture blown up by whole factors once
// and draw it unscaled, which lands the same pixels.
bool g_softwareRenderer = false;
constexpr int kMaxBlowUp = 4;

/// The image frame a draw takes its texture from, for its blown-up form.
struct DrawSource
{
    const Image* image = nullptr;
    int frame = 0;
    bool alphaTest = false;
};

float windowWidth()
{
    return Display::isOpen() ? float(Display::mode().width) : 0.0f;
}
float windowHeight()
{
    return Display::isOpen() ? float(Display::mode().height) : 0.0f;
}

void applyScale()
{
    SDL_Renderer* r = sdl::renderer();
    if (!r)
        return;
    float sx = 1, sy = 1;
    if (g_virtualWidth > 0 && g_virtualHeight > 0) {
        sx = windowWidth() / g_virtualWidth;
        sy = windowHeight() / g_virtualHeight;
    }
    SDL_RenderSetScale(r, sx, sy);
    // The renderer keeps its clip rectangle in scaled units.
    g_clipValid = false;
}

/// Puts the viewport onto the renderer and drops textures given up by
/// other threads; false when there is nothing to draw on.
bool beginDraw()
{
    SDL_Renderer* r = sdl::renderer();
    if (!r)
        return false;
    destroyPendingTextures();
    SDL_Rect clip{g_state.viewportX, g_state.viewportY, std::max(g_state.viewportWidth, 0),
                  std::max(g_state.viewportHeight, 0)};
    if (!g_clipValid || clip.x != g_clip.x || clip.y != g_clip.y || clip.w != g_clip.w ||
        clip.h != g_clip.h) {
        SDL_RenderSetClipRect(r, &clip);
        g_clip = clip;
        g_clipValid = true;
    }
    return clip.w > 0 && clip.h > 0;
}

SDL_BlendMode sdlBlend(int mode)
{
    switch (mode) {
    case BLEND_SOLID:
        return SDL_BLENDMODE_NONE;
    case BLEND_ALPHA:
        return SDL_BLENDMODE_BLEND;
    case BLEND_LIGHT:
        return SDL_BLENDMODE_ADD;
    case BLEND_SHADE:
        return SDL_BLENDMODE_MOD;
    default:
        return SDL_BLENDMODE_BLEND; // mask: cut alpha, drawn opaque
    }
}

Uint8 alphaByte()
{
    if (g_state.blend != BLEND_ALPHA && g_state.blend != BLEND_LIGHT)
        return 255;
    return Uint8(std::lround(std::clamp(g_state.alpha, 0.0f, 1.0f) * 255.0f));
}

/// Local point (before handle and scale) to virtual-screen coordinates.
struct Transform
{
    float ax, ay, sx, sy, c, s;

    Transform(float x, float y)
        : ax(x + g_state.originX), ay(y + g_state.originY), sx(g_state.scaleX), sy(g_state.scaleY)
    {
        double rad = double(g_state.rotation) * M_PI / 180.0;
        c = float(std::cos(rad));
        s = float(std::sin(rad));
    }
    SDL_FPoint apply(float lx, float ly) const
    {
        float px = lx * sx, py = ly * sy;
        return {ax + px * c - py * s, ay + px * s + py * c};
    }
};

/// Draws a w x h texture whose handle point (hx, hy) lands on (ax, ay),
/// with the state's scale and rotation. An opaque texture drawn at full
/// alpha is copied without blending: the same pixels, and the software
/// renderer copies far faster than it blends.
// The blown-up texture and where to draw it for a copy of `dst` that the
// software renderer would scale through a scratch surface; Null otherwise.
SDL_Texture* blownUp(const DrawSource& source, int w, int h, const SDL_FRect& dst, SDL_FRect& at)
{
    SDL_Renderer* r = sdl::renderer();
    if (!g_softwareRenderer || !source.image || SDL_GetRenderTarget(r))
        return nullptr;
    float rx = 1, ry = 1;
    SDL_RenderGetScale(r, &rx, &ry);
    // The window rectangle as the renderer works it out.
    const int x = int(dst.x * rx), y = int(dst.y * ry), width = int(dst.w * rx),
              height = int(dst.h * ry);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(r, &outW, &outH);
    const bool inside = x >= 0 && y >= 0 && x + width <= outW && y + height <= outH;
    if (inside || (width == w && height == h) || w <= 0 || h <= 0 || width % w || height % h)
        return nullptr;
    const int kx = width / w, ky = height / h;
    if (kx < 1 || ky < 1 || kx > kMaxBlowUp || ky > kMaxBlowUp)
        return nullptr;
    at = SDL_FRect{float(x) / rx, float(y) / ry, float(width) / rx, float(height) / ry};
    if (int(at.x * rx) != x || int(at.y * ry) != y || int(at.w * rx) != width ||
        int(at.h * ry) != height)
        return nullptr;
    return source.image->textures().getScaled(*source.image, source.frame, source.alphaTest, kx,
                                              ky);
}

/// Pixels from the origin past which nothing lies on any screen: a
/// rectangle reaching past them (or one that is not a number) is not
/// drawn, for the window's ints, ours and the renderer's, cannot hold it.
constexpr float kFarOff = 16777216.0f;

bool farOff(const SDL_FRect& r)
{
    // Written so that a NaN is far off too.
    return !(std::fabs(r.x) < kFarOff && std::fabs(r.y) < kFarOff && std::fabs(r.w) < kFarOff &&
             std::fabs(r.h) < kFarOff);
}

void drawTexture(SDL_Texture* tex, int w, int h, float ax, float ay, float hx, float hy,
                 bool opaque, const DrawSource& source = {})
{
    float sx = g_state.scaleX, sy = g_state.scaleY;
    float left = sx >= 0 ? -hx * sx : sx * (float(w) - hx);
    float top = sy >= 0 ? -hy * sy : sy * (float(h) - hy);
    SDL_FRect dst{ax + left, ay + top, std::fabs(sx) * float(w), std::fabs(sy) * float(h)};
    if (farOff(dst))
        return;
    SDL_FPoint centre{-left, -top};
    int flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
    // The plain copy where it does the same: the software renderer's
    // rotating path copies each texture through a scratch surface first.
    const bool plain = flip == 0 && g_state.rotation == 0.0f;
    SDL_FRect at = dst;
    if (SDL_Texture* big = plain ? blownUp(source, w, h, dst, at) : nullptr)
        tex = big;
    const bool copies = opaque && (g_state.blend == BLEND_ALPHA || g_state.blend == BLEND_MASK) &&
                        alphaByte() == 255;
    SDL_SetTextureBlendMode(tex, copies ? SDL_BLENDMODE_NONE : sdlBlend(g_state.blend));
    SDL_SetTextureColorMod(tex, Uint8(g_state.colorR), Uint8(g_state.colorG),
                           Uint8(g_state.colorB));
    SDL_SetTextureAlphaMod(tex, alphaByte());
    if (plain)
        SDL_RenderCopyF(sdl::renderer(), tex, nullptr, &at);
    else
        SDL_RenderCopyExF(sdl::renderer(), tex, nullptr, &dst, double(g_state.rotation), &centre,
                          SDL_RendererFlip(flip));
}

void setShapeColour()
{
    SDL_Renderer* r = sdl::renderer();
    SDL_BlendMode mode = g_state.blend == BLEND_MASK ? SDL_BLENDMODE_NONE : sdlBlend(g_state.blend);
    SDL_SetRenderDrawBlendMode(r, mode);
    SDL_SetRenderDrawColor(r, Uint8(g_state.colorR), Uint8(g_state.colorG), Uint8(g_state.colorB),
                           alphaByte());
}

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

namespace sdl {

void onRendererCreated()
{
    markMainThread();
    SDL_RendererInfo info{};
    g_softwareRenderer = SDL_GetRendererInfo(sdl::renderer(), &info) == 0 && info.name &&
                         std::string(info.name) == "software";
    applyScale();
    g_state.viewportX = 0;
    g_state.viewportY = 0;
    g_state.viewportWidth = int(Draw::virtualWidth());
    g_state.viewportHeight = int(Draw::virtualHeight());
    g_clipValid = false;
}

void onRendererDestroyed()
{
    destroyPendingTextures();
    g_clipValid = false;
}

} // namespace sdl

void Draw::setColor(int r, int g, int b)
{
    g_state.colorR = clampByte(r);
    g_state.colorG = clampByte(g);
    g_state.colorB = clampByte(b);
}
void Draw::getColor(int& r, int& g, int& b)
{
    r = g_state.colorR;
    g = g_state.colorG;
    b = g_state.colorB;
}
void Draw::setClsColor(int r, int g, int b)
{
    g_state.clsR = clampByte(r);
    g_state.clsG = clampByte(g);
    g_state.clsB = clampByte(b);
}
void Draw::getClsColor(int& r, int& g, int& b)
{
    r = g_state.clsR;
    g = g_state.clsG;
    b = g_state.clsB;
}
void Draw::setMaskColor(int r, int g, int b)
{
    g_state.maskR = clampByte(r);
    g_state.maskG = clampByte(g);
    g_state.maskB = clampByte(b);
}
void Draw::getMaskColor(int& r, int& g, int& b)
{
    r = g_state.maskR;
    g = g_state.maskG;
    b = g_state.maskB;
}
void Draw::setAlpha(float alpha)
{
    g_state.alpha = alpha;
}
float Draw::getAlpha()
{
    return g_state.alpha;
}
void Draw::setBlend(int mode)
{
    g_state.blend = mode;
}
int Draw::getBlend()
{
    return g_state.blend;
}
void Draw::setRotation(float degrees)
{
    g_state.rotation = degrees;
}
float Draw::getRotation()
{
    return g_state.rotation;
}
void Draw::setScale(float x, float y)
{
    g_state.scaleX = x;
    g_state.scaleY = y;
}
void Draw::getScale(float& x, float& y)
{
    x = g_state.scaleX;
    y = g_state.scaleY;
}
void Draw::setHandle(float x, float y)
{
    g_state.handleX = x;
    g_state.handleY = y;
}
void Draw::getHandle(float& x, float& y)
{
    x = g_state.handleX;
    y = g_state.handleY;
}
void Draw::setOrigin(float x, float y)
{
    g_state.originX = x;
    g_state.originY = y;
}
void Draw::getOrigin(float& x, float& y)
{
    x = g_state.originX;
    y = g_state.originY;
}
void Draw::setViewport(int x, int y, int width, int height)
{
    g_state.viewportX = x;
    g_state.viewportY = y;
    g_state.viewportWidth = width;
    g_state.viewportHeight = height;
}
void Draw::getViewport(int& x, int& y, int& width, int& height)
{
    x = g_state.viewportX;
    y = g_state.viewportY;
    width = g_state.viewportWidth;
    height = g_state.viewportHeight;
}
void Draw::setFont(const Ref<ImageFont>& font)
{
    g_state.font = font;
}
Ref<ImageFont> Draw::getFont()
{
    return g_state.font;
}

DrawState Draw::save()
{
    return g_state;
}

void Draw::restore(const DrawState& state)
{
    g_state = state;
}

void Draw::resetState()
{
    g_state = DrawState{};
    g_state.viewportWidth = int(virtualWidth());
    g_state.viewportHeight = int(virtualHeight());
}

void Draw::setVirtualResolution(float width, float height)
{
    g_virtualWidth = width;
    g_virtualHeight = height;
    applyScale();
}

float Draw::virtualWidth()
{
    return g_virtualWidth > 0 && g_virtualHeight > 0 ? g_virtualWidth : windowWidth();
}

float Draw::virtualHeight()
{
    return g_virtualWidth > 0 && g_virtualHeight > 0 ? g_virtualHeight : windowHeight();
}

float Draw::virtualMouseX()
{
    float w = windowWidth();
    return w > 0 ? float(Display::mouseX()) * virtualWidth() / w : 0.0f;
}

float Draw::virtualMouseY()
{
    float h = windowHeight();
    return h > 0 ? float(Display::mouseY()) * virtualHeight() / h : 0.0f;
}

void Draw::cls()
{
    Display::clear(g_state.clsR, g_state.clsG, g_state.clsB);
}

void Draw::image(const Image& image, float x, float y, int frame)
{
    if (!beginDraw())
        return;
    bool opaque = false;
    const bool alphaTest = g_state.blend == BLEND_MASK;
    SDL_Texture* tex = image.textures().get(image, frame, alphaTest, &opaque);
    if (!tex)
        return;
    drawTexture(tex, image.width(), image.height(), x + g_state.originX, y + g_state.originY,
                image.handleX() + g_state.handleX, image.handleY() + g_state.handleY, opaque,
                DrawSource{&image, frame, alphaTest});
}

void Draw::rect(float x, float y, float width, float height)
{
    if (!beginDraw())
        return;
    setShapeColour();
    Transform t(x, y);
    float hx = g_state.handleX, hy = g_state.handleY;
    SDL_FPoint p[4] = {t.apply(-hx, -hy), t.apply(width - hx, -hy),
                       t.apply(width - hx, height - hy), t.apply(-hx, height - hy)};
    for (const SDL_FPoint& corner : p)
        if (std::isnan(corner.x) || std::isnan(corner.y))
            return;
    if (g_state.rotation == 0.0f) {
        // Clamped to what any window shows, a rectangle keeps the part on it.
        auto near = [](float v) { return std::clamp(v, -kFarOff, kFarOff); };
        float x0 = near(std::min(p[0].x, p[2].x)), x1 = near(std::max(p[0].x, p[2].x));
        float y0 = near(std::min(p[0].y, p[2].y)), y1 = near(std::max(p[0].y, p[2].y));
        SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRectF(sdl::renderer(), &r);
        return;
    }
    for (const SDL_FPoint& corner : p)
        if (farOff(SDL_FRect{corner.x, corner.y, 0, 0}))
            return;
    SDL_Color colour{Uint8(g_state.colorR), Uint8(g_state.colorG), Uint8(g_state.colorB),
                     alphaByte()};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{p[i], colour, SDL_FPoint{0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl::renderer(), nullptr, v, 4, indices, 6);
}

void Draw::line(float x1, float y1, float x2, float y2)
{
    if (!beginDraw())
        return;
    setShapeColour();
    Transform t(0, 0);
    float hx = g_state.handleX, hy = g_state.handleY;
    SDL_FPoint a = t.apply(x1 - hx, y1 - hy), b = t.apply(x2 - hx, y2 - hy);
    SDL_RenderDrawLineF(sdl::renderer(), a.x, a.y, b.x, b.y);
}

void Draw::plot(float x, float y)
{
    if (!beginDraw())
        return;
    setShapeColour();
    SDL_RenderDrawPointF(sdl::renderer(), x + g_state.originX, y + g_state.originY);
}

void Draw::text(const std::string& text, float x, float y)
{
    const ImageFont* font = g_state.font.get();
    if (!font || !beginDraw())
        return;
    Transform t(x, y);
    float hx = g_state.handleX, hy = g_state.handleY;
    int pen = 0;
    for (unsigned char c : text) {
        const ImageFont::Glyph& g = font->glyph(c);
        if (g.image) {
            bool opaque = false;
            SDL_Texture* tex =
                g.image->textures().get(*g.image, 0, g_state.blend == BLEND_MASK, &opaque);
            SDL_FPoint at = t.apply(float(pen + g.left) - hx, float(g.top) - hy);
            if (tex)
                drawTexture(tex, g.image->width(), g.image->height(), at.x, at.y, 0, 0, opaque);
        }
        pen += g.advance;
    }
}

int Draw::textWidth(const std::string& text)
{
    return g_state.font ? g_state.font->textWidth(text) : 0;
}

int Draw::textHeight(const std::string&)
{
    return g_state.font ? g_state.font->height() : 0;
}

} // namespace vt
