/*
 * Checks the edit distance between two names and the suggestion built on it: nameDistance gives
 * the count of slips, and closestName offers the nearest known name, or an empty string when none
 * is near enough.
 */
#include "content/ClosestName.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

TEST(ClosestName, CountsTheSlipsTypingMakes)
{
    struct Case
    {
        const char* a;
        const char* b;
        int edits;
    };
    // Swapped neighbours count as one edit, so "bdoy" against "body" gives 1, not 2; case costs
    // nothing.
    const Case cases[] = {{"render_body", "render_body", 0},
                          {"render_bdoy", "render_body", 1},
                          {"Sprite_Name", "sprite_name", 0},
                          {"sprite_nmae", "sprite_name", 1},
                          {"xpos", "x_pos", 1},
                          {"helth", "health", 1},
                          {"", "abc", 3},
                          {"kitten", "sitting", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(nameDistance(c.a, c.b), c.edits) << c.a << " / " << c.b;
        // The distance must be the same with its arguments exchanged.
        EXPECT_EQ(nameDistance(c.b, c.a), c.edits) << c.b << " / " << c.a;
    }
}

TEST(ClosestName, OffersOnlyANameThatIsClose)
{
    const std::vector<std::string> known = {"render_body", "collidable_body", "health", "id"};
    EXPECT_EQ(closestName("render_bdoy", known), "render_body");
    EXPECT_EQ(closestName("HELTH", known), "health");
    EXPECT_EQ(closestName("animation", known), "") << "nothing near";
    EXPECT_EQ(closestName("ix", known), "") << "one edit is half of a two-letter name";
    EXPECT_EQ(closestName("xyz", {}), "");
    // The first of equally near names.
    EXPECT_EQ(closestName("abx", {"abc", "abd"}), "abc");
}

} // namespace
