#pragma once
// The model of the internal tutorial editor: one tutorial file at a time, its
// screens as steps the editor's views show and change, written back into the
// document on save. Clicks on the instrument's interface pick a step's
// components and signal targets. Message thread only; nothing is locked.

#include "DeclarativeUI/SmartComponent.h"
#include "xml_tools.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class TutorialAction;
struct SShared;

namespace TutoEditor
{

// What the editor needs of the zone drawing widget.
class ITutoZoneView
{
public:
    virtual ~ITutoZoneView() = default;
    virtual void SetZones(const juce::RectangleList<int>& zones) = 0;
    virtual juce::RectangleList<int> GetZones() const = 0;
    virtual float GetZoneScale() = 0;
    virtual void SetZoneViewVisible(bool visible) = 0;
};

class TutoCompObserver
{
public:
    virtual ~TutoCompObserver() = default;
    virtual void OnTutoChanged() = 0;
};

struct Paragraph
{
    std::string text;
    int style = 2;
};

struct TutoStep
{
    int id = 0;
    std::vector<std::string> components;
    std::vector<std::string> listeners;
    std::map<std::string, int> signals;
    xml_tools::Node* screen = nullptr;
    std::vector<Paragraph> paragraphs;
    ITutoZoneView* zoneSelection = nullptr;
    std::vector<juce::Rectangle<int>> zones;
    std::string title;
    std::string preset;

    void RemoveSignal(const std::string& name) { signals.erase(name); }
};

struct SignalTarget
{
    std::string name;
    int slot = 1;
    DeclarativeUI::SmartComponent* component = nullptr;
};

// Paragraph styles and signal slots by name and number; an unknown key throws
// std::out_of_range.
int StyleNumber(const std::string& name);
const std::string& StyleName(int number);
int SlotNumber(const std::string& name);
const std::string& SlotName(int number);
inline constexpr int kImageStyle = 8;
inline constexpr const char* kSystemDictionaryFolder = "/usr/share/hunspell/";

// Splits at every ";", keeping empty pieces ("" gives one empty name).
std::vector<std::string> SplitNames(const std::string& text);
// The non-empty names joined with ";".
std::string JoinNames(const std::vector<std::string>& names);
// A file zone in interface pixels at that scale, and back.
juce::Rectangle<int> ScaleZone(int x, int y, int w, int h, float scale);
juce::Rectangle<int> UnscaleZone(const juce::Rectangle<int>& zone, float scale);

class TutoEditorController : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::SmartComponent
{
public:
    using StepList = std::list<std::unique_ptr<TutoStep>>;

    // zoneSelection is the zone widget (a component that is also an
    // ITutoZoneView), or null.
    // systemDictionaries: where the affix and word files are looked for when
    // the resources have none.
    TutoEditorController(IPresetManager* presetManager, TutorialAction* action,
                         DeclarativeUI::SmartComponent* zoneSelection, SShared* shared,
                         const std::string& systemDictionaries = kSystemDictionaryFolder);
    ~TutoEditorController() override;

    void LoadTutoFile(const std::string& path);
    // False when the file could not be written: the error is shown and logged.
    bool SaveTutoFile();
    void SelectStep(int id);
    void AddStep();
    void DeleteStep(int id);
    void MoveStepUp();
    void MoveStepDown();
    void SetStepTitle(const juce::String& title);
    void SetSignalSlot(const std::string& name, int slot);
    DeclarativeUI::SmartComponent* GetSignalComponent(int n) const;
    void UpdateStepComponents();
    void RefreshHighlights();
    void RemoveParagraph(std::size_t index);
    void AddObserver(TutoCompObserver* view) { mObservers.push_back(view); }
    // Tells every observer, in the order they were added.
    void NotifyObservers() { Notify(); }
    // Forgets the loaded file (after it was deleted): no step, no path, no document.
    void CloseTutoFile();
    // Sets an attribute of the step's screen element, adding it when missing.
    void SetStepAttribute(TutoStep& step, const char* name, const std::string& value);
    SShared* GetShared() const { return mShared; }
    // Where the editor shows what went wrong (the toolbar sets it).
    std::function<void(const std::string&)> mShowError;
    ITutoZoneView* GetZoneView() const { return mZoneView; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    // The same without a mouse event (the click itself carries nothing read).
    void ComponentClicked(DeclarativeUI::SmartComponent* component);

    // "%d-%B_%H-%M-%S" of the local time.
    static std::string GetDateString();

    // True when the word is spelled right; true without a spell checker.
    bool SpellCheck(const std::string& word);
    bool HasSpellChecker() const { return mSpell != nullptr; }
    // The checker's suggestions for a word; none without a checker.
    std::vector<std::string> Suggest(const std::string& word);

    TutoStep* CurrentStep() const { return mCurrent == mSteps.end() ? nullptr : mCurrent->get(); }
    const StepList& GetSteps() const { return mSteps; }
    xml_tools::Node* GetRootNode() const { return mRoot; }

    IPresetManager* mPresetManager = nullptr;
    TutorialAction* mTutoAction = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mHighlighted;
    std::map<int, std::unique_ptr<SignalTarget>> mSignalTargets;
    std::string mFilePath;
    uint8_t mTutoIndex = 0;
    std::vector<std::string> mSpellIssues;
    std::string mTutoPresetRelFolder;
    std::string mTutoPresetFolder;
    bool mTutoLoaded = false;
    int mEditMode = 0;
    int mSignalIndex = 0;

private:
    void Notify();
    void ShowZones(const TutoStep* step);
    void StoreZones();
    void SetFlag(DeclarativeUI::SmartComponent* component, bool on);
    float Scale(const ITutoZoneView* view) const;

    std::unique_ptr<xml_tools::Document> mDocument;
    std::string mFileText;
    xml_tools::Node* mRoot = nullptr;
    DeclarativeUI::SmartComponent* mZoneComponent = nullptr;
    ITutoZoneView* mZoneView = nullptr;
    StepList mSteps;
    StepList::iterator mCurrent = mSteps.end();
    std::unique_ptr<Hunspell> mSpell;
    std::vector<TutoCompObserver*> mObservers;
    SShared* mShared = nullptr;
};

} // namespace TutoEditor
} // namespace Quarvin::JuceQuarvinLib
