/*
 * Answers from the descriptor alone: a zero-timeout poll for readiness, the bound address for the
 * port.
 */
#include "core/platform/socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace sorvanta {

bool socketHasInput(int fd) {
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    // Hangup and error flags arrive unrequested and a failed poll gives -1, so only a quiet socket
    // yields 0.
    return ::poll(&p, 1, 0) != 0;
}

int socketLocalPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

}  // namespace sorvanta
