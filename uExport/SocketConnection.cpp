/*
 * Carries a UNO bridge's bytes over a socket that is already connected. Reads and writes loop
 * until the whole count is done, and failures become IOException. close() only shuts the traffic
 * down; the descriptor itself is released by the destructor.
 */
#include "SocketConnection.h"

#include <com/sun/star/io/IOException.hpp>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace css;

namespace {

[[noreturn]] void fail(const char* what)
{
    // Uses errno, so it has to be called straight after the failed call.
    throw io::IOException(rtl::OUString::createFromAscii(what) + ": "
                          + rtl::OUString::createFromAscii(std::strerror(errno)));
}

}  // namespace

SocketConnection::SocketConnection(int fd, const rtl::OUString& description) : fd_(fd), description_(description) {}

SocketConnection::~SocketConnection()
{
    ::close(fd_);
}

// Reads the whole count unless the other side closes first.
sal_Int32 SocketConnection::read(uno::Sequence<sal_Int8>& bytes, sal_Int32 count)
{
    bytes.realloc(count);
    sal_Int32 done = 0;
    while (done < count) {
        const ssize_t n = ::recv(fd_, bytes.getArray() + done, std::size_t(count - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("recv");
        // The other side has closed: the sequence is cut to what arrived, and a result below count
        // tells the caller.
        if (n == 0)
            break;
        done += sal_Int32(n);
    }
    bytes.realloc(done);
    return done;
}

void SocketConnection::write(const uno::Sequence<sal_Int8>& bytes)
{
    const sal_Int8* data = bytes.getConstArray();
    std::size_t left = std::size_t(bytes.getLength());
    while (left > 0) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and could end the
        // program.
        const ssize_t n = ::send(fd_, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("send");
        data += n;
        left -= std::size_t(n);
    }
}

void SocketConnection::flush() {}

// Wakes a read blocked in another thread; the socket is closed with this object.
void SocketConnection::close()
{
    ::shutdown(fd_, SHUT_RDWR);
}

rtl::OUString SocketConnection::getDescription()
{
    return description_;
}
