/*
 * Wraps IPv4 TCP and UDP sockets so that waits are bounded by time-outs. Transfers use
 * non-blocking calls and fall back on poll() when the system has no room or no data. Two things
 * are shared by the methods: _fd, which is -1 once closed and is tested before use, and
 * _peerClosed, which the reading side sets when a TCP stream ends. IP addresses and ports are in
 * host byte order at the interface and are swapped only at the system calls.
 */
#include "platform/socket/Socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vt {

namespace {

using SteadyClock = std::chrono::steady_clock;

/// Milliseconds left until the deadline, never negative.
int remainingMs(SteadyClock::time_point deadline)
{
    // Cut to whole milliseconds, so less than one millisecond left counts as expired.
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

/// poll() on one descriptor, retried when a signal interrupts it.
int pollOne(int fd, short events, int timeoutMs, short* revents = nullptr)
{
    // The deadline is fixed at the start, so signals do not stretch the wait: 100 ms interrupted
    // after 30 goes on with 70. Callers pass zero or more, as poll() takes a negative time-out to
    // mean forever.
    pollfd p{fd, events, 0};
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) {
            timeoutMs = remainingMs(deadline);
            continue;
        }
        if (revents)
            *revents = p.revents;
        return r;
    }
}

// poll() with no descriptors simply waits.
void sleepMs(int ms)
{
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (::poll(nullptr, 0, ms) < 0 && errno == EINTR)
        ms = remainingMs(deadline);
}

sockaddr_in makeAddress(uint32_t ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// An interrupted call counts as "try again", not as a broken socket.
bool wouldBlock(int err)
{
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// Small writes go out at once instead of being held back to be joined with later ones.
void setNoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

// ---------------------------------------------------------------------------
// Creation and connection
// ---------------------------------------------------------------------------

Ref<Socket> Socket::create(Kind kind)
{
    int type = kind == TCP ? SOCK_STREAM : SOCK_DGRAM;
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (kind == TCP)
        setNoDelay(fd);
    return Ref<Socket>(new Socket(fd, kind, false));
}

Ref<Socket> Socket::createTcp()
{
    return create(TCP);
}

Ref<Socket> Socket::createUdp()
{
    return create(UDP);
}

Socket::~Socket()
{
    close();
}

// May be called repeatedly; the -1 also makes the other methods refuse work afterwards.
void Socket::close()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _connected = false;
}

bool Socket::limitSendBuffer(int bytes)
{
    return _fd >= 0 && ::setsockopt(_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

// Port 0 lets the system choose a free port, which localPort() then reports.
bool Socket::bind(int port)
{
    if (_fd < 0 || port < 0 || port > 65535)
        return false;
    // Lets a restarted server take its port again while old connections are still winding down.
    int one = 1;
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = makeAddress(INADDR_ANY, port);
    return ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

bool Socket::listen(int backlog)
{
    return _fd >= 0 && ::listen(_fd, backlog) == 0;
}

// Null with *error 0 means that no connection came or the call may be repeated; a non-zero *error
// is the errno of a failed accept.
Ref<Socket> Socket::accept(int timeoutMs, int* error)
{
    if (error)
        *error = 0;
    timeoutMs = std::max(0, timeoutMs);
    if (_fd < 0 || _kind == UDP) {
        // Nothing to accept; waiting keeps a serving loop from spinning.
        sleepMs(timeoutMs);
        return nullptr;
    }
    short revents = 0;
    if (pollOne(_fd, POLLIN, timeoutMs, &revents) <= 0 || !(revents & POLLIN))
        return nullptr;
    int fd = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        if (error && !wouldBlock(errno))
            *error = errno;
        return nullptr;
    }
    setNoDelay(fd);
    return Ref<Socket>(new Socket(fd, TCP, true));
}

bool Socket::connect(uint32_t ip, int port, int timeoutMs)
{
    if (_fd < 0 || port <= 0 || port > 65535)
        return false;
    sockaddr_in a = makeAddress(ip, port);
    // Non-blocking for the handshake only, so an unanswered peer cannot
    // hold the caller longer than the time-out.
    int flags = ::fcntl(_fd, F_GETFL, 0);
    ::fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    bool ok = r == 0;
    if (!ok && errno == EINPROGRESS) {
        short revents = 0;
        if (pollOne(_fd, POLLOUT, std::max(0, timeoutMs), &revents) > 0) {
            // Writable only means that the attempt has finished. SO_ERROR tells whether it
            // succeeded.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(_fd, SOL_SOCKET, SO_ERROR, &err, &len);
            ok = err == 0;
        }
    }
    ::fcntl(_fd, F_SETFL, flags);
    _connected = ok;
    _peerClosed = false;
    return ok;
}

// ---------------------------------------------------------------------------
// Sending and receiving
// ---------------------------------------------------------------------------

int Socket::send(const void* data, size_t n)
{
    // Gives -1 on a closed socket, otherwise the number of bytes taken by the system. All waits in
    // one call share a single deadline.
    if (_fd < 0)
        return -1;
    const auto* p = static_cast<const uint8_t*>(data);
    // The clock is read only once the system has no room: nearly every
    // send completes at once.
    SteadyClock::time_point deadline{};
    auto msLeft = [&] {
        // A default time point stands for "not started yet"; the first wait sets it and later ones
        // count down from it.
        if (deadline == SteadyClock::time_point{})
            deadline = SteadyClock::now() + std::chrono::milliseconds(SEND_TIMEOUT_MS);
        return remainingMs(deadline);
    };
    if (_kind == UDP) {
        // One datagram, whole or not at all.
        for (;;) {
            // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE
            // that could end the process. MSG_DONTWAIT makes this one call non-blocking though the
            // descriptor itself is not.
            ssize_t r = ::send(_fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r >= 0)
                return static_cast<int>(r);
            if (!wouldBlock(errno) || msLeft() == 0)
                return 0;
            pollOne(_fd, POLLOUT, msLeft());
        }
    }
    size_t sent = 0;
    while (sent < n) {
        ssize_t r = ::send(_fd, p + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            // The system may take only part of the data: if 600 of 1000 bytes go, the next round
            // offers the last 400.
            sent += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && wouldBlock(errno) && msLeft() > 0) {
            pollOne(_fd, POLLOUT, msLeft());
            continue;
        }
        break;
    }
    // Bytes already sent cannot be called back, so anything sent later would land in the middle of
    // a cut message. Closing ends the stream; callers detect this by a result below n.
    if (sent < n)
        close();
    return static_cast<int>(sent);
}

// One attempt without waiting. 0 means no room at present, -1 a closed or failed socket; unlike
// send(), it leaves the socket open, and the caller keeps the unsent rest.
int Socket::sendSome(const void* data, size_t n)
{
    if (_fd < 0)
        return -1;
    if (n == 0)
        return 0;
    ssize_t r = ::send(_fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r >= 0)
        return static_cast<int>(r);
    return wouldBlock(errno) ? 0 : -1;
}

int Socket::receive(void* data, size_t n)
{
    if (_fd < 0)
        return -1;
    // A zero-length read of a TCP stream would return 0 and be mistaken for its end below.
    if (n == 0)
        return 0;
    ssize_t r = ::recv(_fd, data, n, MSG_DONTWAIT);
    if (r > 0)
        return static_cast<int>(r);
    // On TCP a 0 from recv means the peer has finished sending; on UDP it is just an empty
    // datagram. The caller gets 0 either way, so the flag carries the difference.
    if (r == 0 && _kind == TCP)
        _peerClosed = true;
    else if (r < 0 && !wouldBlock(errno) && _kind == TCP)
        _peerClosed = true;
    return 0;
}

bool Socket::receiveExact(void* data, size_t n, int timeoutMs)
{
    auto* p = static_cast<uint8_t*>(data);
    size_t got = 0;
    // One deadline covers all n bytes, however many pieces they come in. On failure the bytes read
    // so far are gone from the stream.
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    while (got < n) {
        if (_fd < 0 || _peerClosed)
            return false;
        int r = receive(p + got, n - got);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (_peerClosed || remainingMs(deadline) == 0)
            return false;
        pollOne(_fd, POLLIN, remainingMs(deadline));
    }
    return true;
}

bool Socket::receiveDatagram(std::vector<uint8_t>& out)
{
    out.clear();
    if (_fd < 0 || !hasWaitingData())
        return false;
    // Offers the full size up front because recv drops whatever part of a datagram does not fit.
    // The buffer is then cut to the real length, and an empty datagram still returns true.
    out.resize(MAX_DATAGRAM);
    ssize_t r = ::recv(_fd, out.data(), out.size(), MSG_DONTWAIT);
    if (r < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(r));
    return true;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

int Socket::bytesWaiting() const
{
    if (_fd < 0)
        return 0;
    int n = 0;
    if (::ioctl(_fd, FIONREAD, &n) < 0)
        return 0;
    return n;
}

bool Socket::hasWaitingData() const
{
    if (_fd < 0)
        return false;
    // poll() also reports the end of a TCP stream as readable, so bytes are counted there. An
    // empty datagram has no bytes to count, so UDP relies on poll().
    if (_kind == TCP)
        return bytesWaiting() > 0;
    short revents = 0;
    return pollOne(_fd, POLLIN, 0, &revents) > 0 && (revents & POLLIN);
}

// Hang-up and error count as readable, so that the caller goes on to read and finds out about the
// end.
bool Socket::waitReadable(int timeoutMs) const
{
    short revents = 0;
    return _fd >= 0 && pollOne(_fd, POLLIN, std::max(0, timeoutMs), &revents) > 0 &&
           (revents & (POLLIN | POLLHUP | POLLERR));
}

bool Socket::isConnected()
{
    if (_fd < 0 || !_connected || _peerClosed)
        return false;
    if (_kind == UDP)
        return true;
    uint8_t b;
    // Peeking leaves the byte in the queue for receive(). While unread data remains the answer is
    // true, even if the peer has already closed.
    ssize_t r = ::recv(_fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0 || (r < 0 && wouldBlock(errno)))
        return true;
    _peerClosed = true;
    return false;
}

int Socket::localPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (_fd < 0 || ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Gives 0 when the socket is closed or has no peer.
uint32_t Socket::remoteIp() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (_fd < 0 || ::getpeername(_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohl(a.sin_addr.s_addr);
}

int Socket::remotePort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (_fd < 0 || ::getpeername(_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// ---------------------------------------------------------------------------
// Host names
// ---------------------------------------------------------------------------

std::vector<uint32_t> lookupHost(const std::string& name)
{
    std::vector<uint32_t> ips;
    if (name.empty())
        return ips;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return ips;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET)
            continue;
        uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        // Keeps the resolver's order and drops repeats.
        if (std::find(ips.begin(), ips.end(), ip) == ips.end())
            ips.push_back(ip);
    }
    ::freeaddrinfo(found);
    return ips;
}

// The highest byte comes first: 0xC0 there prints as 192.
std::string ipToText(uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
           std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

} // namespace vt
