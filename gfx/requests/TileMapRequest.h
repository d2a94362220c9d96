#pragma once
// TileMapRequest: draws one layer of a tile map with the frames of a tile
// image, always placed by the camera. Only the cells the camera can show,
// plus one row and column, are visited; the tile set's animated tiles run
// their own frame players; a tile's alpha is sent to the platform only when
// it differs from the last one applied, and is left there afterwards.
//
// Cell values: v names tile index v - 1, so 0 and 1 are empty cells (tile
// index 0 is never drawn), as is any index at or past the image's frame
// count.

#include "gfx/cameras/AbstractRenderCamera.h"
#include "gfx/requests/AbstractSpriteRequest.h"
#include "gfx/behaviours/TileAnimationHandler.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/media/image/Image.h"

#include <map>
#include <vector>

namespace vt {

class TileMapRequest : public AbstractSpriteRequest
{
    VT_CLASS(TileMapRequest, AbstractSpriteRequest)
public:
    /// A request for one layer, with one started frame player per animated
    /// tile of the tile set.
    static Ref<TileMapRequest> Create(const Ref<TileMap>& map, const Ref<TileSet>& tileset,
                                      const Ref<Image>& image, int layer);

    /// The visible window in cells, less one, for the cached camera.
    virtual void recalculateOffsets();
    [[nodiscard]] virtual uint8_t hasAnimatedTiles() const;
    /// Advances the tile animations; positions are not tracked.
    void update(float frameTime) override;
    /// Draws the layer through the camera. Draws nothing without a camera,
    /// map, tile set or image, or for a tile size below 1.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    Ref<Image> _tileImage;
    Ref<TileSet> _tileset;
    Ref<TileMap> _map;
    int _screenX = 0, _screenY = 0, _screenWidth = 0, _screenHeight = 0;
    float _frameTime = 0;
    std::vector<Ref<TileAnimationHandler>> _animations;
    std::map<std::string, Ref<TileAnimationHandler>> _animationLookups;
    int _widthInTiles = 0;
    int _heightInTiles = 0;
    int _layer = 0;
    int _tilesetFrameCount = 0;
    Ref<AbstractRenderCamera> _cachedCamera;

private:
    void buildAnimations();
    /// Draws the cell's tile at (px, py), if it has one.
    void drawCell(uint16_t value, float px, float py, float& currentAlpha);
};

} // namespace vt
