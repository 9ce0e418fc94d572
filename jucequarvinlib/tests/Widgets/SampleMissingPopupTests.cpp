// The missing-sample popup: rows follow the managers' notifications and the
// popup opens and closes with them, the row geometry, manager registration,
// locating (one choice re-points every row of the file) and reimporting (an
// identical file is kept, a different one never replaced).
#include "Widgets/Button.h"
#include "Widgets/SampleMissingPopup.h"
#include "Widgets/TextBox.h"

#include "../TestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace SampleMissingPopupTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{

// The temp folder without its trailing separator.
fs::path Dir(const JuceTestSupport::TempFolder& folder)
{
    // The folder's path ends with a separator, so its last element is empty and parent_path()
    // drops only that: "/tmp/t/" becomes "/tmp/t". On a path without the separator the same call
    // would drop the folder's own name.
    return fs::path(folder.Path()).parent_path();
}

// A samples manager that touches no file. It owns the ids given to it, writes down each
// SetSampleFromPath call in "set", and notifies its listeners only when a test calls Tell or turns
// notifyDuringSet on.
class FakeSamplesManager : public ISamplesManager
{
public:
    explicit FakeSamplesManager(std::vector<uint32_t> ids) : mIds(std::move(ids)) {}

    bool AddPathToIndexer(int32_t, const std::string&, int32_t&, int32_t) override { return false; }
    bool SplitPathOnFactoryIndexer(const std::string&, std::string&, std::string&, int32_t&) override { return false; }
    int32_t ResolveSamplePath(const AudioSample&, std::string&) override { return kSampleOk; }
    bool SetIndexerNode(int32_t, int32_t, const std::string&, int32_t) override { return false; }
    int32_t ApplyAudioSample(const AudioSample&, uint32_t, bool, std::string&) override { return kSampleOk; }
    // Plays one of two kinds of manager: one that notifies its listeners before it returns, or one
    // that only returns a status. The notification says kSampleOk whatever statusAfterSet holds,
    // so a test can make the two disagree and see which one the popup follows.
    int32_t SetSampleFromPath(const std::string& path, uint32_t id, bool writeProcessorPath) override
    {
        // Id 11 with "/new/kick.wav" gives "11 /new/kick.wav". The suffix marks a call that asked
        // not to write the processor path, so comparing whole entries checks that flag as well.
        set.push_back(std::to_string(id) + " " + path + (writeProcessorPath ? "" : " (no path)"));
        if (notifyDuringSet)
            Tell(id, kSampleOk, path);
        return statusAfterSet;
    }
    int32_t SetProcessorPath(const std::string&, uint32_t) override { return kSampleOk; }
    std::string GetFactorySamplesFolder() override { return {}; }
    AudioSample GetAudioSample(uint32_t) override { return {}; }
    const std::vector<uint32_t>& GetSampleParameters() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }

    void Tell(uint32_t id, int32_t status, const std::string& path)
    {
        // Iterates over a copy because a listener that registers or unregisters while it is told
        // would invalidate the iterators of the member list.
        const auto listeners = mListeners;
        for (auto* listener : listeners)
            listener->OnSampleStatusChanged(id, status, path);
    }
    std::size_t ListenerCount() const { return mListeners.size(); }

    std::vector<std::string> set;
    bool notifyDuringSet = false;
    int32_t statusAfterSet = kSampleOk;

private:
    std::vector<uint32_t> mIds;
    std::vector<std::string> mExtensions{".wav", ".flac"};
};

// Builds the popup by hand from the parts it needs: a top of 300 units, a bottom of 200 with the
// Ok button in it, and one registered manager with the ids 11, 12 and 13. Without rows the popup
// is 500 units high, the base for the height checks.
class MissingSamples : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 3000, 2000);
        popup = new SampleMissingPopup("SampleMissingPopup");
        // addChildComponent leaves the popup hidden, so a popup seen visible in a test was opened
        // by a notification.
        page.addChildComponent(popup);
        popup->setBounds(0, 0, 2400, 500);
        Add(*popup, new SmartComponent("SampleMissingPopup Top"), {0, 0, 2400, 300});
        auto* bottom = Add(*popup, new SmartComponent("SampleMissingPopup Bottom"), {0, 300, 2400, 200});
        Add(*bottom, new Button("SampleMissingPopup Ok Button", false), {1000, 50, 400, 100});
        // Needs the top, the bottom and the Ok button in place, because it throws without them.
        // The manager comes last, so that its notifications reach a finished popup.
        popup->UpdateAfterChildrenLoading();
        popup->AddSamplesManager(&manager);
    }
    void TearDown() override
    {
        // The fixture owns the popup, so it is detached from the page and then deleted. TearDown
        // runs before the fixture's members are destroyed, so the manager still exists while the
        // popup goes away.
        page.removeChildComponent(popup);
        delete popup;
    }
    // Enters the child both in JUCE's child list and in the parent's relative children, and
    // returns it so that the caller can nest further parts in it.
    static SmartComponent* Add(SmartComponent& parent, SmartComponent* child, juce::Rectangle<int> bounds)
    {
        parent.addChildComponent(child);
        child->setBounds(bounds);
        parent.AddRelativeChild(child);
        return child;
    }

    SmartComponent page{"page"};
    SampleMissingPopup* popup = nullptr;
    FakeSamplesManager manager{{11, 12, 13}};
};

TEST_F(MissingSamples, RowsAreLaidOutInHundredUnitSteps)
{
    EXPECT_EQ(popup->getHeight(), 500);
    for (uint32_t id : {11u, 12u, 13u})
        manager.Tell(id, ISamplesManager::kSampleFileMissing, "/s/" + std::to_string(id) + ".wav");
    EXPECT_EQ(popup->getHeight(), 800);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Rows start where the 300-unit top ends, with 10 units free above and below each 80-unit
        // box: y is 310, 410 and 510. The three steps of 100 also take the popup from 500 to 800.
        const int y = 310 + 100 * static_cast<int>(i);
        EXPECT_EQ(popup->GetRowTextBox(i)->getBounds(), juce::Rectangle<int>(70, y, 1920, 80)) << i;
        EXPECT_EQ(popup->GetRowButton(i)->getBounds(), juce::Rectangle<int>(2060, y, 270, 80)) << i;
    }
    EXPECT_EQ(popup->GetRowTextBox(1)->GetText(), "/s/12.wav");
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Locate");
    // The bottom part keeps its height of 200 and moves down by the rows: 300 + 3 * 100 = 600.
    EXPECT_EQ(popup->GetOkButton()->getParentComponent()->getBounds(), juce::Rectangle<int>(0, 600, 2400, 200));
}

TEST_F(MissingSamples, OpensWithTheFirstRowAndClosesWithTheLast)
{
    manager.Tell(11, ISamplesManager::kSampleFileMissing, "/s/a.wav");
    EXPECT_TRUE(popup->isVisible());
    manager.Tell(12, ISamplesManager::kRootFolderMissing, "/s/b.wav");
    ASSERT_EQ(popup->GetRows().size(), 2u);
    const int height = popup->getHeight();

    // Another missing path for a row: its text changes, nothing else.
    manager.Tell(11, ISamplesManager::kSampleFileMissing, "/s/c.wav");
    EXPECT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRowTextBox(0)->GetText(), "/s/c.wav");
    EXPECT_EQ(popup->getHeight(), height);

    // No sample for a parameter without a row: nothing changes.
    manager.Tell(13, ISamplesManager::kNoSample, "");
    EXPECT_EQ(popup->GetRows().size(), 2u);
    EXPECT_TRUE(popup->isVisible());

    // A resolved sample removes its row, but row 12 still keeps the popup open.
    manager.Tell(11, ISamplesManager::kSampleOk, "/s/c.wav");
    EXPECT_TRUE(popup->isVisible());
    // kNoSample clears an existing row too. With the last row gone the popup hides and shrinks
    // back to 500.
    manager.Tell(12, ISamplesManager::kNoSample, "");
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getHeight(), 500);
}

TEST_F(MissingSamples, OkClosesAndKeepsTheRows)
{
    manager.Tell(11, ISamplesManager::kSampleFileMissing, "/s/a.wav");
    manager.Tell(12, ISamplesManager::kSampleFileMissing, "/s/b.wav");
    popup->onSmartComponentClicked(popup->GetOkButton(), WidgetTests::MouseAt(*popup->GetOkButton(), {1, 1}));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->GetRows().size(), 2u);
    // The last row resolved while hidden: it stays hidden.
    manager.Tell(11, ISamplesManager::kSampleOk, "/s/a.wav");
    manager.Tell(12, ISamplesManager::kSampleOk, "/s/b.wav");
    EXPECT_FALSE(popup->isVisible());
    // A later missing sample opens it again.
    manager.Tell(13, ISamplesManager::kSampleFileMissing, "/s/c.wav");
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(MissingSamples, ManagersRegisterOnceAndTakeTheirRowsAlong)
{
    // SetUp has registered this manager already. The second call must not add another listener
    // entry, which would deliver each notification twice.
    popup->AddSamplesManager(&manager);
    EXPECT_EQ(popup->GetManagerCount(), 1u);
    EXPECT_EQ(manager.ListenerCount(), 1u);
    FakeSamplesManager other({21});
    popup->AddSamplesManager(&other);
    manager.Tell(11, ISamplesManager::kSampleFileMissing, "/s/a.wav");
    other.Tell(21, ISamplesManager::kSampleFileMissing, "/s/b.wav");
    // Removal takes the popup off the manager's listener list and drops row 11, which belongs to
    // that manager; row 21 of the other one stays.
    popup->RemoveSamplesManager(&manager);
    EXPECT_EQ(manager.ListenerCount(), 0u);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].paramId, 21u);
    popup->RemoveSamplesManager(&manager);
    EXPECT_EQ(popup->GetManagerCount(), 1u);
    // "other" is a local that ends with the test, before TearDown deletes the popup, so it is
    // unregistered here rather than left behind as a dangling pointer.
    popup->RemoveSamplesManager(&other);
}

TEST_F(MissingSamples, OneChoiceRepointsEveryRowOfTheFile)
{
    manager.Tell(11, ISamplesManager::kSampleFileMissing, "/s/shared.wav");
    manager.Tell(12, ISamplesManager::kSampleFileMissing, "/s/other.wav");
    manager.Tell(13, ISamplesManager::kSampleFileMissing, "/s/shared.wav");
    // This manager does not notify during the call: the popup uses the status it returns.
    manager.statusAfterSet = ISamplesManager::kSampleOk;
    // The old path selects the rows: 11 and 13 both hold "/s/shared.wav" and are re-pointed
    // together although the choice was made on 13, while 12 has another path and stays.
    popup->ApplyLocatedFile(13, "/s/shared.wav", juce::File("/new/kick.wav"));
    EXPECT_EQ(manager.set, (std::vector<std::string>{"11 /new/kick.wav", "13 /new/kick.wav"}));
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].paramId, 12u);

    // A manager that notifies during the call is not told twice; a status that
    // stays missing shows the new path in the row.
    manager.set.clear();
    manager.notifyDuringSet = false;
    manager.statusAfterSet = ISamplesManager::kExtensionRefused;
    // A refused extension counts as still missing, so the row remains. Its text becomes the new
    // path, which is then the old path for the next choice.
    popup->ApplyLocatedFile(12, "/s/other.wav", juce::File("/new/x.txt"));
    EXPECT_EQ(popup->GetRowTextBox(0)->GetText(), "/new/x.txt");
    manager.notifyDuringSet = true;
    // statusAfterSet is still kExtensionRefused here while the notification says kSampleOk. The
    // row disappears, so the notification outranks the returned status.
    popup->ApplyLocatedFile(12, "/new/x.txt", juce::File("/new/y.wav"));
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_FALSE(popup->isVisible());

    // An id no registered manager owns does nothing.
    manager.set.clear();
    popup->ApplyLocatedFile(99, "/s/none.wav", juce::File("/new/z.wav"));
    EXPECT_TRUE(manager.set.empty());
}

// ---- Reimport ---------------------------------------------------------------------------

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields depend on each other. A file in the missing folder needs that folder, so
// folderMissing goes with a null "existing"; chosenInPlace and a false sameNameKept need a
// non-null one, because the test compares file contents with it.
struct ReimportCase
{
    const char* label;
    const char* existing;  // content of a same-named file in the missing folder; null: none
    bool chosenInPlace;    // the chosen file is the one in the missing folder
    bool folderMissing;
    bool sameNameKept;     // the result is the missing folder's file of the chosen name
};

class Reimport : public ::testing::TestWithParam<ReimportCase>
{
};

TEST_P(Reimport, CopiesNextToTheMissingFileWithoutReplacingAnother)
{
    const ReimportCase& c = GetParam();
    JuceTestSupport::TempFolder folder;
    const fs::path missingFolder = Dir(folder) / "kit";
    const fs::path elsewhere = Dir(folder) / "found";
    fs::create_directories(elsewhere);
    if (!c.folderMissing)
        fs::create_directories(missingFolder);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // ReimportFile reads it.
    std::ofstream(elsewhere / "kick.wav") << "NEW";
    if (c.existing != nullptr)
        std::ofstream(missingFolder / "kick.wav") << c.existing;
    const fs::path chosen = c.chosenInPlace ? missingFolder / "kick.wav" : elsewhere / "kick.wav";

    // The missing file's path supplies the target folder only: the expected name is kick.wav, from
    // the chosen file, not gone.wav.
    const std::string result =
        SampleMissingPopup::ReimportFile(juce::File(chosen.string()), (missingFolder / "gone.wav").string());
    const fs::path sameName = missingFolder / "kick.wav";
    if (!c.sameNameKept)
    {
        // A free name beside it; the file already there is untouched.
        EXPECT_EQ(fs::path(result).parent_path(), missingFolder);
        EXPECT_NE(result, sameName.string());
        EXPECT_EQ(Read(result), "NEW");
        EXPECT_EQ(Read(sameName), c.existing);
        return;
    }
    EXPECT_EQ(result, sameName.string());
    // A file chosen in place must still hold "HERE", so it may not be emptied by a copy onto
    // itself. In the other cases "NEW" is there, either copied or identical from the start.
    EXPECT_EQ(Read(sameName), c.chosenInPlace ? c.existing : "NEW");
}

// IdenticalKept and DifferentNotReplaced differ only in the content already there: "NEW" equals
// the chosen file and its path is returned, "OLD" does not and sends the copy to another name in
// the same folder.
INSTANTIATE_TEST_SUITE_P(Cases, Reimport,
                         ::testing::Values(ReimportCase{"Copied", nullptr, false, false, true},
                                           ReimportCase{"FolderCreated", nullptr, false, true, true},
                                           ReimportCase{"IdenticalKept", "NEW", false, false, true},
                                           ReimportCase{"DifferentNotReplaced", "OLD", false, false, false},
                                           ReimportCase{"AlreadyInPlace", "HERE", true, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ReimportFallback, AFailedCopyKeepsTheChosenFile)
{
    JuceTestSupport::TempFolder folder;
    std::ofstream(Dir(folder) / "kick.wav") << "x";
    // The missing folder cannot be made: a file stands where its parent should be.
    std::ofstream(Dir(folder) / "blocker") << "x";
    const std::string chosen = (Dir(folder) / "kick.wav").string();
    // No folder can be created below a regular file, so the copy fails and the chosen path itself
    // comes back. The sample then still points to a file that exists.
    EXPECT_EQ(SampleMissingPopup::ReimportFile(juce::File(chosen), (Dir(folder) / "blocker/kit/gone.wav").string()),
              chosen);
}

// ---- Creation ---------------------------------------------------------------------------

TEST(MissingSamplesXml, AttributesAndTheirErrors)
{
    SShared shared;
    JuceTestSupport::XmlFragment xml(R"(<sample-missing-popup title="SampleMissingPopup" copy-no-relocate="1"
        sample-bg-color="FF101010" sample-text-color="FFEEEEEE"/>)");
    // Create hands over a raw pointer that the caller owns, so the unique_ptr takes it at once.
    std::unique_ptr<SmartComponent> component(SampleMissingPopup::Create(xml.Root(), "SampleMissingPopup", shared));
    auto& popup = dynamic_cast<SampleMissingPopup&>(*component);
    EXPECT_TRUE(popup.IsReimport());
    EXPECT_EQ(popup.GetFlags(), ATopLevelComponent::kDarkenParent | ATopLevelComponent::kCenterOnOpening);
    shared.namedComponents["SampleMissingPopup"] = component.get();
    EXPECT_EQ(SampleMissingPopup::Find(shared), &popup);

    JuceTestSupport::XmlFragment wrong(R"(<sample-missing-popup title="Missing"/>)");
    try
    {
        std::unique_ptr<SmartComponent>(SampleMissingPopup::Create(wrong.Root(), "Missing", shared));
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("sample-missing-popup must have title=\"SampleMissingPopup\"."),
                  std::string::npos);
    }
    // A font without both sizes.
    JuceTestSupport::XmlFragment sizeless(R"(<sample-missing-popup title="SampleMissingPopup"
        sample-font="Inter-Regular.otf" sample-textbox-fontsize="12"/>)");
    EXPECT_THROW(
        std::unique_ptr<SmartComponent>(SampleMissingPopup::Create(sizeless.Root(), "SampleMissingPopup", shared)),
        std::exception);
    // Each extension gets a leading star and the patterns are joined with semicolons, the form in
    // which JUCE's file chooser takes several of them.
    EXPECT_EQ(SampleMissingPopup::FilePatterns({".wav", ".flac"}), "*.wav;*.flac");
    EXPECT_EQ(SampleMissingPopup::FilePatterns({}), "");
}

TEST(MissingSamplesXml, TopBottomAndOkAreMandatory)
{
    SmartComponent page("page");
    SampleMissingPopup popup("SampleMissingPopup");
    page.addChildComponent(popup);
    EXPECT_THROW(popup.UpdateAfterChildrenLoading(), std::exception);
    page.removeChildComponent(&popup);
}

}  // namespace

} // namespace SampleMissingPopupTestsLocal
