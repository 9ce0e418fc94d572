// The copy block menu: its items, labels and transaction names headless,
// then the component: the chosen block's signals inside one transaction,
// or inside the one already open.
#include "UISpecial/Copy/CopyBlockComponent.h"

#include "SpecialTestSupport.h"

#include "Interfaces/IUndoSystem.h"
#include "Preset/IPresetManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = CopyBlockModel;

// An item's id is the number of its target block, not its row. With block 2 left out as the
// source, the second row carries id 3, and OnChosen relies on that number.
TEST(CopyBlockMenu, ListsTheOtherBlocksWithTheirLabels)
{
    const auto items = Model::MenuItems("Env", 2, 4, false);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], std::make_pair(1, std::string("Copy to Env 1")));
    EXPECT_EQ(items[1], std::make_pair(3, std::string("Copy to Env 3")));
    EXPECT_EQ(items[2], std::make_pair(4, std::string("Copy to Env 4")));
    EXPECT_EQ(Model::Label(12, false), "1");
    EXPECT_EQ(Model::Label(2, true), "B");
    // With letters, 27 is one past Z and falls back to "0".
    EXPECT_EQ(Model::Label(27, true), "0");
    EXPECT_EQ(Model::TransactionName("Part", 1, 2, true), "Copy Part A into Part B");
}

// Stands in for the undo system and notes only where a transaction begins and ends. The other
// overrides do nothing or return fixed values, apart from IsGrouping, which the test controls.
class RecordingUndo : public Quarvin::JuceQuarvinLib::IUndoSystem
{
public:
    // Both functions are dropped without being run, so an undoable change added here has no
    // effect.
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoToTransaction(uint32_t) override {}
    void BeginTransaction(const std::string& name, bool) override { log.push_back("begin " + name); }
    void EndTransaction(bool) override { log.push_back("end"); }
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return grouping; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndo(bool) override {}
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}

    // Set by hand to play an already open transaction. BeginTransaction does not touch it.
    bool grouping = false;
    // The signal receivers in the tests write to this same log, so one comparison checks the calls
    // and their order across undo system and signals.
    std::vector<std::string> log;
};

// Overriding GetUndoSystem alone is enough to make this class usable. It hands out the address of
// its own member, so it has to outlive whatever keeps that pointer; the tests declare it before
// the component for that reason.
class PresetsWithUndo : public Quarvin::JuceQuarvinLib::IPresetManager
{
public:
    Quarvin::JuceQuarvinLib::IUndoSystem* GetUndoSystem() override { return &undo; }
    RecordingUndo undo;
};

TEST(CopyBlockComponentChoice, EmitsTheCopyInsideOneTransaction)
{
    PresetsWithUndo presets;
    CopyBlockComponent block("Copy", "Part", 1, 4, true, &presets);
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(block.GetSignal("PerformCopyPaste", entry));
    // The entry holds a pointer to the signal inside a boost::any. The cast has to name the exact
    // signal type, or it throws bad_any_cast.
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect([&](int from, int to) {
        presets.undo.log.push_back("copy " + std::to_string(from) + " " + std::to_string(to));
    });
    ASSERT_TRUE(block.GetSignal("CopyItemClickedVoid", entry));
    boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { presets.undo.log.push_back("clicked"); });

    // Zero is what a JUCE popup menu returns when it is dismissed without a choice, so it must
    // leave neither a transaction nor a copy behind.
    block.OnChosen(0);
    EXPECT_TRUE(presets.undo.log.empty());
    // Menu ids and the block index count from 1, while the copy signal counts from 0: block 1 to
    // item 2 is sent as 0 to 1. The copy goes out before the plain click signal, and both fall
    // between begin and end.
    block.OnChosen(2);
    EXPECT_EQ(presets.undo.log,
              (std::vector<std::string>{"begin Copy Part A into Part B", "copy 0 1", "clicked", "end"}));

    // Inside an open transaction the copy joins it.
    presets.undo.log.clear();
    presets.undo.grouping = true;
    ASSERT_TRUE(block.GetSlot("SetIndex", entry));
    // The slot takes a number counted from 1 as well: index 3 with choice 4 is sent as 2 to 3.
    // With a transaction already open, neither begin nor end is logged, so the outer one stays
    // under its owner's control.
    boost::any_cast<std::function<void(int)>>(entry.value)(3);
    block.OnChosen(4);
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"copy 2 3", "clicked"}));
    // The menu is built from the current index: four blocks less the new source, block 3.
    EXPECT_EQ(block.BuildMenu().getNumItems(), 3);
}

// An exception thrown by a receiver passes through the signal to the caller of OnChosen. The
// transaction has to be closed on that way out too, or later changes would land in a transaction
// that never ended.
TEST(CopyBlockComponentChoice, AFailingReceiverStillClosesTheTransaction)
{
    PresetsWithUndo presets;
    CopyBlockComponent block("Copy", "Part", 1, 4, true, &presets);
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(block.GetSignal("PerformCopyPaste", entry));
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect([](int, int) {
        throw std::runtime_error("copy refused");
    });

    EXPECT_THROW(block.OnChosen(3), std::runtime_error);
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"begin Copy Part A into Part C", "end"}));
}

TEST(CopyBlockComponentBuild, RequiresItsAttributes)
{
    SpecialTests::BuiltInterface ui;
    // Everything but nb-blocks is given, so the build has to fail and its error must name that
    // attribute.
    EXPECT_FALSE(ui.Build("<copyblockcomp title=\"Copy\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" block-name=\"Env\" "
                          "index=\"1\"/>"));
    EXPECT_NE(ui.builder.GetLastError().find("nb-blocks"), std::string::npos) << ui.builder.GetLastError();
    SpecialTests::BuiltInterface built;
    ASSERT_TRUE(built.Build("<copyblockcomp title=\"Copy\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" block-name=\"Env\" "
                            "index=\"1\" nb-blocks=\"2\" use-letters=\"1\"/>"))
        << built.builder.GetLastError();
    auto* block = built.Find<CopyBlockComponent>("Copy");
    ASSERT_NE(block, nullptr);
    // Two blocks less the component's own leave a single target.
    EXPECT_EQ(block->BuildMenu().getNumItems(), 1);
}

}  // namespace
