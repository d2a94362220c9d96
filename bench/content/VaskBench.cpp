// Vask reader throughput: a generated document of about 10 MB of groups
// shaped like the game's templates, zones and resource lists, parsed from
// memory. Reports bytes per second (MB/s) and groups read, for reading
// alone and for reading and freeing the tree.

#include "content/VaskFile.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vt;

namespace {

std::string templateGroup(int i)
{
    std::string n = std::to_string(i);
    return "// enemy variant " + n +
           "\n"
           "[t:template, n:enemy_" +
           n +
           "] {\n"
           "    doc = \"A generated enemy, number " +
           n +
           "\";\n"
           "    specializes = enemy_base;\n"
           "    category_name = enemies;\n"
           "    [render_body] {\n"
           "        sprite_name = game.enemies.bat_" +
           n +
           ";\n"
           "        frameset = fly; visible = true; z_index = 40;\n"
           "    }\n"
           "    [health] { max = 3; current = 3; }\n"
           "    [collidable_body] { width = 14; height = 12; offset_x = 1; offset_y = 2; }\n"
           "    /* movement follows a short path */\n"
           "    [path_follower] {\n"
           "        [points] {\n"
           "            [*] { x_speed = 0.5; y_speed = 0; x_distance = 32; frameset_name = left; "
           "}\n"
           "            [*] { x_speed = -0.5; y_speed = 0; x_distance = 32; frameset_name = right; "
           "}\n"
           "        }\n"
           "    }\n"
           "    [properties] { tags* = enemy; tags* = flying; sprite:flip = 1; }\n"
           "    [scriptable] { script = [[ (when (> (health self) 0) (emit-event \"EVENT_" +
           n +
           "\")) ]]; }\n"
           "}\n\n";
}

std::string resourceGroup(int i)
{
    std::string n = std::to_string(i);
    return "[resources] {\n    namespace = game.generated" + n +
           "; default_type = image;\n"
           "    [t:image, n:tile_" +
           n + "] { file = tiles/tile_" + n +
           ".png; }\n"
           "    [t:animation, n:anim_" +
           n +
           "] { file = anims/a.png; frame_width = 16; frame_height = 16; "
           "[frames] { idle = 0,1,2,3; walk = 4,5,6,7; } }\n"
           "}\n\n";
}

const std::string& document()
{
    static const std::string text = [] {
        std::string t;
        for (int i = 0; t.size() < 10 * 1024 * 1024; ++i)
            t += (i % 4 == 3) ? resourceGroup(i) : templateGroup(i);
        return t;
    }();
    return text;
}

void BM_VaskParse(benchmark::State& state)
{
    const std::string& text = document();
    size_t groups = 0;
    for (auto _ : state) {
        Ref<VaskFile> file(new VaskFile());
        file->loadFromString(text);
        groups = file->getGroups().size();
        benchmark::DoNotOptimize(groups);
        // Freeing the tree is not reading; it is timed on its own below.
        state.PauseTiming();
        file = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["groups"] = double(groups);
    state.counters["MB"] = double(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_VaskParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_VaskParseAndFree(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        Ref<VaskFile> file(new VaskFile());
        file->loadFromString(text);
        benchmark::DoNotOptimize(file.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_VaskParseAndFree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
