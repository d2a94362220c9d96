/*
 * Checks the debug log at three levels: the static calls with no log enabled, a log's own timers,
 * entries and switches, and the XML report built from them. Tests that measure time use a fixture
 * whose fake clock starts at 5000 and moves only when advanced, so timer totals are exact. The
 * debug sink, the hooks and the clock are shared by the whole process, so whatever a test installs
 * it must also take out again. Report tests compare whole lines, then parse the output with
 * libxml2 to show that hostile text cannot break it.
 */
#include "framework/Corvex_Debug.h"
#include "framework/VeltrumFramework.h"
#include "framework/ObjectBag.h"
#include "framework/XmlDebugLogSerializer.h"

#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

using namespace vt;

// Runs first in this file: nothing else in the suite enables the log
// before it, unless tests were filtered or shuffled.
TEST(VeltrumFramework, WithoutALogEveryCallDoesNothing)
{
    // The log belongs to the process, not to a test, so an earlier one would change what the calls
    // below do; skipping keeps the result independent of test order.
    if (VeltrumFramework::getLog())
        GTEST_SKIP() << "a log was enabled by an earlier test in this process";
    kxtest::TempDir dir;
    std::vector<std::string> lines;
    // The sink keeps a reference to the local vector, so it has to be unset before the test
    // returns.
    setDebugSink([&](const std::string& line) { lines.push_back(line); });
    VeltrumFramework::logMessage("hello", 1);
    VeltrumFramework::startDebugTimer("t");
    // With a log, stopping an unknown timer throws, as TimersCountCallsAndMilliseconds shows;
    // returning quietly here means no log was reached.
    VeltrumFramework::stopDebugTimer("never started");
    VeltrumFramework::saveLog(dir / "log.xml", "");
    setDebugSink(nullptr);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fileType(dir / "log.xml"), FileType::None);
    EXPECT_EQ(VeltrumFramework::GetVersion(), "0.0.1");
    EXPECT_EQ(VeltrumFramework::GetReleaseDate(), "1970/01/01 00:00:00");
}

class DebugLogTest : public ::testing::Test
{
protected:
    // The clock is installed by address and lives in the fixture, so TearDown must uninstall it
    // before the fixture is destroyed.
    void SetUp() override { setClock(&_clock); }
    void TearDown() override { setClock(nullptr); }
    FakeClock _clock{5000};
};

TEST_F(DebugLogTest, TimersCountCallsAndMilliseconds)
{
    Ref<Corvex_Debug> log = Corvex_Debug::Create(15);
    // Starting a running timer closes the current interval and opens a new one. Here 5 ms are
    // booked by the second start and 7 ms by the stop, giving 12 ms over 2 calls.
    log->startTimer("load");
    _clock.advance(5);
    log->startTimer("load"); // still running: the first interval counts as one call
    _clock.advance(7);
    log->stopTimer("load");
    log->stopTimer("load"); // not running: ignored
    const DebugTimer& t = *log->_timers.at("load");
    EXPECT_EQ(t.Calls, 2);
    EXPECT_EQ(t.TotalTime, 12);
    EXPECT_EQ(t.m_TimerBuffer, 0);
    // Catching by hand lets the test compare the message text; FAIL covers the case where nothing
    // is thrown.
    try {
        log->stopTimer("other");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Timer other not found");
    }
}

// Stores each message it is given in the bag passed as context and returns the data unchanged. The
// cast is unchecked, so the context registered with the hook must be an ObjectBag.
static Ref<Object> recordHook(int, const Ref<Object>& data, Object* context)
{
    static_cast<ObjectBag*>(context)->add(data);
    return data;
}

TEST_F(DebugLogTest, WriteGoesToEntriesDebugOutputAndHook)
{
    Ref<Corvex_Debug> log = Corvex_Debug::Create(0);
    EXPECT_EQ(log->_debugLevel, 0);
    EXPECT_EQ(log->_enableHooks, 1);
    EXPECT_EQ(log->_enableCorvexLog, 1);
    Ref<ObjectBag> seen(new ObjectBag());
    // The hook receives a raw pointer, so the bag must stay alive until removeHook is called with
    // the same ID, function and context.
    addHook(log->getHookID(), &recordHook, 0, seen.get());
    std::vector<std::string> lines;
    setDebugSink([&](const std::string& line) { lines.push_back(line); });

    log->write("first", 2);
    // Both switches are off before "second" is written, so it reaches the entries alone: two
    // entries are stored, but the sink and the hook each see one message.
    log->enableHooks(0)->enableCorvexDebugLog(0)->write("second", 4);
    setDebugSink(nullptr);
    removeHook(log->getHookID(), &recordHook, seen.get());

    ASSERT_EQ(log->_entries.size(), 2u);
    EXPECT_EQ(log->_entries.front()->Message, "first");
    EXPECT_EQ(log->_entries.front()->Level, 2);
    EXPECT_EQ(log->_entries.front()->CallStack, "");
    EXPECT_EQ(lines, std::vector<std::string>{"first"});
    ASSERT_EQ(seen->getSize(), 1);
    auto* first = dynamic_cast<StringObject*>(seen->get(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "first");
    // Hook IDs differ between logs, so a hook added for one log is not called for another.
    EXPECT_NE(Corvex_Debug::Create(1)->getHookID(), log->getHookID());
}

// The named levels are the single bits 1, 2, 4 and 8, their sum 15, and 0 for the default. Any
// other mix, such as 3 = 1 + 2, gives an empty text.
TEST(Corvex_Debug, LevelTexts)
{
    EXPECT_EQ(Corvex_Debug::GetLevelText(15), "DEBUG_LEVEL_ALL (All messages)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(0), "DEBUG_LEVEL_DEFAULT (All messages except detailed)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(1), "DEBUG_LEVEL_URGENT (Urgent messages only)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(2), "DEBUG_LEVEL_GENERAL (General messages only)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(4), "DEBUG_LEVEL_LOW (Low priority messages only)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(8), "DEBUG_LEVEL_DETAILED (Detailed messages only)");
    EXPECT_EQ(Corvex_Debug::GetLevelText(3), "");
}

// The report's lines without their CRLF ends, checking every line has one.
static std::vector<std::string> reportLines(const std::string& xml)
{
    // Text ending in CRLF leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "".
    // That piece is checked and then dropped, and a bare newline would show up inside one of the
    // remaining pieces.
    std::vector<std::string> lines = split(xml, "\r\n");
    EXPECT_EQ(lines.back(), "") << "the report ends with CRLF";
    lines.pop_back();
    for (const std::string& l : lines)
        EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    return lines;
}

TEST_F(DebugLogTest, ReportLayout)
{
    // Level 3 has no text of its own, which is why the report is expected to hold an empty
    // OutputLevel element.
    Ref<Corvex_Debug> log = Corvex_Debug::Create(3);
    log->enableCorvexDebugLog(0);
    // The fields are set in the order b, a, but the report must list a first, so its order does
    // not follow the calls.
    log->setField("b", box("2"));
    log->setField("a", box("1"));
    log->startTimer("t");
    _clock.advance(4);
    log->stopTimer("t");
    log->write("hello", 2);

    kxtest::TempDir dir;
    std::string path = dir / "log.xml";
    // The file starts with other contents to show that saving replaces them; anything left over
    // would add lines and fail the size check.
    kxtest::writeTextFile(path, "old contents that are much longer than nothing at all");
    log->saveXml(path, "style.xsl");
    std::vector<std::string> lines = reportLines(kxtest::readTextFile(path));
    const std::string& time = log->_entries.front()->Time;
    // Two values cannot be known in advance and are copied from the report itself: the header time
    // at index 6 and the memory size at index 22. In the time line, two tabs and "<Time>" take 8
    // characters, and the next 8 are HH:MM:SS.
    std::vector<std::string> expected = {
        "<?xml version=\"1.0\"?>",
        "<?xml-stylesheet type=\"text/xsl\" href=\"style.xsl\" ?>",
        "<DebugLog>",
        "\t<Header>",
        "\t\t<OutputLevel></OutputLevel>",
        "\t\t<Date>" + debugDateText() + "</Date>",
        "\t\t<Time>" + lines[6].substr(8, 8) + "</Time>",
        "\t\t<Configuration>",
        "\t<App>",
        "\t\t<BuildMode>Release</BuildMode>",
        "\t\t<Fields>",
        "\t\t\t<Name>a</Name>",
        "\t\t\t<Value>1</Value>",
        "\t\t</Fields>",
        "\t\t<Fields>",
        "\t\t\t<Name>b</Name>",
        "\t\t\t<Value>2</Value>",
        "\t\t</Fields>",
        "\t</App>",
        "\t<Environment>",
        "\t</Environment>",
        "\t<Memory>",
        lines[22],
        "\t</Memory>",
        "\t\t</Configuration>",
        "</Header>",
        "<Timers>",
        "\t<Timer>",
        "\t\t<Name>t</Name>",
        "\t\t<Calls>1</Calls>",
        "\t\t<Time>4</Time>",
        "\t</Timer>",
        "</Timers>",
        "<Entries>",
        "\t<Entry level=\"2\">",
        "\t\t<Time>" + time + "</Time>",
        "\t\t<Message>hello</Message>",
        "\t</Entry>",
        "</Entries>",
        "</DebugLog>",
    };
    // The loop indexes both lists with the same i, so a length mismatch has to end the test first.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    EXPECT_TRUE(startsWith(lines[22], "\t\t<TotalPhysical>"));
    EXPECT_TRUE(endsWith(lines[22], "</TotalPhysical>"));
    // Cuts out the number between the tags: 17 characters for two tabs and the opening tag, 16 for
    // the closing tag.
    std::string bytes = lines[22].substr(17, lines[22].size() - 17 - 16);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find_first_not_of("0123456789"), std::string::npos) << bytes;
    EXPECT_EQ(time.size(), 8u) << "HH:MM:SS";

    Ref<XmlDebugLogSerializer> plain(new XmlDebugLogSerializer());
    EXPECT_EQ(reportLines(plain->toXml(log.get()))[1], "<DebugLog>") << "no stylesheet line";
}

static bool isWellFormed(const std::string& xml)
{
    // Without the recover option, libxml2 returns null for malformed input, so a non-null document
    // is the proof. The other flags forbid network access and silence the parser's messages; the
    // caller owns the document and must free it.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "log.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlFreeDoc(doc);
    return true;
}

TEST_F(DebugLogTest, ReportIsWellFormedForAnyText)
{
    Ref<Corvex_Debug> log = Corvex_Debug::Create(15);
    log->enableCorvexDebugLog(0);
    log->write("a < b && c > \"d\" 'e'", 1);
    // The NUL is appended as a single character because a string literal converted to std::string
    // would end at it.
    log->write(std::string("caf\xc3\xa9 ok, caf\xe9 latin, bell \x07, nul ") + '\0' + "!", 1);
    log->setField("odd<name>", box("\x01\xff"));
    Ref<XmlDebugLogSerializer> writer(new XmlDebugLogSerializer());
    writer->setStylesheet("a\"b.xsl");
    std::string xml = writer->toXml(log.get());

    EXPECT_TRUE(isWellFormed(xml));
    EXPECT_NE(xml.find("<Message>a &lt; b &amp;&amp; c &gt; &quot;d&quot; &apos;e&apos;</Message>"),
              std::string::npos);
    // Valid UTF-8 stays, a stray Latin-1 byte becomes its character,
    // forbidden characters become U+FFFD.
    EXPECT_NE(xml.find("caf\xc3\xa9 ok, caf\xc3\xa9 latin, bell \xef\xbf\xbd, nul \xef\xbf\xbd!"),
              std::string::npos);
    EXPECT_NE(xml.find("<Name>odd&lt;name&gt;</Name>"), std::string::npos);
    // Byte 01 is forbidden in XML and becomes U+FFFD, while FF is not valid UTF-8 and is read as
    // Latin-1, giving C3 BF.
    EXPECT_NE(xml.find("<Value>\xef\xbf\xbd\xc3\xbf</Value>"), std::string::npos);
    EXPECT_NE(xml.find("href=\"a&quot;b.xsl\""), std::string::npos);
}

TEST(XmlDebugLogSerializer, EscapesEncodedSurrogatesAndOverlongForms)
{
    // ED A0 80 has the shape of UTF-8 but encodes a surrogate, so each byte is taken as Latin-1
    // and encoded separately: ED gives C3 AD, A0 gives C2 A0, 80 gives C2 80.
    EXPECT_EQ(XmlDebugLogSerializer::escapeXml("\xed\xa0\x80"), "\xc3\xad\xc2\xa0\xc2\x80");
    // C0 BC is an overlong spelling of "<". Treating it as two Latin-1 bytes keeps a disguised
    // markup character out of the output.
    EXPECT_EQ(XmlDebugLogSerializer::escapeXml("\xc0\xbc"), "\xc3\x80\xc2\xbc");
    EXPECT_EQ(XmlDebugLogSerializer::escapeXml("\xf0\x9f\x99\x82"), "\xf0\x9f\x99\x82");
    // U+FFFE is correctly encoded here but is not an XML character, so it is replaced rather than
    // kept.
    EXPECT_EQ(XmlDebugLogSerializer::escapeXml("\xef\xbf\xbe"), "\xef\xbf\xbd");
}

