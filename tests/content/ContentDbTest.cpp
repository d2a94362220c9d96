/*
 * Drives the content database from text to built templates. Component schemas are loaded first,
 * template groups are then registered from files, folders or ZIP archives, and building copies
 * inherited components and schema defaults into each template whose parents are known. Entity
 * instances are read last, as changed copies of built templates that the database does not
 * register. The fixture's tests share one database and a list of debug lines, because a failure is
 * reported twice: the exception carries a short text, and the line sent just before it names the
 * file and place.
 */
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "content/Register.h"
#include "content/VaskContentDbSerializer.h"
#include "content/VaskGroup.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"
#include "support/Failure.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace vt;

namespace {

// Holds four schemas and one template group, which the schema reader must pass over. A starred key
// adds to a list and a plain key does not: "requires" ends as just "position", since the plain
// value is dropped and the two spellings fold into one. Changing a default here changes the values
// that the inheritance tests expect.
const char* const COMPONENTS = R"(
// The schemas the tests below use.
[t:component, n:Render_Body] {
    doc = Where and how an entity is drawn;
    requires = replaced; requires* = Position; requires* = position;
    [sprite] { type = string; default = none; doc = The sprite; }
    [visible] { type = bool; default = true; }
}
[t:component, n:health] {
    [max] { type = int; default = 1; }
    [current] { type = int; default = 1; }
}
[t:component, n:properties] { internal = plain_is_no_list; [is_locked] { type = int; default = 0; } [colour] { } }
[t:component, n:path_follower] { internal* = points; [speed] { default = 1; } }
[t:template, n:not_a_schema] { }
)";

// Covers the parent cases: enemy_base and door are roots, bat has a parent, and Orphan names one
// that does not exist. The groups bat and door also carry a component without a schema, an array
// field and nested groups, to show what the reader keeps.
const char* const TEMPLATES = R"(
[t:template, n:enemy_base] {
    doc = Every enemy;
    category_name = enemies;
    [health] { max = 3; }
    [render_body] { sprite = generic; }
}
[t:template, n:bat] {
    specializes = enemy_base;
    [health] { current = 1; }
    [unknown_component] { x = 1; }
}
[t:template, n:Orphan] { specializes = nobody; [health] { max = 7; } }
[t:template, n:door] {
    category_name = doors;
    [properties] { is_locked = 0; colour = red; tags* = a; }
    [path_follower] { speed = 2; [points] { [*] { x = 1; } } [other] { } }
}
)";

using kxtest::failureOf;

// Resolves every link in the path, because messages about links print the real target while the
// temporary folder may itself be reached through a link. The path must exist when this is called,
// as canonical throws otherwise.
std::string realPathOf(const std::string& path)
{
    return std::filesystem::canonical(path).string();
}

class ContentDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerContentTypes();
        kxtest::writeTextFile(_dir / "components.vask", COMPONENTS);
        _db = ContentDb::Create();
        _db->addComponentsFile(_dir / "components.vask");
        _db->loadComponentsFiles();
        // Set after the schemas are loaded, so _debug starts empty and a test sees just the lines
        // it causes itself.
        setDebugSink([this](const std::string& line) { _debug.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed; a later debug line would otherwise write into a dead object.
    void TearDown() override { setDebugSink(nullptr); }

    // Registers the templates of a document and builds them.
    void loadTemplates(const std::string& name, const std::string& text)
    {
        // The name needs the ".vask" ending, which is how a template file is recognised. A single
        // file may be given where a folder is expected, and values from parents and schemas appear
        // only after the build step.
        kxtest::writeTextFile(_dir / name, text);
        _db->addTemplateDirectory(_dir / name);
        _db->loadTemplates();
        _db->buildTemplates();
    }
    // Takes "template.component.field" and ignores the case of the template name. An unknown
    // template throws instead of giving an empty text.
    std::string value(const std::string& path) const { return _db->getTemplateString(path); }

    kxtest::TempDir _dir;
    Ref<ContentDb> _db;
    std::vector<std::string> _debug;
};

} // namespace

TEST_F(ContentDbTest, ComponentsFile)
{
    EXPECT_EQ(_db->_countComponents(), 4);
    Ref<ComponentSchema> body = _db->getComponentSchema("render_body");
    ASSERT_TRUE(body);
    // Lookup ignores case and both spellings return the same object, while getName keeps the
    // spelling of the file.
    EXPECT_EQ(body, _db->getComponentSchema("RENDER_BODY"));
    EXPECT_EQ(body->getName(), "Render_Body");
    EXPECT_EQ(body->getDescription(), "Where and how an entity is drawn");
    // The list is stored in lower case without duplicates: "Position" and "position" leave one
    // entry.
    EXPECT_EQ(body->_requires, std::vector<std::string>{"position"});
    ASSERT_EQ(body->countFields(), 2);
    EXPECT_EQ(body->getFields()[0]->getName(), "sprite");
    EXPECT_EQ(body->getFields()[0]->getDefaultValue(), "none");
    EXPECT_EQ(body->getFields()[0]->getDescription(), "The sprite");
    EXPECT_EQ(body->getFieldType("visible"), "bool");
    // A field group without attributes is still a field; its type is just empty.
    EXPECT_EQ(_db->getComponentSchema("properties")->getField("colour")->getType(), "");
    // The plain "internal" key of this schema makes no list, whereas the starred one in
    // path_follower does.
    EXPECT_TRUE(_db->getComponentSchema("properties")->getInternals().empty());
    EXPECT_EQ(_db->getComponentSchema("path_follower")->getInternals(),
              std::vector<std::string>{"points"});
    EXPECT_EQ(_db->getComponentSchemaList().size(), 4u);
    EXPECT_FALSE(_db->getComponentSchema("not_a_schema"));
}

TEST_F(ContentDbTest, ComponentsFileErrors)
{
    EXPECT_EQ(failureOf([&] { _db->addComponentsFile(_dir / "missing.vask"); }),
              "Attempted to add invalid file '" + (_dir / "missing.vask") + "'");
    // A plain path is checked as soon as it is added, but an archive URL is accepted unchecked, so
    // this call must not throw even though the ZIP file does not exist.
    _db->addComponentsFile("zip::" + (_dir / "none.zip") + "://c.vask");
    kxtest::writeTextFile(_dir / "schemas.txt", COMPONENTS);
    Ref<ContentDb> other = ContentDb::Create();
    // The file exists, so adding it succeeds. The failure comes at loading, when no serializer
    // accepts the ".txt" ending.
    other->addComponentsFile(_dir / "schemas.txt");
    EXPECT_EQ(failureOf([&] { other->loadComponentsFiles(); }),
              "Could not find ComponentSerializer from '" + (_dir / "schemas.txt") + "'");

    // An unreadable URL yields no schemas rather than a failure.
    Ref<ContentDb> zipped = ContentDb::Create();
    zipped->addComponentsFile("zip::" + (_dir / "none.zip") + "://c.vask");
    zipped->loadComponentsFiles();
    EXPECT_EQ(zipped->_countComponents(), 0);
    // Called directly, the serializer reports a missing file with a null result and leaves it to
    // the caller to treat that as an error.
    EXPECT_FALSE(VaskComponentSchemaSerializer().loadComponentSchema(_dir / "gone.vask"));
}

TEST_F(ContentDbTest, TemplatesInheritFromTheirParents)
{
    loadTemplates("templates.vask", TEMPLATES);
    EXPECT_EQ(_db->countObjectTemplates(), 4);
    EXPECT_EQ(value("enemy_base.health.max"), "3");
    EXPECT_EQ(value("enemy_base.health.current"), "1") << "schema default";
    EXPECT_EQ(value("enemy_base.render_body.visible"), "true");
    // The parent is applied before the schema defaults. The bat sets just "current", so "max"
    // comes from enemy_base as 3; with the order reversed, the default 1 would fill the field
    // first and hide the parent's value.
    EXPECT_EQ(value("BAT.health.max"), "3") << "from the parent";
    EXPECT_EQ(value("bat.health.current"), "1");
    EXPECT_EQ(value("bat.render_body.sprite"), "generic") << "a component only the parent has";

    Ref<EntityTemplate> bat = _db->getObjectTemplate("Bat");
    EXPECT_EQ(bat->getCategory(), "enemies");
    // The two are health, from bat itself, and render_body, copied from the parent;
    // unknown_component has no schema and is left out.
    ASSERT_EQ(bat->countComponents(), 2) << "unknown components are skipped";
    // A template's own components come first and inherited ones follow, and the schema name keeps
    // the schema's capitals although the file wrote "render_body".
    EXPECT_EQ(bat->getComponentTemplates()[1]->getSchemaName(), "Render_Body");
    // Were the component shared, a value set on the bat would change enemy_base and every other
    // child of it.
    EXPECT_NE(bat->getComponentTemplate("render_body"),
              _db->getObjectTemplate("enemy_base")->getComponentTemplate("render_body"))
        << "a copy, not the parent's own";

    EXPECT_EQ(value("orphan.health.max"), "7");
    // The value 7 was read from the file, so the template can be found and queried, but "current"
    // was never filled from its default of 1 because that happens during the build.
    EXPECT_FALSE(
        _db->getObjectTemplate("orphan")->getComponentTemplate("health")->isFieldSet("current"))
        << "a template whose parent is missing is never built";

    Ref<ComponentTemplate> props =
        _db->getObjectTemplate("door")->getComponentTemplate("properties");
    EXPECT_EQ(props->getFieldValue("colour"), "red");
    EXPECT_EQ(props->getFieldValue("tags"), "") << "an array field gives an empty text";
    Ref<ComponentTemplate> path =
        _db->getObjectTemplate("door")->getComponentTemplate("path_follower");
    // The schema lists "points" as internal, so its group is kept whole as a raw object for the
    // component to interpret. The single child is the [*] group.
    auto points = cast<VaskGroup>(path->getRawField("points"));
    ASSERT_TRUE(points);
    EXPECT_EQ(points->CountChildren(), 1);
    EXPECT_FALSE(path->isFieldSet("other")) << "only internal groups are kept";

    // Building must be repeatable, since templates can be loaded in several rounds: a second pass
    // may neither add render_body to the bat again nor overwrite values already set.
    _db->buildTemplates();
    EXPECT_EQ(value("bat.health.current"), "1") << "building again changes nothing";
    EXPECT_EQ(bat->countComponents(), 2);
    // The list follows registration order and keeps each name's own capitals, and it includes
    // Orphan although that one was not built.
    EXPECT_EQ(_db->getObjectTemplateList(),
              (std::vector<std::string>{"enemy_base", "bat", "Orphan", "door"}));
    // Counts inherited components too: enemy_base declares render_body, and bat has it after the
    // build.
    EXPECT_EQ(_db->getTemplatesWithComponent("Render_Body").size(), 2u);
    EXPECT_EQ(failureOf([&] { (void)value("ghost.health.max"); }),
              "Could not find ObjectTemplate: ghost");
}

TEST_F(ContentDbTest, LegacyWalkBuildsTheSame)
{
    kxtest::writeTextFile(_dir / "t.vask", TEMPLATES);
    ContentDbLoader::LoadTemplateFromFile(_db.get(), _dir / "t.vask");
    // The empty name stands for the roots, so the walk starts at templates without a parent and
    // goes down to their children. LoadTemplateFromFile only registers, so without this call bat
    // would have neither value checked below.
    _db->LEGACY_buildChildTemplates("");
    EXPECT_EQ(value("bat.health.max"), "3");
    EXPECT_EQ(value("bat.render_body.visible"), "true");
}

TEST_F(ContentDbTest, ParentChainsThatLoopFail)
{
    Ref<ContentDb> loop = ContentDb::Create();
    loop->registerGameObjectTemplate(EntityTemplate::Create("a", "", "b"));
    loop->registerGameObjectTemplate(EntityTemplate::Create("b", "", "A"));
    // Names are compared without case, so "A" leads back to "a". The message shows the spelling of
    // the reference that closes the loop, here the parent written in "b".
    EXPECT_EQ(failureOf([&] { loop->buildTemplates(); }), "Template 'A' inherits from itself");

    Ref<ContentDb> self = ContentDb::Create();
    self->registerGameObjectTemplate(EntityTemplate::Create("x", "", "x"));
    EXPECT_EQ(failureOf([&] { self->buildTemplates(); }), "Template 'x' inherits from itself");

    // Two templates sharing a name, one specializing it: the walk from the
    // root would revisit the name without end.
    Ref<ContentDb> twins = ContentDb::Create();
    twins->registerGameObjectTemplate(EntityTemplate::Create("x", "", "X"));
    twins->registerGameObjectTemplate(EntityTemplate::Create("X", "", ""));
    // Starting from the root, the walk finds "X", then its child "x", whose name matches "X"
    // again, so it would be its own child. This walk names the child it meets a second time, while
    // buildTemplates below names the parent reference, hence the different capitals.
    EXPECT_EQ(failureOf([&] { twins->buildChildTemplates(""); }),
              "Template 'x' inherits from itself");
    EXPECT_EQ(failureOf([&] { twins->buildTemplates(); }), "Template 'X' inherits from itself");
}

// Registered deepest first, so that no template's parent is known when it
// is met: the depths are still found, and the first template past the limit
// in registration order is the one named.
TEST_F(ContentDbTest, ChainsPastTheDepthLimitFailNamingTheTemplate)
{
    // Makes t0 the root and each following template the child of the one before, with its source
    // line one above its index. Counting down registers the deepest first.
    const auto chain = [](int length) {
        Ref<ContentDb> db = ContentDb::Create();
        for (int i = length - 1; i >= 0; --i) {
            Ref<EntityTemplate> t = EntityTemplate::Create(
                "t" + intToText(i), "", i == 0 ? std::string() : "t" + intToText(i - 1));
            t->setSource("chain.vask", i + 1);
            db->registerGameObjectTemplate(t);
        }
        return db;
    };
    // A chain of exactly 4096 templates is still allowed, so this build must not throw.
    Ref<ContentDb> longest = chain(ContentDb::kMaxInheritanceDepth);
    longest->buildTemplates();
    // With 4098 templates, t0 to t4097, both t4096 and t4097 are past the limit. The latter was
    // registered first and is the one named; it stands 4098 deep and its source line is 4097 + 1 =
    // 4098.
    EXPECT_EQ(failureOf([&] { chain(ContentDb::kMaxInheritanceDepth + 2)->buildTemplates(); }),
              "Template 't4097' inherits through more than 4096 templates");
    EXPECT_EQ(_debug.back(), "In file chain.vask, line 4098, the template 't4097' stands 4098 "
                             "templates down its chain of parents (from the root 't0', file "
                             "chain.vask, line 1), more than the 4096 a chain may hold:");
}

TEST_F(ContentDbTest, ANamelessTemplateIsRefusedAndCannotLoopTheWalk)
{
    // Read: refused, naming the file and line.
    loadTemplates("nameless.vask", "[t:template, n:a] { }\n\n[t:template] { }\n");
    EXPECT_EQ(_db->getObjectTemplateList(), std::vector<std::string>{"a"});
    EXPECT_EQ(_debug.back(), "In file " + (_dir / "nameless.vask") +
                                 ", line 3: a template without a name (no \"n:\" in its "
                                 "identifier) is skipped");
    // Registered in code, it is built once, as a root, and the walk ends.
    Ref<ContentDb> db = ContentDb::Create();
    // An empty name equals the empty parent name that marks a root, so a walk by name alone would
    // find this template among its own children.
    db->registerGameObjectTemplate(EntityTemplate::Create("", "", ""));
    db->registerGameObjectTemplate(EntityTemplate::Create("root", "", ""));
    db->registerGameObjectTemplate(EntityTemplate::Create("child", "", "root"));
    // This one is reached through root and child, and looking up the children of its empty name
    // would lead back to all the roots. It shows that the walk ends even when the nameless
    // template is not a root itself.
    db->registerGameObjectTemplate(EntityTemplate::Create("", "", "child"));
    db->buildTemplates();
    db->LEGACY_buildChildTemplates("");
    // All four stay registered; the build neither drops nor duplicates the nameless ones.
    EXPECT_EQ(db->countObjectTemplates(), 4);
}

TEST_F(ContentDbTest, FailuresFirstSayWhereTheyStand)
{
    // A template file cut short loses the group it ends in: said where it is
    // read, and again when an entity names a template that was in it.
    loadTemplates("cut.vask", "[t:template, n:door] { }\n// the bat\n[t:template, n:bat] {\n");
    // The reported line is where the unfinished group begins, not where the file ends. The door
    // before it was complete and stays usable.
    const std::string cut = _dir / "cut.vask";
    EXPECT_EQ(_debug.back(), "In file " + cut +
                                 ", line 3: the file ends inside this group (a \"}\" is missing), "
                                 "so nothing from there on is read");
    kxtest::writeTextFile(_dir / "zone.vask",
                          "[t:entity, n:door_1] { specializes = door; }\n"
                          "  [t:entity, n:bat_1] {\n    specializes = bat;\n}\n");
    // One bad entity fails the whole file: door_1 on the first line is valid, yet no partial list
    // is returned.
    EXPECT_EQ(
        failureOf([&] { ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "zone.vask"); }),
        "Could not spawn entity from undefined template: bat");
    EXPECT_EQ(_debug.back(), "In file " + (_dir / "zone.vask") +
                                 ", line 2, the entity 'bat_1' specializes the template 'bat', but "
                                 "no template file read defines it; " +
                                 cut +
                                 " ends inside the group begun at line 3, which was not read:");
    kxtest::writeTextFile(_dir / "bare.vask", "\n[t:entity, n:g] { }");
    EXPECT_EQ(
        failureOf([&] { ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "bare.vask"); }),
        "Cannot create an entity without a valid parent type");
    EXPECT_EQ(_debug.back(), "In file " + (_dir / "bare.vask") +
                                 ", line 2, the entity 'g' names no template (\"specializes\" is "
                                 "missing or empty):");

    // Templates and instances keep the line their group begins on.
    kxtest::writeTextFile(_dir / "ok.vask", "\n\n[t:entity, n:door_2] { specializes = door; }");
    EXPECT_EQ(
        ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "ok.vask")[0]->describeSource(),
        "file " + (_dir / "ok.vask") + ", line 3");
    // The door keeps its position from the file it was read from, also after the build.
    EXPECT_EQ(_db->getObjectTemplate("door")->describeSource(), "file " + cut + ", line 1");

    // A loop in the parents names the template whose parent closes it.
    Ref<ContentDb> loops = ContentDb::Create();
    kxtest::writeTextFile(_dir / "loop.vask", "[t:template, n:p] { specializes = q; }\n"
                                              "[t:template, n:q] { specializes = p; }\n");
    loops->addTemplateDirectory(_dir / "loop.vask");
    loops->loadTemplates();
    EXPECT_EQ(failureOf([&] { loops->buildTemplates(); }), "Template 'p' inherits from itself");
    EXPECT_EQ(_debug.back(), "In file " + (_dir / "loop.vask") +
                                 ", line 2, the template 'q' specializes 'p', and that chain of "
                                 "parents leads back to itself:");

    // A FIFO is refused as a template path and inside a template directory,
    // never opened: it would wait for a writer for ever.
    _debug.clear();
    // Writing this file also creates the folder that the pipe is placed in, and it shows that a
    // refused neighbour does not stop the other files from being read.
    _dir.write("fifos/ok.vask", "[t:template, n:piped] { }");
    ASSERT_EQ(::mkfifo((_dir / "fifos/pipe.vask").c_str(), 0600), 0);
    Ref<ContentDb> piped = ContentDb::Create();
    // The pipe given as a path is neither a folder nor a template file, so it is tried as a ZIP
    // archive and yields no entries. Given through its folder, it is refused during the listing,
    // which is why the two messages differ.
    piped->addTemplateDirectory(_dir / "fifos/pipe.vask");
    piped->addTemplateDirectory(_dir / "fifos");
    piped->loadTemplates();
    EXPECT_EQ(piped->getObjectTemplateList(), std::vector<std::string>{"piped"});
    // The whole list is compared, not just its last line, so any extra or reordered message fails
    // here; that is why _debug was cleared above.
    EXPECT_EQ(
        _debug,
        (std::vector<std::string>{
            "Loading template: " + (_dir / "fifos/pipe.vask"),
            "Reading templates from " + (_dir / "fifos/pipe.vask") +
                ": it is neither a directory nor a template file, and no ZIP archive with entries "
                "opens at " +
                (_dir / "fifos/pipe.vask") + ", so no template is read from it",
            "No files in archive", "Loading template: " + (_dir / "fifos"),
            "Reading templates from " + (_dir / "fifos") +
                ": pipe.vask is not a regular file (a device, a pipe or a broken link), so it is "
                "not read"}));

    // A components file that is not there, or holds no schema.
    EXPECT_EQ(failureOf([&] { _db->addComponentsFile(_dir / "none.vask"); }),
              "Attempted to add invalid file '" + (_dir / "none.vask") + "'");
    // Only parts of the line are compared, because the text between them names the place the
    // search started from.
    EXPECT_NE(
        _debug.back().find("the components file " + (_dir / "none.vask") + " (looked for from "),
        std::string::npos);
    EXPECT_NE(_debug.back().find("): it is missing:"), std::string::npos) << _debug.back();
    kxtest::writeTextFile(_dir / "empty.vask", "");
    EXPECT_EQ(failureOf([&] { _db->addComponentsFile(_dir / "empty.vask"); }),
              "Attempted to add invalid file '" + (_dir / "empty.vask") + "'");
    EXPECT_NE(_debug.back().find("): it is empty:"), std::string::npos) << _debug.back();
    kxtest::writeTextFile(_dir / "comments.vask", "// schemas to come\n");
    // A file holding just a comment is not empty, so adding it succeeds. The lack of schemas is
    // noticed at loading and is reported without a failure.
    _db->addComponentsFile(_dir / "comments.vask");
    _db->loadComponentsFiles();
    EXPECT_EQ(_debug.back(), "Reading the components file " + (_dir / "comments.vask") +
                                 ": it holds no component schema (no \"[t:component, n:NAME]\" "
                                 "group), so no template gets any component");
}

// A template file that cannot be opened fails the load ("Couldn't load");
// one that opens but is empty, is not text or holds no template is skipped
// whole, said where it is read and named again by a later failure over a
// template it should have held. A components file among them is no such
// file.
TEST_F(ContentDbTest, TemplateFilesThatHoldNothingAreSkippedNamingTheFile)
{
    const std::string root = _dir / "content";
    const char pictureBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\r[t:template, n:hidden] { }";
    // The literal contains zero bytes, so its length has to be given: built from the pointer
    // alone, the string would end at the first of them and lose the template group behind it. One
    // is subtracted for the terminating zero.
    const std::string picture(pictureBytes, sizeof pictureBytes - 1);
    kxtest::TempDir scratch;
    // The prefixes a_ to e_ fix the reading order, and with it the order of the messages. The
    // usable door file comes last, to prove that the skipped ones before it do not end the
    // reading.
    scratch.write("content/a_empty.vask", "");
    scratch.write("content/b_picture.vask", picture);
    scratch.write("content/c_comments.vask", "// templates to come\n");
    scratch.write("content/d_components.vask", COMPONENTS);
    scratch.write("content/e_door.vask", "[t:template, n:door] { }");
    const std::string dir = scratch / "content";
    _db->addTemplateDirectory(dir);
    _db->loadTemplates();
    // The components file contributes "not_a_schema", its single template group; its schemas are
    // ignored here. The template "hidden" is absent because the file holding it was rejected as a
    // whole.
    EXPECT_EQ(_db->getObjectTemplateList(), (std::vector<std::string>{"not_a_schema", "door"}));
    std::vector<std::string> said;
    // Loading also reports the folder and other progress, so only the lines about skipped files
    // are picked out.
    for (const std::string& line : _debug)
        if (startsWith(line, "Reading the template file "))
            said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Reading the template file " + dir +
                            "/a_empty.vask: it is empty, so it is skipped",
                        "Reading the template file " + dir +
                            "/b_picture.vask: it is not text (it holds control bytes), so it is "
                            "skipped",
                        "Reading the template file " + dir +
                            "/c_comments.vask: it holds no template (no \"[t:template, "
                            "n:NAME]\" group), so it is skipped"}));
    kxtest::writeTextFile(_dir / "zone.vask", "[t:entity, n:h] { specializes = hidden; }");
    EXPECT_EQ(
        failureOf([&] { ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "zone.vask"); }),
        "Could not spawn entity from undefined template: hidden");
    // Any of the skipped files could have held the missing template, so all three are listed with
    // their reasons, in the order they were read.
    EXPECT_EQ(_debug.back(),
              "In file " + (_dir / "zone.vask") +
                  ", line 1, the entity 'h' specializes the template 'hidden', but no template "
                  "file read defines it; the template file " +
                  dir + "/a_empty.vask was skipped (it is empty); the template file " + dir +
                  "/b_picture.vask was skipped (it is not text (it holds control bytes)); the "
                  "template file " +
                  dir +
                  "/c_comments.vask was skipped (it holds no template (no \"[t:template, "
                  "n:NAME]\" group)):");

    // A file that will not open: a dangling link in place of one.
    ASSERT_EQ(::symlink((dir + "/gone").c_str(), (dir + "/f_link.vask").c_str()), 0);
    // A new database keeps the skipped files remembered by the first one out of this check.
    Ref<ContentDb> again = ContentDb::Create();
    again->addTemplateDirectory(dir + "/f_link.vask");
    EXPECT_EQ(failureOf([&] {
                  // Loading the link directly throws, in contrast to the files above, which opened
                  // but held nothing. The debug line tells a link without a target from a plain
                  // missing file.
                  ContentDbLoader::LoadTemplateFromFile(again.get(), dir + "/f_link.vask");
              }),
              "Couldn't load " + dir + "/f_link.vask");
    EXPECT_EQ(_debug.back(), "Reading the template file " + dir +
                                 "/f_link.vask: it is missing (a link to nothing):");
}

TEST_F(ContentDbTest, DirectoriesAreReadDepthFirstInNameOrder)
{
    std::string root = _dir / "content_db";
    ASSERT_TRUE(createDirectory(root));
    ASSERT_TRUE(createDirectory(root + "/b_sub"));
    kxtest::writeTextFile(root + "/a.vask", "[t:template, n:first] { doc = from a; }");
    kxtest::writeTextFile(root + "/b_sub/x.vask", "[t:template, n:second] { }");
    kxtest::writeTextFile(root + "/c.vask", "[t:template, n:first] { doc = from c; }");
    kxtest::writeTextFile(root + "/notes.txt", "[t:template, n:ignored] { }");
    // An archive lying inside a template folder is not opened, so "zipped" must not appear in the
    // list below.
    kxtest::writeZip(root + "/more.zip", {{"z.vask", "[t:template, n:zipped] { }"}});
    _db->addTemplateDirectory(root + "/");
    _db->loadTemplates();
    // The order is a.vask, then b_sub with x.vask, then c.vask: a folder is entered at its place
    // among the names, not after the files. The ".txt" file is ignored.
    EXPECT_EQ(_db->getObjectTemplateList(), (std::vector<std::string>{"first", "second", "first"}));
    // Both definitions stay registered, and the count of 3 below includes them; only the lookup by
    // name prefers the later one. Reading order therefore decides which definition is used.
    EXPECT_EQ(_db->getObjectTemplate("first")->getDescription(), "from c") << "the later one wins";
    EXPECT_EQ(std::count(_debug.begin(), _debug.end(),
                         "In file " + root +
                             "/c.vask, line 1, the template 'first' is defined "
                             "again: the one defined before (file " +
                             root +
                             "/a.vask, line 1) gives way to this one wherever the name is used"),
              1);
    EXPECT_EQ(_db->countObjectTemplates(), 3);
    // The slash at the end of the given path is removed, so paths built from it contain no double
    // slash.
    EXPECT_EQ(_debug.front(), "Loading template: " + root);
}

// A link back into the folders being read would have the walk read the
// same files until the system refuses the path; one leading elsewhere is
// read as a folder.
TEST_F(ContentDbTest, LinksIntoTheFoldersBeingReadAreSaidAndNotFollowed)
{
    const std::string root = _dir / "content_db";
    _dir.write("content_db/a.vask", "[t:template, n:a] { }");
    _dir.write("content_db/sub/b.vask", "[t:template, n:b] { }");
    _dir.write("shared/c.vask", "[t:template, n:c] { }");
    // Link targets count from the folder the link lies in. Thus "/sub/up" leads to the root
    // folder, "/sub/top" to the folder above it, which contains the root again, and "/sub/self" to
    // its own folder. Only "/shared" leads somewhere new.
    for (const auto& [link, to] : {std::pair{"/loop", "."},
                                   {"/sub/up", ".."},
                                   {"/sub/top", "../.."},
                                   {"/sub/self", "../sub"},
                                   {"/shared", "../shared"}})
        ASSERT_EQ(symlink(to, (root + link).c_str()), 0) << link;
    _db->addTemplateDirectory(root);
    _db->loadTemplates();
    // The linked folder is read at the place of its link name: "shared" sorts before "sub", so c
    // comes before b.
    EXPECT_EQ(_db->getObjectTemplateList(), (std::vector<std::string>{"a", "c", "b"}));
    std::vector<std::string> said;
    for (const std::string& line : _debug)
        if (line.find("a folder this reading is already inside") != std::string::npos)
            said.push_back(line.substr(0, line.find(" leads to ")));
    // Each line was cut before " leads to ", which leaves the folder and the link name and avoids
    // comparing real paths. The link "top" is refused although its target lies above the folder
    // given, since following it would enter that folder again.
    EXPECT_EQ(said, (std::vector<std::string>{"Reading templates from " + root + ": loop",
                                              "Reading templates from " + root + "/sub: self",
                                              "Reading templates from " + root + "/sub: top",
                                              "Reading templates from " + root + "/sub: up"}));
}

// Folders that all link to each other once had the walk read every path
// through them: each folder is read once, where it stands, and each link
// not followed is said once, naming it.
TEST_F(ContentDbTest, FoldersLinkingToEachOtherAreEachReadOnce)
{
    // Three first: the walk that read every path ends there in a moment.
    for (int folders : {3, 8, 20}) {
        SCOPED_TRACE(folders);
        const std::string root = _dir / ("linked_" + std::to_string(folders));
        for (int i = 0; i < folders; ++i)
            _dir.write("linked_" + std::to_string(folders) + "/f" + std::to_string(i) + "/t.vask",
                       "[t:template, n:t_" + std::to_string(i) + "] { }");
        for (int i = 0; i < folders; ++i) {
            for (int j = 0; j < folders; ++j) {
                if (i == j)
                    continue;
                const std::string link =
                    root + "/f" + std::to_string(i) + "/to_" + std::to_string(j);
                // The target is relative to the folder holding the link, so f0/to_1 points to
                // "../f1". With 20 folders this makes 20 * 19 = 380 links.
                ASSERT_EQ(symlink(("../f" + std::to_string(j)).c_str(), link.c_str()), 0);
            }
        }
        _debug.clear();
        Ref<ContentDb> db = ContentDb::Create();
        db->addTemplateDirectory(root);
        db->loadTemplates();
        ASSERT_EQ(db->countObjectTemplates(), folders) << "each file read once";
        std::set<std::string> said;
        for (const std::string& line : _debug) {
            if (line.find(", so it is not followed") != std::string::npos) {
                // The insertion fails for a line already in the set, so a link reported twice is
                // caught here, while the size check below catches one that was never reported.
                EXPECT_TRUE(said.insert(line).second) << line;
            }
        }
        EXPECT_EQ(said.size(), size_t(folders * (folders - 1))) << "a line for each link";
        // The set is sorted, so its first line is about f0 and to_1; a space sorts before a digit,
        // which keeps to_1 ahead of to_10. The folder f1 has not been read when f0 is, yet the
        // link gives way to it, because a folder is read at its own place in preference to a link.
        EXPECT_EQ(*said.begin(), "Reading templates from " + root + "/f0: to_1 leads to " +
                                     realPathOf(root + "/f1") +
                                     ", a folder this reading reads once, as " + root +
                                     "/f1, so it is not followed");
    }
}

// A folder outside the one read, which two links lead to, is read once, by
// the first; a link into the part of it already read is said, not followed.
TEST_F(ContentDbTest, AFolderOutsideIsReadOnceWhateverLinksLeadThere)
{
    const std::string root = _dir / "content_db";
    _dir.write("content_db/a.vask", "[t:template, n:a] { }");
    _dir.write("outside/o.vask", "[t:template, n:o] { }");
    _dir.write("outside/deep/d.vask", "[t:template, n:d] { }");
    ASSERT_TRUE(createDirectory(root + "/sub"));
    for (const auto& [link, to] : {std::pair{"/first", "../outside"},
                                   {"/second", "../outside"},
                                   {"/sub/deep", "../../outside/deep"}})
        ASSERT_EQ(symlink(to, (root + link).c_str()), 0) << link;
    _db->addTemplateDirectory(root);
    _db->loadTemplates();
    // The link "first" is entered right after a.vask. Within it "deep" sorts before "o.vask", so d
    // is listed before o.
    EXPECT_EQ(_db->getObjectTemplateList(), (std::vector<std::string>{"a", "d", "o"}));
    std::vector<std::string> said;
    for (const std::string& line : _debug)
        if (line.find(", so it is not followed") != std::string::npos)
            said.push_back(line);
    const std::string outside = realPathOf(_dir / "outside");
    // Each message gives the link's real target and then the path under which that folder is read.
    // The second shows that folders below a followed link count as well: outside/deep was already
    // reached as first/deep.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Reading templates from " + root + ": second leads to " + outside +
                            ", a folder this reading reads once, as " + root +
                            "/first, so it is not followed",
                        "Reading templates from " + root + "/sub: deep leads to " + outside +
                            "/deep, a folder this reading reads once, as " + root +
                            "/first/deep, so it is not followed"}));
}

TEST_F(ContentDbTest, RelativePathsAreTakenUnderTheCurrentDirectory)
{
    std::string before = currentDirectory();
    ASSERT_TRUE(createDirectory(_dir / "data"));
    ASSERT_TRUE(createDirectory(_dir / "data/content_db"));
    kxtest::writeTextFile(_dir / "data/content_db/t.vask", "[t:template, n:here] { }");
    ASSERT_TRUE(changeDirectory(_dir.path()));
    // Read back after the change instead of taken from _dir, since the system may report the
    // folder with its links resolved, and the message is built from that form.
    std::string here = currentDirectory();
    _db->addTemplateDirectory("data/content_db/");
    _db->loadTemplates();
    // The current directory belongs to the whole process, so it is restored before the checks; the
    // tests that follow would otherwise run from this temporary folder.
    ASSERT_TRUE(changeDirectory(before));
    EXPECT_TRUE(_db->getObjectTemplate("here"));
    EXPECT_EQ(_debug.front(), "Loading template: " + here + "/data/content_db");
}

TEST_F(ContentDbTest, ArchivesOfTemplates)
{
    kxtest::writeZip(_dir / "content.zip",
                     {{"templates/", ""},
                      {"templates/a.vask", "[t:template, n:in_templates] { }"},
                      {"templates/readme.txt", "[t:template, n:not_vask] { }"},
                      {"other/b.vask", "[t:template, n:elsewhere] { }"}});
    // A template path that names a ZIP file, whatever its name.
    std::string single = _dir / "single.dat";
    // A byte copy of the archive under another ending: the file has to be recognised as a ZIP by
    // its content.
    kxtest::writeTextFile(single, kxtest::readTextFile(_dir / "content.zip"));
    _db->addTemplateDirectory(single);
    _db->loadTemplates();
    // Without a prefix all folders of the archive are read, but the ".txt" entry and the folder
    // entry give nothing.
    EXPECT_EQ(_db->getObjectTemplateList(),
              (std::vector<std::string>{"in_templates", "elsewhere"}));
    EXPECT_NE(std::find(_debug.begin(), _debug.end(), " :: templates/a.vask"), _debug.end());

    Ref<ContentDb> prefixed = ContentDb::Create();
    // The URL is made of "zip::", an optional password before "@", the archive path, and after
    // "://" the prefix that entries must start with. The entry under "other/" is therefore left
    // out.
    prefixed->addTemplateArchive("zip::secret@" + (_dir / "content.zip") + "://templates/");
    _debug.clear();
    prefixed->loadTemplates();
    EXPECT_EQ(prefixed->getObjectTemplateList(), std::vector<std::string>{"in_templates"});
    ASSERT_FALSE(_debug.empty());
    EXPECT_EQ(_debug.front(),
              "Loading template: zip::***@" + (_dir / "content.zip") + "://templates/");
    // The password is replaced by "***" in the first line, and this loop makes sure that no later
    // message about an entry or file shows it either.
    for (const std::string& line : _debug)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    Ref<ContentDb> all = ContentDb::Create();
    // After "://" one more slash remains as the prefix. Entry names do not start with a slash, so
    // taken literally it would match nothing; it has to mean the whole archive.
    all->addTemplateArchive("zip::" + (_dir / "content.zip") + ":///");
    all->loadTemplates();
    EXPECT_EQ(all->countObjectTemplates(), 2) << "the prefix / reads every entry";

    kxtest::writeZip(_dir / "empty.zip", {});
    for (const char* name : {"empty.zip", "missing.zip"}) {
        _debug.clear();
        // An archive without entries and one that does not exist end alike, with a message and no
        // exception. The add call returns the database, which allows the chained load.
        ContentDb::Create()->addTemplateArchive(_dir / name)->loadTemplates();
        EXPECT_EQ(_debug.back(), "No files in archive") << name;
    }
}

TEST_F(ContentDbTest, TinyTemplateFilesAreText)
{
    kxtest::writeTextFile(_dir / "empty.vask", "");
    // The letter P is also the first byte of a ZIP signature. A file this short has to be handled
    // without the bytes that would follow, and taken as text.
    kxtest::writeTextFile(_dir / "one.vask", "P");
    _db->addTemplateDirectory(_dir / "empty.vask")->addTemplateDirectory(_dir / "one.vask");
    // failureOf gives this text when nothing was thrown, so the line checks that both files load
    // without an exception.
    EXPECT_EQ(failureOf([&] { _db->loadTemplates(); }), "(no failure)");
    EXPECT_EQ(_db->countObjectTemplates(), 0);
}

TEST_F(ContentDbTest, EntityInstances)
{
    loadTemplates("templates.vask", TEMPLATES);
    kxtest::writeTextFile(_dir / "zone.vask", R"(
        [t:entity, n:door_1] { specializes = door; [properties] { is_locked = 1; } }
        [t:entity, n:bat_1] { specializes = Bat; [path_follower] { speed = 5; } }
        [t:other, n:skipped] { specializes = ghost; }
    )");
    std::vector<Ref<EntityTemplate>> instances =
        ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "zone.vask");
    // The third group has another type and is passed over before its parent is looked up;
    // otherwise the undefined "ghost" would fail the whole file.
    ASSERT_EQ(instances.size(), 2u);
    Ref<EntityTemplate> door = instances[0];
    EXPECT_EQ(door->getName(), "door_1");
    EXPECT_EQ(door->getParentTemplate(), "door");
    EXPECT_EQ(door->getCategory(), "doors");
    EXPECT_EQ(door->getTemplateString("properties.is_locked"), "1");
    // The instance starts as a copy of the built door and then applies its own values: is_locked
    // becomes 1, while colour stays red and the category stays "doors".
    EXPECT_EQ(door->getTemplateString("properties.colour"), "red");
    EXPECT_EQ(value("door.properties.is_locked"), "0") << "the template is unchanged";
    EXPECT_FALSE(_db->getObjectTemplate("door_1")) << "instances are not registered";

    Ref<EntityTemplate> bat = instances[1];
    // The parent name is kept as the zone file wrote it, so code comparing it with a template name
    // has to ignore case.
    EXPECT_EQ(bat->getParentTemplate(), "Bat");
    Ref<ComponentTemplate> added = bat->getComponentTemplate("path_follower");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getFieldValue("speed"), "5");
    // The template bat has no path_follower, so the component consists of just what the zone file
    // sets. Schema defaults are filled in while templates are built, and instances do not go
    // through that step.
    EXPECT_EQ(added->countFields(), 1) << "no schema defaults for an added component";
    EXPECT_EQ(bat->getTemplateString("health.max"), "3");

    kxtest::writeTextFile(_dir / "nothing.vask", "[t:template, n:x] { }");
    // A readable file without entity groups gives an empty list, and so does a path with an ending
    // that is not a template file's. Callers therefore cannot tell the two cases apart by the
    // result.
    EXPECT_TRUE(ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "nothing.vask").empty());
    EXPECT_TRUE(ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "zone.txt").empty());
}

TEST_F(ContentDbTest, EntityInstanceErrors)
{
    loadTemplates("templates.vask", TEMPLATES);
    kxtest::writeTextFile(_dir / "ghost.vask", "[t:entity, n:g] { specializes = ghost; }");
    kxtest::writeTextFile(_dir / "bare.vask", "[t:entity, n:g] { }");
    EXPECT_EQ(
        failureOf([&] { ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "ghost.vask"); }),
        "Could not spawn entity from undefined template: ghost");
    EXPECT_EQ(
        failureOf([&] { ContentDbLoader::loadEntityTemplates(_db.get(), _dir / "bare.vask"); }),
        "Cannot create an entity without a valid parent type");
}

TEST_F(ContentDbTest, ReaderErrors)
{
    VaskContentDbSerializer reader;
    // The database is checked before the path: "x.vask" does not exist either, yet the message is
    // about the database.
    EXPECT_EQ(failureOf([&] { reader.Load(nullptr, box("x.vask")); }),
              "Attempted to load an invalid database");
    EXPECT_EQ(failureOf([&] { reader.loadEntities(nullptr, box("x.vask")); }),
              "Attempted to load an invalid database");
    EXPECT_EQ(failureOf([&] { reader.Load(_db.get(), box(_dir / "missing.vask")); }),
              "Couldn't load " + (_dir / "missing.vask"));
    EXPECT_EQ(failureOf([&] {
                  // The password is masked in exception texts as well as in debug lines.
                  reader.Load(_db.get(), box("zip::pw@" + (_dir / "a.zip") + "://b.vask"));
              }),
              "Couldn't load zip::***@" + (_dir / "a.zip") + "://b.vask");
    EXPECT_EQ(failureOf([&] { reader.Save(_db.get(), "x"); }), "Not yet implemented!");
    EXPECT_EQ(failureOf([&] { _db->registerComponentTemplate(nullptr); }), "Whoops!");
    EXPECT_TRUE(reader.CanLoad("a/b.vask"));
    // The ending is compared with its case and only at the end of the path, unlike template and
    // schema names, where case is ignored.
    EXPECT_FALSE(reader.CanLoad("a/b.VASK"));
    EXPECT_FALSE(reader.CanLoad("a.vask/b"));
    // Registering a null template or schema is ignored and returns 0, whereas
    // registerComponentTemplate above throws on null. A schema that is accepted returns 1.
    EXPECT_EQ(_db->registerGameObjectTemplate(nullptr), 0);
    EXPECT_EQ(_db->registerComponentSchema(nullptr), 0);
    EXPECT_EQ(_db->registerComponentSchema(ComponentSchema::Create("extra", "")), 1);
    EXPECT_TRUE(_db->getComponentSchema("EXTRA"));
}

// A group naming no schema and a field or group its schema lacks are read
// by nothing: each is said with the place, the template or entity and the
// nearest known name, once however often its file is read, and loading
// goes on without it. A schema that declares no field takes any.
TEST_F(ContentDbTest, NamesNothingReadsAreSaidOnceWithTheClosestKnownName)
{
    const char* const components = R"(
[t:component, n:render_body] { [sprite_name] { } [x_pos] { } [frame] { } }
[t:component, n:path_follower] { internal* = points; [loop_movement] { } }
[t:component, n:properties] { }
)";
    kxtest::writeTextFile(_dir / "schemas.vask", components);
    Ref<ContentDb> db = ContentDb::Create();
    db->addComponentsFile(_dir / "schemas.vask");
    db->loadComponentsFiles();
    // Each line of this text holds one kind of slip, and the expected messages refer to these line
    // numbers; inserting a line here shifts them.
    kxtest::writeTextFile(_dir / "typos.vask", "[t:template, n:hero] {\n"
                                               "    [render_bdoy] { sprite_name = a; }\n"
                                               "    [render_body] { sprite_nmae = a; x_pos = 1; "
                                               "Frame = 2; qq = 3; }\n"
                                               "    [path_follower] { [pionts] { } [points] { } }\n"
                                               "    [properties] { anything = 1; }\n"
                                               "    [zzz] { }\n"
                                               "}\n");
    _debug.clear();
    db->addTemplateDirectory(_dir / "typos.vask");
    db->loadTemplates();
    db->buildTemplates();
    const std::string at = "In file " + (_dir / "typos.vask") + ", line ";
    const std::string hero = ", the template 'hero': ";
    // Unknown fields of one component are reported in byte order, not file order, so "Frame"
    // precedes "qq" and "sprite_nmae". Field names keep their case: "Frame" is unknown although it
    // differs from "frame" by nothing else. Internal names count as known, which is how "pionts"
    // finds "points", and "qq" and "zzz" are too far from everything to get a suggestion.
    const std::vector<std::string> said = {
        at + "2" + hero +
            "the group [render_bdoy] names no component schema (the closest is "
            "render_body), so it is skipped",
        at + "3" + hero +
            "the component render_body has no field Frame (the closest is frame), "
            "so its value is not used",
        at + "3" + hero + "the component render_body has no field qq, so its value is not used",
        at + "3" + hero +
            "the component render_body has no field sprite_nmae (the closest is "
            "sprite_name), so its value is not used",
        at + "4" + hero +
            "the component path_follower has no field [pionts] (the closest is "
            "points), so the group is not used",
        at + "6" + hero + "the group [zzz] names no component schema, so it is skipped"};
    std::vector<std::string> problems;
    for (const std::string& line : _debug)
        if (line.rfind("In file", 0) == 0)
            problems.push_back(line);
    // Comparing the full list also shows that building repeats none of the messages given while
    // loading, and that "anything" passes, since the properties schema declares no fields.
    EXPECT_EQ(problems, said);
    Ref<EntityTemplate> t = db->getObjectTemplate("hero");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getTemplateString("render_body.x_pos"), "1") << "loading goes on";
    EXPECT_FALSE(t->hasComponentTemplate("render_bdoy"));

    // An instance file, read again at each visit of its zone, says its own once.
    kxtest::writeTextFile(_dir / "zone.vask", "[t:entity, n:hero_1] {\n specializes = hero;\n"
                                              " [render_body] { xpos = 5; }\n}\n");
    // The list is cleared for each visit, so the expected count is 1 and then 0: what was already
    // said is remembered between the two reads. The line number 3 is that of the component group,
    // not of the entity.
    for (int visit = 0; visit < 2; ++visit) {
        _debug.clear();
        ContentDbLoader::loadEntityTemplates(db.get(), _dir / "zone.vask");
        const std::string line = "In file " + (_dir / "zone.vask") +
                                 ", line 3, the entity 'hero_1': the component render_body has "
                                 "no field xpos (the closest is x_pos), so its value is not used";
        EXPECT_EQ(std::count(_debug.begin(), _debug.end(), line), visit == 0 ? 1 : 0) << visit;
    }
}
