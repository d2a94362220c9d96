#pragma once
// Socket: one POSIX socket (TCP or UDP over IPv4) and host-name lookup.
//
// Every wait has a time-out, so no call blocks the caller for ever: accept
// waits at most the time it is given, connect and the sends at most their
// own time-outs. Receives never wait for data that has not arrived. Sends
// use MSG_NOSIGNAL, so a peer that has gone never ends the process with a
// broken-pipe signal. A closed peer is noticed when its end-of-stream is
// the next thing to read; the socket then reports itself not connected.
//
// IPv4 addresses are plain integers in host byte order (127.0.0.1 is
// 0x7F000001). The descriptor is closed when the object goes.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class Socket : public Object
{
    VT_CLASS(Socket, Object)
public:
    enum Kind
    {
        TCP = 1,
        UDP = 2
    };
    /// How long connect waits for the handshake.
    static constexpr int CONNECT_TIMEOUT_MS = 5000;
    /// How long a send waits for room in the socket's buffer before giving up.
    static constexpr int SEND_TIMEOUT_MS = 5000;
    /// Larger than any IPv4 datagram.
    static constexpr size_t MAX_DATAGRAM = 65536;

    /// A new unbound socket; Null when the system refuses one.
    static Ref<Socket> createTcp();
    static Ref<Socket> createUdp();

    ~Socket() override;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    [[nodiscard]] Kind kind() const noexcept { return _kind; }
    [[nodiscard]] bool isOpen() const noexcept { return _fd >= 0; }

    /// Binds to the port on every local address (address reuse on); false on failure.
    bool bind(int port);
    /// False on failure (always for UDP, which has no connections to queue).
    bool listen(int backlog);
    /// The next pending connection, waiting at most timeoutMs (a negative
    /// time-out counts as 0); Null when none came. A UDP socket has no
    /// connections: it waits the whole time-out and gives Null. When a
    /// connection was waiting but could not be taken, *error (if given)
    /// receives the system's error number (EMFILE when the process has no
    /// descriptor left); otherwise 0.
    Ref<Socket> accept(int timeoutMs, int* error = nullptr);
    /// Connects to the address and port (for UDP: fixes the peer); false on
    /// failure or when the handshake takes longer than timeoutMs.
    bool connect(uint32_t ip, int port, int timeoutMs = CONNECT_TIMEOUT_MS);
    /// Closes the descriptor; further calls fail quietly.
    void close();
    /// Holds the system's send buffer to about `bytes` (the system counts
    /// its own overhead in it too), instead of letting it grow as the
    /// system sees fit; false on failure.
    bool limitSendBuffer(int bytes);

    /// Sends all n bytes (one datagram for UDP), waiting for room at most
    /// SEND_TIMEOUT_MS. Returns the bytes sent; when that is less than n
    /// the socket is closed, since a stream holding part of a message is
    /// of no use to either side. -1 on a closed socket.
    int send(const void* data, size_t n);
    /// Sends what the system takes at once, without waiting (a stream
    /// only); the bytes taken, 0 when there is no room now, -1 when the
    /// socket is closed or has failed (it is left open for the caller).
    int sendSome(const void* data, size_t n);
    /// One receive of at most n bytes without waiting; 0 when nothing was
    /// waiting or the peer has closed (see isConnected), -1 on a closed socket.
    int receive(void* data, size_t n);
    /// Receives exactly n bytes, waiting at most timeoutMs for them in all;
    /// false when the peer closed, an error occurred or time ran out.
    bool receiveExact(void* data, size_t n, int timeoutMs);
    /// The next datagram whole (UDP); false when none is waiting.
    bool receiveDatagram(std::vector<uint8_t>& out);

    /// The count of bytes that can be read at once (for UDP: the size of
    /// the next datagram); 0 on a closed socket.
    [[nodiscard]] int bytesWaiting() const;
    /// True when something can be read: bytes on a stream, or a datagram
    /// (even an empty one) on UDP.
    [[nodiscard]] bool hasWaitingData() const;
    /// True when readable within timeoutMs.
    bool waitReadable(int timeoutMs) const;
    /// True while the socket is open, has a peer and that peer has not
    /// closed its end (pending bytes from it still count as connected).
    [[nodiscard]] bool isConnected();
    /// True once a receive has met the peer's close, without asking the
    /// system again (isConnected asks).
    [[nodiscard]] bool peerClosed() const noexcept { return _peerClosed; }

    /// The bound local port; 0 when unbound or closed.
    [[nodiscard]] int localPort() const;
    /// The peer's IPv4 address and port; 0 when there is none.
    [[nodiscard]] uint32_t remoteIp() const;
    [[nodiscard]] int remotePort() const;

private:
    Socket(int fd, Kind kind, bool connected) noexcept : _fd(fd), _kind(kind), _connected(connected)
    {
    }
    static Ref<Socket> create(Kind kind);

    int _fd;
    Kind _kind;
    bool _connected;
    bool _peerClosed = false;
};

/// The IPv4 addresses of a host name or dotted address, in the order the
/// resolver gives them; empty when there are none (or for an empty name).
std::vector<uint32_t> lookupHost(const std::string& name);
/// Dotted text of an address ("127.0.0.1").
std::string ipToText(uint32_t ip);

} // namespace vt
