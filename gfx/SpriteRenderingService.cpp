/*
 * Gives the game one access point to a render queue that it creates itself and keeps for its whole
 * life. Nearly all calls pass straight to that queue. The exceptions add something: a name is
 * written into the request, a camera position is turned into integers, and a group lookup checks
 * the type.
 */
#include "gfx/SpriteRenderingService.h"

#include "gfx/ClampToInt.h"

namespace vt {

SpriteRenderingService::SpriteRenderingService() : _renderer(make<RenderQueue>()) {}

void SpriteRenderingService::setCameraPosition(float x, float y)
{
    if (RenderCamera* camera = _renderer->getCamera())
        camera->setPosition(clampToInt(x), clampToInt(y));
}

void SpriteRenderingService::setCamera(const Ref<RenderCamera>& camera)
{
    _renderer->setCamera(camera);
}

RenderCamera* SpriteRenderingService::getCamera() const
{
    return _renderer->getCamera();
}

AbstractRenderRequest* SpriteRenderingService::add(const Ref<AbstractRenderRequest>& request,
                                                   const std::string& name)
{
    // The request carries the name itself as well, which the queue's debug line for invisible
    // requests prints.
    if (request)
        request->setIdentifier(name);
    return _renderer->add(request, name);
}

RenderGroup* SpriteRenderingService::getGroup(const std::string& name) const
{
    // An unknown name and a request of another type both give Null, so the caller cannot tell them
    // apart.
    return cast<RenderGroup>(_renderer->getRequest(name));
}

void SpriteRenderingService::remove(AbstractRenderRequest* request, uint8_t flag)
{
    _renderer->remove(request, flag);
}

void SpriteRenderingService::removeGroup(const std::string& name)
{
    _renderer->removeGroup(name);
}

std::string SpriteRenderingService::trace() const
{
    return _renderer->trace();
}

int SpriteRenderingService::countItems() const
{
    return _renderer->countItems();
}

void SpriteRenderingService::update(float frameTimeMs)
{
    _renderer->update(frameTimeMs);
}

void SpriteRenderingService::render(float frameTimeMs)
{
    _renderer->render(frameTimeMs, 0);
}

} // namespace vt
