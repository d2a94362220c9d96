/*
 * Resolves names to sounds through _resources and starts them. Effects drop what play returns,
 * while music keeps it as the channel for stopMusic to end. Until _resources is set, nothing plays
 * and the calls return false.
 */
#include "scripting/AudioService.h"

#include "platform/Random.h"
#include "platform/media/audio/Sound.h"
#include "platform/text/Text.h"

namespace vt {

AudioService::AudioService() = default;

bool AudioService::playRandomSoundResource(const std::vector<std::string>& names)
{
    if (names.empty())
        return false;
    // The upper bound is the last index: three names draw from 0 to 2.
    int index = randomInt(0, int(names.size()) - 1);
    return playSoundResource(trim(names[size_t(index)]));
}

bool AudioService::playSoundResource(const std::string& name)
{
    if (name.empty() || !_resources)
        return false;
    (void)_resources->get(name, false);
    Ref<Sound> sound = _resources->getSound(name);
    if (!sound)
        return false;
    sound->play();
    return true;
}

bool AudioService::playMusic(const std::string& name)
{
    if (name.empty() || !_resources)
        return false;
    // A name that gives no sound leaves the remembered channel as it was.
    if (Ref<Sound> sound = _resources->getSound(name))
        _musicChannel = sound->play();
    return false;
}

void AudioService::stopMusic()
{
    if (_musicChannel) {
        _musicChannel->stop();
        _musicChannel = nullptr;
    }
}

} // namespace vt
