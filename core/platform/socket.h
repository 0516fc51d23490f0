// Looking at a connected socket without reading from it.
#pragma once

namespace sorvanta {

// Whether the socket `fd` has something to read (or was closed by its peer,
// or is no socket at all), without waiting and without sending anything.
bool socketHasInput(int fd);

// The local port of a TCP socket `fd`; -1 for any other (a Unix-domain
// socket, which the server shows without a port too).
int socketLocalPort(int fd);

}  // namespace sorvanta
