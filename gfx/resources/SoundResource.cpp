#include "gfx/resources/SoundResource.h"

#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

void SoundResource::_loadDefinition()
{
    if (toLower(_definition->getField("looped", "0")) == "true")
        _loadFlags |= SOUND_LOOP;
}

void SoundResource::_load()
{
    _sound = Sound::load(_definition->getFileName(), _loadFlags);
    if (!_sound) {
        _reportUnloadable();
        debugOutput("Could not load sound file: " + _definition->getFileName());
    }
}

} // namespace vt
