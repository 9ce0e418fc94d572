#include "Tutorials/Zones/TutoZoneSelection.h"

#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace TutoZoneSelectionTestsLocal
{

namespace
{
namespace Tut = Quarvin::JuceQuarvinLib::Tutorials;
using R = juce::Rectangle<int>;

// A left-button event at a point of a gesture that started elsewhere.
juce::MouseEvent Gesture(juce::Component& c, juce::Point<int> from, juce::Point<int> at)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at.toFloat(), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, now, from.toFloat(), now, 1, false);
}

struct ZoneTool : public ::testing::Test
{
    ZoneTool() { tool.setSize(400, 300); }
    void Drag(juce::Point<int> from, juce::Point<int> to)
    {
        tool.mouseDown(Gesture(tool, from, from));
        tool.mouseDrag(Gesture(tool, from, to));
        tool.mouseUp(Gesture(tool, from, to));
    }
    Tut::TutoZoneSelection tool{"Zones"};
};

TEST_F(ZoneTool, DraggingFreeSpaceDrawsAZoneAndAClickDrawsNothing)
{
    Drag({60, 40}, {10, 10});
    EXPECT_EQ(tool.GetZones().getBounds(), R(10, 10, 50, 30));
    Drag({200, 200}, {200, 200});
    EXPECT_EQ(tool.GetZones().getNumRectangles(), 1);
}

TEST_F(ZoneTool, HandlesMoveAndResizeTheGrabbedZone)
{
    juce::RectangleList<int> zones;
    zones.add(R(100, 100, 50, 50));
    tool.SetZones(zones);
    // The right edge dragged past the left one: the edges swap.
    Drag({150, 120}, {70, 120});
    EXPECT_EQ(tool.GetZones().getBounds(), R(70, 100, 30, 50));
    // The inside moves the whole zone.
    Drag({85, 125}, {95, 135});
    EXPECT_EQ(tool.GetZones().getBounds(), R(80, 110, 30, 50));
}

TEST_F(ZoneTool, OverlappingZonesStayDisjoint)
{
    Drag({10, 10}, {60, 60});
    Drag({70, 30}, {40, 80});
    const auto zones = tool.GetZones();
    for (int i = 0; i < zones.getNumRectangles(); ++i)
        for (int j = i + 1; j < zones.getNumRectangles(); ++j)
            EXPECT_FALSE(zones.getRectangle(i).intersects(zones.getRectangle(j)));
    EXPECT_TRUE(zones.containsRectangle(R(10, 10, 50, 50)));
    EXPECT_TRUE(zones.containsRectangle(R(40, 30, 30, 50)));
}

}  // namespace

} // namespace TutoZoneSelectionTestsLocal
