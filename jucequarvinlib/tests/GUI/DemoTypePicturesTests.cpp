// The types window of the demo's browser, built from the demo's files: each
// sound type shows its picture, and a click on a picture narrows the preset
// list to that type as the types list does. Clicks are pointer events sent
// to the editor's window.

#include "DemoEditorSupport.h"

#include "Browser/SmartFilledWithImage.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoTypePicturesTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

// The user's presets of the test's data folder, in a bank of their own: two
// organs and one preset of each other type the demo draws, and drums, a type
// it has no picture of: eleven types, one more than the window's two rows.
void WriteTypedPresets()
{
    const fs::path bank = TestRoot() / "data" / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Pictures";
    fs::create_directories(bank);
    const struct
    {
        const char* name;
        const char* type;
    } presets[] = {{"Picture Organ A", "Organ"},  {"Picture Organ B", "Organ"},   {"Picture Bass", "Bass"},
                   {"Picture Keys", "Keys"},      {"Picture Lead", "Lead"},       {"Picture Pad", "Pad"},
                   {"Picture Tines", "Electric Piano"}, {"Picture Strings", "Strings"},
                   {"Picture Horn", "Brass & Winds"}, {"Picture Steps", "Sequence"}, {"Picture Voice", "Vocal"},
                   {"Picture Drums", "Drums"}};
    for (const auto& preset : presets)
    {
        J::PresetData data;
        data.mId.mInstrumentId = J::kOwnInstrumentId;
        data.mId.mName = preset.name;
        data.mId.mPackName = "Pictures";
        data.mId.mType = preset.type;
        ASSERT_TRUE(J::WritePresetFile((bank / preset.name).string(), data)) << preset.name;
    }
}

// Pixels of the area in the type pictures' accent.
int AccentPixels(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            count += c.getBlue() > 200 && c.getGreen() > 110 && c.getRed() < 110 ? 1 : 0;
        }
    return count;
}

} // namespace

class DemoTypePictures : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        WriteTypedPresets();
        HoldMessageThread();
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        c->GetPresetBrowser()->ProcessDatabaseChanges();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        Click(Widget("Browser Button"));
        ASSERT_TRUE(Widget("Browser Window").isShowing()) << "BROWSER opens the browser";
        pictures = dynamic_cast<J::Browser::SmartFilledWithImage*>(&Widget("Type Pictures"));
        ASSERT_NE(pictures, nullptr);
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return pictures->GetController() != nullptr; }, 4000))
            << "the browser binds the pictures to the types filter";
        Click(Widget("Subtypes Button"));
        ASSERT_TRUE(pictures->isShowing()) << "SUBTYPES opens the types window with the pictures";
    }

    std::set<std::string> ListedTypes()
    {
        std::set<std::string> types;
        for (const auto& row : c->GetPresetBrowser()->GetRows())
            types.insert(row.mId.mType);
        return types;
    }
    // The picture of a type's tile, or null.
    juce::Component* PictureOf(const std::string& type)
    {
        const int index = pictures->IndexOfName(type);
        return index < 0 ? nullptr : pictures->GetItemImage(static_cast<size_t>(index));
    }

    J::Browser::SmartFilledWithImage* pictures = nullptr;
};

// Each type the presets use has a picture, the folder's default for a type
// without its own; the window shows two full rows of them, each drawn in the
// accent inside its tile, and no tile leaves the window.
TEST_F(DemoTypePictures, TheTypesShowTheirDrawnPicturesInsideTheWindow)
{
    const std::set<std::string> types = ListedTypes();
    ASSERT_TRUE(types.count("Organ") && types.count("Drums")) << "the test's presets are listed";
    ASSERT_GT(types.size(), 10u) << "more types than the two rows hold";
    juce::Component& window = Widget("Subtypes Window");
    size_t shown = 0;
    for (const std::string& type : types)
    {
        juce::Component* picture = PictureOf(type);
        ASSERT_NE(picture, nullptr) << type << " has a picture";
        juce::Component* tile = picture->getParentComponent();
        ASSERT_NE(tile, nullptr);
        if (!tile->isShowing())
            continue;
        ++shown;
        EXPECT_TRUE(picture->isShowing()) << type;
        EXPECT_TRUE(tile->getLocalBounds().contains(picture->getBounds())) << type << ": inside its tile";
        EXPECT_TRUE(window.getLocalBounds().contains(window.getLocalArea(tile, tile->getLocalBounds())))
            << type << ": inside the window";
        EXPECT_GT(picture->getWidth(), 30) << type;
        const juce::Image drawn = root->createComponentSnapshot(root->getLocalArea(picture, picture->getLocalBounds()));
        EXPECT_GT(AccentPixels(drawn), picture->getWidth()) << type << ": its picture is drawn, not blank";
    }
    EXPECT_EQ(shown, 10u) << "two rows of five";
}

// A click on Organ's picture lists the organs only, and the types list shows
// Organ chosen; a second click lists every type again.
TEST_F(DemoTypePictures, AClickOnATypesPictureListsThatTypeOnly)
{
    const std::set<std::string> before = ListedTypes();
    ASSERT_GT(before.size(), 1u);
    juce::Component* organ = PictureOf("Organ");
    ASSERT_TRUE(organ != nullptr && organ->isShowing());

    Click(*organ);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return ListedTypes().size() == 1; }, 4000))
        << "the list still holds " << ListedTypes().size() << " types";
    EXPECT_EQ(ListedTypes(), std::set<std::string>{"Organ"});
    EXPECT_GE(c->GetPresetBrowser()->GetRows().size(), 2u) << "both organs stay";
    auto* typesList = dynamic_cast<J::Browser::SmartFilledComponent*>(&Widget("Types Filter"));
    ASSERT_NE(typesList, nullptr);
    EXPECT_TRUE(typesList->IsNameSelected("Organ")) << "the types list shows the same choice";
    EXPECT_TRUE(pictures->GetItem(static_cast<size_t>(pictures->IndexOfName("Organ"))).GetToggleState())
        << "the clicked tile shows itself chosen";

    Click(*organ);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return ListedTypes() == before; }, 4000))
        << "a second click lets every type back";
}

} // namespace DemoTypePicturesTestsLocal
