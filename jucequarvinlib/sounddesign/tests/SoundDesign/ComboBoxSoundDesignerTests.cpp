// The pack box reads its list again on each press.

#include "SoundDesign/ComboBoxSoundDesigner.h"

#include "SoundDesignFixture.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

// Fills the box from a fake preset store holding twelve packs, then takes the browser away and
// fills it again. Item ids are the index plus one, so the extra entry at index 12 has id 13, and
// id 0 is left to mean that nothing is selected.
TEST_F(ControllerTest, ThePackBoxListsThePacksThenTheResultList)
{
    ComboBoxSoundDesigner box(*mController);
    for (int i = 0; i < 12; ++i)
        mPresets->Add(GoodPreset("P", "Pack " + std::string(1, static_cast<char>('A' + i))));
    ASSERT_TRUE(box.Refill());
    EXPECT_EQ(box.getNumItems(), 13);
    EXPECT_EQ(box.getItemText(0), "Pack A");
    EXPECT_EQ(box.getItemId(12), 13);
    EXPECT_EQ(box.getItemText(12), "Result List");
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_EQ(box.getTextWhenNothingSelected(), "Select Bank");

    mPresets->mHasBrowser = false;
    EXPECT_FALSE(box.Refill());
    EXPECT_EQ(box.getNumItems(), 0);
    EXPECT_EQ(Status(), std::make_pair(std::string(kNoBrowserMessage), int(StatusError)));
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
