#pragma once
// SpriteRenderingService: the kernel service holding the render queue and
// its camera, updated and drawn once a frame. Screens, systems and scripts
// reach what is drawn through it, by name.
// Class metadata: implements="render, update".

#include "framework/GameService.h"
#include "gfx/RenderGroup.h"
#include "gfx/RenderQueue.h"

namespace vt {

class SpriteRenderingService : public GameService
{
    VT_CLASS(SpriteRenderingService, GameService)
public:
    SpriteRenderingService();

    /// Moves the queue's camera to (int(x), int(y)); nothing without one.
    virtual void setCameraPosition(float x, float y);
    virtual void setCamera(const Ref<RenderCamera>& camera);
    [[nodiscard]] virtual RenderCamera* getCamera() const;
    /// Names the request, then adds it to the queue; returns it.
    virtual AbstractRenderRequest* add(const Ref<AbstractRenderRequest>& request,
                                       const std::string& name);
    /// The queue's request under the name when it is a render group; Null
    /// otherwise.
    [[nodiscard]] virtual RenderGroup* getGroup(const std::string& name) const;
    virtual void remove(AbstractRenderRequest* request, uint8_t flag);
    virtual void removeGroup(const std::string& name);
    [[nodiscard]] virtual RenderQueue* getRenderQueue() const { return _renderer.get(); }
    [[nodiscard]] virtual std::string trace() const;
    [[nodiscard]] virtual int countItems() const;

    /// The queue's update.
    void update(float frameTimeMs) override;
    /// The queue's render, keeping its requests.
    void render(float frameTimeMs) override;

    Ref<RenderQueue> _renderer;
};

} // namespace vt
