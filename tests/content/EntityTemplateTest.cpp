/*
 * Checks the template data on its own, without a world: schemas describe the fields of a
 * component, component templates hold values for them, and entity templates collect component
 * templates under a name and a parent's name. Values pass from schema to template and from
 * template to template, filling only what is unset. The tests pin down where case matters, what is
 * shared and what is copied, and which lookups throw and which return something empty.
 */
#include "content/EntityTemplate.h"
#include "content/ComponentTemplate.h"
#include "content/VaskGroup.h"
#include "platform/Exception.h"
#include "support/Failure.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vt;

namespace {

Ref<ComponentField> makeField(const std::string& name, const std::string& type,
                              const std::string& dflt)
{
    Ref<ComponentField> f(new ComponentField());
    f->setName(name)->setDataType(type)->setDefaultValue(dflt)->setDescription("doc of " + name);
    return f;
}

// Both defaults are "3", so tests set other values to tell a set field from a default one.
Ref<ComponentSchema> healthSchema()
{
    Ref<ComponentSchema> schema = ComponentSchema::Create("health", "Hit points");
    schema->addField(makeField("max", "int", "3"));
    schema->addField(makeField("current", "int", "3"));
    return schema;
}

using kxtest::failureOf;

} // namespace

TEST(ComponentSchema, FieldsRequirementsAndInternals)
{
    Ref<ComponentSchema> schema = healthSchema();
    // "Max" and "max" share one lower-case key, so the later field replaces the earlier in lookups
    // while the list grows to 3.
    schema->addField(makeField("Max", "float", "9"));
    EXPECT_EQ(schema->countFields(), 3) << "both stay in the list";
    EXPECT_EQ(schema->getField("max")->getType(), "float") << "the later one is recorded";
    EXPECT_FALSE(schema->getField("Max")) << "recorded in lower case, looked up as given";
    EXPECT_TRUE(schema->hasProperty("MAX"));
    EXPECT_EQ(schema->getFieldType("current"), "int");
    // `getFieldType` throws for a name it can't find, where `getField` returns null.
    EXPECT_EQ(failureOf([&] { (void)schema->getFieldType("Max"); }), "Field \"Max\" not found");
    schema->addField(nullptr);
    EXPECT_EQ(schema->countFields(), 3);

    schema->_addRequirement("Render_Body");
    // Requirements are put in lower case and kept once; internals, below, keep their case and
    // their duplicates.
    schema->_addRequirement("render_body");
    EXPECT_EQ(schema->_requires, std::vector<std::string>{"render_body"});
    EXPECT_TRUE(schema->hasRequirement("RENDER_BODY"));

    schema->_addInternal("Points");
    schema->_addInternal("Points");
    EXPECT_EQ(schema->getInternals().size(), 2u);
    EXPECT_TRUE(schema->_hasInternal("Points"));
    EXPECT_FALSE(schema->_hasInternal("points"));
    EXPECT_EQ(schema->_dump(), "Internals { \tPoints, \tPoints, }");

    Ref<ComponentField> f = makeField("x", "int", "0");
    EXPECT_EQ(f->_protectionLevel, ComponentField::PROTECTION_PRIVATE);
    f->setProtectionLevel("Public");
    EXPECT_EQ(f->_protectionLevel, ComponentField::PROTECTION_PUBLIC);
    // An unknown word leaves the level as it was, here public. Known words are taken in any case.
    f->setProtectionLevel("secret");
    EXPECT_EQ(f->_protectionLevel, ComponentField::PROTECTION_PUBLIC);
    f->setProtectionLevel("PROTECTED");
    EXPECT_EQ(f->_protectionLevel, ComponentField::PROTECTION_PROTECTED);
}

TEST(ComponentTemplate, DefaultsFromTheSchemaFillOnlyWhatIsUnset)
{
    Ref<ComponentTemplate> full = ComponentTemplate::CreateFromSchema(healthSchema());
    EXPECT_EQ(full->getFieldValue("max"), "3");
    EXPECT_EQ(full->getFieldValue("current"), "3");
    EXPECT_EQ(full->countFields(), 2);

    // `Create` leaves the fields unset, while `CreateFromSchema` fills in the defaults at once.
    Ref<ComponentTemplate> t = ComponentTemplate::Create(healthSchema());
    t->_setFieldValue("max", "5");
    // Returns how many fields it filled: "max" is already set, so only "current" counts.
    EXPECT_EQ(t->CopyFromSchema(t->getSchema().get()), 1);
    EXPECT_EQ(t->getFieldValue("max"), "5");
    EXPECT_EQ(t->getFieldValue("current"), "3");
    EXPECT_EQ(t->countFields(), 2);
    EXPECT_EQ(t->CopyFromSchema(nullptr), 0);
    EXPECT_EQ(t->CopyFromSchema(ComponentSchema::Create("empty", "").get()), 0);
    EXPECT_EQ(t->getSchemaName(), "health");

    t->_setFieldValue("max", "6");
    // The count goes up with each set, so it can exceed the number of distinct fields: the dump
    // below lists two. Don't use it as a size.
    EXPECT_EQ(t->countFields(), 3) << "a replaced value counts again";
    EXPECT_EQ(t->_dump(), "ComponentTemplate[health] {\n\tcurrent => 3\n\tmax => 6\n}");
}

TEST(ComponentTemplate, InternalGroupsAreSharedWhenCopied)
{
    Ref<ComponentSchema> schema = ComponentSchema::Create("Path_Follower", "");
    schema->_addInternal("points");
    Ref<VaskGroup> points(new VaskGroup());
    points->SetIdentifier("points");
    Ref<ComponentTemplate> parent = ComponentTemplate::Create(schema);
    parent->_setFieldValueObject("points", points);
    parent->_setFieldValue("speed", "2");
    // A group has no text form here, so the text getter gives "" and the group must be fetched
    // with `getRawField`.
    EXPECT_EQ(parent->getFieldValue("points"), "");
    EXPECT_EQ(parent->getRawField("points"), points);
    EXPECT_FALSE(parent->getRawField("missing"));
    EXPECT_EQ(parent->getSchemaIdentifier(), "path_follower");

    Ref<ComponentTemplate> child = ComponentTemplate::Create(schema);
    child->_setFieldValue("speed", "4");
    // The result is 0 although "points" was taken over: "speed" was already set, and the shared
    // group isn't part of the returned number. It does show in `countFields()`, which becomes 2.
    EXPECT_EQ(child->CopyFromTemplate(parent.get()), 0);
    EXPECT_EQ(child->getRawField("points"), points) << "the same group object";
    EXPECT_EQ(child->getFieldValue("speed"), "4");
    EXPECT_EQ(child->countFields(), 2);
    child->CopyFromTemplate(nullptr);
    child->CopyFromTemplate(ComponentTemplate::Create(schema).get());
    EXPECT_EQ(child->countFields(), 2);

    // The copy has its own texts but shares the groups and the schema, so a change inside a shared
    // group would be seen through both templates.
    Ref<ComponentTemplate> copy = parent->Copy();
    copy->_setFieldValue("speed", "9");
    EXPECT_EQ(parent->getFieldValue("speed"), "2");
    EXPECT_EQ(copy->getRawField("points"), points);
    EXPECT_EQ(copy->getSchema(), schema);
}

TEST(EntityTemplate, LooksComponentsUpWithoutRegardToCase)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("Bat", "A bat", "enemy_base");
    Ref<ComponentTemplate> body =
        ComponentTemplate::Create(ComponentSchema::Create("Render_Body", ""));
    t->addComponentTemplate(body);
    t->addComponentTemplate(ComponentTemplate::CreateFromSchema(healthSchema()));
    EXPECT_EQ(t->getComponentTemplate("render_body"), body);
    EXPECT_TRUE(t->getComponentTemplate("HEALTH"));
    EXPECT_FALSE(t->getComponentTemplate(""));
    EXPECT_TRUE(t->hasComponentTemplate("Health"));
    EXPECT_EQ(t->countComponents(), 2);
    // The path is split at the dot into component and field. An unknown field gives "", an unknown
    // component throws.
    EXPECT_EQ(t->getTemplateString("health.max"), "3");
    EXPECT_EQ(t->getTemplateString("health.none"), "");
    EXPECT_EQ(failureOf([&] { (void)t->getTemplateString("sprite.max"); }),
              "Could not find ComponentTemplate \"sprite\"");
    // Without a dot the component part is empty, so the message names "" and not "health".
    EXPECT_EQ(failureOf([&] { (void)t->getTemplateString("health"); }),
              "Could not find ComponentTemplate \"\"");
    EXPECT_EQ(t->getIdentifier(), "bat");
    EXPECT_TRUE(t->inherits("Enemy_Base"));
    // Compares with the parent's name, so "" is true only for a template without a parent, as on
    // the next line.
    EXPECT_FALSE(t->inherits(""));
    EXPECT_TRUE(EntityTemplate::Create("root", "", "")->inherits(""));
}

TEST(EntityTemplate, CloneIsIndependent)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("bat", "A bat", "enemy_base");
    t->setCategory("enemies");
    t->_tags.push_back("flying");
    t->addComponentTemplate(ComponentTemplate::CreateFromSchema(healthSchema()));
    Ref<EntityTemplate> c = t->clone();
    // The clone must own its component templates, or this write would change the original's "max"
    // too.
    c->getComponentTemplate("health")->_setFieldValue("max", "99");
    EXPECT_EQ(t->getTemplateString("health.max"), "3");
    EXPECT_EQ(c->getTemplateString("health.max"), "99");
    EXPECT_EQ(c->getName(), "bat");
    EXPECT_EQ(c->getDescription(), "A bat");
    EXPECT_EQ(c->getParentTemplate(), "enemy_base");
    EXPECT_EQ(c->getCategory(), "enemies");
    EXPECT_EQ(c->_tags, t->_tags);
    EXPECT_NE(c->getComponentTemplates()[0], t->getComponentTemplates()[0]);
}

TEST(EntityTemplate, DumpWritesTheTextToAFile)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("bat", "A bat", "");
    Ref<ComponentTemplate> h = ComponentTemplate::Create(healthSchema());
    h->_setFieldValue("max", "3");
    t->addComponentTemplate(h);
    // "current" is missing from the text because `Create` took no defaults and only "max" was set.
    const std::string text = "EntityTemplate[bat] {\n\tdoc\t= A bat\n\t[health] { \n"
                             "\t\tmax\t\t\t = 3\n\t}\n}";
    // An empty path returns the text without a file; with a path the same text is both returned
    // and written.
    EXPECT_EQ(t->_dump(""), text);
    kxtest::TempDir dir;
    EXPECT_EQ(t->_dump(dir / "bat_dump.txt"), text);
    EXPECT_EQ(kxtest::readTextFile(dir / "bat_dump.txt"), text);
}
