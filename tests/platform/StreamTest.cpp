/*
 * Checks streams and the file helpers around them, in memory, in built-in data and on disk. A
 * round trip writes values to a memory stream, seeks to the start and reads them back in the same
 * order and widths, since the bytes carry no type marks. Opening goes by URL: the part before "::"
 * picks the source, and a failure to open gives null, while a typed read past the end throws.
 * Tests that need files make them in a TempDir of their own and compare what probeFile, fileType
 * and the listing functions report.
 */
#include "platform/stream/Stream.h"
#include "platform/Embedded.h"
#include "platform/fs/FileSystem.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace vt;

// Called before the first incbin:: lookup, so that greeting.txt is there to be found.
void registerPlatformTestData();

TEST(Stream, LittleEndianRoundTrip)
{
    Ref<MemoryStream> m(new MemoryStream());
    m->writeString("VM");
    m->writeShort(0xBEEF);
    m->writeInt(-2);
    m->writeByte(255);
    m->writeFloat(0.5f);
    m->writeLine("line");
    // The string is written without a length or an end mark, so "VM" fills bytes 0 and 1 and the
    // short starts at 2: EF, then BE. This is also why readString must be told its length.
    EXPECT_EQ(m->bytes()[2], 0xEF) << "low byte first";
    EXPECT_EQ(m->bytes()[3], 0xBE);
    m->seek(0);
    EXPECT_EQ(m->readString(2), "VM");
    // The short comes back unsigned, as 48879, while the int below keeps its sign.
    EXPECT_EQ(m->readShort(), 0xBEEF);
    EXPECT_EQ(m->readInt(), -2);
    EXPECT_EQ(m->readByte(), 255);
    EXPECT_FLOAT_EQ(m->readFloat(), 0.5f);
    EXPECT_EQ(m->readLine(), "line");
    EXPECT_TRUE(m->eof());
}

TEST(Stream, ReadingPastTheEndFails)
{
    Ref<MemoryStream> m(new MemoryStream(std::string("abc")));
    EXPECT_THROW(m->readInt(), StreamReadException);
    // The seek sets a known position, so the test does not depend on where the failed four-byte
    // read left the stream.
    m->seek(1);
    EXPECT_EQ(m->readShort(), 'b' | ('c' << 8));
    EXPECT_THROW(m->readByte(), StreamReadException);
    // At the end readLine gives an empty string where readByte throws, so loops over lines must
    // test eof to tell the end from an empty line.
    EXPECT_EQ(m->readLine(), "");
    // The size is 3, so position 3 is the end and 4 lies outside.
    EXPECT_FALSE(m->seek(4));
}

TEST(Stream, LinesDropCarriageReturns)
{
    Ref<MemoryStream> m(new MemoryStream(std::string("a\r\nb\n\nlast")));
    EXPECT_EQ(m->readLine(), "a");
    EXPECT_EQ(m->readLine(), "b");
    EXPECT_EQ(m->readLine(), "");
    EXPECT_EQ(m->readLine(), "last");
    EXPECT_TRUE(m->eof());
}

TEST(Stream, UrlsOpenFilesAndBuiltInData)
{
    registerPlatformTestData();
    Ref<Stream> s = readStream("incbin::greeting.txt");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readLine(), "hello, embedded");
    EXPECT_FALSE(openStream("incbin::greeting.txt", false, true)) << "built-in data is read-only";
    EXPECT_FALSE(readStream("incbin::missing"));
    // An unknown prefix fails; the text is not tried as a file name.
    EXPECT_FALSE(readStream("nosuchprotocol::x"));

    const kxtest::TempDir scratch;
    const std::string& dir = scratch.path();
    std::string path = dir + "/f.bin";
    {
        // The inner scope drops the writer, so the file is closed before its type and size are
        // checked.
        Ref<Stream> w = writeStream(path);
        ASSERT_TRUE(w);
        w->writeInt(42);
    }
    EXPECT_EQ(fileType(path), FileType::File);
    EXPECT_EQ(fileSize(path), 4);
    Ref<Stream> r = readStream("file::" + path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 4);
    EXPECT_EQ(r->readInt(), 42);
    EXPECT_EQ(r->write("x", 1), 0u) << "opened read-only";
    EXPECT_FALSE(readStream(dir + "/missing"));
    EXPECT_FALSE(readStream(dir)) << "a directory is no file";
    EXPECT_FALSE(openStream(dir, true, true));
    std::string text;
    EXPECT_TRUE(loadText(path, text));
    // The int 42 is stored as the bytes 42, 0, 0, 0, so a size of 4 shows that loadText does not
    // stop at a zero byte.
    EXPECT_EQ(text.size(), 4u);
    deleteFile(path);
}

// Devices never end and a FIFO blocks its opener until a writer comes: a
// loader given one (an include of "../../dev/zero") must fail, not hang.
TEST(Streams, OnlyRegularFilesOpen)
{
    const kxtest::TempDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), fifo}) {
        EXPECT_FALSE(readStream(path)) << path;
        EXPECT_FALSE(openStream(path, true, true)) << path;
        EXPECT_FALSE(writeStream(path)) << path;
    }
    ::unlink(fifo.c_str());
}

// Each reason a file cannot be read as data, told for what it is.
TEST(FileSystem, ACheckSaysWhyAFileCannotBeRead)
{
    const kxtest::TempDir scratch;
    const std::string fifo = scratch / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link exists but its target does not, which probeFile words differently from a plain
    // missing file.
    ASSERT_EQ(::symlink((scratch / "gone").c_str(), (scratch / "link").c_str()), 0);
    struct Case
    {
        std::string path;
        FileFault fault;
        std::string why;
    };
    // The entries are evaluated in order, so data.vask is already a regular file when
    // "data.vask/under" is probed; using it as a directory gives the "Not a directory" error.
    const Case cases[] = {
        {scratch.write("data.vask", "x"), FileFault::None, ""},
        {scratch / "none.vask", FileFault::Missing, "it is missing"},
        {scratch / "link", FileFault::Missing, "it is missing (a link to nothing)"},
        {scratch.path(), FileFault::NotRegular, "it is a directory, not a regular file"},
        {fifo, FileFault::NotRegular, "it is a pipe, not a regular file"},
        {"/dev/zero", FileFault::NotRegular, "it is a device, not a regular file"},
        {scratch.write("empty.vask", ""), FileFault::Empty, "it is empty"},
        {scratch / "data.vask/under", FileFault::Unreadable, "it cannot be read (Not a directory)"},
        {"", FileFault::Missing, "it is missing"},
        {"file::" + (scratch / "none.vask"), FileFault::Missing, "it is missing"},
        {"zip::" + (scratch / "none.zip") + "://a.vask", FileFault::None,
         ""}, // its stream's to say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileCheck check = probeFile(c.path);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.why, c.why);
        // isReadableFile must agree with probeFile: true exactly where why is empty. The zip::
        // path passes although none.zip was never made, because that failure is left to opening
        // the stream.
        EXPECT_EQ(isReadableFile(c.path), c.why.empty());
    }
}

// Mode 000 stops only an ordinary user, as a player is: the check runs as
// one in a child process.
TEST(FileSystem, AFileThisUserMayNotReadIsToldFromAMissingOne)
{
    // In this style gtest starts the test program again for the child, which runs this test from
    // the top. The child therefore has its own scratch directory and must remove it itself, since
    // _Exit skips destructors.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const kxtest::TempDir scratch;
    const std::string secret = scratch.write("secret.vask", "x");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    // The child's exit code tells the cases apart: 3 when it could not change user, 1 when the
    // fault is another one, 0 when it is Unreadable. The message is a regular expression matched
    // against stderr, hence the escaped brackets.
    EXPECT_EXIT(
        {
            if (!kxtest::becomeOrdinaryUser(scratch.path()))
                std::_Exit(3);
            std::fprintf(stderr, "%s\n", whyUnreadable(secret).c_str());
            const bool refused = probeFile(secret).fault == FileFault::Unreadable;
            std::error_code ignored; // the child's own tree is its to remove now
            std::filesystem::remove_all(scratch.path(), ignored);
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "it cannot be read \\(Permission denied\\)");
}

TEST(FileSystem, ListingsAreSortedAndPathsSplit)
{
    const kxtest::TempDir scratch;
    const std::string& dir = scratch.path();
    for (const char* n : {"b.txt", "a.txt", "C.txt"})
        std::ofstream(dir + "/" + n) << "x";
    // The order is by character code, so "C" (67) comes before "a" (97).
    EXPECT_EQ(listDirectory(dir), (std::vector<std::string>{"C.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(fileType(dir), FileType::Directory);
    EXPECT_EQ(fileType(dir + "/none"), FileType::None);
    EXPECT_TRUE(listDirectory(dir + "/none").empty());
    EXPECT_EQ(extractDirectory("data/content_db/a.vask"), "data/content_db");
    EXPECT_EQ(extractDirectory("a.vask"), "");
    EXPECT_EQ(extractExtension("data/x.y/a.vask"), "vask");
    // The dot of the directory x.y must not count: only the last path component can have an
    // extension.
    EXPECT_EQ(extractExtension("data/x.y/noext"), "");
    EXPECT_EQ(stripDirectory("data/a.vask"), "a.vask");
    EXPECT_EQ(stripExtension("data/a.vask"), "data/a");
    EXPECT_FALSE(applicationDirectory().empty());
}
