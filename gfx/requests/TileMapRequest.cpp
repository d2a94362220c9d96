/*
 * Draws the part of a map layer that a camera sees. Create builds a frame player for each animated
 * tile, update advances the players, and render walks the visible cells and lets drawCell turn
 * each value into an image frame. The window size is kept with the camera it was worked out for,
 * and the last alpha applied is carried from cell to cell.
 */
#include "gfx/requests/TileMapRequest.h"

#include "gfx/ClampToInt.h"
#include "gfx/cameras/AbstractRenderCamera.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>

namespace vt {

Ref<TileMapRequest> TileMapRequest::Create(const Ref<TileMap>& map, const Ref<TileSet>& tileset,
                                           const Ref<Image>& image, int layer)
{
    Ref<TileMapRequest> request = make<TileMapRequest>();
    request->_map = map;
    request->_tileset = tileset;
    request->_tileImage = image;
    request->_layer = layer;
    // Without an image the count is 0, which makes every cell value count as empty.
    request->_tilesetFrameCount = image ? image->frameCount() : 0;
    if (request->hasAnimatedTiles())
        request->buildAnimations();
    return request;
}

void TileMapRequest::buildAnimations()
{
    for (const Ref<AnimatedTile>& tile : _tileset->m_AnimatedTileLookup) {
        if (!tile)
            continue;
        Ref<TileAnimationHandler> handler = make<TileAnimationHandler>();
        for (const std::string& frame : tile->m_TileList)
            handler->_frames.push_back(int(textToInt(frame)));
        for (const std::string& timer : tile->m_TimerList)
            handler->_frameTimers.push_back(int(textToInt(timer)));
        handler->play();
        _animations.push_back(handler);
        // The same player is held twice: the list is for update, the name for drawCell. If two
        // tiles share a name, the later one is found by lookup, though both advance.
        _animationLookups[tile->getName()] = handler;
    }
}

uint8_t TileMapRequest::hasAnimatedTiles() const
{
    return _tileset && _tileset->countAnimatedTiles() > 0;
}

void TileMapRequest::recalculateOffsets()
{
    int tw = _tileset ? _tileset->getTileWidth() : 0;
    int th = _tileset ? _tileset->getTileHeight() : 0;
    if (!_cachedCamera || tw < 1 || th < 1) {
        _widthInTiles = 0;
        _heightInTiles = 0;
        return;
    }
    // A camera 320 wide over 32-pixel tiles gives 12, and render's inclusive loop visits 13
    // columns, enough to cover tiles cut at both edges.
    _widthInTiles = int(2.0f + _cachedCamera->getWidth() / float(tw));
    _heightInTiles = int(2.0f + _cachedCamera->getHeight() / float(th));
}

void TileMapRequest::update(float frameTime)
{
    if (!hasAnimatedTiles())
        return;
    for (const Ref<TileAnimationHandler>& handler : _animations)
        handler->update(frameTime);
}

static void applyAlpha(float alpha, float& currentAlpha)
{
    if (alpha == currentAlpha)
        return;
    Draw::setAlpha(alpha);
    currentAlpha = alpha;
}

void TileMapRequest::drawCell(uint16_t value, float px, float py, float& currentAlpha)
{
    static const std::string animationName = "animation_name";
    // Value 5 gives index 4. Value 0 wraps to 65535, which the frame count check normally turns
    // into 0, the empty cell.
    int index = (int(value) - 1) & 65535;
    if (index >= _tilesetFrameCount)
        index = 0;
    if (index == 0)
        return;
    Ref<Tile> tile = _tileset->getTileInfo(index);
    std::string name = tile ? textOf(tile->getMeta(animationName)) : std::string();
    if (!name.empty()) {
        auto it = _animationLookups.find(name);
        // The player's current frame is itself a tile index; that tile supplies both the alpha and
        // the image frame.
        Ref<Tile> shown = it == _animationLookups.end()
                              ? nullptr
                              : _tileset->getTileInfo(it->second->_currentFrame);
        // A name without a player draws nothing instead of falling back to the cell's own frame.
        if (!shown)
            return;
        applyAlpha(shown->alpha, currentAlpha);
        Draw::image(*_tileImage, px, py, shown->id);
        return;
    }
    if (tile)
        applyAlpha(tile->alpha, currentAlpha);
    Draw::image(*_tileImage, px, py, index);
}

void TileMapRequest::render(double /*tween*/, AbstractRenderCamera* camera, int /*noCamera*/)
{
    if (!camera || !_map || !_tileset || !_tileImage)
        return;
    // Compared by identity, so a camera that changes size keeps its old window until
    // recalculateOffsets is called.
    if (camera != _cachedCamera.get()) {
        _cachedCamera = camera;
        recalculateOffsets();
    }
    setRenderState();
    // Comes after setRenderState so that the cells use this blend whatever the request's state has
    // set.
    if (Draw::getBlend() != 3)
        Draw::setBlend(3);
    // A tile set without a size would divide by zero below.
    if (_tileset->getTileWidth() < 1 || _tileset->getTileHeight() < 1)
        return;
    float tw = float(_tileset->getTileWidth()), th = float(_tileset->getTileHeight());
    float cx = camera->getX(), cy = camera->getY();
    // With cx 70 and tiles 32 wide, the first column is 2 and the offset 6, so that column is
    // drawn at -6.
    int offX = clampToInt(std::fmod(cx, tw)), offY = clampToInt(std::fmod(cy, th));
    int c0 = clampToInt(cx / tw), r0 = clampToInt(cy / th);
    // A window wholly off the map draws nothing wherever it is; kept near
    // the map, its last cell cannot overflow an int.
    c0 = std::clamp(c0, -_widthInTiles - 1, _map->getWidth());
    // At the lower bound the last row visited is -1, and at the upper bound the first is the map's
    // height, so clamping brings no map row into view.
    r0 = std::clamp(r0, -_heightInTiles - 1, _map->getHeight());
    float currentAlpha = Draw::getAlpha();
    int py = 0;
    for (int row = r0; row <= r0 + _heightInTiles; ++row) {
        int px = 0;
        for (int column = c0; column <= c0 + _widthInTiles; ++column) {
            drawCell(_map->getTile(_layer, column, row), float(px - offX), float(py - offY),
                     currentAlpha);
            px = int(float(px) + tw);
        }
        py = int(float(py) + th);
    }
}

} // namespace vt
