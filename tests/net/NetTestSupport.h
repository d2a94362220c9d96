#pragma once
// Helpers shared by the networking tests: loopback ports chosen at random
// with retry, bounded waits, and a recorder of the server's platform events.

#include "net/BaseGameServer.h"
#include "net/MessageOut.h"
#include "net/Register.h"
#include "platform/Event.h"
#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/Random.h"
#include "platform/socket/Socket.h"
#include "support/Loopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using kxtest::LOOPBACK;
using kxtest::pumpUntil;
using kxtest::WAIT_MS;

/// Starts the server on a random free port in 1024-32766; the port.
inline int listenOnRandomPort(vt::BaseGameServer& server)
{
    return kxtest::listenOnFreePort(server);
}

/// One accept-and-poll pass without waiting.
inline void pass(vt::BaseGameServer& server)
{
    server.handleIncomingClients(0);
    server.handleConnectedClients();
}

/// A raw TCP peer connected to 127.0.0.1:port.
inline vt::Ref<vt::Socket> rawConnect(int port)
{
    vt::Ref<vt::Socket> s = vt::Socket::createTcp();
    EXPECT_TRUE(s && s->connect(LOOPBACK, port));
    return s;
}

inline std::vector<uint8_t> frameBytes(vt::GameMessage& message)
{
    vt::Ref<vt::ByteBuffer> b = message.toBuffer();
    return b->bytes();
}

/// A frame written field by field, for frames no well-behaved sender makes.
inline std::vector<uint8_t> header(int actionId, int flag, int packed, int unpacked)
{
    vt::ByteBuffer b(17);
    b.pokeInt(0, actionId);
    b.pokeByte(4, static_cast<uint8_t>(flag));
    b.pokeInt(5, packed);
    b.pokeInt(9, unpacked);
    return b.bytes();
}

struct RecordedEvent
{
    int id;
    vt::Object* source;
    int data;
    int mods, x, y;
    bool hasExtra;
};

/// Records the platform events emitted while it lives.
class EventRecorder
{
public:
    EventRecorder()
    {
        events().clear();
        vt::addHook(vt::emitEventHook(), &record, 1000, nullptr);
    }
    ~EventRecorder() { vt::removeHook(vt::emitEventHook(), &record, nullptr); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    static std::vector<RecordedEvent>& events()
    {
        static std::vector<RecordedEvent> all;
        return all;
    }
    int count(int id) const
    {
        int n = 0;
        for (const auto& e : events())
            n += e.id == id;
        return n;
    }

private:
    static vt::Ref<vt::Object> record(int, const vt::Ref<vt::Object>& data, vt::Object*)
    {
        if (auto* e = dynamic_cast<vt::PlatformEvent*>(data.get()))
            events().push_back(
                {e->id, e->source.get(), e->data, e->mods, e->x, e->y, bool(e->extra)});
        return data;
    }
};

/// Registers the networking classes once per test.
class NetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vt::registerNetTypes();
        EventRecorder::events().clear();
    }
};

} // namespace nettest
