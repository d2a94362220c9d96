/*
 * Exercises the scripting services one at a time or in a small kernel, without the rest of the
 * game. The session, content and map helper tests each register the scripting types, create a
 * single service and check what comes back for present, missing and null values. The audio and
 * resource tests share a fixture that loads a small resource file from a temporary directory and
 * records debug lines, so a resource name can be followed from lookup to a playing channel.
 */
#include "framework/GameKernel.h"
#include "support/Headless.h"
#include "platform/System.h"
#include "platform/media/audio/Audio.h"
#include "platform/media/audio/Sound.h"
#include "platform/fs/FileSystem.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"
#include "scripting/Register.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kxtest;

using namespace vt;

TEST(GameSession, KeysReadAsTextAndIntegers)
{
    registerScriptingTypes();
    Ref<GameSessionService> s(new GameSessionService());
    // A key that was never set reads as 0 and as empty text rather than failing.
    EXPECT_EQ(s->getInt("player.start_x"), 0);
    EXPECT_EQ(s->getString("player.start_x"), "");
    s->setInt("stats.enemies_defeated", 7);
    EXPECT_EQ(s->getString("stats.enemies_defeated"), "7");
    EXPECT_EQ(s->getInt("stats.enemies_defeated"), 7);
    s->set("player.current_zone", nullptr);
    EXPECT_EQ(s->getInt("player.current_zone"), 0);
    // getInt gives 0 for a stored null and for a missing key alike, so the data map itself is
    // asked to tell the two apart.
    EXPECT_TRUE(s->getSession()->getData().count("player.current_zone")) << "Null is stored";
    s->set("odd", Ref<Object>(new GameSession()));
    EXPECT_EQ(s->getString("odd"), "") << "something other than text reads as empty";
    // Copying from a missing key leaves the target reading as empty text; the second copy below
    // then gives it a real value.
    s->copy("absent", "player.previous_level");
    EXPECT_EQ(s->getString("player.previous_level"), "");
    s->set("player.current_level", box("trevok.levels.overworld"));
    s->copy("player.current_level", "player.previous_level");
    EXPECT_EQ(s->getString("player.previous_level"), "trevok.levels.overworld");
    EXPECT_EQ(s->getString("Player.Current_Level"), "") << "keys are case-sensitive";
    s->reset();
    EXPECT_EQ(s->get("player.current_level"), nullptr);
    // The null stored under player.current_zone has to go too, which a get could not show.
    EXPECT_TRUE(s->getSession()->getData().empty());
}

TEST(ContentDbService, EmptyPathsChangeNothingAndMissesGiveNothing)
{
    registerScriptingTypes();
    Ref<ContentDbService> c(new ContentDbService());
    c->addComponentsFile("");
    c->addTemplateDirectory("");
    c->loadContent();
    EXPECT_EQ(c->getTemplate("bat"), nullptr);
    EXPECT_EQ(c->getTemplateComponent("bat", "health"), nullptr);
    // A missed field gives empty text, where the two lookups above give null.
    EXPECT_EQ(c->getTemplateComponentFieldValue("bat", "health", "max"), "");
}

TEST(ContentDbService, TemplatesThroughTheService)
{
    registerScriptingTypes();
    TempDir dir;
    dir.write("components.vask",
              "[t:component, n:health] { [max] { type = int; default = 1; } }\n");
    createDirectory(dir.file("templates"));
    dir.write("templates/bat.vask", "[t:template, n:bat] { [health] { max = 3; } }\n");
    Ref<ContentDbService> c(new ContentDbService());
    c->addComponentsFile(dir.file("components.vask"));
    c->addTemplateDirectory(dir.file("templates"));
    c->loadContent();
    // BAT finds the template named bat: this lookup ignores case, unlike the session's keys.
    ASSERT_NE(c->getTemplate("BAT"), nullptr);
    // The template's max = 3 wins over the component's default of 1. The name min, which neither
    // file declares, reads as empty.
    EXPECT_EQ(c->getTemplateComponentFieldValue("bat", "health", "max"), "3");
    EXPECT_EQ(c->getTemplateComponentFieldValue("bat", "health", "min"), "");
}

namespace {

// Gives each test a fresh kernel holding both services, with two sounds, jump and loop, whose
// files exist and an image whose file does not.
class AudioAndResources : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerScriptingTypes();
        // The sink keeps a plain pointer to this fixture, so it must be taken out again before the
        // fixture is destroyed; TearDown does that.
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        kernel = new GameKernel();
        resources = new ResourceService();
        audio = new AudioService();
        // Resources go in first, because the audio service receives its _resources reference from
        // a service the kernel already holds.
        kernel->addService(nullptr, resources);
        kernel->addService(nullptr, audio);
        // Resource files name their files relative to themselves.
        std::string sounds = std::string(KX_DATA_DIR) + "/resource_db/sounds/";
        for (const char* name : {"jump.wav", "hit.wav"})
            std::filesystem::copy_file(sounds + name, dir.file(name));
        // The namespace is put before each name, so jump is looked up as test.sounds.jump. No test
        // asks for picture; its missing file does not keep the resource file from being listed as
        // loaded.
        resourceFile = dir.write("resources.vask",
                                 "[resources] { namespace = test.sounds; default_type = sound;\n"
                                 "[t:sound, n:jump] { file = jump.wav; }\n"
                                 "[t:sound, n:loop] { file = hit.wav; looped = true; }\n"
                                 "[t:image, n:picture] { file = missing.png; } }\n");
        resources->loadResourceFile(resourceFile, true);
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        HeadlessTest::TearDown();
    }
    TempDir dir;
    std::string resourceFile;
    std::vector<std::string> debug;
    Ref<GameKernel> kernel;
    Ref<ResourceService> resources;
    Ref<AudioService> audio;
};

} // namespace

TEST_F(AudioAndResources, ServicesAreInjectedAndListed)
{
    EXPECT_EQ(audio->_resources, resources) << "the resource service was registered first";
    // The kernel is asked by method name: audio has an update to run, the resource service has
    // none.
    EXPECT_TRUE(GameKernel::serviceImplements(audio.get(), "update"));
    EXPECT_FALSE(GameKernel::serviceImplements(resources.get(), "update"));
    EXPECT_EQ(resources->getLoadedFiles(), std::vector<std::string>{resourceFile});
}

TEST_F(AudioAndResources, LookupsThatMissSayWhy)
{
    EXPECT_EQ(resources->getSound("test.sounds.nothing"), nullptr);
    EXPECT_EQ(resources->getImage("test.sounds.jump"), nullptr) << "a sound is not an image";
    // Both misses are reported, but in different words: the sound lookup names the kind it wanted,
    // the image lookup does not.
    EXPECT_NE(
        std::find(debug.begin(), debug.end(), "Could not find sound resource: test.sounds.nothing"),
        debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Could not find resource: test.sounds.jump"),
              debug.end());
    EXPECT_EQ(resources->getObject("test.sounds.nothing", false), nullptr);
    // The same name that getImage refused is found here, since getObject does not ask for a kind.
    EXPECT_NE(resources->getObject("test.sounds.jump", false), nullptr);
}

TEST_F(AudioAndResources, EffectsAndMusicPlay)
{
    // The device is open before the failing calls, so their false results come from the names and
    // not from missing audio.
    openAudio();
    EXPECT_FALSE(audio->playSoundResource(""));
    EXPECT_FALSE(audio->playSoundResource("test.sounds.nothing"));
    EXPECT_FALSE(audio->playRandomSoundResource({}));
    EXPECT_TRUE(audio->playSoundResource("test.sounds.jump"));
    // One entry makes the random choice predictable, and the spaces around it show that names are
    // trimmed before the lookup.
    EXPECT_TRUE(audio->playRandomSoundResource({" test.sounds.jump "}));

    // The result says nothing about success, so the music channel is what shows that playback
    // started.
    EXPECT_FALSE(audio->playMusic("test.sounds.loop")) << "always false";
    // This reference keeps the first channel reachable after the service has moved on to the
    // second.
    Ref<Channel> first(audio->getMusicChannel());
    ASSERT_TRUE(first);
    audio->playMusic("test.sounds.loop");
    Ref<Channel> second(audio->getMusicChannel());
    EXPECT_NE(first, second);
    audio->stopMusic();
    EXPECT_TRUE(first->isPlaying()) << "only the remembered channel stops";
    EXPECT_FALSE(second->isPlaying());
    EXPECT_EQ(audio->getMusicChannel(), nullptr);
    // The sound is looped and the service has forgotten this channel, so the test ends it through
    // its own reference.
    first->stop();
}

TEST(MapHelperService, HoldsTheLevelsMapAndTileSet)
{
    registerScriptingTypes();
    Ref<MapHelperService> m(new MapHelperService());
    EXPECT_EQ(m->getCurrentTilemap(), nullptr);
    Ref<TileMap> map = TileMap::Create(2, 1, 1);
    Ref<TileSet> set(new TileSet());
    m->setup(map, set);
    // The service hands back the very objects given to setup, not copies, hence the pointer
    // comparison.
    EXPECT_EQ(m->getCurrentTilemap(), map.get());
    EXPECT_EQ(m->getCurrentTileset(), set.get());
}
