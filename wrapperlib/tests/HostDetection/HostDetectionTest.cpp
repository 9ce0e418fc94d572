/*
 * Checks how an executable path and a bundle name become a numeric host type, and how that number
 * leads to a display name and a group. The path rows pin which rule wins, the name and group
 * checks walk the whole id range, and the last test covers the caseless substring search on its
 * own. The ids are written out as plain numbers throughout, so renumbering a host type means
 * changing the rows, the names and the group table together.
 */
#include "VST3/HostDetection.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Quarvin::WrapperLib;

namespace
{
struct HostCase
{
    const char* path;
    const char* bundleName;
    int expected;
};

// "Olive reaper" contains both "live" and "reaper" and expects 4, not the 21 that "REAPER" gets
// alone, so moving a rule can change the answer for paths another rule covers.
TEST(HostDetection, RulesInOrder)
{
    const HostCase cases[] = {
        {"", "", 0},
        {"/usr/bin/", "", 0},
        {"/opt/Ableton/Live 9 Suite/Live", "", 4},
        {"/opt/Ableton Live 8.2/bin/host", "", 3},
        {"/opt/ableton live 6.1/Live", "", 1},       // versioned path test, any case
        {"/usr/bin/Olive", "", 4},                   // "live" inside another name
        {"/opt/x/Olive reaper", "", 4},              // earlier rule wins
        {"/usr/bin/Reflect", "", 15},                // "FL" anywhere in the name
        {"/opt/FL Studio/FL64", "", 15},
        {"/opt/Steinberg/Nuendo 10", "", 31},
        {"/opt/Steinberg/Cubase 12", "", 27},
        {"/opt/Steinberg/Cubase 5", "", 23},
        {"/opt/Steinberg/cubase 7.5", "", 26},
        {"/opt/Steinberg/Nuendo 4", "", 29},
        {"/opt/Wavelab 8/bin/host", "", 35},        // path test, unrelated name
        {"/opt/Wavelab 8/bin/Nuendo", "", 31},      // name tests come first
        {"/opt/Studio One 5/bin/app", "", 38},
        {"/opt/Tracktion 3/app", "", 39},
        {"/usr/bin/REAPER", "", 21},
        {"/usr/bin/bitwig-studio", "", 10},
        {"/usr/bin/Pro Tools", "", 13},
        {"/usr/bin/ProTools", "", 0},
        {"/usr/bin/Komplete Kontrol", "", 45},
        {"/usr/bin/Waveform12", "", 47},
        {"/usr/bin/Solvane X3", "", 9},
        {"Maschine 2", "", 46},                       // no slash: the whole path is the name
        {"/usr/bin/ardour7", "", 0},
        // Inside the audio-unit hosting service the bundle name decides.
        {"/System/AUHostingServiceXPC_arrow", "Logic Pro X", 7},
        {"/System/AUHostingServiceXPC_arrow", "", 0},
        {"/Live 7./AUHostingServiceXPC", "GarageBand", 16},
    };
    // EXPECT lets the loop go on after a wrong row, and the printed path tells which row it was.
    for (const HostCase& c : cases)
        EXPECT_EQ(GetHostApplicationTypeFromPath(c.path, c.bundleName), c.expected) << c.path;
}

TEST(HostDetection, RunningExecutableIsNotAKnownHost)
{
    // The test program's own name matches no rule.
    EXPECT_EQ(GetHostApplicationType(), 0);
}

TEST(HostDetection, NamesAndGroups)
{
    EXPECT_STREQ(GetHostTypeName(0), "Unknown Host");
    EXPECT_STREQ(GetHostTypeName(13), "ProTools");
    EXPECT_STREQ(GetHostTypeName(24), "Steinberg Cubase 5 Bridged");
    EXPECT_STREQ(GetHostTypeName(47), "Waveform");
    // 47 is the last id named here; 48 and -1 lie just outside and must give the fallback text.
    EXPECT_STREQ(GetHostTypeName(48), "Unknown Host");
    EXPECT_STREQ(GetHostTypeName(-1), "Unknown Host");
    for (int i = 0; i < kHostTypeCount; ++i)
        EXPECT_GT(std::strlen(kHostTypeNames[i]), 0u);

    // Indexed by host type: 1 to 4 share group 1 and 22 to 27 share group 4. Too many initialisers
    // would not compile, but a missing one becomes 0, so a new type at the end goes unnoticed here
    // if its group is 0.
    const int groups[kHostTypeCount] = {0, 1, 1, 1, 1, 0, 0, 2, 0, 0, 0, 5, 5, 7, 0, 3, 0, 0, 0, 0, 0, 0, 4, 4,
                                        4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < kHostTypeCount; ++i)
        EXPECT_EQ(GetHostGroup(i), groups[i]) << i;
}

TEST(HostDetection, ContainsNoCase)
{
    EXPECT_TRUE(ContainsNoCase("abcLIVE", "live"));
    EXPECT_TRUE(ContainsNoCase("fl", "FL"));
    // The text ends before the needle does, which is no match.
    EXPECT_FALSE(ContainsNoCase("F", "FL"));
    EXPECT_FALSE(ContainsNoCase("", "x"));
    // An empty needle counts as found, as it does with strstr.
    EXPECT_TRUE(ContainsNoCase("x", ""));
    EXPECT_FALSE(ContainsNoCase("Li ve", "live"));
}
} // namespace
