#pragma once
// The names every unit of the message library shares.

namespace Quarvin::IPC
{

// A service by name is this prefix followed directly by the server name.
inline constexpr const char* kServicePrefix = "com.quarvin.";
// The sender's name and the text, in both transports.
inline constexpr const char* kSourceKey = "source";
inline constexpr const char* kTextKey = "message";
// Socket frames only.
inline constexpr const char* kReplyKey = "reply";
inline constexpr const char* kNotificationKey = "notif";

} // namespace Quarvin::IPC
