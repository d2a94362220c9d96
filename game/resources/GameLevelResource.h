#pragma once
// GameLevelResource ("game_level"): one level of the game, by the names of
// what it is made of: map, tile set and image, music, background, the zones
// file and the start zone. It loads nothing itself; each named resource
// loads on its own first use.

#include "gfx/resources/BaseResource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix {

class GameLevelResource : public vt::BaseResource
{
    VT_CLASS(GameLevelResource, vt::BaseResource)
public:
    [[nodiscard]] const std::string& getTitle() const noexcept { return _title; }
    [[nodiscard]] const std::string& getMusicName() const noexcept { return _musicName; }
    [[nodiscard]] const std::string& getMapName() const noexcept { return _mapName; }
    [[nodiscard]] const std::string& getTilesetName() const noexcept { return _tileset; }
    [[nodiscard]] const std::string& getTilesetImage() const noexcept { return _tilesetImage; }
    [[nodiscard]] const std::string& getZonesFile() const noexcept { return _zonesFile; }
    [[nodiscard]] const std::string& getBackground() const noexcept { return _background; }
    /// A level names no assets of its own for preloading: a new empty list.
    [[nodiscard]] std::vector<std::string> getAssets() const { return {}; }

    std::string _title;
    std::string _musicName;
    std::string _mapName;
    std::string _zonesFile;
    std::string _tileset;
    std::string _tilesetImage;
    std::string _background;
    std::string _scriptFile;
    std::string startZone;
    int32_t startX = 0;
    int32_t startY = 0;

protected:
    void _load() override {}
    void _free() override {}
    /// The level itself: fetching its object gives the resource.
    vt::Ref<vt::Object> _get() override { return vt::Ref<vt::Object>(this); }
    /// Reads the eleven names from the definition (on the loader thread).
    void _loadDefinition() override;
};

} // namespace kestrix
