// Reading an engine's description answer: its text, and the request it
// names when it names one.
#include "UIControls/Messages/TooltipText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace EngineAnswerTestsLocal
{
using Quarvin::JuceQuarvinLib::TooltipText::ReadEngineAnswer;

std::vector<uint8_t> AnswerBytes(const std::string& text, bool nul, std::size_t requestBytes, float request,
                                 std::size_t padding)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (nul)
        bytes.push_back(0);
    uint8_t raw[sizeof(float)];
    std::memcpy(raw, &request, sizeof(raw));
    bytes.insert(bytes.end(), raw, raw + std::min(requestBytes, sizeof(raw)));
    bytes.insert(bytes.end(), padding, 0);
    return bytes;
}

struct AnswerCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
    std::optional<float> request;
};

class EngineAnswer : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(EngineAnswer, ReadsTheTextAndTheRequestItNames)
{
    const auto answer = ReadEngineAnswer(GetParam().bytes);
    EXPECT_EQ(answer.text, GetParam().text);
    EXPECT_EQ(answer.request, GetParam().request);
}

const float kAnswerNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Layouts, EngineAnswer,
    ::testing::Values(
        AnswerCase{"Named", AnswerBytes("Output level@", true, 4, 7.0f, 0), "Output level@", 7.0f},
        // An empty answer to its request: the engine has nothing to say of it.
        AnswerCase{"NamedEmpty", AnswerBytes("", true, 4, 1000003.0f, 0), "", 1000003.0f},
        // An engine that names no request.
        AnswerCase{"TextAlone", AnswerBytes("Filter cutoff", false, 0, 0.0f, 0), "Filter cutoff", std::nullopt},
        AnswerCase{"TextAndNul", AnswerBytes("Filter cutoff", true, 0, 0.0f, 0), "Filter cutoff", std::nullopt},
        // A value padded to its parameter's size is no request 0.
        AnswerCase{"Padded", AnswerBytes("Output level@", true, 0, 0.0f, 64), "Output level@", std::nullopt},
        AnswerCase{"NamedThenPadded", AnswerBytes("Output level@", true, 4, 7.0f, 3), "Output level@", std::nullopt},
        AnswerCase{"EmptyParameter", std::vector<uint8_t>(256, 0), "", std::nullopt},
        AnswerCase{"Nothing", {}, "", std::nullopt},
        AnswerCase{"CutShort", AnswerBytes("Output level@", true, 3, 7.0f, 0), "Output level@", std::nullopt},
        AnswerCase{"NotANumber", AnswerBytes("Output level@", true, 4, kAnswerNaN, 0), "Output level@", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace EngineAnswerTestsLocal
