/*
 * Works out where a server's socket lives and which user is at the other end of a connection. The
 * path lies in a folder that only the effective user can enter, under the runtime directory if
 * possible and otherwise under /tmp; without such a folder there is no path.
 */
#include "SocketEndpoint.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quarvin::IPC
{

namespace
{
bool IsPrivateFolder(const std::string& folder)
{
    struct stat info{};
    // lstat does not follow a link, so a link in place of the folder is refused. So is mode 0750,
    // since 0750 & 077 leaves 050.
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<std::string> MakePrivateFolder(const std::string& folder)
{
    // A folder that already exists passes here and is then judged by its owner and mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!IsPrivateFolder(folder))
        return std::nullopt;
    return folder;
}
} // namespace

std::optional<std::string> PrivateSocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
    {
        struct stat info{};
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            if (auto folder = MakePrivateFolder(std::string(runtime) + "/quarvin"))
                return folder;
    }
    return MakePrivateFolder("/tmp/quarvin-" + std::to_string(::geteuid()));
}

std::optional<std::string> SocketPathForName(const std::string& serverName)
{
    // A slash would lead out of the folder, and a null byte would end the path early.
    if (serverName.find('/') != std::string::npos || serverName.find('\0') != std::string::npos)
        return std::nullopt;
    auto folder = PrivateSocketFolder();
    if (!folder)
        return std::nullopt;
    return *folder + "/Quarvin." + serverName;
}

socklen_t MakeSocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    constexpr size_t kMaxPathBytes = 102;
    const size_t used = std::min(path.size(), kMaxPathBytes);
    std::memcpy(address.sun_path, path.data(), used);
    address.sun_path[used] = '\0';
    // The length leaves out the closing null: on Linux a 20-byte path gives the offset 2 plus 20,
    // so 22.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + used);
}

bool IsPeerAllowed(uid_t peerUid, uid_t ownUid)
{
    return peerUid == ownUid;
}

std::optional<uid_t> GetPeerUid(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

int NoSignalFlag()
{
    return MSG_NOSIGNAL;
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace Quarvin::IPC
