/*
 * Turns messages into length-prefixed frames and back, keeping no state between calls. A sender
 * gets the complete frame from BuildFrame. A receiver decodes the length word with ReadLengthWord,
 * collects that many bytes and hands them, without the word, to ParseFrame. ParseFrame checks the
 * header lines and yields an offset, which ReadMessageText then needs together with the same
 * payload.
 */
#include "SocketFrame.h"

#include "IPCConstants.h"

namespace Quarvin::IPC
{

std::string BuildFrame(std::string_view source, char replyDigit, std::string_view key, std::string_view text)
{
    // Four bytes are held back for the length word, which is filled in last and counts the payload
    // only. Source "ab", digit '1', key "message" and text "hi" give 10 + 8 + 10 = 28 bytes, so
    // the frame starts with 1C 00 00 00.
    std::string frame(4, '\0');
    frame.append("source:").append(source).push_back('\n');
    if (replyDigit != 0)
    {
        frame.append("reply:").push_back(replyDigit);
        frame.push_back('\n');
    }
    frame.append(key).append(":").append(text);
    const auto length = static_cast<uint32_t>(frame.size() - 4);
    for (int i = 0; i < 4; ++i)
        frame[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFFu);
    return frame;
}

uint32_t ReadLengthWord(const unsigned char bytes[4])
{
    // Widening to unsigned first keeps a high bit of the last byte out of the sign bit of an int.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

namespace
{
// The bytes up to the next ':' (consumed); nothing when there is none.
std::optional<std::string_view> ReadKey(std::string_view payload, size_t& pos)
{
    const size_t colon = payload.find(':', pos);
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view key = payload.substr(pos, colon - pos);
    pos = colon + 1;
    return key;
}

std::string_view ReadLine(std::string_view payload, size_t& pos)
{
    const size_t end = payload.find('\n', pos);
    std::string_view line = payload.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line without a line feed runs to the end, and pos then stops the caller's loop.
    pos = end == std::string_view::npos ? payload.size() : end + 1;
    return line;
}
} // namespace

std::optional<ParsedFrame> ParseFrame(std::string_view payload)
{
    if (payload.empty())
        return std::nullopt;
    ParsedFrame frame;
    size_t pos = 0;
    const std::string_view first = ReadLine(payload, pos);
    // The byte after "source" is not examined: any separator is accepted.
    if (first.size() < 7 || first.substr(0, 6) != kSourceKey)
        return std::nullopt;
    frame.mSender = std::string(first.substr(7));
    auto key = ReadKey(payload, pos);
    if (!key)
        return std::nullopt;
    if (*key == kReplyKey)
    {
        const std::string_view digit = ReadLine(payload, pos);
        if (digit == "1")
            frame.mReplyWanted = true;
        else if (digit != "0")
            return std::nullopt;
        key = ReadKey(payload, pos);
        if (!key)
            return std::nullopt;
    }
    if (*key == kNotificationKey)
        frame.mIsNotification = true;
    else if (*key != kTextKey)
        return std::nullopt;
    frame.mTextPos = pos;
    return frame;
}

std::string ReadMessageText(std::string_view payload, size_t textPos)
{
    std::string text;
    size_t pos = textPos;
    while (pos < payload.size())
    {
        const std::string_view line = ReadLine(payload, pos);
        // "a\n\nb" keeps its blank line, while "\n\na\n" becomes "a": no line feed is added as
        // long as the text is empty.
        if (!text.empty())
            text.push_back('\n');
        text.append(line);
    }
    return text;
}

} // namespace Quarvin::IPC
