/*
 * Registers the test data, then looks it up by name; an unregistered name gives a false result.
 */
#include "platform/Embedded.h"

#include <gtest/gtest.h>

void registerPlatformTestData();

TEST(Embedded, GeneratedRegistrationFindsTheBytes)
{
    registerPlatformTestData();
    vt::EmbeddedData d = vt::findEmbedded("greeting.txt");
    ASSERT_TRUE(d);
    EXPECT_EQ(d.view(), "hello, embedded\n");
    EXPECT_FALSE(vt::findEmbedded("missing"));
}
