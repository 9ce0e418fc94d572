/*
 * NKSHostNotifier is driven in both directions: calls from the host go through
 * HandleHostVendorSpecific, and calls to the host end in a fake callback that records them. That
 * callback is a plain function without a context argument, so a global pointer leads it to the
 * current fixture's host. SetUp must therefore set the pointer before any notifier call that may
 * reach the host. Tests change the answers or the effect flags between calls to see how the
 * notifier reacts.
 */
#include "VST3/VST2/FstInclude.h"
#include "VST3/VST2/NKSHostNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Quarvin::NKSHostNotifier;

namespace
{
struct FakeNksHost
{
    // Returned for the vendor callback capability question; a test sets 0 to play a host without
    // it.
    VstIntPtr capabilityAnswer = 1;
    VstIntPtr vendorAnswer = 1;
    struct Sent
    {
        int index;
        VstIntPtr value;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    int capabilityQueries = 0;
};

FakeNksHost* gNksHost = nullptr;

// Answers the capability question for one exact string and gives 0 for any other. For opcode 35,
// value is the byte count of ptr.
VstIntPtr FakeNksCallback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float)
{
    if (opcode == audioMasterCanDo)
    {
        ++gNksHost->capabilityQueries;
        return std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0
                   ? gNksHost->capabilityAnswer
                   : 0;
    }
    if (opcode == 35)
    {
        const auto* bytes = static_cast<const uint8_t*>(ptr);
        // The bytes are copied because the sender's buffer need not outlive the call.
        gNksHost->sent.push_back({index, value, std::vector<uint8_t>(bytes, bytes + value)});
        return gNksHost->vendorAnswer;
    }
    return 0;
}

class NKSHostNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNksHost = &host;
        // Sending requires an editor, so the flag is set for the normal case and cleared by the
        // test that checks refusal.
        effect.flags = effFlagsHasEditor;
        notifier.Attach(&effect, FakeNksCallback);
    }
    void TearDown() override { gNksHost = nullptr; }

    FakeNksHost host;
    AEffect effect{};
    NKSHostNotifier notifier;
};

// The family takes the upper 16 bits and the selector the lower: 0x4E49 with 12 gives 0x4E49000C.
int Index(uint32_t family, uint32_t selector)
{
    return static_cast<int>((family << 16) | selector);
}

TEST_F(NKSHostNotifierTest, GetAndSizeQueries)
{
    struct Case
    {
        uint32_t family;
        uint32_t selector;
        int expected;
        std::vector<uint8_t> written;
    };
    // Rows of family 0x4E49 return the value itself, lowest byte first. Rows of 0x4E69 return nine
    // bytes: the size of that value, then a last byte that is 1 for selectors 13 and 32, the two
    // that the next test can set. Refused rows expect nothing written.
    const std::vector<Case> cases = {
        {0x4E49, 12, 1, {3, 0, 0, 0}},
        {0x4E49, 13, 1, {0, 0, 0, 0}},
        {0x4E49, 28, 1, {1}},
        {0x4E49, 32, 1, {1, 0, 0, 0, 0, 0, 0, 0}},
        {0x4E49, 22, 0, {}},
        {0x4E49, 19, 0, {}},
        {0x4E69, 12, 1, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x4E69, 13, 1, {4, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0x4E69, 22, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x4E69, 28, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x4E69, 32, 1, {8, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0x4E69, 20, 0, {}},
        {0x4B49, 12, 0, {}},
        {0x1234, 12, 0, {}},
    };
    for (const Case& c : cases)
    {
        uint8_t buffer[16];
        // The fill shows where writing stopped: the byte just after the expected answer must still
        // be 0xAA. The longest answer is nine bytes, so that index stays inside the buffer.
        std::memset(buffer, 0xAA, sizeof(buffer));
        EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(c.family, c.selector), 0, buffer), c.expected)
            << std::hex << c.family << " " << std::dec << c.selector;
        for (std::size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(buffer[i], c.written[i]) << c.selector << " byte " << i;
        EXPECT_EQ(buffer[c.written.size()], 0xAA) << "wrote past the answer for " << c.selector;
    }
    // Without a pointer: get answers 0, size still answers 1.
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x4E49, 12), 0, nullptr), 0);
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x4E69, 12), 0, nullptr), 1);
}

TEST_F(NKSHostNotifierTest, SetViewModeAndHostVersion)
{
    // The notices go to the log: a plug-in never writes to the host's output.
    for (int32_t mode : {1, 2, 5})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 13), 4, &mode), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(notifier.TakeViewModeChanged());
        // Taking the flag clears it, so one change is reported once.
        EXPECT_FALSE(notifier.TakeViewModeChanged());
    }
    // Setting the view mode does not change what a get answers.
    int32_t answer = -1;
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x4E49, 13), 0, &answer), 1);
    EXPECT_EQ(answer, 0);

    // Larger than 32 bits can hold, in line with the byte count of 8 passed with it.
    uint64_t version = 1234567890123ull;
    testing::internal::CaptureStdout();
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 32), 8, &version), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Wrong counts, unknown selectors and missing pointers change nothing.
    int32_t mode = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 32), 4, &version), 0);
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 13), 8, &mode), 0);
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 13), 4, nullptr), 0);
    EXPECT_EQ(notifier.HandleHostVendorSpecific(Index(0x6E69, 12), 4, &mode), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(notifier.TakeViewModeChanged());
}

TEST_F(NKSHostNotifierTest, SendsOnlyToCapableHostsWithEditor)
{
    EXPECT_TRUE(notifier.SendKeyValue(60, 5));
    EXPECT_TRUE(notifier.SendPairValue(61, 1));
    EXPECT_TRUE(notifier.SendByteValue(7));
    ASSERT_EQ(host.sent.size(), 3u);
    // Family 0x4B49 with selector 20; the pair goes out under 19 and the single byte under 22.
    EXPECT_EQ(host.sent[0].index, 0x4B490014);
    EXPECT_EQ(host.sent[0].bytes, (std::vector<uint8_t>{60, 5}));
    EXPECT_EQ(host.sent[1].index, 0x4B490013);
    EXPECT_EQ(host.sent[1].bytes, (std::vector<uint8_t>{61, 1}));
    EXPECT_EQ(host.sent[2].index, 0x4B490016);
    EXPECT_EQ(host.sent[2].value, 1);

    // An answer other than exactly 1 is a failure.
    host.vendorAnswer = 2;
    EXPECT_FALSE(notifier.SendByteValue(1));

    // No call at all without the capability, without an editor, or unattached.
    host.sent.clear();
    host.vendorAnswer = 1;
    // Sends succeeded just before, so this refusal shows that the capability is asked again and
    // not remembered.
    host.capabilityAnswer = 0;
    EXPECT_FALSE(notifier.SendKeyValue(1, 1));
    // Restored so that the missing editor is the only reason for the next refusal. The flag is
    // changed after Attach and still takes effect.
    host.capabilityAnswer = 1;
    effect.flags = 0;
    EXPECT_FALSE(notifier.SendKeyValue(1, 1));
    EXPECT_FALSE(notifier.HostSupportsVendorCallbacks());
    NKSHostNotifier unattached;
    EXPECT_FALSE(unattached.SendKeyValue(1, 1));
    EXPECT_FALSE(unattached.HostSupportsVendorCallbacks());
    EXPECT_TRUE(host.sent.empty());
}

// Case and a trailing space both matter, and a null pointer answers false instead of being read.
TEST(NKSHostNotifierQuery, CallbacksQueryIsExact)
{
    EXPECT_TRUE(NKSHostNotifier::IsNKSCallbacksQuery("NKSCallbacks"));
    EXPECT_FALSE(NKSHostNotifier::IsNKSCallbacksQuery("nkscallbacks"));
    EXPECT_FALSE(NKSHostNotifier::IsNKSCallbacksQuery("NKSCallbacks "));
    EXPECT_FALSE(NKSHostNotifier::IsNKSCallbacksQuery(nullptr));
}
} // namespace
