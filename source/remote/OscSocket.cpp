/*
 * Wraps a non-blocking UDP socket together with an eventfd. receive polls both: a datagram is read
 * along with its sender, while a wake signal is consumed and reported as nothing. That signal is
 * how another thread ends an unbounded wait. open checks the numeric address and port, binds, and
 * records the port actually bound.
 */
#include "remote/OscSocket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

OscSocket::OscSocket()
    : wakeDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

OscSocket::~OscSocket()
{
    close();
    if (wakeDescriptor >= 0)
        ::close(wakeDescriptor);
}

void OscSocket::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeDescriptor, &one, sizeof(one));
}

bool OscSocket::open(const juce::String& bindAddress, int port, juce::String& error)
{
    close();
    const auto where = "port " + juce::String(port) + " on " + bindAddress;
    const auto peer = OscPeer::fromNumeric(bindAddress.toRawUTF8(), port);
    // These checks come before socket creation, so bad text or an out-of-range port never opens a
    // descriptor.
    if (!peer.isValid() || port < 0 || port > 65535)
    {
        error = "cannot listen on " + where + ": not a numeric address and port";
        return false;
    }
    const int fd = ::socket(peer.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        error = "cannot listen on " + where + ": " + juce::String(std::strerror(errno));
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&peer.address), peer.length) != 0)
    {
        // errno is saved before the close below, which may change it.
        const auto reason = errno;
        ::close(fd);
        error = reason == EADDRINUSE
                    ? where + " is in use"
                    : "cannot listen on " + where + ": " + juce::String(std::strerror(reason));
        return false;
    }
    // getsockname reports the port the system assigned, so a request for port 0 still gives
    // getPort the real number.
    OscPeer bound;
    bound.length = sizeof(bound.address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound.address), &bound.length);
    boundPort = bound.getPort();
    descriptor = fd;
    return true;
}

void OscSocket::close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    boundPort = 0;
}

OscSocket::Received OscSocket::receive(void* buffer, std::size_t capacity, int timeoutMs, OscPeer& from,
                                       std::size_t& size)
{
    if (descriptor < 0)
        return Received::closed;
    // Index 0 is the socket and index 1 the wake eventfd.
    pollfd waiting[] = {{descriptor, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
    const auto ready = ::poll(waiting, 2, timeoutMs);
    // A timeout, or a poll interrupted by a signal, gives nothing. Any other poll error is treated
    // as closed.
    if (ready <= 0)
        return ready < 0 && errno != EINTR ? Received::closed : Received::nothing;
    // The wake is checked first. When both are ready, the datagram stays queued for the next call,
    // and the caller checks its stop flag in between.
    if (waiting[1].revents != 0)
    {
        // Reading resets the eventfd counter, so several wakes fold into one and the next poll can
        // sleep again.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeDescriptor, &count, sizeof(count));
        return Received::nothing;
    }
    from.length = sizeof(from.address);
    // MSG_TRUNC makes recvfrom return the full datagram length even when the copy was cut to
    // capacity.
    const auto got = ::recvfrom(descriptor, buffer, capacity, MSG_TRUNC,
                                reinterpret_cast<sockaddr*>(&from.address), &from.length);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED
                   ? Received::nothing
                   : Received::closed;
    size = (std::size_t)got;
    return Received::datagram;
}

bool OscSocket::send(const OscPeer& to, const void* data, std::size_t size)
{
    if (descriptor < 0 || !to.isValid())
        return false;
    // A short or failed send returns false. MSG_NOSIGNAL keeps a failing send from raising
    // SIGPIPE.
    return ::sendto(descriptor, data, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&to.address), to.length) == (ssize_t)size;
}
