/*
 * Covers path joining, the choice of temporary and settings directories, file time formatting and
 * ordering, and wildcard matching. The path and wildcard tests run tables of cases through one
 * call each, so a new rule is best added as a row. The directory tests change environment
 * variables of the whole process, and the file time tests work in local time.
 */
#include "framework/FileInformation.h"
#include "framework/File_Util.h"
#include "framework/WildcardMatch.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

using namespace vt;

TEST(File_Util, PathCombine)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* joined;
    };
    // Separators are merged into one "/", and backslashes are turned into slashes. Each ".."
    // removes one part of the base: "a/b" with "../c" loses "b" and gives "a/c". Once a relative
    // base is used up, further ".." parts are kept, so "data" with "../../x" gives "../x".
    const Case cases[] = {
        {"data", "x.vask", "data/x.vask"},
        {"data/", "/x", "data/x"},
        {"data/", "x", "data/x"},
        {"data", "/x", "data/x"},
        {"a/b", "../c", "a/c"},
        {"", "c", "c"},
        {"", "../c", "../c"},
        {"a\\b", "..\\c", "a/c"},
        {"/work/main", "data/content_db/", "/work/main/data/content_db/"},
        // A base ending in "/" names the same directory as without it.
        {"a/b/", "../c", "a/c"},
        {"a/b/", "../../c", "c"},
        // A relative base used up stays relative; a rooted one stops at the root.
        {"data", "../x", "x"},
        {"data", "../../x", "../x"},
        {"data", "..//x", "x"},
        {"/a", "../x", "/x"},
        {"/", "../x", "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(File_Util::PathCombine(c.base, c.path), c.joined) << c.base << " + " << c.path;
}

TEST(File_Util, TempDirFallsBackToTmp)
{
    // TEMP is tried before TMP, and an empty TEMP counts as unset.
    setenv("TEMP", "/t1", 1);
    setenv("TMP", "/t2", 1);
    EXPECT_EQ(File_Util::GetTempDir(), "/t1");
    setenv("TEMP", "", 1);
    EXPECT_EQ(File_Util::GetTempDir(), "/t2");
    unsetenv("TEMP");
    EXPECT_EQ(File_Util::GetTempDir(), "/t2");
    unsetenv("TMP");
}

TEST(File_Util, SettingsDirectoryJoinsBothParts)
{
    setenv("XDG_CONFIG_HOME", "/home/u/.config", 1);
    EXPECT_EQ(File_Util::GetSettingsDirectory("kestrix", "saves"), "/home/u/.config/kestrix/saves");
    // Without the XDG variable the directory falls back to ".config" below HOME.
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/v", 1);
    EXPECT_EQ(File_Util::GetHomeDir(), "/home/v");
    EXPECT_EQ(File_Util::GetSettingsDirectory("a", "b"), "/home/v/.config/a/b");
}

// Turns a local date and time into seconds since the epoch, so expected texts hold in any time
// zone. The tm structure counts years from 1900 and months from 0: January 2016 becomes 116 and 0.
// A tm_isdst of -1 leaves daylight saving for mktime to decide.
static int64_t localSeconds(int year, int month, int day, int h, int m, int s)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return int64_t(std::mktime(&t));
}

TEST(FileInformation, FormatsWithoutLeadingZeros)
{
    FileInformation info;
    info.setTime(localSeconds(2016, 1, 31, 9, 5, 30));
    EXPECT_EQ(info.getTidyString_Time(), "9:5:30");
    EXPECT_EQ(info.getTidyString_Date(), "31/1/2016");
    EXPECT_EQ(info.toString(), "9:5:30 31/1/2016");
    // Month counts from 1, unlike the tm field it is compared with in localSeconds.
    EXPECT_EQ(info.Month, 1);
    EXPECT_EQ(info.year, 2016);
}

TEST(FileInformation, ReadsModificationTimeAndSortsNewestFirst)
{
    kxtest::TempDir dir;
    std::string path = dir / "a.txt";
    kxtest::writeTextFile(path, "x");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);

    Ref<FileInformation> info = File_Util::GetInfo(path);
    EXPECT_EQ(info->name, path);
    EXPECT_EQ(info->longtime, int64_t(st.st_mtime));

    FileInformation older, newer;
    older.setTime(1000);
    newer.setTime(2000);
    // A result of 1 places this file after the other, so an ordinary ascending sort puts the
    // newest file first.
    EXPECT_EQ(older.compare(&newer), 1) << "the other file is newer";
    EXPECT_EQ(newer.compare(&older), -1);
    EXPECT_EQ(older.compare(&older), 0);
    StringObject other("x");
    // An object that is not file information compares as equal instead of failing.
    EXPECT_EQ(older.compare(&other), 0);
}

TEST(WildcardMatch, Patterns)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        int flags;
        bool matches;
    };
    // Inside a pattern "*" may stand for nothing, so "ab" matches "a*b"; at the end it needs at
    // least one character, so "a" does not match "a*". With WILDCARD_PATHNAME, "?" and an inner
    // "*" stop at "/", but a final "*" still takes the whole rest. WILDCARD_PERIOD protects a dot
    // right after "/", not one inside a name. WILDCARD_NOESCAPE makes the backslash an ordinary
    // character.
    const Case cases[] = {
        {"file.vask", "*.vask", 0, true},
        {"file.vasx", "*.vask", 0, false},
        {"abc", "a?c", 0, true},
        {"abc", "*c", 0, true},
        {"abc", "a**c", 0, true},
        {"ab", "a*b", 0, true},
        {"a*b", "a\\*b", 0, true},
        {"axb", "a\\*b", 0, false},
        {"a\\xb", "a\\*b", WILDCARD_NOESCAPE, true},
        {"ABC", "abc", 0, false},
        {"", "", 0, true},
        {"", "*", 0, false},
        {"a", "", 0, false},
        {"a", "a*", 0, false},
        {"abc", "ab", 0, false},
        {"a/b", "a?b", 0, true},
        {"a/b", "a?b", WILDCARD_PATHNAME, false},
        {"a/b/c", "a*c", WILDCARD_PATHNAME, false},
        {"a/b/c", "a*/c", WILDCARD_PATHNAME, false},
        {"ab/c", "a*/c", WILDCARD_PATHNAME, true},
        {"a/b/c", "a*", WILDCARD_PATHNAME, true},
        {"d/.x", "d/?x", 0, true},
        {"d/.x", "d/?x", WILDCARD_PERIOD, false},
        {"d.x", "d?x", WILDCARD_PERIOD, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.text, c.pattern, c.flags), c.matches)
            << "'" << c.text << "' ~ '" << c.pattern << "' flags " << c.flags;
}
