// Starting a tour from the tutorials list over an edited sound: a tour that
// only shows the page starts at once and leaves the sound as it was; a tour
// that loads a preset or sets values says which first, and does it once
// answered.

#include "DemoEditorSupport.h"

#include "Preset/PresetData.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoTourSoundWarningTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

// The path is only joined, not resolved, so the ".." stays in it. Presets are named below it
// without a file extension.
const fs::path kFactory = fs::path(SOLVANE_RESOURCES_DIR) / ".." / "presets" / "Solvane X3" / "Factory";

// A tour file beside the demo's own for the test's length: the list is read
// when an interface is built.
struct ExtraTour
{
    // The stream is a temporary, closed at the end of its statement, so the whole text is on disk
    // when the constructor returns. It makes no folders: the tutorials folder has to exist
    // already.
    ExtraTour(const std::string& name, const std::string& text)
        : path(TestRoot() / "resources" / "gui_xml" / "tutorials" / (name + ".xml"))
    {
        std::ofstream(path) << text;
    }
    ~ExtraTour()
    {
        // The error_code overload reports a failed removal here instead of throwing, since an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    // A copy would delete the file when it goes, while the first object still needs it.
    ExtraTour(const ExtraTour&) = delete;
    ExtraTour& operator=(const ExtraTour&) = delete;
    fs::path path;
};

class DemoTourSoundWarning : public DemoMainEditorFixture
{
protected:
    // The editor over Acid Line with part 1's level moved.
    void OpenOnEditedSound()
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        // Loaded before the level is moved: a fresh load counts as unmodified, so it is the edit
        // after it that makes this an edited sound.
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath((kFactory / "Textures" / "Acid Line").string()),
                  J::PresetLoadResult::kLoaded);
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "part1_level", level));
        c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), level, ParamValue(0.5f));
        ASSERT_NO_FATAL_FAILURE(ExpectEditedSound());
    }
    // Looks at the sound from three sides: a loaded preset would change the name, a value set by a
    // tour would move the level off 0.5, and the flag tells that the edit is still pending. It
    // needs the id that OpenOnEditedSound looks up.
    void ExpectEditedSound()
    {
        const auto& state = c->GetPluginPresetManager()->GetState();
        EXPECT_EQ(state.mPresetData.mId.mName, "Acid Line");
        EXPECT_TRUE(state.mModified);
        ASSERT_NE(c->FindParameterQuiet(level), nullptr);
        EXPECT_NEAR(c->FindParameterQuiet(level)->GetValue().GetFloat(), 0.5f, 1e-6f);
    }
    // Opens the tutorials window first, so it can be called again for the next tour. The
    // assertions need a void function, and callers wrap it in ASSERT_NO_FATAL_FAILURE to stop when
    // the entry is missing.
    void ClickTour(const std::string& name)
    {
        Widget("Tutorials Window").OpenComponent({});
        juce::Component* entry = nullptr;
        for (auto* child : Widget("Tuto_List").getChildren())
            if (child->getName().toStdString() == name)
                entry = child;
        ASSERT_NE(entry, nullptr) << name << " is listed";
        ASSERT_NO_FATAL_FAILURE(Click(*entry));
    }
    bool Warned() { return Widget("MessagePopup").isVisible(); }

    uint32_t level = 0;
};

TEST_F(DemoTourSoundWarning, ToursThatShowThePageStartAtOnceAndKeepTheSound)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnEditedSound());
    // The sound is edited once, before the loop, so each tour starts over what the one before it
    // left, and a change made by an early tour is not repaired for the later ones.
    for (const char* tour : {"01_Main Page Tour", "02_Preset Browser", "03_Sound Design"})
    {
        SCOPED_TRACE(tour);
        ASSERT_NO_FATAL_FAILURE(ClickTour(tour));
        EXPECT_FALSE(Warned()) << Widget("MessagePopup Message").GetText();
        ASSERT_TRUE(Widget("Tutorial_Main").isVisible()) << "the tour runs";
        // Every step, up to the last one's close.
        for (int step = 0; step < 10 && Widget("Tutorial_Main").isVisible(); ++step)
            ASSERT_NO_FATAL_FAILURE(Click(Widget("tuto_TextBox_Next")));
        // The loop gives up after ten clicks, so a tour that does not end fails here instead of
        // running on for ever.
        EXPECT_FALSE(Widget("Tutorial_Main").isVisible()) << "the tour ends";
        ExpectEditedSound();
    }
}

// A tour that changes the sound, and what its warning says.
struct SoundChangingTour
{
    // Names the test case and also picks which result the test checks at its end.
    const char* name;
    // Markup placed right after the category in the tour file; it may hold the word WELCOME where
    // a preset path belongs.
    const char* firstStep;
    // Only a part of the popup's text, found by substring search.
    const char* warning;
};

class DemoTourSoundChange : public DemoTourSoundWarning, public testing::WithParamInterface<SoundChangingTour>
{
};

TEST_P(DemoTourSoundChange, AsksFirstAndChangesTheSoundOnOk)
{
    const std::string welcome = (kFactory / "Essentials" / "Welcome").string();
    std::string step = GetParam().firstStep;
    // The 7 is the length of WELCOME, so preset="WELCOME" becomes the full path of the Welcome
    // preset. The Setting case has no such word and stays as it is.
    if (const auto at = step.find("WELCOME"); at != std::string::npos)
        step.replace(at, 7, welcome);
    // Made before the editor is built, or the list would not have it. The file's name without .xml
    // is the name ClickTour looks for.
    const ExtraTour tour("09_Changing Tour",
                         "<rootnode><category title=\"Getting Started\"/>" + step + "</rootnode>");
    ASSERT_NO_FATAL_FAILURE(OpenOnEditedSound());
    ASSERT_NO_FATAL_FAILURE(ClickTour("09_Changing Tour"));
    ASSERT_TRUE(Warned());
    const std::string message = Widget("MessagePopup Message").GetText();
    EXPECT_NE(message.find(GetParam().warning), std::string::npos) << message;
    EXPECT_FALSE(Widget("Tutorial_Main").isVisible()) << "the tour waits for the answer";
    // Checked while the popup is still open, which shows that nothing is loaded or set ahead of
    // the answer.
    ExpectEditedSound();

    auto* popup = dynamic_cast<J::MessagePopup*>(&Widget("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetButton(0), nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(*popup->GetButton(0)));
    EXPECT_TRUE(Widget("Tutorial_Main").isVisible()) << "the tour runs";
    const auto& state = c->GetPluginPresetManager()->GetState();
    // Made a std::string so that the characters are compared, not two pointers. Loading must end
    // on the Welcome preset; Setting must have moved the level from the edited 0.5 to the 0.25 in
    // its markup.
    if (std::string(GetParam().name) == "Loading")
        EXPECT_EQ(state.mPresetData.mId.mName, "Welcome");
    else
        EXPECT_NEAR(c->FindParameterQuiet(level)->GetValue().GetFloat(), 0.25f, 1e-6f);
}

// The names become the end of the test names, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tours, DemoTourSoundChange,
    testing::Values(SoundChangingTour{"Loading", "<screen cond=\"next\" title=\"A sound\" preset=\"WELCOME\"/>",
                                      "override your current preset"},
                    SoundChangingTour{"Setting",
                                      "<set><multiple_params param=\"part1_level\" title=\"Set:0.25\"/></set>"
                                      "<screen cond=\"next\" title=\"A level\"/>",
                                      "change some settings of your current preset"}),
    [](const testing::TestParamInfo<SoundChangingTour>& info) { return std::string(info.param.name); });

} // namespace DemoTourSoundWarningTestsLocal
