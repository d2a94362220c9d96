// The binary message format: header layout, body encodings, readers,
// packed bodies and the rejection of frames no sender should make.

#include "net/FrameBuffer.h"
#include "net/MessageIn.h"
#include "net/MessageOut.h"
#include "net/Register.h"
#include "platform/Exception.h"
#include "platform/reflect/Class.h"

#include <gtest/gtest.h>

#include "HostileFrames.h"
#include "NetTestSupport.h"

using namespace vt;
using nettest::concat;
using nettest::header;
using nettest::HostileFrame;
using nettest::hostileFrames;
using nettest::randomBytes;

namespace {

Ref<ByteBuffer> bufferOf(const std::vector<uint8_t>& bytes)
{
    return make<ByteBuffer>(bytes);
}

// The body takes ten bytes: the int at offsets 0 to 3, the short at 4 and 5, "ab" with its closing
// zero at 6 to 8, and the byte at 9. With the 17-byte header the frame is 27 bytes. Tests
// throughout the file use these offsets and sizes as literals, so a change here must be carried
// into them.
Ref<MessageOut> sampleMessage()
{
    auto m = MessageOut::Create(7, 0);
    m->WriteInt(-2);
    m->WriteShort(65535);
    m->WriteString("ab");
    m->WriteByte(9);
    return m;
}

// The inherited SetUp registers the networking classes before each test, which the lookups by
// class name at the end of the file depend on.
class Message : public nettest::NetTest
{
};

} // namespace

TEST_F(Message, SampleLayoutOnTheWire)
{
    auto m = sampleMessage();
    EXPECT_EQ(m->getBodySize(), 10);
    EXPECT_EQ(m->getHeaderSize(), 17);
    EXPECT_EQ(m->getTotalSize(), 27);
    EXPECT_EQ(m->getMessageSize(), 10);
    Ref<ByteBuffer> wire = m->toBuffer();
    ASSERT_EQ(wire->size(), 27u);
    // Integers are little-endian: the action id 7 at offset 0, the packed flag in byte 4, the
    // packed size at 5 and the unpacked size at 9. Both sizes are 10 because the body is sent
    // plain. The last four bytes stay zero.
    const std::vector<uint8_t> head = {7, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(wire->bytes().begin(), wire->bytes().begin() + 17), head);
    // -2 goes out as FE FF FF FF and 65535 as FF FF. Text carries no length, only the zero byte
    // after it.
    const std::vector<uint8_t> body = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 9};
    EXPECT_EQ(std::vector<uint8_t>(wire->bytes().begin() + 17, wire->bytes().end()), body);
}

TEST_F(Message, SampleReadsBack)
{
    Ref<MessageIn> in = MessageIn::FromBank(sampleMessage()->toBuffer());
    EXPECT_EQ(in->getActionID(), 7);
    EXPECT_EQ(in->getBodySize(), 10);
    EXPECT_EQ(in->ReadInt(0), -2);
    EXPECT_EQ(in->ReadShort(4), 65535);
    EXPECT_EQ(in->ReadString(6, -1), "ab");
    EXPECT_EQ(in->ReadByte(9), 9);
    // The second argument caps the characters read, while -1 reads up to the closing zero.
    EXPECT_EQ(in->ReadString(6, 1), "a");
    EXPECT_EQ(in->ReadString(6, 0), "");
    EXPECT_EQ(in->ReadString(10, -1), "");
    EXPECT_EQ(in->ReadInt(8), 0); // only two bytes left
}

TEST_F(Message, ReadsOutsideTheBodyGiveZeroOrEmpty)
{
    auto m = BaseGameMessage::CreateFromString("xyz");
    EXPECT_EQ(m->getHeaderSize(), 0);
    for (int offset : {-1, -100, 3, 4, 1 << 30}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(m->ReadByte(offset), 0);
        EXPECT_EQ(m->ReadShort(offset), 0);
        EXPECT_EQ(m->ReadInt(offset), 0);
        EXPECT_EQ(m->ReadString(offset, -1), "");
    }
    EXPECT_EQ(m->ReadShort(2), 0);         // one byte short
    EXPECT_EQ(m->ReadString(1, -1), "yz"); // the end of the body ends the text
    EXPECT_EQ(m->ReadString(0, 2), "xy");
    EXPECT_EQ(m->ReadString(0, 1 << 30), "xyz");
}

TEST_F(Message, EmptyMessageIsTheHeaderAlone)
{
    // Packing an empty body must add no bytes of its own, so with either flag the frame is the
    // 17-byte header with both sizes zero.
    for (uint8_t packed : {0, 1}) {
        SCOPED_TRACE(int(packed));
        auto m = MessageOut::Create(3, packed);
        Ref<ByteBuffer> wire = m->toBuffer();
        ASSERT_EQ(wire->size(), 17u);
        EXPECT_EQ(wire->peekInt(5), 0);
        EXPECT_EQ(wire->peekInt(9), 0);
        Ref<MessageIn> in = MessageIn::FromBank(wire);
        EXPECT_EQ(in->getActionID(), 3);
        EXPECT_EQ(in->getBodySize(), 0);
    }
}

TEST_F(Message, ShortOrNullBuffersLeaveTheDefaults)
{
    // Ten bytes cannot hold a header. FromBank then gives a message with id 0 and no body instead
    // of throwing, whereas FromFrame throws on a short header.
    Ref<MessageIn> in = MessageIn::FromBank(make<ByteBuffer>(size_t(10)));
    EXPECT_EQ(in->getActionID(), 0);
    EXPECT_EQ(in->getBodySize(), 0);
    EXPECT_EQ(MessageIn::FromBank(nullptr)->getActionID(), 0);

    auto m = sampleMessage();
    // One byte short of a header: writeHeader must return 0 before it writes anything, not stop
    // partway.
    auto shortBuffer = make<ByteBuffer>(size_t(16));
    EXPECT_EQ(m->writeHeader(shortBuffer), 0);
    EXPECT_EQ(shortBuffer->bytes(), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(m->writeHeader(nullptr), 0);
    // The buffer is all zeros, so a partial read would have turned the id 7 into 0. A failed read
    // leaves each field checked below as it was.
    EXPECT_EQ(m->readHeader(shortBuffer), 0);
    EXPECT_EQ(m->getActionID(), 7);
    EXPECT_EQ(m->_packedSize, 10);
}

TEST_F(Message, HeaderlessMessages)
{
    auto m = BaseGameMessage::CreateFromString("hi");
    EXPECT_EQ(m->toBuffer()->bytes(), (std::vector<uint8_t>{'h', 'i'}));
    // A header of zero bytes needs no buffer, so both calls succeed even on null, where a message
    // with a header returns 0.
    EXPECT_EQ(m->readHeader(nullptr), 1);
    EXPECT_EQ(m->writeHeader(nullptr), 1);
    auto bank = make<ByteBuffer>(std::vector<uint8_t>{1, 2, 3});
    auto copy = BaseGameMessage::CreateFromBank(bank);
    bank->pokeByte(0, 9);
    EXPECT_EQ(copy->ReadByte(0), 1); // a copy, not the caller's buffer
    EXPECT_EQ(copy->getBodySize(), 3);
    EXPECT_EQ(BaseGameMessage::CreateFromBank(nullptr)->getBodySize(), 0);
    // The text form names the body buffer, not its bytes.
    EXPECT_EQ(m->toString(), m->_messageData->Object::toString());
}

TEST_F(Message, WriteDataAppendsBuffersWhole)
{
    auto m = MessageOut::Create(1, 0);
    EXPECT_EQ(m->WriteData(nullptr), 0);
    EXPECT_EQ(m->WriteData(make<ByteBuffer>()), 0);
    EXPECT_EQ(m->getBodySize(), 0);
    m->WriteData(make<ByteBuffer>(std::vector<uint8_t>{5, 6}));
    // Source and destination are the same buffer here, so the length to copy has to be settled
    // before the body grows: two bytes become four.
    m->WriteData(m->_messageData); // its own body
    EXPECT_EQ(m->_messageData->bytes(), (std::vector<uint8_t>{5, 6, 5, 6}));
    EXPECT_EQ(m->_packedSize, 4);
    EXPECT_EQ(m->_unpackedSize, 4);
}

// Every body type, plain and packed, compressible and not.
struct BodyCase
{
    const char* name;
    std::function<void(MessageOut&)> write;
    std::function<void(const MessageIn&)> check;
    // Read only in packed runs, where true demands a packed size below the plain one. False drops
    // that demand but still checks the round trip.
    bool compressible = true;
};

// The parameters are an index into bodyCases() and whether the body is packed.
class MessageRoundTrip : public Message, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

// Built on the first call, so the table is ready for both the test body and the name generator,
// whichever asks first.
static const std::vector<BodyCase>& bodyCases()
{
    static const std::vector<BodyCase> cases = {
        {"ints",
         [](MessageOut& m) {
             for (int i = -500; i < 500; ++i)
                 m.WriteInt(i * 4099);
         },
         [](const MessageIn& m) {
             for (int i = -500; i < 500; ++i)
                 ASSERT_EQ(m.ReadInt((i + 500) * 4), i * 4099);
         }},
        {"shorts",
         [](MessageOut& m) {
             // The largest value is 999 * 65 = 64935, so nothing wraps at 16 bits. From i = 505
             // the values exceed 32767, and a read that treated them as signed would fail.
             for (int i = 0; i < 1000; ++i)
                 m.WriteShort(uint16_t(i * 65));
         },
         [](const MessageIn& m) {
             for (int i = 0; i < 1000; ++i)
                 ASSERT_EQ(m.ReadShort(i * 2), uint16_t(i * 65));
         },
         false},
        {"bytes",
         [](MessageOut& m) {
             // The values wrap every 256 writes, so the check masks the index: the last byte is
             // 999 & 255 = 231.
             for (int i = 0; i < 1000; ++i)
                 m.WriteByte(uint8_t(i));
         },
         [](const MessageIn& m) {
             for (int i = 0; i < 1000; ++i)
                 ASSERT_EQ(m.ReadByte(i), i & 255);
         }},
        {"strings",
         [](MessageOut& m) {
             for (int i = 0; i < 100; ++i)
                 m.WriteString("text number " + std::to_string(i));
         },
         [](const MessageIn& m) {
             int offset = 0;
             for (int i = 0; i < 100; ++i) {
                 std::string s = m.ReadString(offset, -1);
                 ASSERT_EQ(s, "text number " + std::to_string(i));
                 // Steps over the text and its closing zero: "text number 0" has 13 characters, so
                 // the second string starts at offset 14.
                 offset += int(s.size()) + 1;
             }
         }},
        {"random data", [](MessageOut& m) { m.WriteData(make<ByteBuffer>(randomBytes(5000, 1))); },
         [](const MessageIn& m) { ASSERT_EQ(m._messageData->bytes(), randomBytes(5000, 1)); },
         false},
    };
    return cases;
}

TEST_P(MessageRoundTrip, BodyComesBackIntact)
{
    const BodyCase& c = bodyCases()[size_t(std::get<0>(GetParam()))];
    const bool packed = std::get<1>(GetParam());
    auto out = MessageOut::Create(42, packed ? 1 : 0);
    c.write(*out);
    // Taken before toBuffer, this is the plain length that the header's unpacked size and the
    // received body are compared with.
    const int plainSize = out->getBodySize();
    Ref<ByteBuffer> wire = out->toBuffer();
    EXPECT_EQ(wire->peekByte(4), packed ? 1 : 0);
    EXPECT_EQ(wire->peekInt(9), plainSize);
    EXPECT_EQ(size_t(wire->peekInt(5)) + 17, wire->size()); // the real packed size
    if (packed && c.compressible) {
        EXPECT_LT(wire->peekInt(5), plainSize);
    }
    Ref<MessageIn> in = MessageIn::FromBank(wire);
    EXPECT_EQ(in->getActionID(), 42);
    EXPECT_EQ(in->getBodySize(), plainSize);
    c.check(*in);
    if (packed) {
        // FromBank has already unpacked the body, so the message is ready to read without a call
        // to UnpackMessage.
        EXPECT_EQ(in->unpacked_data, in->_messageData);
        EXPECT_EQ(in->UnpackMessage(), plainSize); // a second call changes nothing
    }
}

// Range leaves out its end, so the indices are 0 to 4, and with both flags that makes ten tests. A
// case added to bodyCases() runs only if this range grows with it.
INSTANTIATE_TEST_SUITE_P(, MessageRoundTrip,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Bool()),
                         [](const auto& info) {
                             std::string n = bodyCases()[size_t(std::get<0>(info.param))].name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "random data" becomes random_data_packed or
                             // random_data_plain.
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n + (std::get<1>(info.param) ? "_packed" : "_plain");
                         });

TEST_F(Message, HostileFramesAreRejectedWithTheirReason)
{
    for (const HostileFrame& f : hostileFrames()) {
        SCOPED_TRACE(f.name);
        try {
            MessageIn::FromBank(bufferOf(f.bytes));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: the message may go on with details the table leaves out.
            EXPECT_EQ(std::string(e.what()).rfind(f.error, 0), 0u) << e.what();
        }
        // Assembled from a stream, the frame fails the same way.
        FrameBuffer frames;
        frames.append(f.bytes.data(), f.bytes.size());
        // FromBank treats its buffer as all there is and rejects a short body, but on a stream the
        // missing bytes may still arrive.
        if (std::string(f.name) == "truncated body") {
            EXPECT_FALSE(frames.hasFrame()); // waits for the rest instead
            continue;
        }
        // A malformed frame counts as available, so that next() is called and reports it. The
        // throw also empties the buffer, and nothing after the bad frame is parsed.
        EXPECT_TRUE(frames.hasFrame());
        EXPECT_THROW(frames.next(), Exception);
        EXPECT_EQ(frames.size(), 0u);
    }
}

TEST_F(Message, MaximumMessageSizeIsConfigurable)
{
    // The limit is static and outlives this test, so it has to be set back below. It counts the
    // body without the header: 100 bytes pass and 101 do not.
    MessageIn::setMaxMessageSize(100);
    auto out = MessageOut::Create(1, 0);
    out->WriteData(make<ByteBuffer>(size_t(100)));
    EXPECT_EQ(MessageIn::FromBank(out->toBuffer())->getBodySize(), 100);
    out->WriteByte(1);
    EXPECT_THROW(MessageIn::FromBank(out->toBuffer()), Exception);
    MessageIn::setMaxMessageSize(MessageIn::DEFAULT_MAX_MESSAGE_SIZE);
    EXPECT_EQ(MessageIn::FromBank(out->toBuffer())->getBodySize(), 101);
}

TEST_F(Message, FromFrameWantsExactlyOneFrame)
{
    std::vector<uint8_t> frame = sampleMessage()->toBuffer()->bytes();
    EXPECT_EQ(MessageIn::FromFrame(frame.data(), frame.size())->ReadInt(0), -2);
    // 16 bytes are one short of a header, 20 hold the header and three of ten body bytes, and the
    // last case has one byte too many.
    EXPECT_THROW(MessageIn::FromFrame(frame.data(), 16), Exception);
    EXPECT_THROW(MessageIn::FromFrame(frame.data(), 20), Exception);
    frame.push_back(0);
    EXPECT_THROW(MessageIn::FromFrame(frame.data(), frame.size()), Exception);
}

TEST_F(Message, FromBankIgnoresBytesAfterTheFrame)
{
    std::vector<uint8_t> two =
        concat(sampleMessage()->toBuffer()->bytes(), MessageOut::Create(8, 0)->toBuffer()->bytes());
    // The buffer holds 27 + 17 bytes. FromBank stops where the first header's size says, while
    // FromFrame would throw on the surplus.
    Ref<MessageIn> in = MessageIn::FromBank(bufferOf(two));
    EXPECT_EQ(in->getActionID(), 7);
    EXPECT_EQ(in->getBodySize(), 10);
}

TEST_F(Message, FramesSplitByteByByteComeOutWhole)
{
    auto second = MessageOut::Create(9, 1);
    second->WriteString(std::string(300, 'z'));
    std::vector<uint8_t> stream =
        concat(sampleMessage()->toBuffer()->bytes(), second->toBuffer()->bytes());
    FrameBuffer frames;
    std::vector<int> ids;
    for (uint8_t b : stream) {
        frames.append(&b, 1);
        // next() gives a null reference until a whole frame is held, which ends the loop. The id 7
        // therefore appears at the 27th byte and 9 only at the last.
        while (Ref<MessageIn> m = frames.next())
            ids.push_back(m->getActionID());
        if (ids.size() == 1) {
            EXPECT_EQ(ids[0], 7);
        }
    }
    EXPECT_EQ(ids, (std::vector<int>{7, 9}));
    EXPECT_EQ(frames.size(), 0u);
}

TEST_F(Message, CoalescedFramesKeepWhatFollows)
{
    std::vector<uint8_t> stream;
    for (int id = 1; id <= 3; ++id)
        stream = concat(stream, MessageOut::Create(id, 0)->toBuffer()->bytes());
    std::vector<uint8_t> fourth = sampleMessage()->toBuffer()->bytes();
    // 20 of the 27 bytes: the header and three body bytes, enough to know the size but not to
    // deliver the frame.
    stream.insert(stream.end(), fourth.begin(), fourth.begin() + 20);
    FrameBuffer frames;
    frames.append(stream.data(), stream.size());
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(frames.next()->getActionID(), id);
    // Asking too early consumes nothing: the 20 bytes stay, and the seven appended below complete
    // the frame.
    EXPECT_FALSE(frames.next());
    EXPECT_EQ(frames.size(), 20u);
    frames.append(fourth.data() + 20, fourth.size() - 20);
    EXPECT_EQ(frames.next()->ReadString(6, -1), "ab");
}

TEST_F(Message, ClassesAreRegisteredInOrder)
{
    const Class* base = Class::forName("basegamemessage");
    ASSERT_TRUE(base);
    const Class* game = Class::forName("GameMessage");
    // Only direct subclasses are listed, so MessageIn and MessageOut appear under GameMessage and
    // not here. Their order is that of registration, and registering another subclass at either
    // level would break these counts.
    ASSERT_EQ(base->getSubclasses().size(), 1u);
    EXPECT_EQ(base->getSubclasses()[0], game);
    ASSERT_EQ(game->getSubclasses().size(), 2u);
    EXPECT_EQ(game->getSubclasses()[0]->getName(), "MessageIn");
    EXPECT_EQ(game->getSubclasses()[1]->getName(), "MessageOut");
    // Operation names are matched without regard to case, and dispatch virtually.
    auto m = sampleMessage();
    const Method* toBuffer = Class::forName("MessageOut")->findMethod("ToBuffer");
    ASSERT_TRUE(toBuffer);
    auto wire = cast<ByteBuffer>(toBuffer->invoke(m.get(), {}));
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->size(), 27u);
}
