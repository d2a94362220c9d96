/*
 * Turns the template's group of points into PathFollowerPoint objects and keeps track of the
 * current one. afterCreate fills the list and beginPoint picks from it, so beginPoint finds a
 * point only after that.
 */
#include "components/PathFollowerComponent.h"

#include "platform/text/Text.h"

namespace kestrix {

void PathFollowerComponent::afterCreate()
{
    // A second call would otherwise append the same points again.
    _points.clear();
    if (!points)
        return;
    for (const vt::Ref<vt::VaskGroup>& child : points->children()) {
        if (!child)
            continue;
        vt::Ref<PathFollowerPoint> point(new PathFollowerPoint());
        point->_frameset = child->getFieldString("frameset_name");
        point->_xSpeed = float(vt::textToFloat(child->getFieldString("x_speed")));
        point->_ySpeed = float(vt::textToFloat(child->getFieldString("y_speed")));
        point->_xDistance = float(vt::textToFloat(child->getFieldString("x_distance")));
        point->_yDistance = float(vt::textToFloat(child->getFieldString("y_distance")));
        _points.push_back(std::move(point));
    }
}

void PathFollowerComponent::beginPoint(int32_t index)
{
    _currentPointNumber = index;
    // The sign is tested first, as -1 cast to size_t would be a huge index.
    _currentPoint = index >= 0 && size_t(index) < _points.size() ? _points[size_t(index)] : nullptr;
    _currentPointFrames = 0;
    _currentPointXDistance = 0.0f;
    _currentPointYDistance = 0.0f;
    _currentPointTime = 0.0f;
}

} // namespace kestrix
