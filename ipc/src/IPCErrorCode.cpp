/*
 * Holds the shared success value, built thread-safely on first use.
 */
#include "IPCErrorCode.h"

namespace Quarvin::IPC
{

const IPCErrorCode& NoError()
{
    static const IPCErrorCode success;
    return success;
}

} // namespace Quarvin::IPC
