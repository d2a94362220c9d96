/*
 * Parses an animation's settings and frame lists once, when the definition is loaded, so that
 * later lookups only copy ready numbers.
 */
#include "gfx/resources/AnimationResource.h"

#include "platform/text/Text.h"

namespace vt {

std::vector<int> AnimationResource::getFrameset(const std::string& name) const
{
    auto it = _frameSets.find(name);
    return it == _frameSets.end() ? std::vector<int>() : it->second;
}

void AnimationResource::_loadDefinition()
{
    std::string loop = _definition->getField("loop", "");
    if (loop == "forever")
        _loopCount = -1;
    else if (!loop.empty())
        _loopCount = int(textToInt(loop));
    _frameTime = int(textToInt(_definition->getField("frame_time", "")));
    // Cleared before the block is looked up, so a definition without one leaves no sets behind.
    _frameSets.clear();
    const ResourceDefinition::Fields* frames = _definition->getData("animation_frames");
    if (!frames)
        return;
    for (const auto& [name, list] : *frames) {
        std::vector<int> set;
        for (const std::string& piece : split(list, ","))
            set.push_back(int(textToInt(trim(piece))));
        _frameSets[name] = set;
        ++_animCount;
    }
}

} // namespace vt
