#pragma once
// SoundResource ("sound"): a platform sound; "looped" = true (any case)
// makes it loop.

#include "gfx/resources/BaseResource.h"
#include "platform/media/audio/Sound.h"

namespace vt {

class SoundResource : public BaseResource
{
    VT_CLASS(SoundResource, BaseResource)
public:
    Ref<Sound> _sound;
    int _loadFlags = 0;

protected:
    void _load() override;
    void _free() override { _sound = nullptr; }
    Ref<Object> _get() override { return _sound; }
    void _loadDefinition() override;
};

} // namespace vt
