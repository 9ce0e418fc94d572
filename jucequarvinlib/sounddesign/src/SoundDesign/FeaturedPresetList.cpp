/*
 * Two list editors, one featured and one candidate, stand next to a list of the pack's presets,
 * and rows are dragged among the three. An editor fills its vector from a chosen file or from
 * drops and writes it out on request; a record added to it is also counted in its panel, whose
 * label heights feed into the layout. File choosers answer later through a callback. The page
 * copies the pack's presets in when the controller reports a state change.
 */
#include "SoundDesign/FeaturedPresetList.h"

#include "CLog.h"
#include "SoundDesign/FeaturedList.h"
#include "SoundDesign/HandlerErrors.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

FeaturedPresetList::FeaturedPresetList(SoundDesignerModeController& controller, const juce::String& name)
    : mInfo(controller), mList(controller, &mInfo, mPresets), mController(controller), mListModel(mList)
{
    for (juce::TextButton* button : {&mInfoButton, &mImportButton, &mExportButton})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(button);
    }
    mPathEditor.setText(name, true);
    addAndMakeVisible(mPathEditor);
    // itemDropped() compares this ID to tell a move from a copy, so it must differ from the other
    // lists' IDs.
    mList.setComponentID(name);
    mList.setModel(&mListModel);
    mList.setRowHeight(35);
    mList.getViewport()->setScrollBarThickness(10);
    addAndMakeVisible(mList);
    addChildComponent(mInfo);
}

FeaturedPresetList::~FeaturedPresetList()
{
    // mListModel is declared after mList and destroyed before it, so the list must drop its
    // pointer first.
    mList.setModel(nullptr);
    for (juce::TextButton* button : {&mInfoButton, &mImportButton, &mExportButton})
        button->setLookAndFeel(nullptr);
}

void FeaturedPresetList::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF27272D));
}

void FeaturedPresetList::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int m = W / 32;
    const int w = std::max(0, W - 2 * m);
    const int h = std::max(0, H - 2 * m);
    const int r = H / 32;
    const int t = std::min(h, r);
    mImportButton.setBounds(m, m, w / 4, t);
    mPathEditor.setBounds(m + w / 4, m, w - w / 4, t);
    const int b = std::min(h - t, r);
    const int y = m + h - b;
    mInfoButton.setBounds(m, y, w / 2, b);
    mExportButton.setBounds(m + w / 2, y, w - w / 2, b);
    // What the two strips leave goes to the list, and a visible counts panel takes its part from
    // the bottom. At 640 x 640 the margin and both strips are 20, so l = 560; labels totalling 100
    // put the panel at y = 500 and leave the list 460.
    int l = h - t - b;
    if (mInfo.isVisible())
    {
        const int i = std::min(l, mInfo.mTypesLabel.getHeight() + mInfo.mDesignersLabel.getHeight());
        mInfo.setBounds(m, m + t + l - i, w, i);
        l -= i;
    }
    else
        mInfo.setBounds(0, 0, 0, 0);
    mList.setBounds(m, m + t, w, l);
}

void FeaturedPresetList::ImportFrom(const std::string& file)
{
    if (file.empty())
        return;
    mPresets.clear();
    mInfo.Reset();
    mInfo.UpdateTypesLabel();
    mInfo.UpdateDesignersLabel();
    // With the error code, a root that cannot be resolved gives an empty base instead of an
    // exception. The entries are joined to it as plain text, with no separator added.
    std::error_code error;
    const std::string base =
        std::filesystem::weakly_canonical(mController.Presets().GetPresetsRoot(), error).string();
    for (const std::string& path : ReadFeaturedList(file))
    {
        PresetDataId id = mController.Presets().GetPresetIdFromPath(base + path);
        // An unresolved entry is given a readable name and then goes through the same duplicate
        // test as the others.
        if (id.mName.empty())
            id.mName = "Preset Not Found";
        if (std::find(mPresets.begin(), mPresets.end(), id) != mPresets.end())
            continue;
        mPresets.push_back(id);
        mInfo.Count(id, 1);
    }
    resized();
    mList.updateContent();
    mPathEditor.clear();
    // The export chooser starts from this text, so an import sets where the next export is
    // offered.
    mPathEditor.setText(juce::String::fromUTF8(file.c_str()), true);
}

void FeaturedPresetList::ExportTo(const std::string& file)
{
    if (!file.empty() && !WriteFeaturedList(file, mPresets))
        CLog::Log("common", CLog::kError, "Featured list not written: ", file);
}

void FeaturedPresetList::buttonClicked(juce::Button* button)
{
    if (button == &mInfoButton)
    {
        mInfo.setVisible(!mInfo.isVisible());
        resized();
        return;
    }
    const bool import = button == &mImportButton;
    if (!import && button != &mExportButton)
        return;
    juce::File initial;
    if (!import)
    {
        const juce::String text = mPathEditor.getText();
        // The text starts out as the list's name, so with no import or edit the Candidate list
        // offers a file called Candidate in the presets root.
        initial = juce::File::isAbsolutePath(text)
                      ? juce::File(text)
                      : juce::File(juce::String::fromUTF8(mController.Presets().GetPresetsRoot().c_str()))
                            .getChildFile(text);
    }
    mFileChooser = std::make_unique<FileDialog>(import ? "Choix du fichier" : "Select a location", initial,
                                                       "*.xml");
    // The answer comes after this method has returned. The member keeps the dialog alive
    // meanwhile, and the safe pointer turns null if the component is deleted before the answer.
    juce::Component::SafePointer<FeaturedPresetList> self(this);
    const int flags = import ? (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles)
                             : (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting);
    mFileChooser->LaunchAsync(this, flags, [self, import](const FileDialog& chooser) {
        if (self == nullptr)
            return;
        const std::string path = chooser.GetResult().getFullPathName().toStdString();
        try
        {
            if (import)
                self->ImportFrom(path);
            else
                self->ExportTo(path);
        }
        catch (const std::exception& e)
        {
            ShowHandlerError(self->mController, "Featured list: ", e);
        }
    });
}

TabOrganize::TabOrganize(SoundDesignerModeController& controller)
    : mFeatured(controller, "Featured"),
      mCandidate(controller, "Candidate"),
      mSource(controller, &mFeatured.mInfo, mSourcePresets),
      mController(controller),
      mSourceModel(mSource)
{
    mSource.getViewport()->setScrollBarThickness(10);
    mSource.setModel(&mSourceModel);
    mSource.setRowHeight(35);
    mSource.setComponentID("Source");
    addAndMakeVisible(mSource);
    addAndMakeVisible(mFeatured);
    addAndMakeVisible(mCandidate);
    mController.AddObserver(this);
}

TabOrganize::~TabOrganize()
{
    mController.RemoveObserver(this);
    mSource.setModel(nullptr);
}

void TabOrganize::paint(juce::Graphics& g)
{
    for (juce::Component* list : std::initializer_list<juce::Component*>{&mSource, &mFeatured, &mCandidate})
        mShadow.drawForRectangle(g, list->getBounds());
}

void TabOrganize::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // Source is on the left, Candidate in the middle and Featured on the right. At W = 640 the
    // columns are 213 wide and m is 10, so the left edges are 10, 224 and 437.
    const int c = W / 3;
    const int m = W / 64;
    const int a1 = std::min(c, W);
    const int a2 = std::min(W - a1, c);
    const int a3 = std::min(W - a1 - a2, c);
    const int h = std::max(0, H - 2 * m);
    mSource.setBounds(m, m, std::max(0, a1 - 2 * m), h);
    mFeatured.setBounds(W - a2 + m, m, std::max(0, a2 - 2 * m), h);
    mCandidate.setBounds(W - a2 - a3 + m, m, std::max(0, a3 - 2 * m), h);
}

void TabOrganize::OnStateChanged(int currentTab)
{
    if (currentTab != 1 || mController.IsTaskActive())
        return;
    // Assigned in place because mSource holds a reference to this vector. It is a copy: moves,
    // drops and removals in the source list do not reach the pack, and the next assignment here
    // replaces them.
    mSourcePresets = mController.mPackPresets;
    mSource.updateContent();
    mFeatured.resized();
    mCandidate.resized();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
