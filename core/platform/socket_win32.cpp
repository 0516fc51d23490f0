/*
 * The Winsock counterpart, with the int descriptor cast to SOCKET for each call.
 */
#include "core/platform/socket.h"

#include <winsock2.h>  // WSAPoll: link ws2_32, as libpq itself does
#include <ws2tcpip.h>

namespace sorvanta {

bool socketHasInput(int fd) {
    if (fd < 0) return true;
    WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
    // A failed call returns SOCKET_ERROR (-1) and so also counts as input.
    return WSAPoll(&p, 1, 0) != 0;
}

int socketLocalPort(int fd) {
    sockaddr_storage address{};
    int length = sizeof address;
    // The sign is tested first because SOCKET is unsigned: -1 would become a huge handle value.
    if (fd < 0 || getsockname(static_cast<SOCKET>(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

}  // namespace sorvanta
