/*
 * Loads a sound with the flags that _loadDefinition() has gathered, so that method must run before
 * _load(). A sound that loads with damage is kept and reported, while one that does not load
 * leaves _sound null.
 */
#include "gfx/resources/SoundResource.h"

#include "gfx/ReportOnce.h"
#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

void SoundResource::_loadDefinition()
{
    // Only the word counts: "TRUE" sets the loop flag, "1" does not.
    if (toLower(_definition->getField("looped", "0")) == "true")
        _loadFlags |= SOUND_LOOP;
}

void SoundResource::_load()
{
    _sound = Sound::load(_definition->getFileName(), _loadFlags);
    if (!_sound) {
        _reportUnloadable();
        debugOutput("Could not load sound file: " + _definition->getFileName());
    } else if (!_sound->damage().empty()) {
        const std::string where = _definition->describeSource();
        reportProblemOnce("The resource " + _definition->getFullName() +
                          (where.empty() ? "" : " (" + where + ")") + " has a damaged file " +
                          _definition->getFileName() + ": " + _sound->damage() +
                          "; it plays what decodes");
    }
}

} // namespace vt
