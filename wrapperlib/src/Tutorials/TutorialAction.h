#pragma once
// The tutorial action of an interface ("tuto_action" in its actions node):
// reads the tutorial files, offers the tour at the first start, lists the
// tutorials, plays one step after another over the built interface and
// closes again. Message thread only; it takes no lock.

#include "Tutorials/TutorialHost.h"
#include "Tutorials/TutorialModel.h"
#include "Tutorials/TutorialViews.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <exception>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MultipleStepComponentAnimator;
namespace Controls
{
class ZoomableComponent;
}

class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::Slots,
                       public DeclarativeUI::Signals
{
public:
    using Tutorial = Tutorials::Tutorial;
    using Step = Tutorials::Step;
    using StepContent = Tutorials::StepContent;
    using Substep = Tutorials::Substep;
    using ParamSet = Tutorials::ParamSet;
    using SignalSend = Tutorials::SignalSend;
    using Zone = Tutorials::Zone;

    static constexpr const char* kStartPreference = "StartTutoOnLaunch";
    static constexpr const char* kTutorialsSubfolder = "gui_xml/tutorials";
    static constexpr int32_t kEffectProductKind = 5;

    TutorialAction(const std::string& name, const std::string& tourTitle, std::unique_ptr<ITutorialHost> host,
                   const std::vector<uint32_t>& paramIds, const std::vector<Tutorial>& tutorials, SShared& shared,
                   const std::string& tutorialsFolder, bool hasCategories);
    ~TutorialAction() override;

    // The builder's factory for "tuto_action".
    static ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name, SShared& shared,
                                           IPresetManager* presetManager, int32_t productKind);
    // The same with a host of the caller's (tests).
    static TutorialAction* Create(xml_tools::Node* node, const std::string& name, SShared& shared,
                                  std::unique_ptr<ITutorialHost> host, int32_t productKind);

    // ---- Listener
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onAllGUILoaded() override;

    // ---- Running
    void ReloadTutos(SShared& shared);
    std::vector<std::string> GetTutoNames() const;
    int32_t GetTutoIndex(const std::string& name) const;
    std::vector<std::pair<std::string, std::vector<std::string>>> GetTutosByCategory() const;
    // What the list and the step box call a tutorial. The routing help is
    // named after the host it is for ("Unknown Host"), which tells a musician
    // nothing: it shows as its first step's title.
    std::string GetTutoDisplayName(const Tutorial& tutorial) const;
    // The same by tutorial name; a name of no tutorial gives its plain display name.
    std::string GetTutoDisplayName(const std::string& name) const;
    void LaunchTutoByName(const std::string& name);
    // Runs what a click set off: what it throws is logged and shown in the
    // interface's message popup, never passed on to the host. False on failure.
    template <typename Body>
    bool RunGuarded(const char* what, Body&& body) noexcept
    {
        try
        {
            body();
            return true;
        }
        catch (const std::exception& e)
        {
            ShowFailure(what, e.what());
        }
        catch (...)
        {
            ShowFailure(what, "unknown error");
        }
        return false;
    }
    void ShowFailure(const std::string& what, const std::string& error) noexcept;
    void ShouldOverrideCurrentPresetAndLoadTuto(int32_t index);
    bool LoadTuto(int32_t index);
    bool CloseTuto();
    bool ShowStep(int32_t direction);

    // ---- Step actions
    bool ExecuteAction(const Step* step);
    bool SendPreSignal(const SignalSend& signal);
    bool RegisterSignalImpl(const std::string& name) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    // The position a step's value gives its parameter.
    float PositionOf(const ParamSet& set);

    // ---- Reading (the files of a folder, then the tutorials in them)
    static void ListTutorialFiles(const std::string& folder, std::vector<Tutorials::TutorialFile>& files)
    {
        Tutorials::ListTutorialFiles(folder, files);
    }
    static std::vector<std::string> GetTutosAndParams(std::vector<Tutorials::TutorialFile>& files,
                                                      std::vector<Tutorial>& tutorials, bool& hasCategories,
                                                      std::vector<uint32_t>& paramIds, SShared& shared,
                                                      const std::string& presetsFolder)
    {
        return Tutorials::ReadTutorials(files, tutorials, hasCategories, paramIds, shared, presetsFolder);
    }

    // ---- Lookups (the tutorial editor's)
    const Tutorial& GetTutorial(int32_t index) const;
    int32_t GetTutorialIndexFromPath(const std::string& path) const;
    std::vector<std::pair<std::string, std::string>> GetTutorialPathsAndNames() const;
    const std::string& GetTutorialsFolder() const { return mTutorialsFolder; }
    const std::string& GetHelpTutorialName() const { return mHelpTutorialName; }
    const std::string& GetTourTitle() const { return mTourTitle; }
    bool HasCategories() const { return mHasCategories; }
    const std::vector<Tutorial>& GetTutorials() const { return mTutorials; }
    int32_t GetCurrentTutorialIndex() const { return mCurrentTutorialIndex; }
    const Tutorial* GetCurrentTutorial() const { return mCurrentTutorial; }
    const Step* GetCurrentStep() const { return mCurrentStep; }
    uint64_t GetCurrentStepIndex() const { return mCurrentStepIndex; }
    const std::vector<Step>& GetCurrentSteps() const { return mCurrentSteps; }
    const std::string& GetActionName() const { return mActionName; }
    const std::vector<MultipleStepComponentAnimator*>& GetAnimators() const { return mAnimators; }

    // The tag of a signal kind ("void" ... "double_int").
    static const char* SignatureTag(int32_t type);

private:
    struct Widgets
    {
        DeclarativeUI::SmartComponent* focus = nullptr;
        Tutorials::ITutoFocusView* focusView = nullptr;
        DeclarativeUI::SmartComponent* main = nullptr;
        DeclarativeUI::SmartComponent* list = nullptr;
        Tutorials::ITutoListView* listView = nullptr;
        Tutorials::ITutoTextView* textView = nullptr;
        DeclarativeUI::SmartComponent* title = nullptr;
        Controls::ZoomableComponent* viewport = nullptr;
    };

    DeclarativeUI::SmartComponent* FindComponent(const std::string& name) const;
    void FindWidgets();
    void FillTutorialList();
    void OfferFirstStartTour();
    int32_t FindHelpTutorial() const;
    void SetUndoEnabled(bool enabled);
    bool IsInToolbar(DeclarativeUI::SmartComponent* component, DeclarativeUI::SmartComponent* toolbar) const;
    bool EmitPreSignal(int32_t type, const std::vector<std::string>& parts, const std::string& whole);

    std::vector<Tutorial> mTutorials;
    Tutorial* mCurrentTutorial = nullptr;
    std::string mTourTitle;
    std::string mActionName;
    std::vector<Step> mCurrentSteps;
    Step* mCurrentStep = nullptr;
    uint64_t mCurrentStepIndex = 0;
    int32_t mCurrentTutorialIndex = -1;
    SShared& mShared;
    Widgets mWidgets;
    std::unique_ptr<ITutorialHost> mHost;
    std::unique_ptr<boost::signals2::signal<void(int)>> mTutoLaunched;
    std::unique_ptr<boost::signals2::signal<void()>> mTutoLaunchedVoid;
    std::unique_ptr<boost::signals2::signal<void()>> mTutoHelpLaunched;
    std::unique_ptr<boost::signals2::signal<void()>> mTutoClosedVoid;
    // The internal signals of the step signals, one per kind, made on demand.
    std::array<std::shared_ptr<void>, 11> mPreActionSignals;
    DeclarativeUI::SmartComponent* mTopToolbar = nullptr;
    DeclarativeUI::SmartComponent* mBottomToolbar = nullptr;
    std::string mTutorialsFolder;
    std::string mHelpTutorialName;
    bool mHasCategories = false;
    std::vector<uint32_t> mBoundIds;
    std::vector<MultipleStepComponentAnimator*> mAnimators;
};

}  // namespace Quarvin::JuceQuarvinLib
