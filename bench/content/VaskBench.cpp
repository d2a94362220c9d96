// Vask reader throughput: a generated document of about 10 MB of groups
// shaped like the game's templates, zones and resource lists, parsed from
// memory. Reports bytes per second (MB/s) and groups read, for reading
// alone and for reading and freeing the tree; then the same document as XML
// (a group an element, a field an attribute or, for long texts, a child
// element) through libxml2, and the ratios of the two.

#include "bench/BenchmarkMain.h"
#include "bench/Keeper.h"
#include "content/VaskFile.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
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

/// The template group as XML of the same nesting and texts.
std::string templateElement(int i)
{
    std::string n = std::to_string(i);
    return "<!-- enemy variant " + n + " -->\n<template n=\"enemy_" + n +
           "\">\n"
           "    <doc>A generated enemy, number " +
           n +
           "</doc>\n"
           "    <specializes>enemy_base</specializes>\n"
           "    <category_name>enemies</category_name>\n"
           "    <render_body sprite_name=\"game.enemies.bat_" +
           n +
           "\" frameset=\"fly\" visible=\"true\" z_index=\"40\"/>\n"
           "    <health max=\"3\" current=\"3\"/>\n"
           "    <collidable_body width=\"14\" height=\"12\" offset_x=\"1\" offset_y=\"2\"/>\n"
           "    <!-- movement follows a short path -->\n"
           "    <path_follower>\n"
           "        <points>\n"
           "            <p x_speed=\"0.5\" y_speed=\"0\" x_distance=\"32\" "
           "frameset_name=\"left\"/>\n"
           "            <p x_speed=\"-0.5\" y_speed=\"0\" x_distance=\"32\" "
           "frameset_name=\"right\"/>\n"
           "        </points>\n"
           "    </path_follower>\n"
           "    <properties sprite_flip=\"1\"><tags>enemy</tags><tags>flying</tags></properties>\n"
           "    <scriptable><script><![CDATA[ (when (> (health self) 0) (emit-event \"EVENT_" +
           n +
           "\")) ]]></script></scriptable>\n"
           "</template>\n\n";
}

std::string resourceElement(int i)
{
    std::string n = std::to_string(i);
    return "<resources namespace=\"game.generated" + n +
           "\" default_type=\"image\">\n"
           "    <image n=\"tile_" +
           n + "\" file=\"tiles/tile_" + n +
           ".png\"/>\n"
           "    <animation n=\"anim_" +
           n +
           "\" file=\"anims/a.png\" frame_width=\"16\" frame_height=\"16\">"
           "<frames idle=\"0,1,2,3\" walk=\"4,5,6,7\"/></animation>\n"
           "</resources>\n\n";
}

const std::string& xmlDocument()
{
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\"?>\n<document>\n";
        for (int i = 0; t.size() < 10 * 1024 * 1024; ++i)
            t += (i % 4 == 3) ? resourceElement(i) : templateElement(i);
        return t + "</document>\n";
    }();
    return text;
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

void BM_LibXml2Parse(benchmark::State& state)
{
    const std::string& text = xmlDocument();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "bench.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        xmlFreeDoc(doc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LibXml2Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LibXml2ParseAndFree(benchmark::State& state)
{
    const std::string& text = xmlDocument();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "bench.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LibXml2ParseAndFree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    kxbench::initializeBenchmarks(argc, argv, "vask_bench");
    kxbench::Keeper keeper("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    const auto ratio = [&](const char* name, const char* vask, const char* xml, const char* goal) {
        const double a = keeper.get(std::string(vask) + "/min_time:2.000");
        const double b = keeper.get(std::string(xml) + "/min_time:2.000");
        if (a > 0 && b > 0)
            std::printf("vask_vs_libxml2.%s %.2f x %s\n", name, a / b, goal);
    };
    ratio("parse", "BM_VaskParse", "BM_LibXml2Parse", "goal: well above 1");
    ratio("parse_and_free", "BM_VaskParseAndFree", "BM_LibXml2ParseAndFree", "goal: 1.5 or more");
    return 0;
}
