#pragma once
// FollowEntityCameraBehaviour: lets the target move inside a dead zone (the
// inner box) and follows it smoothly horizontally and in steps of about one
// tile vertically, faster once the target leaves the outer box. Both boxes
// are camera-relative and built from the tile size when the behaviour is
// given to a camera, so the tile size must be set first. A move stops at the
// edge of the camera's bounds, so the camera never comes to rest showing
// past them.

#include "gfx/Rectangle2D.h"
#include "gfx/cameras/CameraBehaviour.h"

namespace vt {

class FollowEntityCameraBehaviour : public CameraBehaviour
{
    VT_CLASS(FollowEntityCameraBehaviour, CameraBehaviour)
public:
    static Ref<FollowEntityCameraBehaviour> Create(int tileWidth, int tileHeight);

    // Fluent: each returns the behaviour.
    virtual FollowEntityCameraBehaviour* setTileWidth(int width);
    virtual FollowEntityCameraBehaviour* setTileHeight(int height);
    virtual FollowEntityCameraBehaviour* setTileSize(int width, int height);

    /// One step of following; nothing without a target or boxes.
    void update(float frameTime) override;
    /// Builds the inner and outer boxes from the camera and tile size.
    void afterCameraSet() override;
    /// Puts the middle of a one-tile target at the middle of the shown area.
    void afterTargetSet() override;

    Ref<Rectangle2D> _innerBounds;
    Ref<Rectangle2D> _outerBounds;
    int _tileWidth = 0;
    int _tileHeight = 0;
    float _xSpeed = 0;
    float _ySpeed = 0;
    float _moveOffset = 0;
    float _yMoveOffset = 0;
    Ref<Position2D> _lastPosition;

private:
    void followHorizontally(const Position2D& target);
    void followVertically(const Position2D& target);
};

} // namespace vt
