#include "Tutorials/Zones/TutoZoneEditing.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace TutoZoneEditingTestsLocal
{

namespace
{
namespace Z = Quarvin::JuceQuarvinLib::Tutorials::ZoneEditing;
using R = juce::Rectangle<int>;
using P = juce::Point<int>;

TEST(ZoneEditing, ADragDrawsAZoneInContentCoordinates)
{
    EXPECT_EQ(Z::DrawnZone({10, 10}, {60, 40}, 0), R(10, 10, 50, 30));
    EXPECT_EQ(Z::DrawnZone({60, 40}, {10, 10}, 0), R(10, 10, 50, 30));
    EXPECT_EQ(Z::DrawnZone({10, 10}, {60, 40}, 200), R(10, 210, 50, 30));
    EXPECT_FALSE(Z::DrawnZone({10, 10}, {10, 10}, 0).has_value());
}

TEST(ZoneEditing, HandlesFollowTheirOrder)
{
    const R zone(100, 100, 50, 50);
    // Near the top-left corner the cursor shows the left edge; a press grabs the top.
    EXPECT_EQ(Z::HandleAt(zone, {102, 103}, 0, false), Z::kLeft);
    EXPECT_EQ(Z::HandleAt(zone, {102, 103}, 0, true), Z::kTop);
    EXPECT_EQ(Z::HandleAt(zone, {120, 120}, 0, true), Z::kInside);
    EXPECT_EQ(Z::HandleAt(zone, {148, 120}, 0, true), Z::kInside);
    EXPECT_EQ(Z::HandleAt(zone, {152, 120}, 0, true), Z::kRight);
    EXPECT_EQ(Z::HandleAt(zone, {120, 148}, 0, true), Z::kBottom);
    EXPECT_EQ(Z::HandleAt(zone, {120, 20}, 0, true), Z::kNone);
    // Scrolled by 80, the zone shows 80 pixels higher.
    EXPECT_EQ(Z::HandleAt(zone, {120, 40}, 80, true), Z::kInside);
    // Six pixels high: no inside band, only edges.
    EXPECT_EQ(Z::HandleAt(R(0, 100, 50, 6), {20, 105}, 0, true), Z::kBottom);
    EXPECT_NE(Z::HandleAt(R(0, 100, 50, 6), {20, 103}, 0, true), Z::kInside);
}

TEST(ZoneEditing, MovedEdgesSwapWhenDraggedPastEachOther)
{
    const R zone(100, 100, 50, 50);
    EXPECT_EQ(Z::Moved(zone, Z::kRight, -80, 0), R(70, 100, 30, 50));
    EXPECT_EQ(Z::Moved(zone, Z::kInside, 5, -5), R(105, 95, 50, 50));
    EXPECT_EQ(Z::Moved(zone, Z::kTop, 0, 70), R(100, 150, 50, 20));
    EXPECT_EQ(Z::Moved(zone, Z::kLeft, 10, 0), R(110, 100, 40, 50));
    EXPECT_EQ(Z::Moved(zone, Z::kBottom, 0, 10), R(100, 100, 50, 60));
}

TEST(ZoneEditing, FindTakesTheFirstZoneInListOrder)
{
    juce::RectangleList<int> zones;
    zones.add(R(0, 0, 50, 50));
    zones.add(R(200, 0, 50, 50));
    const auto [handle, index] = Z::Find(zones, {220, 20}, 0, true);
    EXPECT_EQ(handle, Z::kInside);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Z::Find(zones, {120, 20}, 0, true).second, -1);
}

}  // namespace

} // namespace TutoZoneEditingTestsLocal
