#pragma once
// A fixture for the game suite's cases that plant files in the data tree:
// the game's types, the headless drivers and a copy of the data tree.

#include "drive/SteeredGame.h"
#include "game/Register.h"
#include "support/Headless.h"
#include "support/TempDir.h"

#include <filesystem>

namespace kxtest {

class InACopiedTree : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        kxdrive::useHeadlessDrivers();
        kestrix::registerGameTypes();
        kxdrive::SteeredGame::registerTypes();
        std::filesystem::copy(std::filesystem::absolute("data"), tree / "data",
                              std::filesystem::copy_options::recursive);
    }

    TempDir tree;
};

} // namespace kxtest
