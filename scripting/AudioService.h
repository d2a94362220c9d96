#pragma once
// AudioService: plays sound effects and music by resource name.
//
// Effects play once on a new channel each time. Music plays on a channel the
// service remembers, so stopMusic can end it; whether it loops is the sound
// resource's own setting. Playing music again does not stop the channel
// remembered before, it only forgets it.

#include "framework/GameService.h"
#include "scripting/ResourceService.h"

#include <string>
#include <vector>

namespace vt {

class Channel;

class AudioService : public GameService
{
    VT_CLASS(AudioService, GameService)
public:
    AudioService();

    /// One of the names, chosen uniformly and trimmed; false for an empty list.
    virtual bool playRandomSoundResource(const std::vector<std::string>& names);
    /// False for "" or a name that is no sound resource.
    virtual bool playSoundResource(const std::string& name);
    /// Always false, as callers rely on.
    virtual bool playMusic(const std::string& name);
    virtual void stopMusic();
    void update(float delta) override { GameService::update(delta); }
    void onInit() override {}

    [[nodiscard]] Channel* getMusicChannel() const { return _musicChannel.get(); }

    Ref<ResourceService> _resources;
    Ref<Channel> _musicChannel;
};

} // namespace vt
