// The console's note, cc and midi commands: text to MIDI messages for the
// standalone host.

#include "Console/RemoteController.h"

#include "VST3/BaseController.h"

#include <charconv>
#include <stdexcept>

namespace Quarvin::WrapperLib
{

namespace
{
// Turns the words of a console line into MIDI bytes and hands them to the standalone host, one
// complete message at a time. Each command refuses to run without such a host and builds its whole
// byte vector before calling SendMidiMessages, so a mistyped word in a later pair means nothing
// from that line goes out. The number parser throws; note and cc catch that and answer with error
// text.
const char* const kStandaloneOnly = "Error: midi commands only available in standalone.";

std::string MidiUsageError(const char* command)
{
    return std::string("Error: incorrect number of arguments in command '") + command + "'.\nusage:\n" +
           RemoteController::GetHelpTable().at(command).usage;
}

std::vector<std::string> ChannelNames()
{
    std::vector<std::string> names;
    for (int channel = 0; channel < 16; ++channel)
        names.push_back(std::to_string(channel));
    return names;
}

// Length of the message that starts with this status byte; 0 for SysEx.
size_t MessageLength(uint8_t status)
{
    // Bytes below 80 would count as three-byte messages here, so the caller has to turn them away
    // first.
    if (status < 0xC0 || (status >= 0xE0 && status <= 0xEF) || status == 0xF2)
        return 3;
    if (status < 0xE0 || status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF0)
        return 0;
    return 1;
}

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace

uint8_t ParseBoundedInt(const std::string& word, int largest)
{
    const int limit = largest < 127 ? largest : 127;
    // The whole word is the number: "64abc" is a typing error, not 64.
    int number = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, number);
    // from_chars takes no leading space or plus sign, so "+5" is invalid. A number too big for int
    // still has all its digits consumed, so it passes here and gets the range error below.
    if (word.empty() || stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        throw std::invalid_argument("'" + word + "' is not a whole number.");
    // An overflow leaves number at 0, so the error code has to be tested as well as the value.
    if (error == std::errc::result_out_of_range || number < 0 || number > limit)
        throw std::out_of_range("must be between 0 and " + std::to_string(limit) + ".");
    return static_cast<uint8_t>(number);
}

std::string RemoteController::SendMidiMessages(const std::vector<uint8_t>& bytes)
{
    size_t pos = 0;
    while (pos < bytes.size())
    {
        const uint8_t status = bytes[pos];
        // Running status isn't accepted: each message has to bring its own status byte. Messages
        // ahead of a bad one have already been sent when the error is returned.
        if (status < 0x80)
            return "Error: bad midi message : should start with a status byte";
        size_t length = MessageLength(status);
        if (length == 0)
        {
            size_t end = pos + 1;
            // SysEx has no fixed length and runs up to and including F7: for F0 7E F7 at pos 0,
            // end stops at 2 and length becomes 3.
            while (end < bytes.size() && bytes[end] != 0xF7)
                ++end;
            if (end == bytes.size())
                return "Error: Unfinished SysEx: missing F7.";
            length = end - pos + 1;
        }
        else if (bytes.size() - pos < length)
        {
            return "Error: bad midi message: length does not match status byte.";
        }
        // The message points into bytes instead of owning a copy, so its pointer is good only
        // while the caller's vector lives.
        StandaloneMidiMessage message{static_cast<uint64_t>(length), bytes.data() + pos};
        mController->GetStandaloneHostNotifier().NotifyHost(kStandaloneEventMidi, &message);
        pos += length;
    }
    return {};
}

std::string RemoteController::Note(const std::vector<std::string>& words, bool completion, size_t index)
{
    // Completion comes before the host check, so it works without a standalone host.
    if (completion)
    {
        if (index == 1)
            return FilterCompletions(words[1], {"on", "off"}, true);
        if (index == 2)
            return FilterCompletions(words[2], ChannelNames(), true);
        return {};
    }
    if (!HasStandaloneHost())
        return kStandaloneOnly;
    if (words.size() < 4)
        return MidiUsageError("note");
    const bool on = words[1] == "on";
    if (!on && words[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    uint8_t channel = 0;
    try
    {
        // Both exceptions ParseBoundedInt throws derive from std::logic_error, so one handler
        // covers malformed and out-of-range words.
        channel = ParseBoundedInt(words[2], 15);
    }
    catch (const std::logic_error& e)
    {
        return std::string("Error: bad channel: ") + e.what();
    }
    if (words[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (words.size() != 4)
            return MidiUsageError("note");
        // Controller 123 with value 0 is MIDI's All Notes Off; on channel 2 the bytes are B2 7B
        // 00.
        return SendMidiMessages({static_cast<uint8_t>(0xB0 + channel), 123, 0});
    }
    // Command, state and channel make three words and each note adds two, so a full line has an
    // odd count of at least five.
    if (words.size() < 5 || words.size() % 2 == 0)
        return MidiUsageError("note");
    // Filled on first use. Note 0 is C-2, 60 is C3 (60 / 12 - 2 = 3) and 127 is G8. Lookup needs
    // the exact spelling, with capitals and sharps; a word not found is read as a number.
    if (mNoteNumbers.empty())
        for (int note = 0; note < 128; ++note)
            mNoteNumbers[std::string(kNoteNames[note % 12]) + std::to_string(note / 12 - 2)] =
                static_cast<uint8_t>(note);
    std::vector<uint8_t> bytes;
    try
    {
        for (size_t i = 3; i + 1 < words.size(); i += 2)
        {
            const auto named = mNoteNumbers.find(words[i]);
            const uint8_t note = named != mNoteNumbers.end() ? named->second : ParseBoundedInt(words[i], 127);
            const uint8_t velocity = ParseBoundedInt(words[i + 1], 127);
            bytes.insert(bytes.end(), {static_cast<uint8_t>((on ? 0x90 : 0x80) + channel), note, velocity});
        }
    }
    catch (const std::logic_error& e)
    {
        return std::string("Error: bad note/velo : ") + e.what();
    }
    return SendMidiMessages(bytes);
}

std::string RemoteController::ControlChange(const std::vector<std::string>& words, bool completion, size_t index)
{
    if (completion)
        return index == 1 ? FilterCompletions(words[1], ChannelNames(), true) : std::string();
    if (!HasStandaloneHost())
        return kStandaloneOnly;
    if (words.size() < 4 || words.size() % 2 == 1)
        return MidiUsageError("cc");
    uint8_t channel = 0;
    try
    {
        channel = ParseBoundedInt(words[1], 15);
    }
    catch (const std::logic_error& e)
    {
        return std::string("Error: bad channel: ") + e.what();
    }
    std::vector<uint8_t> bytes;
    try
    {
        // Braced lists are evaluated left to right, so a bad controller number is reported ahead
        // of a bad value in the same pair.
        for (size_t i = 2; i + 1 < words.size(); i += 2)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 + channel), ParseBoundedInt(words[i], 127),
                                       ParseBoundedInt(words[i + 1], 127)});
    }
    catch (const std::logic_error& e)
    {
        return std::string("Error: bad cc/value: ") + e.what();
    }
    return SendMidiMessages(bytes);
}

std::string RemoteController::Midi(const std::vector<std::string>& words)
{
    if (!HasStandaloneHost())
        return kStandaloneOnly;
    std::string text;
    // Spaces carry no meaning: "90 3C 7F" and "903c7f" give the same three bytes.
    for (size_t i = 1; i < words.size(); ++i)
        text += words[i];
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (text.empty())
        return "Error: empty midi message.";
    if (text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<uint8_t> bytes;
    // Relies on the checks above having left just 0-9 and lower-case a-f. "3c" gives 3 * 16 + 12 =
    // 60.
    auto digit = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    return SendMidiMessages(bytes);
}

} // namespace Quarvin::WrapperLib
