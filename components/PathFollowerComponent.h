#pragma once
// PathFollowerComponent: moves its entity along a path of points, read from
// the template's group of points, one child group a point.

#include "components/PathFollowerPoint.h"
#include "content/VaskGroup.h"
#include "entities/EntityComponent.h"

#include <cstdint>
#include <vector>

namespace kestrix {

class PathFollowerComponent : public vt::EntityComponent
{
    VT_CLASS(PathFollowerComponent, vt::EntityComponent)
public:
    /// A point per child group of `points`, in document order; a missing
    /// field gives "" or 0.0.
    void afterCreate() override;
    /// Makes the point at `index` current (Null outside the list) and clears
    /// what was covered on it.
    void beginPoint(int32_t index);

    uint8_t loop_movement = 0; // not read by the game: paths always loop
    vt::Ref<vt::VaskGroup> points;
    int32_t _currentPointNumber = -1;
    // A container: a plain member, not a registered field.
    std::vector<vt::Ref<PathFollowerPoint>> _points;
    vt::Ref<PathFollowerPoint> _currentPoint;
    float _currentPointXDistance = 0.0f;
    float _currentPointYDistance = 0.0f;
    float _currentPointTime = 0.0f;
    int32_t _currentPointFrames = 0;
};

} // namespace kestrix
