// The whole game's frame cost in its busiest zone: the real data tree on
// the dummy drivers (software renderer) with a fake clock stepping 16 ms,
// the title and the start by keys, then 3,000 frames of running both ways,
// jumping and punching. The kernel's update and render are timed apart on
// the thread's CPU clock. A second pass adds ten times the zone's enemies.
// Prints plain lines: name, value, unit, goal.

#include "content/ContentDbLoader.h"
#include "content/EntityFactory.h"
#include "content/EntityTemplate.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "game/KestrixGame.h"
#include "game/Register.h"
#include "game/components/AttackableComponent.h"
#include "game/components/RenderBodyComponent.h"
#include "game/components/ZoneComponent.h"
#include "game/components/ZoneTeleporterComponent.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/Register.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/screens/ScreenManagerService.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace vt;
using namespace kestrix;

namespace {

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void tap(int vk)
{
    Input::feedKey(vk, true);
    Input::feedKey(vk, false);
}

struct Figures
{
    std::vector<double> update, render, both;
};

void print(const std::string& pass, const char* what, std::vector<double> v, const char* goal)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    std::printf("%s.%s.mean %.4f ms %s\n", pass.c_str(), what, sum / double(v.size()), goal);
    std::printf("%s.%s.median %.4f ms %s\n", pass.c_str(), what, at(0.5), goal);
    std::printf("%s.%s.p99 %.4f ms %s\n", pass.c_str(), what, at(0.99), goal);
    std::printf("%s.%s.max %.4f ms %s\n", pass.c_str(), what, v.back(), goal);
}

class BenchGame : public KestrixGame
{
    VT_CLASS(BenchGame, KestrixGame)
public:
    /// The start-up of run, without its loop.
    void setUp()
    {
        processCommandLine();
        initialSetup();
        setupGraphics();
        setupAudio();
        setupServices();
        _sessionDbService->set("player.current_level", box("trevok.levels.overworld"));
        addScreen(firstScreen());
        getKernel()->start();
    }
    ScreenManagerService* screens()
    {
        return dynamic_cast<ScreenManagerService*>(
            getKernel()->getServiceByName("ScreenManagerService"));
    }
    std::string top()
    {
        auto all = screens()->getScreens();
        return all.empty() ? "" : all.back()->getClass()->getName();
    }
    void frame(Figures* figures)
    {
        _clock->advance(16);
        const double a = threadMs();
        getKernel()->update(16);
        const double b = threadMs();
        getKernel()->render(16);
        const double c = threadMs();
        if (figures) {
            figures->update.push_back(b - a);
            figures->render.push_back(c - b);
            figures->both.push_back(c - a);
        }
    }
    FakeClock* _clock = nullptr;
};

/// The zone of the overworld whose entities file spawns the most entities.
std::string busiestZone(BenchGame& game, int& most)
{
    std::string best;
    most = -1;
    auto* gameplay = dynamic_cast<GameplayScreen*>(game.screens()->getScreens().front().get());
    for (const Ref<EntityTemplate>& t : gameplay->_zoneDefinitions) {
        Entity* e = game._entityService->getEntityByTag(t->getName());
        auto* zone = e ? e->getComponent<ZoneComponent>() : nullptr;
        if (!zone)
            continue;
        const int count = int(
            ContentDbLoader::loadEntityTemplates(game._contentService->getContentDb(),
                                                 "data/resource_db/levels/" + zone->entities_file)
                .size());
        if (count > most) {
            most = count;
            best = t->getName();
        }
    }
    return best;
}

} // namespace

int main()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Display::setVideoDriver("dummy");
    Display::forceRenderDriver("software");
    static FakeClock clock(1000);
    setClock(&clock);
    registerSmallFont();
    changeDirectory(applicationDirectory()); // the data tree beside it, as beside the game
    registerGameTypes();
    registerClass<BenchGame>("BenchGame");
    Ref<BenchGame> game(new BenchGame());
    game->_clock = &clock;
    game->setUp();
    // Title, menu, start; the loader's thread; the level's intro.
    for (int i = 0; i < 400 && game->top() == "TitleScreen"; ++i) {
        if (i == 200 || i == 220)
            tap(VK_SPACE);
        game->frame(nullptr);
    }
    for (int i = 0; i < 20000 && (game->top() != "GameplayScreen" ||
                                  !game->_entityService->getEntityByTag("player"));
         ++i)
        game->frame(nullptr);
    int most = 0;
    const std::string zone = busiestZone(*game, most);
    std::printf("zone %s %d entities\n", zone.c_str(), most);
    auto* gameplay = dynamic_cast<GameplayScreen*>(game->screens()->getScreens().front().get());
    Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
    to->target_zone = zone;
    Entity* z = game->_entityService->getEntityByTag(zone);
    auto* zc = z ? z->getComponent<ZoneComponent>() : nullptr;
    to->player_x = zc ? zc->x_pos + 40 : 40;
    to->player_y = 512;
    gameplay->moveToZone(to.get());

    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // Ten times the zone's enemies, along its floor.
            std::vector<Ref<EntityTemplate>> enemies;
            for (const Ref<EntityTemplate>& t : gameplay->_zoneEntityTemplates) {
                Entity* e = game->_entityService->getEntityByTag(t->getName());
                if (e && e->getComponent<AttackableComponent>() &&
                    e->getComponent<RenderBodyComponent>())
                    enemies.push_back(t);
            }
            for (int copy = 0; copy < 9; ++copy)
                for (const Ref<EntityTemplate>& t : enemies)
                    if (Entity* e = EntityFactory::spawnObject(t.get(), ""))
                        e->refresh();
        }
        Figures figures;
        for (int i = 0; i < 3000; ++i) {
            const int phase = (i / 120) % 4;
            Input::feedKey(VK_RIGHT, phase == 0 || phase == 2);
            Input::feedKey(VK_LEFT, phase == 1 || phase == 3);
            if (i % 45 == 0)
                tap('S');
            if (i % 70 == 35)
                tap('D');
            game->frame(&figures);
        }
        Input::feedKey(VK_LEFT, false);
        Input::feedKey(VK_RIGHT, false);
        const std::string name = pass == 0 ? "frame" : "frame_10x_enemies";
        print(name, "update", figures.update, "");
        print(name, "render", figures.render, "");
        print(name, "both", figures.both, "goal: p99 under 1 ms");
        std::printf("%s.entities %d count\n", name.c_str(),
                    game->_entityService->getWorld()->countEntities());
        std::printf("%s.render_requests %d count\n", name.c_str(),
                    game->_renderingService->countItems());
        std::printf("%s.script_processes %d count\n", name.c_str(),
                    game->_scriptService->getProcessCount());
    }
    std::fflush(stdout);
    std::_Exit(0); // the game ends by exiting, its services never torn down
}
