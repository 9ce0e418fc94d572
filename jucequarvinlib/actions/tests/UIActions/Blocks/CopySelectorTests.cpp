/*
 * Drives a CopySelector through copy and paste rounds and checks the parameters, icon texts,
 * blinks, signals and undo entries that result. The Copying fixture registers three Icon objects
 * by name with the Builder, and Make parses an XML element naming them and returns a selector that
 * the test owns. A first Click picks the source and fires TrigCopy, later clicks pick the
 * destination and fire TrigPaste, and the PasteDone slot closes the round. Presets hands out the
 * Undo object, whose log shows where a transaction begins and ends.
 */
#include "ActionTestSupport.h"
#include "XmlActionTestSupport.h"

#include "UIActions/Blocks/CopySelector.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// Blink and SetCopyPasteMode just record their calls, so a test can read back what the selector
// did. The test sets state itself to choose what GetDisplayState reports.
class Icon : public DeclarativeUI::SmartComponent, public ICopyIcon
{
public:
    Icon(const std::string& name, int32_t slot) : SmartComponent(name), mSlot(slot) {}
    int32_t GetSlotNumber() const override { return mSlot; }
    int32_t GetDisplayState() const override { return state; }
    void Blink() override { ++blinks; }
    void SetCopyPasteMode(int32_t m) override { mode = m; }
    int32_t state = 0;
    int32_t blinks = 0;
    int32_t mode = 0;

private:
    int32_t mSlot;
};

// An undo history in which another part of the interface may hold a transaction.
class Undo : public RecordingUndo
{
public:
    bool IsGrouping() const override { return grouping; }
    bool grouping = false;
};

class Presets : public Quarvin::JuceQuarvinLib::IPresetManager
{
public:
    Quarvin::JuceQuarvinLib::IUndoSystem* GetUndoSystem() override { return &undo; }
    Undo undo;
};

// Three icons for slots 1..3 (S = 3): selection parameter 1 (four values),
// highlights 2..4, flags 5..7.
class Copying : public ::testing::Test
{
protected:
    // The builder's map gets raw pointers while icons keeps ownership, so resetting an entry of
    // icons destroys a component that a selector may still be using. Slot numbers are 1-based:
    // icons[0] is icon1 with slot 1.
    Copying()
    {
        for (int i = 0; i < 3; ++i)
        {
            icons.push_back(std::make_unique<Icon>("icon" + std::to_string(i + 1), i + 1));
            builder.GetShared().namedComponents[icons.back()->getName().toStdString()] = icons.back().get();
        }
        builder.Discrete(1, 4);
    }
    std::unique_ptr<CopySelector> Make(const std::string& attributes)
    {
        // parse<0> needs a writable character buffer, so the text is a non-const string, and it
        // has to stay alive until Create has read the nodes.
        std::string text = "<copyselector nb-components=\"3\" " + attributes + ">" +
                           ParamList({1, 2, 3, 4, 5, 6, 7}) +
                           "<component name=\"icon1\"/><component name=\"icon2\"/><component name=\"icon3\"/>"
                           "</copyselector>";
        document.parse<0>(text.data());
        auto* made = CopySelector::Create(document.first_node(), "copier", builder.GetShared());
        std::unique_ptr<CopySelector> selector(static_cast<CopySelector*>(made));
        // Both signals write to one log, so a test can check their relative order.
        signals.Void(*selector, "TrigCopy");
        signals.Void(*selector, "TrigPaste");
        return selector;
    }
    std::vector<float> Highlights()
    {
        return {builder.params[2].value, builder.params[3].value, builder.params[4].value};
    }
    std::string Texts()
    {
        // Deleted icons are skipped: three live icons showing C give "C|C|C|", two give "C|C|".
        std::string text;
        for (auto& icon : icons)
            if (icon)
                text += icon->GetText() + "|";
        return text;
    }

    // Members are constructed in this order. The builder is given the addresses of presets and
    // root, so both are declared before it.
    Presets presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
    std::vector<std::unique_ptr<Icon>> icons;
    xml_tools::Document document;
    SignalLog signals;
};

TEST_F(Copying, CopyThenPasteIsOneNamedTransaction)
{
    auto selector = Make("transaction_name=\"Paste @ to @\" copy-text=\"C\" copied-text=\"D\" paste-text=\"P\"");
    EXPECT_EQ(Texts(), "C|C|C|");
    // Slot 2 among the four values 0 to 3 is the normalised value 2/3, and it sets the second of
    // the three highlight parameters.
    selector->Click(2, icons[1].get());
    EXPECT_EQ(signals.lines, std::vector<std::string>{"TrigCopy"});
    EXPECT_FLOAT_EQ(builder.params[1].value, 2.0f / 3.0f);
    EXPECT_EQ(Highlights(), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(icons[1]->blinks, 1);
    EXPECT_EQ(Texts(), "P|D|P|");
    EXPECT_EQ(icons[0]->mode, 1);

    selector->Click(3);
    selector->Click(1);  // a second paste click before PasteDone: no second transaction
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"TrigCopy", "TrigPaste", "TrigPaste"}));
    // The slot of the first paste click, 3, replaces the first @ and the second @ stays. The click
    // on slot 1 adds no begin line but does move the destination, which is why icon 1 blinks after
    // PasteDone.
    EXPECT_EQ(presets.undo.log, std::vector<std::string>{"begin Paste 3 to @ reverse"});
    CallSlot(*selector, "PasteDone");
    EXPECT_EQ(presets.undo.log.back(), "end");
    EXPECT_EQ(selector->GetPhase(), CopySelector::Phase::copy);
    // Reset to the first index: no slot, no highlight.
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.0f);
    EXPECT_EQ(Highlights(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(icons[0]->blinks, 1) << "the destination blinks";
    EXPECT_EQ(Texts(), "C|C|C|");
}

TEST_F(Copying, FlaggedDestinationPastesOntoEveryFlaggedSlot)
{
    auto selector = Make("reset-to-first-index=\"0\" show-on-copy=\"1\"");
    // Flags 5 and 7 mark slots 1 and 3. The paste click on slot 3 hits a flagged slot, so both
    // flagged slots are highlighted and both blink on PasteDone.
    builder.Change(5, 1.0f);
    builder.Change(7, 1.0f);
    selector->Click(2);
    for (auto& icon : icons)
        EXPECT_TRUE(icon->isVisible());
    icons[1]->state = ICopyIcon::kAlwaysShownState;
    selector->Click(3);
    EXPECT_EQ(Highlights(), (std::vector<float>{1, 0, 1}));
    CallSlot(*selector, "PasteDone");
    EXPECT_EQ(icons[0]->blinks, 1);
    EXPECT_EQ(icons[2]->blinks, 1);
    EXPECT_TRUE(icons[1]->isVisible()) << "state 3 stays";
    EXPECT_FLOAT_EQ(builder.params[1].value, 1.0f) << "no reset";
    EXPECT_EQ(Texts(), "|||") << "without the three texts every text is empty";
}

TEST_F(Copying, ATransactionHeldElsewhereIsLeftAlone)
{
    auto selector = Make("");
    // With a group already open, the selector must neither begin nor end one, so the log stays
    // empty through a complete copy and paste round.
    presets.undo.grouping = true;
    selector->Click(1);
    selector->Click(2);
    CallSlot(*selector, "PasteDone");
    EXPECT_TRUE(presets.undo.log.empty());
}

TEST_F(Copying, DeletedIconEmptiesTheList)
{
    auto selector = Make("copy-text=\"C\" copied-text=\"D\" paste-text=\"P\"");
    // Destroys icon 3 while the selector is alive. Afterwards the texts stay at C, where a copy
    // click with all icons present would have turned them into D and P.
    icons[2].reset();
    // The remaining icons are still heard: a click selects and signals, texts stay.
    auto& desktop = juce::Desktop::getInstance();
    ASSERT_GT(desktop.getNumMouseSources(), 0);
    // The mouse event is built by hand and needs a real input source, hence the assertion before
    // it. Passing it to mouseUp reaches the selector through the icon's listener instead of
    // through Click.
    const juce::MouseEvent up(*desktop.getMouseSource(0), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, icons[0].get(),
                              icons[0].get(), juce::Time(), {}, juce::Time(), 1, false);
    icons[0]->mouseUp(up);
    EXPECT_EQ(Texts(), "C|C|");
    EXPECT_EQ(signals.lines, std::vector<std::string>{"TrigCopy"});
    EXPECT_EQ(selector->GetSelectedSlot(), 1u);
    // Destroying the selector must take its listener off the surviving icon, or the icon would
    // later call into a dead object.
    selector.reset();
    EXPECT_EQ(icons[0]->GetListenerCount(), 0u);
}

TEST_F(Copying, ComponentsMustBeCopyIcons)
{
    // One child names a registered component that does not implement ICopyIcon, the other a name
    // that is not in the map, so the two lookup failures are told apart by their texts.
    DeclarativeUI::SmartComponent plain("plain");
    builder.GetShared().namedComponents["plain"] = &plain;
    for (const auto& [child, text] : std::vector<std::pair<std::string, std::string>>{
             {"<component name=\"plain\"/>", "[Copy Selector] Component plain is not an CopyIcon."},
             {"<component name=\"gone\"/>", "[Copy Selector] Component gone does not exist."}})
    {
        std::string xml = "<copyselector param=\"1\">" + child + "</copyselector>";
        xml_tools::Document doc;
        doc.parse<0>(xml.data());
        // Create is expected to throw, and the delete frees the selector if it returns one after
        // all.
        EXPECT_NE(ActionTests::ThrownText([&] { delete CopySelector::Create(doc.first_node(), "c", builder.GetShared()); })
                      .find(text),
                  std::string::npos)
            << text;
    }
}

TEST(CopyTransactionName, FirstAtSignBecomesTheSlot)
{
    // A template without @ is used as it is, and an empty template gives the third argument.
    EXPECT_EQ(CopySelector::TransactionName("Paste @ to @", 3, "x"), "Paste 3 to @");
    EXPECT_EQ(CopySelector::TransactionName("Paste", 3, "x"), "Paste");
    EXPECT_EQ(CopySelector::TransactionName("", 3, "x"), "x");
}

}  // namespace
