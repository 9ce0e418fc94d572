#pragma once
// The result of every client operation of the message library.

#include <cstdint>
#include <string>

namespace Quarvin::IPC
{

class IPCErrorCode
{
public:
    enum : int32_t
    {
        kNoError = 0,
        kFailure = 1,
        kConnectionError = 2,
        kTimeout = 3,
        kRequestPending = 4,
        kNoRequestPending = 5,
        kMalformedMessage = 6,
    };

    IPCErrorCode(int32_t value = kNoError) : code(value) {}
    virtual ~IPCErrorCode() = default;
    IPCErrorCode(const IPCErrorCode&) = default;
    IPCErrorCode& operator=(const IPCErrorCode&) = default;

    // True for an error.
    explicit operator bool() const { return code != kNoError; }
    // Codes only: the message is not compared.
    bool operator==(const IPCErrorCode& other) const { return code == other.code; }

    int32_t code = kNoError;
    std::string message;
};

// The shared success value.
const IPCErrorCode& NoError();

} // namespace Quarvin::IPC
