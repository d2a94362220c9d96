// The resource manager, definitions, base resource and the Vask resource
// file reader.

#include "support/Headless.h"

#include "gfx/resources/ImageResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/resources/SoundResource.h"
#include "gfx/resources/StringTableResource.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

using namespace kxtest;

namespace vt {

/// Counts its loads and frees; its object is a fresh box per load.
class CountingResource : public BaseResource
{
    VT_CLASS(CountingResource, BaseResource)
public:
    // Static because the manager creates the instances itself from the type name; a test can then
    // count loads without holding the resource. SetUp sets both back to zero.
    static inline int loads = 0;
    static inline int frees = 0;
    Ref<Object> _object;

protected:
    // The text carries the short name without namespace, so entry "x" gives "loaded x" and a test
    // can tell whose load it sees.
    void _load() override
    {
        ++loads;
        _object = box("loaded " + _definition->getName());
    }
    // Drops the object, so that when get() returns one after a free, a second load must have made
    // it.
    void _free() override
    {
        ++frees;
        _object = nullptr;
    }
    Ref<Object> _get() override { return _object; }
    // Empty because this type takes no settings from its definition; fields such as "v" are read
    // from the definition itself.
    void _loadDefinition() override {}
};

namespace {

// Gives each test its own manager, temp directory and list of debug lines. Tests write resource
// files with type "counting" and watch the static counters to see when the manager loads and
// frees.
class Resources : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The resource_type text is what the manager compares an entry's type with; without this
        // registration "type = counting" would be an unknown type.
        registerClass<CountingResource>("CountingResource", "resource_type=\"counting\"");
        CountingResource::loads = CountingResource::frees = 0;
        setDebugSink([this](const std::string& line) { _debug.push_back(line); });
    }
    void TearDown() override
    {
        // The sink captured this fixture, so it is taken out before the fixture is destroyed.
        setDebugSink(nullptr);
        HeadlessTest::TearDown();
    }
    /// Writes a resource file of the given entries into the temp dir.
    std::string resourceFile(const std::string& name, const std::string& body)
    {
        return _dir.write(name, "[resources] {\n" + body + "\n}\n");
    }

    TempDir _dir;
    ResourceManager _manager;
    std::vector<std::string> _debug;
};

TEST_F(Resources, DefinitionFieldsAndNames)
{
    ResourceDefinition d;
    d._name = "bat";
    // The dot stays when the namespace is empty, which is why entries without one are looked up as
    // ".x" or ".a" below.
    EXPECT_EQ(d.getFullName(), ".bat");
    d._namespace = "game.enemies";
    EXPECT_EQ(d.getFullName(), "game.enemies.bat");
    d.addField("speed", "1");
    // Adding a field again overwrites it, and the second argument of getField is the fallback for
    // an absent one.
    d.addField("speed", "2");
    EXPECT_EQ(d.getField("speed", "x"), "2");
    EXPECT_EQ(d.getField("other", "x"), "x");
    EXPECT_EQ(d.getData("frames"), nullptr);
    d._data["b"]["k"] = "v";
    // An empty block still counts as present. It is added after "b" yet listed before it: the
    // names come back sorted, and the argument to getDataFields does not filter them.
    d._data["a"] = {};
    EXPECT_EQ(d.getData("b")->at("k"), "v");
    EXPECT_EQ(d.getDataFields("ignored"), (std::vector<std::string>{"a", "b"}));
}

// The extension is lower-cased for matching, and a dot in a directory name does not count as one:
// "a.b/c" has none.
TEST_F(Resources, ReadersAreChosenByExtension)
{
    EXPECT_EQ(ResourceManager::extensionOf("a/b.VASK"), "vask");
    EXPECT_EQ(ResourceManager::extensionOf("a.b/c"), "");
    EXPECT_EQ(ResourceManager::extensionOf("plain"), "");
    EXPECT_TRUE(_manager._getSerializer("x.VaSk"));
    // "" is in every list: the first registered reader takes it.
    EXPECT_TRUE(_manager._getSerializer("noextension"));
    EXPECT_FALSE(_manager._getSerializer("x.txt"));
    try {
        // The file was not written, yet the complaint is about its type: the reader is chosen
        // before the file is looked at. The message keeps the spelling "TXT" although matching
        // ignores case.
        _manager.loadResources(_dir.file("list.TXT"));
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "No resource serializer found for type: TXT");
    }
    std::string upper = resourceFile("UPPER.VASK", "[t:res, n:a] { type = counting; }");
    // The 1 defers loading: entries are registered, but their _load waits for a lookup or a get().
    _manager.loadResources(upper, 1);
    EXPECT_TRUE(_manager._getResource(".a"));
}

// The entry's type is searched for inside the registered type text, so "strip" is served by the
// class that serves "imagestrip". An empty type is found in any text and goes to the first class
// registered. Case counts here, unlike for file extensions.
TEST_F(Resources, TypesMatchBySubstringInRegistrationOrder)
{
    // Passes a bare definition with nothing but a type, so the choice of class cannot depend on a
    // name or file.
    auto typed = [&](const std::string& type) {
        Ref<ResourceDefinition> d = make<ResourceDefinition>();
        d->_resourceType = type;
        return _manager.addResource(d);
    };
    EXPECT_TRUE(cast<ImageResource>(typed("image")));
    EXPECT_TRUE(cast<ImageResource>(typed("imagestrip")));
    EXPECT_TRUE(cast<ImageResource>(typed("strip")));
    EXPECT_TRUE(cast<SoundResource>(typed(""))); // the first registered
    EXPECT_TRUE(cast<StringTableResource>(typed("stringtable")));
    try {
        typed("Image");
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Resource type \"Image\" does not exist");
    }
}

// Entries are registered in file order and nothing is rolled back: "one" stays registered and
// loaded, "two" throws, and "three" is not reached.
TEST_F(Resources, AnUnknownTypeStopsTheFileAfterTheEntriesBeforeIt)
{
    std::string file = resourceFile("r.vask", "namespace = n;\n"
                                              "[t:res, n:one] { type = counting; }\n"
                                              "[t:res, n:two] { type = nothing_serves_this; }\n"
                                              "[t:res, n:three] { type = counting; }");
    EXPECT_THROW(_manager.loadResources(file), Exception);
    EXPECT_EQ(_manager.getResourceList(), (std::vector<std::string>{"n.one"}));
    EXPECT_EQ(CountingResource::loads, 1); // loaded at once: no deferral
}

// Resources are kept by full name across files. Both files define n.x, so the list keeps one name
// and the definition read last, with v = 2, wins.
TEST_F(Resources, LaterEntriesOfTheSameNameReplaceEarlierOnes)
{
    std::string a = resourceFile("a.vask", "namespace = n; [t:r, n:x] { type = counting; v = 1; }");
    std::string b = resourceFile("b.vask", "namespace = n; [t:r, n:x] { type = counting; v = 2; }");
    _manager.loadResources(a, 1);
    _manager.loadResources(b, 1);
    EXPECT_EQ(_manager._getResource("n.x")->getDefinition()->getField("v", ""), "2");
    EXPECT_EQ(_manager.getResourceList().size(), 1u);
}

TEST_F(Resources, DeferredLookupCountsAndGetLoads)
{
    _manager.loadResources(resourceFile("r.vask", "[t:r, n:x] { type = counting; }"), 1);
    EXPECT_EQ(CountingResource::loads, 0);
    // Even a deferred lookup raises the reference count, to 1 here, while the resource stays
    // unloaded until get() is called.
    Ref<BaseResource> r = _manager.getResource(".x", 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getReferenceCount(), 1);
    EXPECT_EQ(r->_isLoaded, 0);
    EXPECT_EQ(textOf(r->get()), "loaded x");
    EXPECT_EQ(CountingResource::loads, 1);
    // A lookup without deferral loads only what is not loaded yet.
    _manager.getResource(".x");
    EXPECT_EQ(CountingResource::loads, 1);
    // The second lookup counts although it had nothing to load. The get() in between left the
    // count alone, so two lookups make 2.
    EXPECT_EQ(r->getReferenceCount(), 2);
    EXPECT_EQ(r->getName(), ".x");
}

// Each getResource needs its own freeResource. Two lookups give 2; the first free leaves 1 and the
// object stays, the second reaches 0 and releases it.
TEST_F(Resources, TheLastFreeReleasesAndTheNextGetLoadsAgain)
{
    _manager.loadResources(resourceFile("r.vask", "[t:r, n:x] { type = counting; }"), 1);
    Ref<BaseResource> r = _manager.getResource(".x");
    _manager.getResource(".x");
    _manager.freeResource(".x");
    EXPECT_EQ(CountingResource::frees, 0);
    EXPECT_TRUE(r->get());
    _manager.freeResource(".x");
    EXPECT_EQ(CountingResource::frees, 1);
    EXPECT_EQ(r->_isLoaded, 0);
    // get() loads again on demand after a release, so a reference kept past the last free still
    // works.
    EXPECT_EQ(textOf(r->get()), "loaded x");
    EXPECT_EQ(CountingResource::loads, 2);
    // An unknown name is passed over without an exception, so callers need not check first.
    _manager.freeResource("not.registered"); // nothing
}

// Loading with the file does not count as a use, and neither does _getResource, so the count
// starts at 0. One free takes it to -1; since the release happens on reaching exactly 0, the
// object stays loaded.
TEST_F(Resources, ACountBelowZeroNeverReleases)
{
    _manager.loadResources(resourceFile("r.vask", "[t:r, n:x] { type = counting; }"));
    Ref<BaseResource> r = _manager._getResource(".x");
    EXPECT_EQ(r->getReferenceCount(), 0);
    r->free();
    EXPECT_EQ(r->getReferenceCount(), -1);
    EXPECT_EQ(CountingResource::frees, 0);
    EXPECT_TRUE(r->get());
}

TEST_F(Resources, MissingNamesListsCallbacksAndReloading)
{
    EXPECT_TRUE(_manager.getResourceList().empty());
    // A failed lookup returns null and writes one debug line instead of throwing, so callers have
    // to test the result.
    EXPECT_FALSE(_manager.getResource("no.such"));
    EXPECT_EQ(_debug, (std::vector<std::string>{"ResourceManager->getResource() - Could not find: "
                                                "no.such"}));
    std::vector<std::string> started;
    Ref<Object> caller = box("screen");
    // The callback gets back the object it was registered with and the path of the file being
    // loaded, once for the one file here.
    _manager.setStartCallback(caller, [&](const Ref<Object>& c, const std::string& file) {
        started.push_back(textOf(c) + ":" + file);
        return Ref<Object>();
    });
    std::string file = resourceFile("r.vask", "namespace = z;\n"
                                              "[t:r, n:b] { type = counting; }\n"
                                              "[t:r, n:a] { type = counting; }");
    _manager.loadResources(file, 1);
    EXPECT_EQ(started, (std::vector<std::string>{"screen:" + file}));
    // Sorted by full name, not in file order: "b" stands first in the file.
    EXPECT_EQ(_manager.getResourceList(), (std::vector<std::string>{"z.a", "z.b"}));
    // Loads the deferred entries too: nothing had been loaded before, and now both have, giving 2.
    _manager.reloadAll();
    EXPECT_EQ(CountingResource::loads, 2);
    EXPECT_EQ(_manager._getResource("z.a")->_isLoaded, 1);
    EXPECT_EQ(_manager.addCallback([](BaseResource*) {}), 0);
    EXPECT_EQ(_manager.clearCallbacks(), 0);
}

// --- The Vask resource-file reader ------------------------------------------

class VaskResources : public Resources
{
protected:
    // Runs the reader by itself, init before getResources. The manager picks the reader but
    // registers and loads nothing, so tests see the plain definitions in reading order.
    std::vector<Ref<ResourceDefinition>> definitions(const std::string& file)
    {
        Ref<ResourceFileSerializer> reader = _manager._getSerializer(file);
        reader->init(file);
        return reader->getResources();
    }
};

// The entry names no type and takes default_type. Its file is placed in the directory of the
// resource file, and as type and file have members of their own, no field is left over in
// _details.
TEST_F(VaskResources, EntriesTakeNamespaceTypeAndFileUnderTheTopDirectory)
{
    std::string file = _dir.write("data/resource_db/enemies/resources.vask",
                                  "[resources] { namespace = game.enemies; default_type = image; "
                                  "[t:res, n:bat] { file = bat.png; } }");
    auto defs = definitions(file);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]->getName(), "bat");
    EXPECT_EQ(defs[0]->getFullName(), "game.enemies.bat");
    EXPECT_EQ(defs[0]->getType(), "image");
    EXPECT_EQ(defs[0]->getFileName(), _dir.file("data/resource_db/enemies/bat.png"));
    EXPECT_TRUE(defs[0]->_details.empty());
}

// A property repeated with a star is a list and has no single text, so "tags" is stored with an
// empty value. A nested block becomes data under its name, with "1, 2" kept as raw text for the
// resource type to split. [plain] has neither t nor n and gives no definition.
TEST_F(VaskResources, PropertiesBlocksAndEntriesWithoutFile)
{
    std::string file = resourceFile(
        "r.vask", "default_type = image;\n"
                  "[t:res, n:walk] { type = animation; frame_width = 16; tags* = a; tags* = b;\n"
                  "  [animation_frames] { left = 1, 2; right = 3; } }\n"
                  "[plain] { file = x.png; }\n"
                  "[t:res, n:strings] { type = stringtable; }");
    auto defs = definitions(file);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0]->getType(), "animation");
    EXPECT_EQ(defs[0]->_details, (ResourceDefinition::Fields{{"frame_width", "16"}, {"tags", ""}}));
    ASSERT_TRUE(defs[0]->getData("animation_frames"));
    EXPECT_EQ(*defs[0]->getData("animation_frames"),
              (ResourceDefinition::Fields{{"left", "1, 2"}, {"right", "3"}}));
    EXPECT_EQ(defs[0]->getFileName(), file); // no "file": the resource file itself
    EXPECT_EQ(defs[1]->getName(), "strings");
}

// Includes are read depth first, ahead of the including file's own entries: top opens common,
// common opens nested, so nested comes out first. Namespaces are not handed down, hence ".more"
// from a file without one. The missing include adds nothing and does not stop the rest.
TEST_F(VaskResources, IncludesComeFirstRelativeToTheTopFile)
{
    _dir.write("common.vask", "[resources] { namespace = c; include = sub/nested.vask; "
                              "[t:r, n:common] { type = counting; } }");
    // Paths inside included files are relative to the top file too.
    _dir.write("sub/nested.vask", "[resources] { namespace = s; "
                                  "[t:r, n:nested] { type = counting; file = f.png; } }");
    _dir.write("more.vask", "[resources] { [t:r, n:more] { type = counting; } }");
    std::string top = resourceFile("top.vask", "namespace = t; include* = common.vask; "
                                               "include* = more.vask; include* = missing.vask;\n"
                                               "[t:r, n:own] { type = counting; }");
    auto defs = definitions(top);
    std::vector<std::string> names;
    for (auto& d : defs)
        names.push_back(d->getFullName());
    EXPECT_EQ(names, (std::vector<std::string>{"s.nested", "c.common", ".more", "t.own"}));
    // Although nested.vask lies in sub, its picture is looked for beside top.vask.
    EXPECT_EQ(defs[0]->getFileName(), _dir.file("f.png"));
}

TEST_F(VaskResources, AFileIncludingItselfFailsNamingIt)
{
    std::string self = resourceFile("self.vask", "include = self.vask;");
    try {
        definitions(self);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Resource file includes itself: " + self);
    }
    resourceFile("a.vask", "include = b.vask; [t:r, n:a] { type = counting; }");
    // The "./" makes the path to a.vask a different text, yet the cycle is still noticed. The
    // message shows the path as the include spelled it.
    resourceFile("b.vask", "include = ./a.vask;");
    try {
        definitions(_dir.file("a.vask"));
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Resource file includes itself: " + _dir.file("./a.vask"));
    }
    // The same file included twice side by side is no cycle.
    resourceFile("leaf.vask", "[t:r, n:leaf] { type = counting; }");
    // Just the files still being read count towards a cycle. The leaf is finished before it is
    // included again, so it is read twice and its definition appears twice, without merging.
    std::string twice = resourceFile("twice.vask", "include* = leaf.vask; include* = leaf.vask;");
    EXPECT_EQ(definitions(twice).size(), 2u);
}

// Groups with another name are passed over, and a second [resources] group is not merged into the
// first. A missing file gives an empty list, not an exception.
TEST_F(VaskResources, OnlyTheFirstResourcesGroupCountsAndMissingFilesAddNothing)
{
    std::string file = _dir.write("r.vask", "[other] { [t:r, n:no] { } }\n"
                                            "[resources] { [t:r, n:first] { type = counting; } }\n"
                                            "[resources] { [t:r, n:second] { type = counting; } }");
    auto defs = definitions(file);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]->getName(), "first");
    EXPECT_TRUE(definitions(_dir.file("missing.vask")).empty());
}

TEST_F(VaskResources, WhatCannotBeReadIsSaidNamingTheFileAndTheEntry)
{
    // A missing top file, a missing include, a directory, an empty file, a
    // file without [resources] and one cut short: each said once, for what
    // it is, and reading goes on.
    _dir.write("dir.vask/x", "");
    _dir.write("empty.vask", "");
    _dir.write("plain.vask", "[other] { }");
    // The one closing brace ends the entry, so the group itself stays open. The entry is lost
    // although it is complete, which is why top.vask yields its own entry alone.
    _dir.write("cut.vask", "[resources] { namespace = c; [t:r, n:lost] { type = counting; }");
    std::string top = resourceFile("top.vask", "include* = gone.vask; include* = dir.vask; "
                                               "include* = empty.vask; include* = plain.vask; "
                                               "include* = cut.vask;\n"
                                               "[t:r, n:own] { type = counting; }");
    EXPECT_EQ(definitions(top).size(), 1u);
    const std::string reading = "Reading the resource file " + _dir.path() + "/";
    const std::string included = " (included by " + _dir.file("top.vask") + ")";
    // The cut file is reported twice: once for the missing brace and once because no complete
    // group is left. Lines for included files name the file that included them; the top file
    // further down has no such addition.
    EXPECT_EQ(_debug, (std::vector<std::string>{
                          reading + "gone.vask" + included +
                              ": it is missing, so none of its resources are defined",
                          reading + "dir.vask" + included +
                              ": it is a directory, not a regular file, so none of its "
                              "resources are defined",
                          reading + "empty.vask" + included +
                              ": it is empty, so none of its resources are defined",
                          reading + "plain.vask" + included +
                              ": it has no [resources] group, so it defines no resources",
                          reading + "cut.vask" + included +
                              ": the file ends inside the group begun at line 1 (a \"}\" is "
                              "missing), so nothing from there on is read",
                          reading + "cut.vask" + included +
                              ": it has no [resources] group, so it defines no resources"}));
    // Each part compares the whole list, so lines from the part before have to go.
    _debug.clear();
    EXPECT_TRUE(definitions(_dir.file("missing.vask")).empty());
    EXPECT_EQ(_debug, (std::vector<std::string>{reading + "missing.vask: it is missing, so none "
                                                          "of its resources are defined"}));

    // An entry whose type no class serves: its file and line first.
    _debug.clear();
    std::string typo = resourceFile("typo.vask", "namespace = n;\n[t:r, n:bad] { type = imgae; }");
    // Throws although loading is deferred, because the class is chosen when the entry is
    // registered. The debug line tells where the entry stands; the exception itself does not need
    // to.
    EXPECT_THROW(_manager.loadResources(typo, 1), Exception);
    EXPECT_EQ(_debug, (std::vector<std::string>{"In resource file " + typo +
                                                ", line 3, the resource n.bad of type "
                                                "\"imgae\":"}));

    // An image that is not there, or that is no picture: said when it
    // loads, naming the entry and what is wrong with the file.
    _debug.clear();
    _dir.write("words.png", "not a picture");
    std::string images = resourceFile("images.vask", "namespace = ui;\n[t:r, n:pic] { type = "
                                                     "image; file = nowhere.png; }\n"
                                                     "[t:r, n:words] { type = image; file = "
                                                     "words.png; }");
    _manager.loadResources(images, 1);
    // The lookup loads at once and reports the failure, and get() then returns null without trying
    // again, so each entry has one line in the list below.
    EXPECT_FALSE(_manager.getResource("ui.pic")->get());
    EXPECT_FALSE(_manager.getResource("ui.words")->get());
    EXPECT_EQ(_debug, (std::vector<std::string>{
                          "The resource ui.pic (resource file " + images +
                              ", line 3) could not load its file " + _dir.file("nowhere.png") +
                              ": it is missing; it stays empty",
                          "The resource ui.words (resource file " + images +
                              ", line 4) could not load its file " + _dir.file("words.png") +
                              ": it is not readable as image; it stays empty"}));
}

TEST_F(VaskResources, DeferredFilesLoadOnFirstLookup)
{
    _dir.write("pic.png", pngBytes(*pixmapFrom({"rr"}, "r=FF0000")));
    std::string file = resourceFile("r.vask", "namespace = ui; [t:image, n:pic] { type = image; "
                                              "file = pic.png; }");
    _manager.loadResources(file, 1);
    // Fetches the resource without loading it, so the unloaded state can be seen before
    // getResource changes it.
    Ref<BaseResource> r = _manager._getResource("ui.pic");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->_isLoaded, 0);
    EXPECT_FALSE(cast<ImageResource>(r)->_image);
    Ref<BaseResource> looked = _manager.getResource("ui.pic");
    // The lookup loads the registered object in place, so references taken earlier see the image
    // too.
    EXPECT_EQ(looked, r);
    Ref<Image> image = cast<Image>(r->get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 2);
}

} // namespace
} // namespace vt
