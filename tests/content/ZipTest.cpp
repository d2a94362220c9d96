#include "content/Register.h"
#include "content/ZipFileStreamFactory.h"
#include "content/ZipHelper.h"
#include "platform/Exception.h"
#include "platform/fs/FileSystem.h"
#include "platform/zip/ZipArchive.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

using namespace vt;

class ZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerContentTypes();
        _plain = _dir / "plain.zip";
        // The directory entry takes index 0, so Dir/B.vask is at index 1. notes.txt is stored
        // without compression, which leaves its text readable in the archive's bytes;
        // DamagedEntriesGiveNothing relies on that to find and change it.
        kxtest::writeZip(_plain, {{"dir/", ""},
                                  {"Dir/B.vask", "[b] { v = 1; }"},
                                  {"notes.txt", "stored text", true},
                                  {"empty.txt", ""}});
        _locked = _dir / "locked.zip";
        kxtest::writeZip(_locked,
                         {{"deflated.txt", std::string(5000, 'x') + "end"},
                          {"stored.txt", "stored secret", true}},
                         "s3cret");
    }
    kxtest::TempDir _dir;
    std::string _plain;
    std::string _locked;
};

TEST_F(ZipTest, ArchiveListsAndExtracts)
{
    Ref<ZipArchive> zip = ZipArchive::open(_plain);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->entries(),
              (std::vector<std::string>{"dir/", "Dir/B.vask", "notes.txt", "empty.txt"}));
    // The second argument set to true ignores case. -1 means not found, and an empty name finds
    // nothing.
    EXPECT_EQ(zip->find("dir/b.vask", true), 1);
    EXPECT_EQ(zip->find("dir/b.vask", false), -1);
    EXPECT_EQ(zip->find("", true), -1);

    Ref<MemoryStream> s = zip->extractToStream("DIR/b.VASK", "", true);
    ASSERT_TRUE(s);
    // The stream is handed over at its start, so a caller can read without seeking first.
    EXPECT_EQ(s->pos(), 0);
    EXPECT_EQ(s->text(), "[b] { v = 1; }");
    EXPECT_EQ(zip->extractToStream("notes.txt", "", false)->text(), "stored text");
    Ref<MemoryStream> empty = zip->extractToStream("empty.txt", "", false);
    // An entry without data gives an empty stream, which keeps it apart from a missing entry,
    // which gives null.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0);
    EXPECT_FALSE(zip->extractToStream("missing", "", true));

    ASSERT_TRUE(zip->extractToFile("notes.txt", _dir / "out.txt", "", false));
    EXPECT_EQ(kxtest::readTextFile(_dir / "out.txt"), "stored text");
    zip->close();
    // After close the archive object may still be called, but it extracts nothing.
    EXPECT_FALSE(zip->extractToStream("notes.txt", "", false));
}

TEST_F(ZipTest, NamesLongerThanAnyBufferAreReadWhole)
{
    const std::string longName = std::string(20000, 'n') + "/entry.txt";
    const std::string path = _dir / "long.zip";
    // The long name has 20,010 characters, within what ZIP's 16-bit length field allows. The other
    // one has 4095, which with a terminating zero would fill exactly 4096 bytes.
    kxtest::writeZip(path, {{longName, "long"}, {std::string(4095, 'e'), "edge"}});
    Ref<ZipArchive> zip = ZipArchive::open(path);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->entries(), (std::vector<std::string>{longName, std::string(4095, 'e')}));
    EXPECT_EQ(zip->extractToStream(longName, "", false)->text(), "long");
    EXPECT_EQ(zip->extractToStream(std::string(4095, 'e'), "", false)->text(), "edge");
}

TEST_F(ZipTest, PasswordsAreCheckedThroughTheCrc)
{
    Ref<ZipArchive> zip = ZipArchive::open(_locked);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->extractToStream("deflated.txt", "s3cret", false)->text(),
              std::string(5000, 'x') + "end");
    EXPECT_EQ(zip->extractToStream("stored.txt", "s3cret", false)->text(), "stored secret");
    // Compressed and stored entries are both tried because they fail in different ways: bad input
    // may already stop the decompressor, while stored bytes come out at the right length and are
    // caught by their checksum. A missing password is refused like a wrong one.
    for (const char* entry : {"deflated.txt", "stored.txt"}) {
        EXPECT_FALSE(zip->extractToStream(entry, "wrong", false)) << entry;
        EXPECT_FALSE(zip->extractToStream(entry, "", false)) << entry;
    }
    EXPECT_EQ(zip->extractToStream("stored.txt", "s3cret", false)->text(), "stored secret")
        << "a failed extraction leaves the archive usable";
}

TEST_F(ZipTest, DamagedEntriesGiveNothing)
{
    std::string bytes = kxtest::readTextFile(_plain);
    // Changing one letter of the stored text leaves the archive's structure whole, so it still
    // opens, but the entry's checksum no longer fits. Other entries must remain readable.
    size_t at = bytes.find("stored text");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'S';
    kxtest::writeTextFile(_dir / "damaged.zip", bytes);
    Ref<ZipArchive> zip = ZipArchive::open(_dir / "damaged.zip");
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->extractToStream("notes.txt", "", false));
    EXPECT_TRUE(zip->extractToStream("Dir/B.vask", "", false));

    kxtest::writeTextFile(_dir / "not.zip", "PK but no archive");
    EXPECT_FALSE(ZipArchive::open(_dir / "not.zip"));
    EXPECT_FALSE(ZipArchive::open(_dir / "missing.zip"));
}

TEST(ZipHelper, PathParts)
{
    struct Case
    {
        const char* path;
        const char* password;
        const char* archive;
        const char* entry;
    };
    const Case cases[] = {
        {"data/a.zip://dir/b.vask", "", "data/a.zip", "dir/b.vask"},
        {"pw@data/a.zip://b.txt", "pw", "data/a.zip", "b.txt"},
        {"data/a.zip://b@c.txt", "", "data/a.zip", "b@c.txt"},
        {"pw@data/a.zip://b@c.txt", "pw", "data/a.zip", "b@c.txt"},
        {"data/a.zip", "", "data/a.zip", ""},
        {"pw@data/a.zip", "pw", "data/a.zip", ""},
        {"data/script_db://intro.lisp", "", "data/script_db", "intro.lisp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZipHelper::_getPassword(c.path), c.password) << c.path;
        EXPECT_EQ(ZipHelper::_getZipName(c.path), c.archive) << c.path;
        EXPECT_EQ(ZipHelper::_getFileName(c.path), c.entry) << c.path;
    }
}

TEST_F(ZipTest, AtSignsInFoldersAndPasswords)
{
    // The @ in the folder name must not be taken for the end of a password; the whole path up to
    // :// is the archive.
    std::string folder = _dir / "my@mods";
    ASSERT_TRUE(createDirectory(folder));
    std::string archive = folder + "/a.zip";
    kxtest::writeZip(archive, {{"x.txt", "in a folder with @"}});
    EXPECT_EQ(ZipHelper::_getPassword(archive + "://x.txt"), "");
    EXPECT_EQ(ZipHelper::_getZipName(archive + "://x.txt"), archive);
    Ref<Stream> s = readStream("zip::" + archive + "://x.txt");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readAll(), "in a folder with @");

    std::string lockedInFolder = folder + "/l.zip";
    kxtest::writeZip(lockedInFolder, {{"x.txt", "both"}}, "p@ss");
    // The password and the folder both contain an @, so of the @ signs in p@ss@ and my@mods the
    // second one is the separator.
    std::string url = "zip::p@ss@" + lockedInFolder + "://x.txt";
    Ref<Stream> both = readStream(url);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->readAll(), "both");
    // Only the password is replaced. A URL without one comes back unchanged, even with an @ in its
    // folder.
    EXPECT_EQ(ZipHelper::hidePassword(url), "zip::***@" + lockedInFolder + "://x.txt");
    EXPECT_EQ(ZipHelper::hidePassword("zip::" + archive + "://x.txt"),
              "zip::" + archive + "://x.txt");
}

TEST_F(ZipTest, ExtractByParts)
{
    // The last argument set to 1 ignores case in the entry name; with 0 the same name is not
    // found.
    EXPECT_EQ(ZipHelper::ExtractFile(_plain, "dir/b.vask", "", 1)->text(), "[b] { v = 1; }");
    EXPECT_FALSE(ZipHelper::ExtractFile(_plain, "dir/b.vask", "", 0));
    EXPECT_FALSE(ZipHelper::ExtractFile(_dir / "missing.zip", "x", "", 1));
    EXPECT_FALSE(ZipHelper::ExtractFile(_dir.path(), "x", "", 1)) << "a directory is no archive";
    EXPECT_EQ(ZipHelper::ExtractFile(_locked, "STORED.txt", "s3cret", 1)->text(), "stored secret");
    EXPECT_EQ(ZipHelper::ExtractFileFromFullPath("s3cret@" + _locked + "://stored.txt")->text(),
              "stored secret");
    EXPECT_FALSE(ZipHelper::ExtractFileFromFullPath(_plain)) << "no entry named";

    std::string target = _dir / "disk.txt";
    // On success the target path is returned, on failure "", so the result serves as both path and
    // success flag.
    EXPECT_EQ(ZipHelper::ExtractFileToDiskFromFullPath(_plain + "://NOTES.TXT", target), target);
    EXPECT_EQ(kxtest::readTextFile(target), "stored text");
    EXPECT_EQ(ZipHelper::ExtractFileToDisk(_plain, "missing", target, "", 1), "");
    EXPECT_EQ(ZipHelper::ExtractFileToDisk(_dir / "missing.zip", "x", target, "", 1), "");
}

TEST_F(ZipTest, ZipUrlsAreReadOnly)
{
    Ref<Stream> s = readStream("zip::" + _plain + "://DIR/B.VASK");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readAll(), "[b] { v = 1; }");
    EXPECT_FALSE(readStream("zip::" + _dir.path() + "/missing.zip://x"));
    EXPECT_FALSE(readStream("zip::" + _plain)) << "an empty entry gives no stream";
    EXPECT_FALSE(readStream("zip::wrong@" + _locked + "://stored.txt"));
    ASSERT_TRUE(readStream("zip::s3cret@" + _locked + "://stored.txt"));

    try {
        writeStream("zip::" + _plain + "://notes.txt");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "The zip:: protocol does not support writing");
    }
    // Asking for reading and writing together does give a stream, unlike writeStream, which throws
    // at once. The failure comes with the first write, and the stream can still be read from its
    // start afterwards.
    Ref<Stream> both = openStream("zip::" + _plain + "://notes.txt", true, true);
    ASSERT_TRUE(both);
    EXPECT_THROW(both->writeString("lost?"), Exception);
    EXPECT_EQ(both->readAll(), "stored text");

    ZipFileStreamFactory factory;
    // The path is valid, but the protocol is given as Zip: the factory compares its name with
    // regard to case.
    EXPECT_FALSE(factory.CreateStream("Zip::x", "Zip", _plain + "://notes.txt", true, false));
}
