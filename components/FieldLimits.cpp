/*
 * Checks one template's values, still as text, against a table of ranges and returns a line for
 * each problem. checkFieldLimits walks the table, skips rows whose component is absent or which a
 * narrower row replaces, and hands the text to checkValue, which answers with "" or the problem.
 * The points of a path and overlong texts are not in the table, so checkPath and checkTexts go
 * through them afterwards and append to the same list. Nothing is corrected here: the caller has
 * to look at the list.
 */
#include "components/FieldLimits.h"

#include "content/VaskGroup.h"
#include "platform/text/Text.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace kestrix::limits {

using namespace vt;

namespace {

// Doubles like the bounds of FieldLimit; kMaxPx comes to 65535 * 256 = 16776960.
constexpr double kMaxMs = kMaxMilliseconds;
constexpr double kMaxPx = kMaxMapPixels;
constexpr double kMaxHp = kMaxHealthPoints;
/// The longest value a line quotes: a megabyte of digits is shown cut.
constexpr std::size_t kQuotedLength = 40;

/// The fields of a path point, read by the path follower as decimals.
const char* const kPointFields[] = {"x_speed", "y_speed", "x_distance", "y_distance"};

// Prints a whole bound without a fraction, so 3600000.0 reads 3600000; the cast needs bounds that
// fit an int64_t, as those in the table do.
std::string boundText(double v)
{
    return v == std::floor(v) ? intToText(int64_t(v)) : doubleToText(v);
}

std::string quoted(const std::string& text)
{
    // The quotes make an empty value visible in the line; other texts are shown bare.
    if (text.empty())
        return "\"\"";
    // 40 characters pass whole; at 41 the first 40 are kept and followed by three dots.
    return text.size() <= kQuotedLength ? text : text.substr(0, kQuotedLength) + "...";
}

/// The problem with one value, "" when there is none. An empty text is
/// the factory's 0.
std::string checkValue(const std::string& name, const std::string& raw, Kind kind, double min,
                       double max)
{
    const std::string text = trim(raw);
    const std::string range = " (" + boundText(min) + " to " + boundText(max) + ")";
    // The 0 from an empty text still has to lie in the range: with a minimum of 1, as for
    // health.max_health, it is reported as out of range.
    std::optional<double> value = text.empty()          ? std::optional<double>(0.0)
                                  : kind == Kind::Whole ? readWholeNumber(text)
                                                        : readDecimalNumber(text);
    if (!value) {
        // Tells a fraction from a non-number: in a whole field "2.5" is not a whole number, "abc"
        // is not a number.
        const bool decimal = kind == Kind::Whole && readDecimalNumber(text);
        return name + " = " + quoted(text) +
               (decimal ? " is not a whole number" : " is not a number") + range;
    }
    if (!(*value >= min && *value <= max)) // NaN fails too
        return name + " = " + quoted(text) + " is out of range" + range;
    return "";
}

// Refuses a path by its count first, then checks the four decimals of each point. A missing group,
// or a value of another type, counts as 0 points.
void checkPath(const ComponentTemplate& path, const std::string& who,
               std::vector<std::string>& problems)
{
    auto* points = dynamic_cast<VaskGroup*>(path.getRawField("points").get());
    const int count = points ? points->CountChildren() : 0;
    if (count < 1 || count > kMaxPathPoints) {
        problems.push_back(who + ": path_follower.points has " + intToText(count) +
                           " points (1 to " + intToText(kMaxPathPoints) + ")");
        // Leaves before the loop: points may be null here, and a path over the limit could give up
        // to four lines for each point.
        return;
    }
    for (const Ref<VaskGroup>& point : points->children())
        for (const char* field : kPointFields) {
            // Speeds and distances may be negative; the line names the point's identifier and the
            // field.
            std::string p =
                checkValue("path_follower.points." + point->getIdentifier() + "." + field,
                           point->getFieldString(field), Kind::Number, -kMaxPx, kMaxPx);
            if (!p.empty())
                problems.push_back(who + ": " + p);
        }
}

void checkTexts(const ComponentTemplate& component, const std::string& who,
                std::vector<std::string>& problems)
{
    if (component.getSchemaIdentifier() == "scriptable")
        return; // a script is no text drawn; the interpreter limits it
    for (const auto& [field, value] : component._fieldValues) {
        // Only string values have a length to check; others fail the cast and are skipped.
        auto* text = dynamic_cast<const StringObject*>(value.get());
        if (text && text->text().size() > kMaxTextLength)
            problems.push_back(who + ": " + component.getSchemaIdentifier() + "." + field + " is " +
                               intToText(int64_t(text->text().size())) +
                               " characters long (at most " + intToText(kMaxTextLength) + ")");
    }
}

/// A limit with `onlyWith` applies beside that component; one without
/// applies unless a narrower one for the same field does.
bool applies(const FieldLimit& limit, const EntityTemplate& t)
{
    // For health.max_health beside a player component, the row up to 36 applies and the general
    // one up to 1000000 steps back; without player it is the reverse.
    if (limit.onlyWith)
        return t.hasComponentTemplate(limit.onlyWith);
    // Compares as string_view because == on two const char* would compare addresses, not letters.
    for (const FieldLimit& other : fieldLimits())
        if (other.onlyWith && std::string_view(other.component) == limit.component &&
            std::string_view(other.field) == limit.field && t.hasComponentTemplate(other.onlyWith))
            return false;
    return true;
}

} // namespace

// Problems are reported in row order, but which of two rows for one field applies does not depend
// on their order.
const std::vector<FieldLimit>& fieldLimits()
{
    using K = Kind;
    // Never destroyed: the level's loader checks the templates by it, and
    // exit may come while it does (platform/BackgroundThread.h).
    static const auto* all = new std::vector<FieldLimit>{
        {"render_body", "x_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"render_body", "y_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"render_body", "rotation_speed", K::Number, -kMaxRotationStep, kMaxRotationStep, nullptr},
        {"collidable_body", "x_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"collidable_body", "y_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"collidable_body", "width", K::Number, 0, kMaxPx, nullptr},
        {"collidable_body", "height", K::Number, 0, kMaxPx, nullptr},
        {"health_bar", "x_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"health_bar", "y_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"particle_generator", "x_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"particle_generator", "y_pos", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"particle_generator", "min_particles", K::Whole, 0, kMaxParticles, nullptr},
        {"particle_generator", "max_particles", K::Whole, 0, kMaxParticles, nullptr},
        {"projectile", "x_velocity", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"projectile", "y_velocity", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"projectile", "lifespan", K::Number, -1, kMaxMs, nullptr}, // -1: unlimited
        {"projectile", "attack_strength", K::Whole, 0, kMaxHp, nullptr},
        {"projectile_launcher", "interval", K::Number, kMinLauncherInterval, kMaxMs, nullptr},
        {"lifespan", "delete_after", K::Number, 0, kMaxMs, nullptr},
        {"recently_damaged", "damage_done", K::Whole, -kMaxHp, kMaxHp, nullptr},
        {"recently_damaged", "damage_timer", K::Number, 0, kMaxMs, nullptr},
        {"health", "max_health", K::Whole, 1, kMaxHp, nullptr},
        {"health", "current_health", K::Whole, 1, kMaxHp, nullptr},
        {"health", "max_health", K::Whole, 1, kMaxPlayerHealth, "player"},
        {"health", "current_health", K::Whole, 1, kMaxPlayerHealth, "player"},
        {"attackable", "stomp_bounce", K::Number, -kMaxPx, kMaxPx, nullptr},
        {"zone", "x_pos", K::Whole, 0, kMaxPx, nullptr},
        {"zone", "y_pos", K::Whole, 0, kMaxPx, nullptr},
        {"zone", "width", K::Whole, 0, kMaxPx, nullptr},
        {"zone", "height", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "x_pos", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "y_pos", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "width", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "height", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "player_x", K::Whole, 0, kMaxPx, nullptr},
        {"zone_teleporter", "player_y", K::Whole, 0, kMaxPx, nullptr},
    };
    return *all;
}

std::string describe(const EntityTemplate& t)
{
    std::string source = t.describeSource();
    return (source.empty() ? "" : source + ": ") + "template \"" + t.getName() + "\"";
}

std::vector<std::string> checkFieldLimits(const EntityTemplate& t)
{
    std::vector<std::string> problems;
    const std::string who = describe(t);
    for (const FieldLimit& limit : fieldLimits()) {
        Ref<ComponentTemplate> component = t.getComponentTemplate(limit.component);
        if (!component || !applies(limit, t))
            continue;
        std::string p =
            checkValue(std::string(limit.component) + "." + limit.field,
                       component->getFieldValue(limit.field), limit.kind, limit.min, limit.max);
        if (!p.empty())
            problems.push_back(who + ": " + p);
    }
    // Path values sit in child groups, out of reach of the table's pair of component and field.
    if (Ref<ComponentTemplate> path = t.getComponentTemplate("path_follower"))
        checkPath(*path, who, problems);
    // Runs over every component, with or without rows in the table.
    for (const Ref<ComponentTemplate>& component : t.getComponentTemplates())
        if (component)
            checkTexts(*component, who, problems);
    return problems;
}

} // namespace kestrix::limits
