// FieldLimits: every limited field's value as the file wrote it, against
// its range; paths and texts.

#include "components/FieldLimits.h"
#include "content/ComponentSchema.h"
#include "content/VaskGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vt;
using namespace kestrix::limits;

namespace {

/// A template as a loader leaves it: read from a file, its components
/// holding the given field values.
Ref<EntityTemplate> templateOf(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
        components)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("bat_base", "", "");
    t->setSource("data/content_db/combat.vask", 12);
    for (const auto& [name, fields] : components) {
        // The schema lists no fields, so the checks work from the text stored in the template and
        // not from declared types.
        Ref<ComponentTemplate> c = ComponentTemplate::Create(ComponentSchema::Create(name, ""));
        for (const auto& [field, value] : fields)
            c->_setFieldValue(field, value);
        t->addComponentTemplate(c);
    }
    return t;
}

// Checks a template with one component under test and returns every problem found. The player flag
// adds an empty player component beside it, which lowers the upper limit for health from 1000000
// to 36.
std::vector<std::string> problemsOf(const std::string& component, const std::string& field,
                                    const std::string& value, bool player = false)
{
    // Health needs both of its fields: the other one is given a good value.
    std::vector<std::pair<std::string, std::string>> fields;
    // A health field left out counts as 0, which is below the minimum of 1 and would add a second
    // problem to the expected one.
    if (component == "health")
        fields = {{"max_health", "6"}, {"current_health", "6"}};
    // Appended after the good values, so for health the field under test is set twice and the
    // later value has to win.
    fields.push_back({field, value});
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> parts = {
        {component, fields}};
    if (player)
        parts.push_back({"player", {}});
    return checkFieldLimits(*templateOf(parts));
}

TEST(FieldLimits, EachValueAsWrittenAgainstItsRange)
{
    const std::string at = "file data/content_db/combat.vask, line 12: template \"bat_base\": ";
    // Messages repeat the value as the file wrote it, so 1e39 is shown as text although no float
    // can hold it. Both ends of a range are allowed: 36 passes for a player, and so does $24,
    // which is 2 * 16 + 4 = 36. Text that is only partly a number, such as 6abc, is refused as a
    // whole, while blanks around a number are accepted. An empty value counts as 0, so it passes
    // for x_pos, whose range includes 0.
    const struct
    {
        const char* component;
        const char* field;
        const char* value;
        bool player;
        const char* problem; // "" when allowed
    } cases[] = {
        {"health", "max_health", "2000000000", true,
         "health.max_health = 2000000000 is out of range (1 to 36)"},
        {"health", "max_health", "36", true, ""},
        {"health", "max_health", "$24", true, ""}, // the platform's hexadecimal
        {"health", "max_health", "100", false, ""},
        {"health", "max_health", "2000000000", false,
         "health.max_health = 2000000000 is out of range (1 to 1000000)"},
        {"health", "current_health", "-3", true,
         "health.current_health = -3 is out of range (1 to 36)"},
        {"health", "current_health", "0", false,
         "health.current_health = 0 is out of range (1 to 1000000)"},
        {"health", "current_health", "lots", true,
         "health.current_health = lots is not a number (1 to 36)"},
        {"health", "max_health", "6.5", true,
         "health.max_health = 6.5 is not a whole number (1 to 36)"},
        {"health", "max_health", "6abc", true,
         "health.max_health = 6abc is not a number (1 to 36)"},
        {"particle_generator", "max_particles", "1000000", false,
         "particle_generator.max_particles = 1000000 is out of range (0 to 2000)"},
        {"particle_generator", "min_particles", "2000", false, ""},
        {"projectile_launcher", "interval", "0", false,
         "projectile_launcher.interval = 0 is out of range (1 to 3600000)"},
        {"projectile_launcher", "interval", "-2500", false,
         "projectile_launcher.interval = -2500 is out of range (1 to 3600000)"},
        {"projectile_launcher", "interval", "2500", false, ""},
        {"projectile", "lifespan", "-1", false, ""}, // unlimited
        {"projectile", "lifespan", "-2", false,
         "projectile.lifespan = -2 is out of range (-1 to 3600000)"},
        {"zone", "x_pos", "99999999999", false,
         "zone.x_pos = 99999999999 is out of range (0 to 16776960)"},
        {"zone", "width", "-5", false, "zone.width = -5 is out of range (0 to 16776960)"},
        {"render_body", "x_pos", "1e30", false,
         "render_body.x_pos = 1e30 is out of range (-16776960 to 16776960)"},
        {"render_body", "x_pos", "1e39", false, // past a float
         "render_body.x_pos = 1e39 is out of range (-16776960 to 16776960)"},
        {"render_body", "x_pos", "  -32.5 ", false, ""},
        {"render_body", "x_pos", "", false, ""}, // the factory's 0
        {"render_body", "rotation_speed", "720", false,
         "render_body.rotation_speed = 720 is out of range (-360 to 360)"},
        {"collidable_body", "width", "-16", false,
         "collidable_body.width = -16 is out of range (0 to 16776960)"},
    };
    for (const auto& c : cases) {
        // An allowed value expects an empty list. Since whole lists are compared, an extra report
        // about some other field fails the case too.
        std::vector<std::string> expected;
        if (*c.problem)
            expected.push_back(at + c.problem);
        EXPECT_EQ(problemsOf(c.component, c.field, c.value, c.player), expected)
            << c.component << "." << c.field << " = " << c.value;
    }
}

TEST(FieldLimits, APathNeedsOneToManyPointsOfBoundedSteps)
{
    // Builds a path of count points that share one x_speed and checks it. x_distance is a fixed
    // 32, within its range, so only the count or the speed can cause a problem.
    auto pathOf = [](int count, const std::string& xSpeed) {
        Ref<VaskGroup> points = VaskGroup::make(nullptr);
        for (int i = 0; i < count; ++i) {
            Ref<VaskGroup> point = VaskGroup::make(nullptr);
            // Only the first point has a name of its own, which the speed message quotes. The
            // others are all called "p", so the count has to include points with equal names.
            point->SetIdentifier(i == 0 ? "left" : "p");
            point->AddField("x_speed", xSpeed, false);
            point->AddField("x_distance", "32", false);
            points->AddChild(point);
        }
        Ref<EntityTemplate> t = templateOf({{"path_follower", {}}});
        // The points are a group, not text, so they are stored as an object; this is the raw field
        // a PathFollowerComponent is given as its points.
        t->getComponentTemplate("path_follower")->_setFieldValueObject("points", points);
        return checkFieldLimits(*t);
    };
    const std::string at = "file data/content_db/combat.vask, line 12: template \"bat_base\": ";
    EXPECT_EQ(pathOf(0, "1"),
              std::vector<std::string>{at + "path_follower.points has 0 points (1 to 1024)"});
    // A path without any group is reported just like one with an empty group.
    EXPECT_EQ(checkFieldLimits(*templateOf({{"path_follower", {}}})),
              std::vector<std::string>{at + "path_follower.points has 0 points (1 to 1024)"})
        << "no points group at all";
    EXPECT_TRUE(pathOf(1, "-0.25").empty());
    // 1024 points are still allowed and 1025, checked next, are one too many, which pins the limit
    // from both sides.
    EXPECT_TRUE(pathOf(kMaxPathPoints, "1").empty());
    EXPECT_EQ(pathOf(kMaxPathPoints + 1, "1"),
              std::vector<std::string>{at + "path_follower.points has 1025 points (1 to 1024)"});
    // The message spells out the route to the value: component, points group, the point's own
    // name, then the field.
    EXPECT_EQ(pathOf(1, "1e30"),
              std::vector<std::string>{at + "path_follower.points.left.x_speed = 1e30 is out of "
                                            "range (-16776960 to 16776960)"});
}

TEST(FieldLimits, TextsAreBoundedButScriptsAreNot)
{
    // One character over the limit: 4096 + 1 = 4097, the length the messages report.
    const std::string longText(kMaxTextLength + 1, 'a');
    // The same text goes into three components, but only two problems are expected, in the order
    // the components were added. The script is exempt from the limit, and the step of 0 passes
    // without a report.
    Ref<EntityTemplate> t = templateOf({{"properties", {{"text", longText}, {"step", "0"}}},
                                        {"render_body", {{"sprite_name", longText}}},
                                        {"scriptable", {{"script", longText}}}});
    EXPECT_EQ(checkFieldLimits(*t),
              (std::vector<std::string>{
                  "file data/content_db/combat.vask, line 12: template \"bat_base\": "
                  "properties.text is 4097 characters long (at most 4096)",
                  "file data/content_db/combat.vask, line 12: template \"bat_base\": "
                  "render_body.sprite_name is 4097 characters long (at most 4096)"}));
    // Exactly 4096 characters are still allowed.
    EXPECT_TRUE(checkFieldLimits(
                    *templateOf({{"properties", {{"text", std::string(kMaxTextLength, 'a')}}}}))
                    .empty());
}

TEST(FieldLimits, ATemplateNotReadFromAFileIsNamedAlone)
{
    // setSource is not called, so the message has no file and line prefix and starts with the
    // template's name.
    Ref<EntityTemplate> t = EntityTemplate::Create("made_here", "", "");
    Ref<ComponentTemplate> c = ComponentTemplate::Create(ComponentSchema::Create("health", ""));
    // Only max_health is given, so two problems follow: -1 is below 1, and the absent
    // current_health, shown as "", counts as 0 and is below 1 too. Without a player component the
    // upper limit is 1000000.
    c->_setFieldValue("max_health", "-1");
    t->addComponentTemplate(c);
    EXPECT_EQ(checkFieldLimits(*t),
              (std::vector<std::string>{
                  "template \"made_here\": health.max_health = -1 is out of range (1 to 1000000)",
                  "template \"made_here\": health.current_health = \"\" is out of range (1 to "
                  "1000000)"}))
        << "a field the template does not give is the factory's 0";
}

} // namespace
