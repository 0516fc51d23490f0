#include "core/platform/socket.h"

#include <poll.h>

namespace sorvanta {

bool socketHasInput(int fd) {
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

}  // namespace sorvanta
