#pragma once
// The controller's interface half: builds the main interface from the GUI
// description once, keeps the root view and the main builder, and makes a
// new editor view for each request of the host.

#include "Interfaces/IControllerEditor.h"
#include "Params/ParamValue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <string>

namespace Quarvin::WrapperLib
{

class BaseController;
class SamplesManager;
class JucedBaseView;
class JucedUIBuilder;
class JucedViewComp;
}  // namespace Quarvin::WrapperLib

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class SmartComponent;
}

namespace Quarvin::WrapperLib
{

class ControllerEditor : public IControllerEditor
{
public:
    explicit ControllerEditor(BaseController& controller);
    ~ControllerEditor() override;

    Steinberg::IPlugView* CreateView() override;
    bool LoadGuiDescription(bool keepImages) override;
    bool RebuildGui() override;
    bool IsCheckBuild() const override { return mCheckBuild; }
    void OnViewDestroyed() override;
    JucedUIBuilder* GetSlotUIBuilder(uint32_t slot) const override;
    JuceQuarvinLib::SShared* GetSlotBuildContext(uint32_t slot) const override;

    bool BuildSlotGui(uint32_t slot, const std::string& instrumentName, bool keepImages) override;
    void UnloadSlotGui(uint32_t slot) override;
    bool HasSlotGui(uint32_t slot) const override { return GetSlotBuilder(slot) != nullptr; }
    bool HasRootView() const override { return mRoot != nullptr; }
    bool IsPartPageShown(uint32_t slot) const override;
    void RaiseSlotEdited(int32_t part) override;
    void ShowInstrumentSplash(const std::string& displayName) override;
    void RaiseSlotLoaded() override;
    void RaiseAudioSettingsEnabled(bool enabled) override;
    void RaiseGuiBuildInvalid() override;
    bool ShowSampleRateWarning() override;
    void OpenAbout() override;
    void SetGuiResolution(const std::string& name) override;
    void SetAntiAliasing(bool on) override;
    void SetFrameLimit(int32_t framesPerSecond) override;
    void ClearHoverInfo() override;
    void ShowStatusText(const std::string& text) override;
    void ShowStatusNotice(const std::string& text) override;
    void ForgetSamplesManager(uint32_t slot) override;
    void AdoptSamplesManager(uint32_t slot) override;
    // The part whose page is on show takes a sample file chosen in the main
    // page, in its first sample parameter, and plays it: a status of
    // ISamplesManager (kNoSample when no part with samples is on show).
    int32_t LoadSampleInShownPart(const std::string& path);
    // What the main page shows for a chosen sample: its name, or why the part
    // does not play it.
    static std::string SampleShownText(const std::string& path, int32_t status);
    // The text under SAMPLE before any sample was chosen.
    static constexpr const char* kNoSampleChosen = "No sample chosen";

    JucedViewComp* GetRootView() const { return mRoot.get(); }
    JucedUIBuilder* GetBuilder() const { return mBuilder.get(); }
    // The builder of a part's interface; null while the part shows none.
    JucedUIBuilder* GetSlotBuilder(uint32_t slot) const;
    JucedBaseView* GetView() const { return mView; }

    // The message shown when the plug-in and its resources differ in version;
    // empty when they match.
    static std::string VersionMismatchMessage(const std::string& pluginVersion, const std::string& resourcesVersion);
    // Where a part's specific toolbar goes in its place of the main
    // interface: right-aligned, as wide as its children reach (right), a
    // quarter of its height from the edge, vertically centred (never above 0).
    static juce::Rectangle<int> SpecificToolbarBounds(int placeWidth, int placeHeight, int right, int barHeight);

private:
    void CreateRootViewComp();
    void CreateSlotUIBuilder();
    void EditSpecial(int32_t id, float value);
    // Places the part's specific toolbar in the main interface; false when it
    // is missing or wider than its place.
    bool PlaceSpecificToolbar(uint32_t slot);
    void ApplyPartColours(uint32_t slot, JuceQuarvinLib::DeclarativeUI::SmartComponent& bar);
    // The part's pieces shown in the main interface go back into the part.
    void MovePartPiecesBack(uint32_t slot);
    void DisconnectPartFromRoot(uint32_t slot);
    // The builders as the controller gives them.
    JuceQuarvinLib::SShared* ControllerBuildContext(uint32_t slot) const;
    JucedUIBuilder* ControllerMainBuilder() const;
    // The part's page out of the main interface, its builder deleted.
    void TakeDownPart(uint32_t slot);
    // Every built part: unloaded, or only taken down when the root that
    // holds them is replaced.
    void UnloadAllParts(bool unload);

    // Why a chosen sample was refused stands until the next sample is taken
    // or the next sound loads; a loaded sound's line names what its part plays.
    void ShowSampleLine(const std::string& text);
    void OnSoundLoaded();
    // The sample the part SAMPLE... loads into plays now (the first part with
    // samples while no part page is on show), or why it plays none.
    std::string PlayedSampleText();
    // The samples manager of the part on show; without one, the first
    // part's with samples when asked, else null.
    SamplesManager* FindSampledPart(bool firstWhenNoneShown) const;
    // A part's sample widgets (its page's drop, loader and browser) took a
    // sample or refused one: the line names it when SAMPLE... names that part.
    void OnPartSampleChanged(SamplesManager& manager, uint32_t sampleParamId, int32_t status,
                             const std::string& path);
    class SoundLoadListener;
    class SampleStatusListener;

    BaseController& mController;
    // Posted jobs check it before they touch the editor.
    std::shared_ptr<ControllerEditor*> mAlive = std::make_shared<ControllerEditor*>(this);
    std::unique_ptr<SoundLoadListener> mSoundLoads;
    std::array<std::unique_ptr<SampleStatusListener>, kNbProcessorSlots> mSampleStatus;
    // The builder's components live in the root view: the builder goes first.
    std::unique_ptr<JucedViewComp> mRoot;
    std::unique_ptr<JucedUIBuilder> mBuilder;
    bool mCheckBuild = false;
    JucedBaseView* mView = nullptr;

    // A part's interface: its builder (its components live in the part's
    // container of the main interface) and where its moved pieces came from.
    struct PartInterface
    {
        std::unique_ptr<JucedUIBuilder> mBuilder;
        JuceQuarvinLib::DeclarativeUI::SmartComponent* mToolbarHome = nullptr;
        JuceQuarvinLib::DeclarativeUI::SmartComponent* mBottomToolbarHome = nullptr;
        JuceQuarvinLib::DeclarativeUI::SmartComponent* mSettingsHome = nullptr;
        // Where the part's message area, shown in the main page's footer,
        // goes back to.
        JuceQuarvinLib::DeclarativeUI::SmartComponent* mMessagesHome = nullptr;
        bool mMessagesMoved = false;
    };
    std::array<PartInterface, 3> mParts;
};

// Makes the bundle's controllers open this editor.
void InstallControllerEditor();
// Frees the process's look and image manager; nothing while an editor lives.
void ReleaseSharedGui();

}  // namespace Quarvin::WrapperLib
