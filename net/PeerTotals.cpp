/*
 * Keeps byte totals for a group of clients and closes the one holding the most when a request
 * would pass a limit. The clients are asked for their shares when room is needed, while the totals
 * move as buffers are held and released and incoming bytes change. Client pointers are not owned,
 * so a client must be detached before it is destroyed.
 */
#include "net/PeerTotals.h"

#include "net/BaseGameClient.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vt {

void PeerTotals::attach(BaseGameClient* client)
{
    _clients.push_back(client);
}

void PeerTotals::detach(BaseGameClient* client)
{
    auto it = std::find(_clients.begin(), _clients.end(), client);
    if (it == _clients.end())
        return;
    *it = _clients.back();
    _clients.pop_back();
}

bool PeerTotals::makeRoom(Kind kind, size_t bytes, BaseGameClient* asking)
{
    // This relies on closeOverTotal giving up the client's bytes of that kind; otherwise the same
    // client would be picked again.
    while (_count[kind] + bytes > _limit[kind]) {
        // The one holding the most; on a tie, not the one asking.
        BaseGameClient* most = nullptr;
        size_t mostHeld = 0;
        for (BaseGameClient* c : _clients) {
            const size_t held = c->heldBytes(kind);
            if (held > mostHeld || (held == mostHeld && held > 0 && most == asking)) {
                most = c;
                mostHeld = held;
            }
        }
        if (!most)
            return true;
        // The reference keeps the client alive should its close drop the last other one.
        Ref<BaseGameClient> keep(most);
        most->closeOverTotal(kind, bytes);
        if (most == asking)
            return false;
    }
    return true;
}

bool PeerTotals::holds(const ByteBuffer* buffer) const
{
    return _holders.count(buffer) > 0;
}

void PeerTotals::holdBuffer(const ByteBuffer* buffer)
{
    // The size is read here and again at the last release, so a held buffer must not change
    // length.
    if (_holders[buffer]++ == 0)
        _count[OUTGOING] += buffer->size();
}

void PeerTotals::releaseBuffer(const ByteBuffer* buffer)
{
    auto it = _holders.find(buffer);
    if (it == _holders.end() || --it->second > 0)
        return;
    _holders.erase(it);
    _count[OUTGOING] -= buffer->size();
    _letGo += buffer->size();
}

void PeerTotals::changeIncoming(size_t before, size_t after) noexcept
{
    _count[INCOMING] += after - before; // wraps back as a subtraction
    if (after < before)
        _letGo += before - after;
}

void PeerTotals::trimIfIdle()
{
    if (_letGo < TRIM_AFTER_BYTES || _count[OUTGOING] > 0 || _count[INCOMING] > 0)
        return;
    _letGo = 0;
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace vt
