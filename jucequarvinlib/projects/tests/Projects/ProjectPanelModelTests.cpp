// What the concert panel shows, as tables: the shortened name and its mark,
// the date line, the autosave toggle and the name a save added.

#include "Projects/ProjectPanelModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <cstdlib>
#include <ctime>

namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
{
namespace
{

struct NameCase
{
    std::string name;
    bool modified;
    std::string shown;
};

class DisplayNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DisplayNames, ShortenAt23BytesAndMarkChanges)
{
    EXPECT_EQ(DisplayName(GetParam().name, GetParam().modified), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNames,
    ::testing::Values(NameCase{"Gig", false, "Gig"}, NameCase{"Gig", true, "Gig*"},
                      NameCase{"1234567890123456789012", false, "1234567890123456789012"},
                      NameCase{"12345678901234567890123", false, "1234567890123456789..."},
                      NameCase{"12345678901234567890123", true, "1234567890123456789...*"}, NameCase{"", true, "*"}));

// A local calendar day as seconds since the epoch (noon, so that no zone
// moves it to another day).
std::string LocalNoon(int year, int month, int day)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return std::to_string(static_cast<long long>(std::mktime(&local)));
}

TEST(LastUpdated, ReadsSecondsAndRefusesEverythingElse)
{
    EXPECT_EQ(LastUpdatedText(LocalNoon(2023, 11, 14)), "Last updated on 14/11/2023");
    EXPECT_EQ(LastUpdatedText(LocalNoon(2024, 3, 5)), "Last updated on 05/03/2024");
    for (const char* bad : {"", "abc", "12abc", "-5", " 42", "99999999999999999999999999"})
        EXPECT_EQ(LastUpdatedText(bad), "") << bad;
}

TEST(RevertToggle, OnByDefaultAndFlipsThroughTheStoredValue)
{
    struct Case
    {
        std::optional<float> stored;
        bool on;
        float next;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {std::nullopt, true, 0.f},  // the first use turns the default off
        {1.f, true, 0.f},           {0.f, false, 1.f}, {2.f, false, 1.f}, {5.f, false, 1.f},
        {1.5f, false, 1.f},         // read as a float: not folded into 1
        {0.5f, false, 1.f},         {nan, true, 0.f},  // NaN shows on, so the toggle turns it off
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("none"));
        EXPECT_EQ(IsRevertToggleOn(c.stored), c.on);
        EXPECT_EQ(NextRevertToggleValue(c.stored), c.next);
    }
}

TEST(AddedNames, OnlyOneNewNameCounts)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(AddedName(V{"A", "C"}, V{"A", "B", "C"}), "B");
    EXPECT_EQ(AddedName(V{"A", "B"}, V{"A", "B", "C"}), "C");
    EXPECT_EQ(AddedName(V{}, V{"A"}), "A");
    EXPECT_EQ(AddedName(V{"A"}, V{"A"}), "");
    EXPECT_EQ(AddedName(V{"A"}, V{"A", "B", "C"}), "");
    EXPECT_EQ(AddedName(V{"A", "B"}, V{"A"}), "");
}

TEST(DeleteQuestions, NameTheLabelAndTheQuotedProject)
{
    EXPECT_EQ(DeleteQuestion("Playlist", "Gig"),
              "Are you sure you want to delete Playlist \"Gig\" ? This will delete any presets it contains. This "
              "process cannot be undone.");
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectPanelModel
