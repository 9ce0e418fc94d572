/*
 * Checks how a smart component turns XML attributes into geometry and behaviour, and how its
 * slots, signals and listeners act once it exists. The geometry tests parse a short element, read
 * it into a child of a 300 x 200 parent and compare the resulting bounds or the exception's text.
 * The slot and signal tests go through the same name lookup that connects components, with small
 * sinks that record what arrives. The last part covers the two mouse groups, which must be
 * initialised before their enter and leave reports are checked, and the rule that asking for a
 * signal twice keeps the first one.
 */
#include "DeclarativeUI/SmartComponent.h"

#include "CException.h"
#include "xml_tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <memory>
#include <string>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

struct ParsedXml
{
    // The parser takes a mutable pointer to zero-terminated text, hence the member copy with its
    // explicit end mark.
    explicit ParsedXml(const std::string& text) : buffer(text + '\0')
    {
        document.parse<0>(buffer.data());
        node = document.first_node();
    }
    // Declared before `document` so that the text outlives the tree parsed from it. `node` belongs
    // to that tree, so it can be used only as long as this object lives.
    std::string buffer;
    xml_tools::Document document;
    xml_tools::Node* node = nullptr;
};

// A 300 x 200 parent that already holds one child at (10, 20, 50, 40).
class Geometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds(0, 0, 300, 200);
        auto* first = new SmartComponent("first");
        first->setBounds(10, 20, 50, 40);
        // The child becomes the "previous" sibling of the elements read later. It ends at x 10 +
        // 50 = 60, which is PXE, and its vertical centre is 20 + 40 / 2 = 40, which is PYC.
        parent.AddRelativeChild(first);
    }
    // Reads the element's attributes into a new child of the parent.
    SmartComponent* Read(const std::string& xml)
    {
        ParsedXml parsed(xml);
        auto child = std::make_unique<SmartComponent>("child");
        // Added to the parent before reading, because the parent's size and the previous sibling
        // go into the bounds.
        parent.addChildComponent(child.get());
        SmartComponent::GetSmartComponentAttribute(parsed.node, child.get(), shared);
        // Reached only if reading didn't throw; otherwise the local unique_ptr deletes the child.
        // Growth of the vector moves the pointers and not the components, so results of earlier
        // Read() calls stay valid.
        owned.push_back(std::move(child));
        return owned.back().get();
    }
    // Cuts the text at its last opening bracket. Messages with brackets of their own, such as
    // "(h=0.000000)", keep them because only the last one counts.
    std::string ErrorOf(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const Quarvin::CException& e)
        {
            const std::string text = e.what();
            return text.substr(0, text.rfind('('));
        }
        return "no exception";
    }
    SmartComponent parent{"parent"};
    SShared shared;
    // Declared last and so destroyed first: the children leave the parent's list while the parent
    // still exists.
    std::vector<std::unique_ptr<SmartComponent>> owned;
};

struct BoundsCase
{
    const char* name;
    const char* xml;
    int x, y, w, h;
};

class GeometryBounds : public Geometry, public ::testing::WithParamInterface<BoundsCase>
{
};

TEST_P(GeometryBounds, ComputesBounds)
{
    const auto* child = Read(GetParam().xml);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(GetParam().x, GetParam().y, GetParam().w, GetParam().h));
    // The bounds from the file are also kept as the initial ones, so the two must agree right
    // after reading.
    EXPECT_EQ(child->GetInitialBounds(), child->getBounds());
}

// FILL from x 20 gives 300 - 20 = 280; centred on 100 it gives twice the distance to the nearer
// edge, 200. An offset counts from the previous sibling's far edge, 10 + 50 + 5 = 65 across or 20
// + 40 + 2 = 62 down, and values not given are taken from that sibling. PW-PXE-100 is 300 - 60 -
// 100 = 140. Fractions are dropped, so 10.9 becomes 10, and a right edge of exactly 300 is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    SmartComponent, GeometryBounds,
    ::testing::Values(BoundsCase{"Absolute", R"(<e x="10.9" y="5" w="20" h="30"/>)", 10, 5, 20, 30},
                      BoundsCase{"FillFromX", R"(<e x="20" y="0" w="FILL" h="10"/>)", 20, 0, 280, 10},
                      BoundsCase{"FillCentred", R"(<e center-x="100" y="0" w="FILL" h="10"/>)", 0, 0, 200, 10},
                      BoundsCase{"CentredBothWays", R"(<e center-x="150" center-y="100" w="50" h="20"/>)", 125, 90, 50,
                                 20},
                      BoundsCase{"OffsetXAfterPrevious", R"(<e offset-x="5"/>)", 65, 20, 50, 40},
                      BoundsCase{"OffsetYBelowPrevious", R"(<e offset-y="2" w="10"/>)", 10, 62, 10, 40},
                      BoundsCase{"ParentConstants", R"(<e x="PW-PXE-100" y="PYC" w="PW/3" h="PH/4"/>)", 140, 40, 100, 50},
                      BoundsCase{"TouchesTheRightEdge", R"(<e x="250" y="0" w="50" h="10"/>)", 250, 0, 50, 10}),
    [](const auto& info) { return std::string(info.param.name); });

struct SmartErrorCase
{
    const char* name;
    const char* xml;
    // Compared in full, so spelling, spacing and line ends must match what the component throws.
    const char* message;
};

class GeometryErrors : public Geometry, public ::testing::WithParamInterface<SmartErrorCase>
{
};

TEST_P(GeometryErrors, RefusesWithItsMessage)
{
    EXPECT_EQ(ErrorOf(GetParam().xml), GetParam().message);
}

// The limits are tested one unit past the edge: 251 + 50 = 301 against a width of 300, and 150 +
// 51 = 201 against a height of 200. Sizes must be above zero, so a height of 0 is refused as well
// as a width of -1.
INSTANTIATE_TEST_SUITE_P(
    SmartComponent, GeometryErrors,
    ::testing::Values(
        SmartErrorCase{"MissingX", R"(<e y="0" w="1" h="1"/>)", "child: Attribute (x) required not defined"},
        SmartErrorCase{"HeightZero", R"(<e x="0" y="0" w="10" h="0"/>)",
                  "Height is negative or null for component child (h=0.000000)"},
        SmartErrorCase{"WidthNegative", R"(<e x="0" y="0" w="-1" h="5"/>)",
                  "Width is negative or null for component child (w=-1.000000)"},
        SmartErrorCase{"ScaleWithoutImage", R"(<e x="0" y="0" w="10" h="scale"/>)",
                  "child: 'scale' is available only when using an image to deduce the size."},
        SmartErrorCase{"OneUnitTooWide", R"(<e x="251" y="0" w="50" h="10"/>)",
                  "Horizontal Bounds Failure: child (x:251.000000,w:50.000000,right:301.000000) Parent : parent "
                  "(w:300)\n"},
        SmartErrorCase{"TooLow", R"(<e x="0" y="150" w="5" h="51"/>)",
                  "Vertical Bounds Failure: child (y:150.000000,h:51.000000,bot:201.000000) Parent : parent "
                  "(h:200)\n"},
        SmartErrorCase{"NegativeX", R"(<e x="-1" y="0" w="5" h="5"/>)",
                  "Position X is negative for component child (x=-1.000000)"},
        SmartErrorCase{"BothScales", R"(<e x="0" y="0" w="5" h="5" using-scale="1" using-desktop-scale="1"/>)",
                  "child: Can't use both 'using-scale' and 'using-desktop-scale'"},
        SmartErrorCase{"ScaleOffWithoutResizing", R"(<e x="0" y="0" w="5" h="5" using-scale="0"/>)",
                  "Attribute empty for node e"},
        SmartErrorCase{"BadAlign", R"(<e x="0" y="0" w="5" h="5" align-self="middle"/>)",
                  "middle: 'middle' doesn't exist."},
        SmartErrorCase{"RegionWithThreeParts", R"(<e x="0" y="0" w="5" h="5" excluded-region="1,2,3"/>)",
                  "Excluded region must explicit x, y, w & h coordinates for component child"},
        SmartErrorCase{"PopupSingleNumber", R"(<e x="0" y="0" w="5" h="5" popup-position="10"/>)",
                  "Poupup position must be defined as a string \"x,y\" for component child"},
        SmartErrorCase{"PopupLetters", R"(<e x="0" y="0" w="5" h="5" popup-position="10,5px"/>)",
                  "x and y position for popup must be integers for component child"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Geometry, LayoutAttributes)
{
    const auto* child = Read(
        R"(<e x="0" y="0" w="100" h="40" excluded-region="c,c,50,20" popup-position="10,-5" align-self="stretch" using-scale="1"/>)");
    // The region is stored as fractions of the component. "c" centres it: (100 - 50) / 2 = 25 of
    // 100 and (40 - 20) / 2 = 10 of 40 both give 0.25, and the size 50 x 20 becomes 0.5 x 0.5.
    EXPECT_EQ(child->GetExcludedRegion(), juce::Rectangle<float>(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(child->GetPopupPosition(), juce::Point<int>(10, -5));
    EXPECT_EQ(child->GetFlexItem().alignSelf, 4);
    EXPECT_EQ(child->GetResizeMode(), 2);
    EXPECT_EQ(Read(R"(<e x="0" y="0" w="1" h="1" is-resizing="0"/>)")->GetResizeMode(), 0);
}

struct HideCase
{
    const char* name;
    const char* hide;
    bool visible;
};

class GeometryHide : public Geometry, public ::testing::WithParamInterface<HideCase>
{
};

// "hide" is an expression: a positive value closes the component, with the
// closing signals a close emits.
TEST_P(GeometryHide, PositiveValuesClose)
{
    // Makes "SHOWN+0.5" come to 0.5. The component must close on it, so the value may not be cut
    // to an integer before it is compared with zero.
    shared.numericConstants["SHOWN"] = 0.0;
    ParsedXml parsed(std::string(R"(<e x="0" y="0" w="5" h="5" hide=")") + GetParam().hide + "\"/>");
    // Built here and not through Read(), because the child has to be visible and connected before
    // its attributes are read. Otherwise the closing signal would have no receiver.
    SmartComponent child("child");
    parent.addAndMakeVisible(child);
    int closings = 0;
    class Sink : public Slots
    {
    public:
        explicit Sink(int& count) { RegisterSlot<void()>("Got", e_void_void, [&count] { ++count; }); }
    } sink(closings);
    ASSERT_TRUE(SignalConnector(&child, &sink).Connect("SwitchToNotVisible", "Got"));
    SmartComponent::GetSmartComponentAttribute(parsed.node, &child, shared);
    EXPECT_EQ(child.isVisible(), GetParam().visible);
    // A component that stays open must send no closing signal, and one that closes must send
    // exactly one.
    EXPECT_EQ(closings, GetParam().visible ? 0 : 1);
    parent.removeChildComponent(&child);
}

INSTANTIATE_TEST_SUITE_P(Values, GeometryHide,
                         ::testing::Values(HideCase{"Zero", "0", true}, HideCase{"One", "1", false},
                                           HideCase{"Expression", "SHOWN+0.5", false},
                                           HideCase{"Negative", "-1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A component that takes no clicks hands them to its children only when asked.
TEST_F(Geometry, ClicksOnChildrenOnlyWhenAllowed)
{
    for (const bool allowed : {false, true})
    {
        SmartComponent* panel =
            Read(std::string(R"(<e x="0" y="0" w="100" h="100" intercept-mouse="0" allow-click-on-children=")") +
                 (allowed ? "1" : "0") + "\"/>");
        // Read() adds the child without showing it, and getComponentAt() passes over invisible
        // components.
        panel->setVisible(true);
        SmartComponent inner("inner");
        inner.setBounds(10, 10, 20, 20);
        panel->addAndMakeVisible(inner);
        bool self = true, children = true;
        panel->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
        EXPECT_EQ(children, allowed);
        // (15, 15) lies inside `inner`, which covers 10 to 29. When clicks on children are not
        // allowed, neither the panel nor the child is hit and the result is null.
        EXPECT_EQ(panel->getComponentAt(15, 15), allowed ? &inner : nullptr);
        // `inner` ends with this pass of the loop, while the panel lives on in `owned`.
        panel->removeChildComponent(&inner);
    }
}

TEST_F(Geometry, BufferingAndOpacity)
{
    SmartComponent* child = Read(R"(<e x="0" y="0" w="5" h="5" save-buffer-to-image="1" is-opaque="1"/>)");
    // JUCE keeps a cached image object only for components that are buffered, so its presence
    // shows that the attribute took effect.
    EXPECT_NE(child->getCachedComponentImage(), nullptr);
    EXPECT_TRUE(child->isOpaque());
    // The switch takes a number; a word is refused with an exception instead of being read as
    // false.
    EXPECT_THROW(Read(R"(<e x="0" y="0" w="5" h="5" is-opaque="yes"/>)"), std::exception);
}

// Extra drawables are placed in the component: PW and PH are its own size and
// no previous sibling is known to them.
TEST_F(Geometry, GraphicsArePlacedInTheComponent)
{
    SmartComponent* child =
        Read(R"(<e x="PXE" y="0" w="80" h="30"><graphics><drawable title="d" x="0" y="0" w="PW" h="PH"/></graphics></e>)");
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(60, 0, 80, 30));
    // After reading, the shared constants describe the child at 80 x 30 and no longer the 300 x
    // 200 parent. Code that evaluates expressions later must not expect the parent's size here.
    EXPECT_EQ(shared.numericConstants.at("PW"), 80.0);
    EXPECT_EQ(shared.numericConstants.at("PH"), 30.0);
    for (const char* removed : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
        EXPECT_EQ(shared.numericConstants.count(removed), 0u) << removed;
}

TEST_F(Geometry, StyleSuppliesMissingAttributes)
{
    ParsedXml style(R"(<predefined-style w="33" h="11"/>)");
    // Only the node pointer is stored, so `style` must outlive every read that uses this entry.
    shared.predefinedStyles["small"] = style.node;
    const auto* child = Read(R"(<e predefined-style="small" x="1" y="2" h="12"/>)");
    // The width 33 comes from the style, but the element's own height of 12 wins over the style's
    // 11.
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(1, 2, 33, 12));
}

TEST_F(Geometry, ChildrenFollowTheirParentInProportion)
{
    // Both sides double, so each number of the child's bounds doubles too: (10, 20, 50, 40)
    // becomes (20, 40, 100, 80).
    parent.setSize(600, 400);
    EXPECT_EQ(parent.FindChild("first")->getBounds(), juce::Rectangle<int>(20, 40, 100, 80));
}

// ---- Built-in slots -------------------------------------------------------------

template <typename Sig, typename... Args>
void CallSlot(SmartComponent& component, const std::string& name, Args&&... args)
{
    SSignalSlotEntry entry;
    // A fatal assertion leaves just this helper, not the calling test, so the caller's later
    // checks still run after a failed lookup.
    ASSERT_TRUE(component.GetSlot(name, entry)) << name;
    // Sig must be the exact signature the slot was registered with, since any_cast does no
    // conversion and throws on a mismatch.
    boost::any_cast<std::function<Sig>>(entry.value)(std::forward<Args>(args)...);
}

TEST(SmartComponentSlots, UpperCaseWorksOnCharactersNotBytes)
{
    SmartComponent component("c");
    // The accented letters take two bytes each in UTF-8. Converting byte by byte would leave C3 A9
    // as it is, whereas by character it becomes C3 89. Digits and blanks pass through unchanged.
    CallSlot<void(const std::string&)>(component, "SetTextUpperCase", std::string("\xC3\xA9t\xC3\xA9 2 abc"));
    EXPECT_EQ(component.GetText(), "\xC3\x89T\xC3\x89 2 ABC");
}

TEST(SmartComponentSlots, OpenOrCloseVoidToggles)
{
    SmartComponent component("c");
    // JUCE components start out invisible, so without this the first toggle would open the
    // component instead of closing it.
    component.setVisible(true);
    CallSlot<void()>(component, "OpenOrCloseVoid");
    EXPECT_FALSE(component.isVisible());
    CallSlot<void()>(component, "OpenOrCloseVoid");
    EXPECT_TRUE(component.isVisible());
}

TEST(SmartComponentSlots, ColoursParseAsHexadecimal)
{
    SmartComponent component("c");
    CallSlot<void(const std::string&)>(component, "SetBackgroundColor", std::string("0xFF102030"));
    EXPECT_EQ(component.GetBackgroundColour(), 0xFF102030u);
    // Text that isn't hexadecimal clears the colour; the one set before is not kept.
    CallSlot<void(const std::string&)>(component, "SetBackgroundColor", std::string("nothex"));
    EXPECT_EQ(component.GetBackgroundColour(), kColourNotSet);
}

TEST(SmartComponentSlots, SizeAndEnablement)
{
    SmartComponent component("c");
    component.setBounds(1, 2, 3, 4);
    CallSlot<void(int)>(component, "SetWidth", 30);
    CallSlot<void(int)>(component, "SetHeight", 40);
    // The size slots change one dimension each and leave the position (1, 2) alone.
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(1, 2, 30, 40));
    // Through the drawable's interface too, the component takes the size.
    static_cast<Quarvin::JuceQuarvinLib::IDrawable&>(component).SetSize(50, 60);
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(1, 2, 50, 60));
    CallSlot<void(int)>(component, "SetDisabled", 1);
    EXPECT_FALSE(component.isEnabled());
    CallSlot<void(int)>(component, "SetEnabled", 1);
    EXPECT_TRUE(component.isEnabled());
    SSignalSlotEntry entry;
    EXPECT_FALSE(component.GetSlot("NoSuchSlot", entry));
}

TEST(SmartComponentSignals, CreatedOnlyWhenAsked)
{
    SmartComponent component("c");
    // Signals are built on request, so a new component has no connections to list.
    EXPECT_TRUE(component.GetConnections().empty());
    std::vector<std::string> texts;
    class Sink : public Slots
    {
    public:
        explicit Sink(std::vector<std::string>& t)
        {
            RegisterSlot<void(const std::string&)>("Got", e_void_string, [&t](const std::string& s) { t.push_back(s); });
        }
    } sink(texts);
    // Set before anything is connected: the text must not be delivered afterwards to a receiver
    // that joins late.
    component.SetText("before");
    ASSERT_TRUE(SignalConnector(&component, &sink).Connect("TextChanged", "Got"));
    component.SetText("after");
    // Setting the same text again is not a change and must send nothing, which is why a single
    // "after" is expected.
    component.SetText("after");
    EXPECT_EQ(texts, (std::vector<std::string>{"after"}));
}

}  // namespace

#include "DeclarativeUI/SlotsByName.h"

namespace
{

// Both a listener and a set of slots, so an action of this type can be the target of a connection.
// The lookup by name needs the Slots base to return anything.
struct ReceivingAction : ISmartComponentListener, Slots
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};
// A listener without slots: it can be registered under a name, but looking up its slots has to
// fail.
struct MuteAction : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

// Records what it is told; can veto visibility changes.
struct RecordingListener : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { events.push_back("click"); }
    void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) override { events.push_back("down"); }
    bool onSmartComponentVisibilityChanging(SmartComponent*, bool) override
    {
        ++visibilityAsks;
        // Returning false blocks the change. The count goes up either way, so a test can tell
        // whether the listener was asked at all.
        return allowVisibility;
    }
    void onSmartComponentBeingDeleted(SmartComponent*) override { events.push_back("deleted"); }
    std::vector<std::string> events;
    bool allowVisibility = true;
    int visibilityAsks = 0;
};

// Builds a single click without modifiers at the origin, with the component as both target and
// source. It lets the tests call the mouse handlers directly, without a window or JUCE's dispatch.
juce::MouseEvent EventOn(SmartComponent& c)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &c, &c,
                            juce::Time(), {}, juce::Time(), 1, false);
}

TEST(SmartComponentListeners, ToldOfClicksOnlyWhileEnabled)
{
    SmartComponent component("c");
    RecordingListener listener;
    component.AddListener(&listener);
    component.mouseDown(EventOn(component));
    component.mouseUp(EventOn(component));
    // The second press and release must leave no trace, so the list ends with the first pair.
    component.setEnabled(false);
    component.mouseDown(EventOn(component));
    component.mouseUp(EventOn(component));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"down", "click"}));
}

TEST(SmartComponentListeners, MayVetoVisibility)
{
    SmartComponent component("c");
    component.setVisible(true);
    RecordingListener listener;
    component.AddListener(&listener);
    listener.allowVisibility = false;
    component.CloseComponent("");
    EXPECT_TRUE(component.isVisible());
    // The vetoed request is kept: restoring it hides the component, and no
    // listener is asked again.
    listener.allowVisibility = true;
    // Closing has already asked once, so the count starts again to show that restoring asks
    // nobody.
    listener.visibilityAsks = 0;
    component.RestoreVisibility();
    EXPECT_FALSE(component.isVisible());
    EXPECT_EQ(listener.visibilityAsks, 0);
}

// Showing a page reaches the listeners of everything visible below it.
struct ShowingRecorder : ISmartComponentListener
{
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentShowingChanged(SmartComponent* component, bool showing) override
    {
        // Keyed by name, with the latest notice replacing the earlier one. A component that is
        // told nothing has no entry.
        told[component->getName().toStdString()] = showing;
    }
    std::map<std::string, bool> told;
};

TEST(SmartComponentListeners, ShowingReachesTheVisibleSubtree)
{
    SmartComponent page("page");
    page.setBounds(0, 0, 50, 50);
    auto* child = new SmartComponent("child");
    page.AddRelativeChild(child);
    auto* grandchild = new SmartComponent("grandchild");
    child->AddRelativeChild(grandchild);
    auto* hidden = new SmartComponent("hidden");
    child->AddRelativeChild(hidden);
    child->setVisible(true);
    grandchild->setVisible(true);
    hidden->setVisible(false);
    ShowingRecorder recorder;
    // The hidden component gets the recorder as well, so its absence from the map shows that it
    // was not told, and not merely that nobody listened.
    for (SmartComponent* component : {&page, child, grandchild, hidden})
        component->AddListener(&recorder);

    // A JUCE component counts as showing only when it is visible and on a desktop window, so the
    // page gets its window first and setVisible() then makes the whole branch show.
    page.addToDesktop(0);
    page.setVisible(true);
    EXPECT_EQ(recorder.told, (std::map<std::string, bool>{{"page", true}, {"child", true}, {"grandchild", true}}));
    page.setVisible(false);
    // The hidden component is left out of the closing notices too, since it was not showing
    // before.
    EXPECT_EQ(recorder.told, (std::map<std::string, bool>{{"page", false}, {"child", false}, {"grandchild", false}}));
    page.removeFromDesktop();
}

TEST(SmartComponentListeners, UnlinkWhicheverGoesFirst)
{
    RecordingListener listener;
    {
        SmartComponent component("c");
        component.AddListener(&listener);
        EXPECT_EQ(listener.GetWatchedCount(), 1u);
    }
    // The listener hears of the deletion during the destructor and afterwards no longer watches
    // the component, so its own destructor has no dead component to unlink from.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"deleted"}));
    EXPECT_EQ(listener.GetWatchedCount(), 0u);

    SmartComponent component("d");
    {
        RecordingListener shortLived;
        component.AddListener(&shortLived);
    }
    // The listener died first here. The component must have dropped its pointer, or its next event
    // would call a destroyed object.
    EXPECT_EQ(component.GetListenerCount(), 0u);
}

TEST(SlotsByName, ComponentsBeforeActions)
{
    SmartComponent component("same");
    ReceivingAction receiving;
    MuteAction mute;
    SShared shared;
    shared.namedComponents["same"] = &component;
    // The same name is in both maps, so the first lookup shows that the component is preferred.
    shared.namedActions["same"] = &receiving;
    shared.namedActions["act"] = &receiving;
    shared.namedActions["mute"] = &mute;
    // The cast to Slots* picks the base object inside the component, so both sides compare the
    // same address.
    EXPECT_EQ(UIBuilderUtils::GetSlotsByName(shared, "same"), static_cast<Slots*>(&component));
    EXPECT_EQ(UIBuilderUtils::GetSlotsByName(shared, "act"), static_cast<Slots*>(&receiving));
    // A name that exists but has no slots fails with the same exception type as an unknown name.
    EXPECT_THROW(UIBuilderUtils::GetSlotsByName(shared, "mute"), Quarvin::CException);
    EXPECT_THROW(UIBuilderUtils::GetSlotsByName(shared, "none"), Quarvin::CException);
}

}  // namespace

#include "DeclarativeUI/DropComponentMouseGroup.h"

namespace
{

TEST(DropComponentMouseGroup, ReportsEnterOnceAndLeavesOnExitOrDrop)
{
    DropComponentMouseGroup group("drop");
    std::vector<int> over;
    class Sink : public Slots
    {
    public:
        explicit Sink(std::vector<int>& o) { RegisterSlot<void(int)>("Over", e_void_int, [&o](int v) { o.push_back(v); }); }
    } sink(over);
    ASSERT_TRUE(SignalConnector(&group, &sink).Connect("ItemDragIsOverGroup", "Over"));
    // Must come before the drag calls. The leading 0 in the expected list is reported before any
    // enter.
    group.InitAfterAllGUILoaded(nullptr);
    const juce::DragAndDropTarget::SourceDetails inside({}, nullptr, {5, 5});
    group.itemDragEnter(inside);
    group.itemDragEnter(inside);
    // Whatever position the details carry: the group is on no screen, so the pointer is not on it.
    group.itemDragExit(inside);
    EXPECT_FALSE(group.IsDragOver());
    group.itemDragEnter(inside);
    group.itemDropped(inside);
    EXPECT_FALSE(group.IsDragOver());
    // Init gives 0, the first enter 1 and the repeated one nothing, the exit 0, the new enter 1
    // and the drop 0. A drop must report leaving by itself, since no exit call follows it here.
    EXPECT_EQ(over, (std::vector<int>{0, 1, 0, 1, 0}));
}

}  // namespace

#include "DeclarativeUI/SmartComponentMouseGroup.h"

namespace
{

TEST(SmartComponentMouseGroup, SignalsFollowTheGroupAndCanBeMuted)
{
    SmartComponentMouseGroup group("group");
    std::vector<int> over;
    class Sink : public Slots
    {
    public:
        explicit Sink(std::vector<int>& o) { RegisterSlot<void(int)>("Over", e_void_int, [&o](int v) { o.push_back(v); }); }
    } sink(over);
    ASSERT_TRUE(SignalConnector(&group, &sink).Connect("MouseIsOverGroup", "Over"));
    group.InitAfterAllGUILoaded(nullptr);
    group.UpdateGroupState(true);
    group.UpdateGroupState(true);  // moving between members: nothing
    SSignalSlotEntry disable;
    ASSERT_TRUE(group.GetSlot("DisableMouseEvents", disable));
    // 1 mutes the group and 0 lets it report again.
    boost::any_cast<std::function<void(int)>>(disable.value)(1);
    group.UpdateGroupState(false);
    group.UpdateGroupState(true);
    boost::any_cast<std::function<void(int)>>(disable.value)(0);
    // Going out and back in while muted sent nothing, so the receiver still holds the 1 from
    // before. This leave reports the closing 0, which gives 0, 1, 0 in all.
    group.UpdateGroupState(false);
    EXPECT_EQ(over, (std::vector<int>{0, 1, 0}));
}

}  // namespace

namespace
{

// Asking for a built-in signal a second time must keep the one already
// registered: a new one would leave the registry pointing at a freed signal
// and the earlier connections on a signal nobody fires.
struct SecondRegistrationCase
{
    const char* label;
    // A factory and not an object, because the groups are derived types and the test needs a fresh
    // component of the right one.
    std::function<std::unique_ptr<SmartComponent>()> make;
    const char* signal;
    // Must match the signature of `signal`, as it decides which kind of slot the sinks register.
    ESignalSlotType type;
    // Does whatever makes the signal fire. It may cast down to the type that `make` of the same
    // case creates, so the two must be changed together.
    std::function<void(SmartComponent&)> fire;
};

class SecondRegistration : public ::testing::TestWithParam<SecondRegistrationCase>
{
};

TEST_P(SecondRegistration, KeepsTheSignalAndItsConnections)
{
    const auto& param = GetParam();
    auto component = param.make();
    int firstCalls = 0;
    int secondCalls = 0;
    class Sink : public Slots
    {
    public:
        Sink(int& c, ESignalSlotType type)
        {
            // Two signatures are covered: every type other than e_void_int is treated as a string
            // signal. A case with another signature needs its own branch here.
            if (type == e_void_int)
                RegisterSlot<void(int)>("Got", e_void_int, [&c](int) { ++c; });
            else
                RegisterSlot<void(const std::string&)>("Got", e_void_string, [&c](const std::string&) { ++c; });
        }
    } first(firstCalls, param.type), second(secondCalls, param.type);
    ASSERT_TRUE(component->RegisterSignalImpl(param.signal));
    ASSERT_TRUE(SignalConnector(component.get(), &first).Connect(param.signal, "Got"));
    // The repeated request must also succeed, and it comes between the two connections so that a
    // replaced signal would separate them.
    ASSERT_TRUE(component->RegisterSignalImpl(param.signal));
    ASSERT_TRUE(SignalConnector(component.get(), &second).Connect(param.signal, "Got"));
    param.fire(*component);
    // Rules out that the counts are equal because neither sink was called. The exact number is
    // left open, since the mouse groups send a 0 on initialisation as well as the 1 on entering.
    EXPECT_GT(firstCalls, 0);
    // Had the second request made a new signal, only one of the sinks would have been reached and
    // the counts would differ.
    EXPECT_EQ(firstCalls, secondCalls);
}

INSTANTIATE_TEST_SUITE_P(
    SmartComponentSignals, SecondRegistration,
    ::testing::Values(
        SecondRegistrationCase{"text", [] { return std::make_unique<SmartComponent>("c"); }, "TextChanged",
                               e_void_string, [](SmartComponent& c) { c.SetText("x"); }},
        SecondRegistrationCase{"drop_group", [] { return std::make_unique<DropComponentMouseGroup>("d"); },
                               "ItemDragIsOverGroup", e_void_int,
                               [](SmartComponent& c) {
                                   auto& group = static_cast<DropComponentMouseGroup&>(c);
                                   group.InitAfterAllGUILoaded(nullptr);
                                   group.itemDragEnter(juce::DragAndDropTarget::SourceDetails({}, nullptr, {5, 5}));
                               }},
        SecondRegistrationCase{"mouse_group", [] { return std::make_unique<SmartComponentMouseGroup>("m"); },
                               "MouseIsOverGroup", e_void_int,
                               [](SmartComponent& c) {
                                   auto& group = static_cast<SmartComponentMouseGroup&>(c);
                                   group.InitAfterAllGUILoaded(nullptr);
                                   group.UpdateGroupState(true);
                               }}),
    [](const ::testing::TestParamInfo<SecondRegistrationCase>& info) { return std::string(info.param.label); });

}  // namespace
