#include "ControllerFixture.h"

#include "Preset/PresetArchive.h"

#include <random>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

std::string StateOf(BaseController& c)
{
    MemoryStream stream;
    EXPECT_EQ(c.getState(&stream), kResultOk);
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

tresult SetStateFrom(BaseController& c, const std::string& bytes)
{
    MemoryStream stream;
    int32 written = 0;
    if (!bytes.empty())
        stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return c.setState(&stream);
}

TEST(ControllerState, RestoredIntoANewInstanceGivesTheSameValues)
{
    ControllerPtr a = MakeController();
    const uint32_t id = FindPresetFloatParam(*a);
    ASSERT_NE(id, kInvalidParamId);
    const double edited = a->getParamNormalized(id) > 0.5 ? 0.125 : 0.875;
    ASSERT_EQ(a->setParamNormalized(id, edited), kResultOk);
    const std::string saved = StateOf(*a);
    ASSERT_FALSE(saved.empty());

    ControllerPtr b = MakeController();
    ASSERT_NE(b->getParamNormalized(id), edited);
    ASSERT_EQ(SetStateFrom(*b, saved), kResultOk);
    EXPECT_NEAR(b->getParamNormalized(id), edited, 1e-6);
    EXPECT_EQ(StateOf(*b), saved);
    EXPECT_FALSE(b->IsApplyingState());
}

TEST(ControllerState, BadStatesAreRefusedAndChangeNothing)
{
    ControllerPtr c = MakeController();
    const uint32_t id = FindPresetFloatParam(*c);
    ASSERT_EQ(c->setParamNormalized(id, 0.3), kResultOk);
    const std::string good = StateOf(*c);
    ASSERT_GT(good.size(), 40u);

    std::mt19937 random(7);
    std::string noise(good.size(), '\0');
    for (char& ch : noise)
        ch = static_cast<char>(random());
    std::string wrongVersion = good;
    const auto at = wrongVersion.find("serialization::archive");
    ASSERT_NE(at, std::string::npos);
    const auto versionAt = wrongVersion.find_first_of("0123456789", at + 22);
    wrongVersion.replace(versionAt, wrongVersion.find(' ', versionAt) - versionAt, "99");

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"random", noise},
        {"wrong archive version", wrongVersion},
        {"oversized", good + std::string(Quarvin::JuceQuarvinLib::kMaxArchiveSize, ' ')},
    };
    for (const auto& [name, bytes] : cases)
    {
        EXPECT_EQ(SetStateFrom(*c, bytes), kResultFalse) << name;
        EXPECT_NEAR(c->getParamNormalized(id), 0.3, 1e-6) << name;
    }
    // An empty stream (a new instance in many hosts) is accepted and changes nothing.
    SetStateFrom(*c, "");
    EXPECT_NEAR(c->getParamNormalized(id), 0.3, 1e-6);
}

} // namespace
