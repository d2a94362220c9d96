#pragma once
// AnimationResource ("animation"): named frame sets with a loop count and a
// frame time, all read from the definition; there is no file to load.
//
//   "loop": "" keeps 0, "forever" gives -1, else the number;
//   "frame_time": milliseconds per frame;
//   block "animation_frames": name = comma-separated frame numbers.

#include "gfx/resources/BaseResource.h"

namespace vt {

class AnimationResource : public BaseResource
{
    VT_CLASS(AnimationResource, BaseResource)
public:
    [[nodiscard]] virtual int countAnimations() const { return _animCount; }
    /// The frames stored under the name; empty for a name not held.
    [[nodiscard]] virtual std::vector<int> getFrameset(const std::string& name) const;

    int _loopCount = 0;
    int _frameTime = 0;
    std::map<std::string, std::vector<int>> _frameSets;
    int _animCount = 0;

protected:
    void _load() override {}
    void _free() override {}
    Ref<Object> _get() override { return nullptr; }
    void _loadDefinition() override;
};

} // namespace vt
