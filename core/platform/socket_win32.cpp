#include "core/platform/socket.h"

#include <winsock2.h>  // WSAPoll: link ws2_32, as libpq itself does

namespace sorvanta {

bool socketHasInput(int fd) {
    if (fd < 0) return true;
    WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, 0) != 0;
}

}  // namespace sorvanta
