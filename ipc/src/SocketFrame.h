#pragma once
// The frame of the local-socket transport: a 4-byte little-endian payload
// length, then "source:<name>\n", for client frames "reply:<0|1>\n", and
// "message:<text>" or "notif:<text>".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvin::IPC
{

// Frames whose payload is longer are refused and their connection closed.
constexpr uint32_t kMaxPayloadBytes = 1u << 20;

struct ParsedFrame
{
    std::string mSender;
    bool mReplyWanted = false;
    bool mIsNotification = false;
    // Offset in the payload where the text begins.
    size_t mTextPos = 0;
};

// The whole frame, length word included. replyDigit is '0' or '1' for client frames, 0 for server frames.
std::string BuildFrame(std::string_view source, char replyDigit, std::string_view key, std::string_view text);

// Nothing for an invalid payload (an empty one included).
std::optional<ParsedFrame> ParseFrame(std::string_view payload);

// The text from textPos: leading line feeds and one final line feed are dropped.
std::string ReadMessageText(std::string_view payload, size_t textPos);

uint32_t ReadLengthWord(const unsigned char bytes[4]);

} // namespace Quarvin::IPC
