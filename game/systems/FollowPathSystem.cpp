/*
 * Moves an entity by the current point's speed, adds that step to the distance covered and begins
 * the next point once the current one is finished. The progress is stored in the
 * PathFollowerComponent, so one system can serve many entities. Speeds are units per pass: the
 * world delta feeds only _currentPointTime and does not scale the movement.
 */
#include "game/systems/FollowPathSystem.h"

#include "components/CollidableBodyComponent.h"
#include "components/HealthBarComponent.h"
#include "components/PathFollowerComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/World.h"

#include <cmath>

namespace kestrix {

using namespace vt;

namespace {

// A point that names no frame set leaves the sprite playing what it played before.
void playFrameset(RenderBodyComponent* body, const PathFollowerPoint* point)
{
    if (point && !point->_frameset.empty())
        body->getSprite()->play(point->_frameset, 1.0f);
}

} // namespace

FollowPathSystem::FollowPathSystem()
    : _bodyLookup(ComponentTypeManager::getTypeForName("RenderBodyComponent")),
      _collideLookup(ComponentTypeManager::getTypeForName("CollidableBodyComponent")),
      _pathLookup(ComponentTypeManager::getTypeForName("PathFollowerComponent"))
{
}

void FollowPathSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    auto* path = entity->getComponent<PathFollowerComponent>();
    if (!body || !body->getSprite() || !path || path->_points.empty())
        return; // a path without points is skipped
    // -1 marks a path that has not started. Point 0 begins and takes its first step in the same
    // pass.
    if (path->_currentPointNumber == -1) {
        path->beginPoint(0);
        playFrameset(body, path->_currentPoint.get());
    }
    const PathFollowerPoint* point = path->_currentPoint.get();
    if (!point)
        return;
    body->move(point->_xSpeed, point->_ySpeed);
    // The collision box has its own position, so it needs the same step as the body or the two
    // would drift apart.
    if (auto* box = entity->getComponent<CollidableBodyComponent>()) {
        box->x_pos += point->_xSpeed;
        box->y_pos += point->_ySpeed;
    }
    if (auto* bar = entity->getComponent<HealthBarComponent>())
        bar->move(point->_xSpeed, point->_ySpeed);
    path->_currentPointFrames += 1;
    path->_currentPointTime += getWorld()->getDelta();
    // Distances add up as absolute values, so moving left or up counts as well. At speed -3 a
    // distance of 10 ends on the fourth pass, after 12 units.
    path->_currentPointXDistance += std::fabs(point->_xSpeed);
    path->_currentPointYDistance += std::fabs(point->_ySpeed);
    if (currentPointIsFinished(path)) {
        int next = path->_currentPointNumber + 1;
        // A path with a single point begins that point again.
        if (next >= int(path->_points.size()))
            next = 0; // paths always loop
        path->beginPoint(next);
        playFrameset(body, path->_currentPoint.get());
    }
}

bool FollowPathSystem::currentPointIsFinished(const PathFollowerComponent* path) const
{
    const PathFollowerPoint* p = path->_currentPoint.get();
    // A point with no positive distance never ends, so the entity keeps its speed indefinitely.
    // When just one distance is 0, that axis is satisfied at once and the other decides.
    if (!p || (p->_xDistance <= 0.0f && p->_yDistance <= 0.0f))
        return false;
    return path->_currentPointXDistance >= std::fabs(p->_xDistance) &&
           path->_currentPointYDistance >= std::fabs(p->_yDistance);
}

} // namespace kestrix
