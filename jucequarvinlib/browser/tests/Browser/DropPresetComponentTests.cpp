// The preset drop target: which drags it takes, what a drop announces, and
// the fade that shows where presets go.

#include "Browser/DropPresetComponent.h"

#include "BuildFromText.h"

#include "Playlists/PresetDragSource.h"

#include <gtest/gtest.h>

#include <algorithm>

// The file's own names: its unity batch holds other test files.
namespace DropPresetComponentTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// Plays the dragged row. It is a component because the drag details carry a component pointer, and
// a preset source because the target ignores a component that is not one.
class FakeSource : public juce::Component, public Playlists::IPresetDragSource
{
public:
    // Only a drag of exactly one preset has a path; any other count gives an empty string.
    std::string GetSingleDraggedPresetPath() override { return mCount == 1 ? mPath : std::string(); }
    std::vector<PresetData> GetDraggedPresets() override { return {}; }
    int GetNumberOfDraggedPresets() override { return mCount; }
    int mCount = 1;
    std::string mPath = "/presets/Bass One.preset";
};

// "name(argument)" for every signal the target emits.
std::vector<std::string> Watch(DropPresetComponent& target, std::vector<boost::signals2::scoped_connection>& keep,
                               std::vector<std::string>& log)
{
    // One entry is refilled for each signal. Its value holds a pointer to the signal, so the cast
    // yields a pointer to that pointer, hence the extra dereference. The signal type must match
    // exactly, or the cast gives null and the dereference fails.
    DeclarativeUI::SSignalSlotEntry entry;
    for (const char* name : {"DragEnter", "DragExit"})
    {
        target.GetSignal(name, entry);
        // The log is captured by reference and must outlive the connections. The tests declare it
        // before the list of connections, which is therefore destroyed, and disconnected, first.
        keep.push_back((*boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))->connect([&log, name] {
            log.push_back(std::string(name) + "()");
        }));
    }
    for (const char* name : {"DragIsOver", "DragEnteredOnDragOnly"})
    {
        target.GetSignal(name, entry);
        keep.push_back((*boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value))
                           ->connect([&log, name](int v) { log.push_back(std::string(name) + "(" + std::to_string(v) + ")"); }));
    }
    target.GetSignal("SlotToLoad", entry);
    keep.push_back((*boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(&entry.value))
                       ->connect([&log](const std::string& path, int slot) {
                           log.push_back("SlotToLoad(" + path + "," + std::to_string(slot) + ")");
                       }));
    return {};
}

using Details = juce::DragAndDropTarget::SourceDetails;

} // namespace

// One drag onto a target: its kind, the number of presets the source reports, and the exact
// signals expected, in order.
struct DropCase
{
    bool dragOnly;
    int dragged;
    std::vector<std::string> signals;
    // Presets stored in the source for its drag; -1: none in use.
    int stored = -1;
};

class DropTargetTests : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropTargetTests, OnlyOnePresetIsTakenADragOnlyTargetReportsAnyDrag)
{
    const DropCase& c = GetParam();
    DropPresetComponent target("Drop", 2, c.dragOnly, juce::Colour(0xAA1E63B5u));
    FakeSource source;
    source.mCount = c.dragged;
    // Zero or more stored presets switch the source over to its stored list; -1 leaves it on its
    // own count.
    source.mUseStoredPresets = c.stored >= 0;
    // The clamp matters for -1, which would become a huge size when cast to size_t.
    source.mStoredPresets.resize(static_cast<size_t>(std::max(0, c.stored)));
    std::vector<std::string> log;
    std::vector<boost::signals2::scoped_connection> keep;
    Watch(target, keep, log);
    const Details details(juce::var("ROW_PRESET_DRAG"), &source, {5, 5});
    // The drop follows the enter directly, with no exit in between, so the log holds the signals
    // of both calls in one run.
    target.itemDragEnter(details);
    target.itemDropped(details);
    EXPECT_EQ(log, c.signals);
}

// A normal target ignores three presets altogether, while a drag-only one reports them but never
// asks for a load. With one stored preset and a count of 3 the drag is accepted, yet the fake's
// single path is empty and no load is expected.
INSTANTIATE_TEST_SUITE_P(
    Drags, DropTargetTests,
    ::testing::Values(
        DropCase{false, 1, {"DragEnter()", "DragIsOver(1)", "SlotToLoad(/presets/Bass One.preset,2)"}},
        DropCase{false, 3, {}},
        DropCase{true, 3, {"DragEnter()", "DragIsOver(1)", "DragEnteredOnDragOnly(1)"}},
        DropCase{true, 1, {"DragEnter()", "DragIsOver(1)", "DragEnteredOnDragOnly(1)"}},
        // Stored presets in use count instead of the source's own.
        DropCase{false, 3, {"DragEnter()", "DragIsOver(1)"}, 1}, DropCase{false, 1, {}, 2}));

TEST(DropTargetTests, ASourceThatIsNoPresetSourceIsIgnoredAndAnEmptyPathLoadsNothing)
{
    DropPresetComponent target("Drop", 1, false, juce::Colour(0xAA1E63B5u));
    juce::Component other;
    EXPECT_FALSE(target.isInterestedInDragSource(Details(juce::var("ROW_PRESET_DRAG"), &other, {})));
    FakeSource source;
    // The count stays at 1, so the empty path is the only reason left for the drop to load
    // nothing.
    source.mPath.clear();
    std::vector<std::string> log;
    std::vector<boost::signals2::scoped_connection> keep;
    Watch(target, keep, log);
    target.itemDropped(Details(juce::var("ROW_PRESET_DRAG"), &source, {}));
    EXPECT_TRUE(log.empty());
}

TEST(DropTargetTests, TheHighlightFollowsTheDragAndTheFadeStepsDown)
{
    // The alpha byte C8 is 200, the value that the highlight shows and the fade starts from.
    DropPresetComponent target("Drop", 1, false, juce::Colour(0xC81E63B5u));
    FakeSource source;
    target.itemDragEnter(Details(juce::var("x"), &source, {}));
    EXPECT_EQ(target.GetCurrentColour().getAlpha(), 0xC8);
    target.itemDragExit(Details(juce::var("x"), &source, {}));
    EXPECT_EQ(target.GetCurrentColour().getARGB(), 0x00FFFFFFu) << "the normal colour: nothing painted";

    target.StartDraggingPreset();
    EXPECT_TRUE(target.isTimerRunning());
    std::vector<int> alphas;
    // The callback is called by hand, so the steps don't depend on real time. The bound of 12 is
    // one more than the 11 steps expected and ends the loop even if the timer keeps running.
    for (int tick = 0; tick < 12 && target.isTimerRunning(); ++tick)
    {
        target.timerCallback();
        alphas.push_back(target.GetCurrentColour().getAlpha());
    }
    // The first tick still shows 200 and each later one takes off 20, so the eleventh reaches 0
    // and stops the timer.
    EXPECT_EQ(alphas, (std::vector<int>{200, 180, 160, 140, 120, 100, 80, 60, 40, 20, 0}));
    EXPECT_FALSE(target.isTimerRunning());
    // A restart begins at full alpha again; a drag entering stops it.
    target.StartDraggingPreset();
    target.timerCallback();
    target.timerCallback();
    // Two ticks have brought the alpha to 180. Without a reset the next tick would show 160
    // instead of 200.
    target.StartDraggingPreset();
    target.timerCallback();
    EXPECT_EQ(target.GetCurrentColour().getAlpha(), 200);
    // The timer has to stop here, or its next tick would replace the highlight with a fade colour.
    target.itemDragEnter(Details(juce::var("x"), &source, {}));
    EXPECT_FALSE(target.isTimerRunning());
}

// When the build is expected to fail, the slot and drag-only values are placeholders that are not
// compared.
struct AttributeCase
{
    const char* attributes;
    bool built;
    int slot;
    bool dragOnly;
};

class DropTargetAttributeTests : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(DropTargetAttributeTests, TheSlotIsANumberAndDragOnlyCountsWhenPresent)
{
    const AttributeCase& c = GetParam();
    // The attributes are pasted into the element as raw XML, so each case brings its own quotes.
    BuiltText built(std::string("<droppresetcomponent title=\"Drop\" x=\"0\" y=\"0\" w=\"80\" h=\"30\" ") +
                    c.attributes + "/>");
    auto* target = built.Find<DropPresetComponent>("Drop");
    EXPECT_EQ(target != nullptr, c.built) << built.GetError();
    // Without a widget there is nothing to ask; whether that was expected has been checked just
    // above.
    if (target == nullptr)
        return;
    EXPECT_EQ(target->GetSlot(), c.slot);
    EXPECT_EQ(target->IsDragOnly(), c.dragOnly);
}

// A missing slot gives 0, and " 2x" gives 2 because the leading space and the trailing letter are
// passed over. Text without a number fails the build. Even drag_only="0" turns the option on,
// since only its presence counts.
INSTANTIATE_TEST_SUITE_P(Attributes, DropTargetAttributeTests,
                         ::testing::Values(AttributeCase{"", true, 0, false}, AttributeCase{"slot=\" 2x\"", true, 2, false},
                                           AttributeCase{"slot=\"-1\" drag_only=\"0\"", true, -1, true},
                                           AttributeCase{"slot=\"part\"", false, 0, false}));

} // namespace DropPresetComponentTestsLocal
