#pragma once
// Where a server of a given name listens. Sockets live in a folder that only
// the user can enter ($XDG_RUNTIME_DIR/quarvin, else /tmp/quarvin-<uid>), so
// another local user can neither reach a console nor take its name first.

#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace Quarvin::IPC
{

// The private socket folder, created with mode 0700 when missing; nothing
// when it cannot be made or is not a folder of ours that only we can enter.
std::optional<std::string> PrivateSocketFolder();

// The folder followed by "Quarvin." and the server name; nothing without a folder or for a name with '/' or NUL.
std::optional<std::string> SocketPathForName(const std::string& serverName);

// The address for a socket path (cut to 102 bytes) and its length.
socklen_t MakeSocketAddress(const std::string& path, sockaddr_un& address);

// A peer may talk to us only when it runs as our own user.
bool IsPeerAllowed(uid_t peerUid, uid_t ownUid);

// The user id of the peer of a connected Unix socket; nothing when unknown.
std::optional<uid_t> GetPeerUid(int socket);

// The send flag that keeps a vanished peer from raising SIGPIPE.
int NoSignalFlag();

// A non-blocking call found nothing to do.
bool WouldBlock(int error);

} // namespace Quarvin::IPC
