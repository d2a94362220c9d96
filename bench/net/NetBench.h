#pragma once
// The parts of net_bench, each printing its own figures; 0 when it ran to
// its end.

#include "net/MessageHandler.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace netbench {

/// One client's side of a ping-pong: sends the next ping when the previous
/// pong arrives, and keeps each round trip's time.
class PongHandler : public vt::MessageHandler
{
    VT_CLASS(PongHandler, vt::MessageHandler)
public:
    /// rtts may be Null; round trips in microseconds are appended to it.
    PongHandler(int messages, std::vector<int64_t>* rtts);

    void sendPing();
    int HandleMessage(const vt::Ref<vt::MessageIn>& message) override;
    [[nodiscard]] bool done() const { return _left <= 0; }
    [[nodiscard]] int64_t answered() const { return _answered; }
    /// Off: a pong does not send the next ping; the owner paces them.
    void setAutoPing(bool on) { _autoPing = on; }
    /// True from a ping until its pong.
    [[nodiscard]] bool waiting() const { return _waiting; }

private:
    int _left;
    bool _autoPing = true;
    bool _waiting = false;
    int64_t _answered = 0;
    std::vector<int64_t>* _rtts;
    std::chrono::steady_clock::time_point _sentAt;
};

/// `clients` raw peers connect at once, each sends one frame and waits for
/// its echo; prints how many were served and how long it took, then the
/// time of sequential connects.
int connectStorm(int clients);
/// A good client's round trips alone, then beside a peer that sends 1 MiB
/// frames and never reads; prints both, the longest serving call and what
/// became of the slow peer.
int slowReader();
/// The processor time of one 64 KiB broadcast, packed and not, to 1, 100
/// and 500 peers, against the system's send of the same bytes to each.
int broadcastCost();

// net_faults' cases of many peers at once (ManyPeers.cpp), each in a child
// process of its own after registerManyPeersTypes.
void registerManyPeersTypes();
/// 400 peers asking for large replies and never reading.
int neverRead();
/// 500 peers reading at most 64 KiB every 0.1 s.
int trickle();
/// 1,000 peers sending all but the last byte of a large frame.
int halfFrames();
/// 2,000 peers sending a header byte every 3 s at the descriptor limit.
int dribblers();
/// 5 peers sending small packed frames that inflate to 1 MiB.
int packedBombs();
/// 1,000 idle peers closing at once.
int massClose();
/// Broadcasts to 800 peers that never read.
int broadcastMemory();

} // namespace netbench
