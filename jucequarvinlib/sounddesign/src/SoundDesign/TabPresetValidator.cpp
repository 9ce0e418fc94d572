#include "SoundDesign/TabPresetValidator.h"

#include "CLog.h"
#include "SoundDesign/HandlerErrors.h"

#include <fstream>
#include <locale>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

TabPresetValidator::TabPresetValidator(SoundDesignerModeController& controller) : mController(controller)
{
    for (juce::GroupComponent* box : {&mWarningsBox, &mErrorsBox})
    {
        box->setColour(juce::GroupComponent::outlineColourId, juce::Colours::grey);
        box->setColour(juce::GroupComponent::textColourId, juce::Colours::white);
        box->setTextLabelPosition(juce::Justification::centred);
        addAndMakeVisible(box);
    }
    mExportButton.addListener(this);
    addAndMakeVisible(mExportButton);
    mWarningsViewport.setViewedComponent(&mWarningsContainer, false);
    mErrorsViewport.setViewedComponent(&mErrorsContainer, false);
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
    {
        viewport->setLookAndFeel(&mLookAndFeel);
        viewport->setScrollBarThickness(10);
        addAndMakeVisible(viewport);
    }
    mController.AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    mController.RemoveObserver(this);
    mWarningsContainer.Clear();
    mErrorsContainer.Clear();
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
        viewport->setLookAndFeel(nullptr);
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
}

void TabPresetValidator::resized()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const bool wide = display != nullptr && display->userArea.getWidth() / 2 <= getWidth();
    const bool errors = !mErrorsContainer.mGroups.empty();
    const bool warnings = !mWarningsContainer.mGroups.empty();
    for (juce::Component* part : std::initializer_list<juce::Component*>{&mErrorsBox, &mErrorsViewport, &mErrorsContainer})
        part->setVisible(errors);
    for (juce::Component* part :
         std::initializer_list<juce::Component*>{&mWarningsBox, &mWarningsViewport, &mWarningsContainer})
        part->setVisible(warnings);
    if (errors)
        LayoutResultBox(true, !warnings, wide);
    if (warnings)
        LayoutResultBox(false, !errors, wide);
    mExportButton.setBounds(0, getHeight() - 40, getWidth(), 40);
}

void TabPresetValidator::LayoutResultBox(bool errors, bool otherEmpty, bool wide)
{
    const int W = getWidth();
    const int H = getHeight();
    juce::Rectangle<int> box;
    if (otherEmpty)
        box = {0, 0, W, H - 40};
    else if (wide)
        box = errors ? juce::Rectangle<int>(0, 0, W / 2, H - 40) : juce::Rectangle<int>(W / 2, 0, W / 2, H - 40);
    else
        box = errors ? juce::Rectangle<int>(0, 0, W, H / 2 - 20) : juce::Rectangle<int>(0, H / 2 - 20, W, H / 2 - 20);
    PresetValidatorContainer& container = errors ? mErrorsContainer : mWarningsContainer;
    int sum = 0;
    for (auto& group : container.mGroups)
    {
        group->setBounds(0, sum, box.getWidth() - 30, group->getHeight());
        sum += group->getHeight();
    }
    (errors ? mErrorsBox : mWarningsBox).setBounds(box);
    (errors ? mErrorsViewport : mWarningsViewport)
        .setBounds(box.getX() + 15, box.getY() + 15, box.getWidth() - 15, box.getHeight() - 30);
    container.setBounds(15, 15, box.getWidth() - 30, sum);
}

void TabPresetValidator::FillContainerComponent(PresetValidatorContainer& container,
                                                const PresetCheckResultContainer& results)
{
    const auto copy = results.mResults;
    int y = 0;
    for (const auto& [type, list] : copy)
    {
        auto group = std::make_unique<GroupPresetToValidate>(type, list, IsFixableErrorType(type), mController, this,
                                                             static_cast<float>(getWidth() - 30),
                                                             static_cast<float>(getHeight()) * 0.5f);
        group->setBounds(0, y, getWidth() - 30, group->getHeight());
        group->mOnSizeChanged = [this] { resized(); };
        container.addAndMakeVisible(*group);
        y += group->getHeight();
        container.mGroups.push_back(std::move(group));
    }
    container.setBounds(container.getX(), container.getY(), getWidth(), y);
}

void TabPresetValidator::OnStateChanged(int currentTab)
{
    // While a task may write the containers the page keeps what it shows.
    if (currentTab != 0 || mController.IsTaskActive())
        return;
    mWarningsContainer.Clear();
    mErrorsContainer.Clear();
    if (!mController.mWarnings.Empty())
        FillContainerComponent(mWarningsContainer, mController.mWarnings);
    if (!mController.mErrors.Empty())
        FillContainerComponent(mErrorsContainer, mController.mErrors);
    if (!mController.mWarnings.Empty() || !mController.mErrors.Empty())
        resized();
}

void TabPresetValidator::DeselectAllBut(GroupPresetToValidate* keep)
{
    for (auto* container : {&mErrorsContainer, &mWarningsContainer})
        for (auto& group : container->mGroups)
            if (group.get() != keep)
                group->ListBox().deselectAllRows();
}

// A running task writes the results: they are not read before it ends.
bool TabPresetValidator::RefusedWhileATaskRuns()
{
    if (!mController.IsTaskActive())
        return false;
    mController.SetStatus("A task is running. Wait or cancel it", StatusWarning);
    mController.NotifyStateChanged();
    return true;
}

void TabPresetValidator::ExportValidationResultsTo(const std::string& file)
{
    if (file.empty() || RefusedWhileATaskRuns())
        return;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.imbue(std::locale::classic());
    if (!out)
        return;
    mController.WriteValidationResults(out);
}

void TabPresetValidator::buttonClicked(juce::Button* button)
{
    if (button != &mExportButton || RefusedWhileATaskRuns())
        return;
    mFileChooser = std::make_unique<FileDialog>("Export validation results", juce::File(), "csv");
    juce::Component::SafePointer<TabPresetValidator> self(this);
    mFileChooser->LaunchAsync(this, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting,
                              [self](const FileDialog& chooser) {
                                  if (self == nullptr)
                                      return;
                                  try
                                  {
                                      self->ExportValidationResultsTo(
                                          chooser.GetResult().getFullPathName().toStdString());
                                  }
                                  catch (const std::exception& e)
                                  {
                                      ShowHandlerError(self->mController, "Validation export: ", e);
                                  }
                              });
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
