#pragma once
// Builds the component tree of an interface from its gui_xml files:
// constants, styles, components (through the component factory) and the
// actions node that wires named signals to named slots.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include "xml_tools.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class IMidiAssignmentManager;
class ColorSelector;
class MultiSampleMemory;
class SampleMemoryBinding;
namespace Debug
{
class DebugWindow;
}
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// A component that follows resolution changes (the window resizer buttons).
class IWindowResizer
{
public:
    virtual ~IWindowResizer() = default;
    virtual void OnResolutionChanged() = 0;
};

class UIBuilder;

// A family's part in every build: shared elements it makes, a look at each
// component once built, a step once the components are built. Each builder
// owns one instance per registered family and drops them first when it goes.
class IBuilderExtension
{
public:
    virtual ~IBuilderExtension() = default;
    // True when the family makes this "sharedcomponents" element.
    virtual bool BuildSharedComponent(xml_tools::Node*, UIBuilder&) { return false; }
    virtual void OnComponentBuilt(SmartComponent*, xml_tools::Node*, UIBuilder&) {}
    virtual void OnComponentsBuilt(UIBuilder&) {}
};

class UIBuilder : public IParameterControllerGenerator
{
public:
    // Plain components stand in for live ones that need the plug-in.
    static constexpr uint64_t kPlainComponentsFlag = 1;
    static constexpr uint64_t kCheckFlag = 2;
    static constexpr uint64_t kRecordUsedNamesFlag = 4;
    static constexpr uint64_t kMissingParamIsZeroFlag = 8;

    // A component creator of the factory: element, title, build context and
    // the build-children flag it may clear.
    using ComponentCreator =
        std::function<SmartComponent*(xml_tools::Node* element, const std::string& title, SShared& shared,
                                      bool& buildChildren)>;
    // An action creator of the actions node: element, title, build context.
    using ActionCreator =
        std::function<ISmartComponentListener*(xml_tools::Node* element, const std::string& title, SShared& shared)>;

    UIBuilder(JuceQuarvinLib::IPresetManager* presetManager, JuceQuarvinLib::IMidiAssignmentManager* midiManager,
              SmartComponent* root, int32_t slotIndex);
    ~UIBuilder() override;

    virtual void WriteParameterInfos(int) {}
    virtual JuceQuarvinLib::IPresetManager* GetPresetManager() { return mPresetManager; }
    virtual bool BuildUI(const std::string& mainFilePath, const std::string& instrumentBaseName,
                         bool addResourceFolder);
    virtual bool BuildCustomSharedComponent(xml_tools::Node*) { return true; }
    virtual SmartComponent* BuildCustomComponent(xml_tools::Node*, const std::string&) { return nullptr; }
    virtual ISmartComponentListener* BuildCustomAction(xml_tools::Node*, const std::string&) { return nullptr; }
    // A further object a derived builder may make; none here.
    virtual void* BuildCustomObject(xml_tools::Node*, const std::string&, bool& handled)
    {
        handled = true;
        return nullptr;
    }
    // A composed slider for a slider view's element name; false for any
    // other name, which leaves the component alone.
    virtual bool BuildSliderComponent(SmartComponent*& component, xml_tools::Node* element,
                                      const std::string& elementType, const std::string& title);
    virtual uint32_t GetParamIdFromName(const std::string& context, const std::string& name, bool& found);
    virtual bool BuildComponentsNode(xml_tools::Node* node, SmartComponent* parent, int depth);
    virtual void BuildComponentNode(xml_tools::Node* node, SmartComponent* parent, int depth);
    virtual void BuildXMLFileComponentNode(SmartComponent* parent, int depth, xml_tools::Node* node);

    // Constants, styles, resolutions.
    bool BuildConstantsAndMacrosNode(xml_tools::Node* element, bool reset);
    void ResetGeometryConstants();
    void BuildPredefinedStylesNode(xml_tools::Node* element);
    // Applies the interface's "lookandfeel" element (may be null) to the
    // process-wide look; the look's answer.
    bool BuildLookAndFeelNode(xml_tools::Node* element);
    // A part's build: the resources folders of its instrument base name.
    static void AddInstrumentResourceFolders(const std::string& mainFilePath, const std::string& baseName);
    void BuildPredefinedStyle(xml_tools::Node* element);
    void ReadPredefXmlFile(xml_tools::Node* element);
    void CleanPredefinedStylesFromNode(xml_tools::Node* element);
    void BuildResolutionsNode(xml_tools::Node* element);
    virtual void SetResolution(const std::string& name);
    // A part's builder takes the main interface's scale; the main builder
    // computes its own from its size names.
    void SetGlobalScale(float scale);
    float GetGlobalScale() const { return mShared.globalScale; }
    virtual void UpdateRootCompSize();
    virtual void UpdateImageSizeFolder();
    void FitResolutionToDisplay();
    void FitResolutionToArea(int width, int height, float scale);
    bool NextResolution();
    bool PreviousResolution();
    // Told after each resolution change, in the order added. Only components
    // are kept, and only while they exist.
    void AddResolutionListener(IWindowResizer* listener);
    // The parameter controller of the size parameter, created on first use.
    IParameterController* GetSizeParamController();
    // Where the look and feel takes over: the image size folder and the
    // default font follow the resolution.
    virtual void OnImageSizeFolder(const std::string&) {}
    virtual void OnGlobalScaleChanged(float) {}
    void ReadXmlFileNode(xml_tools::Node* node);

    // Components.
    void AddComponent(SmartComponent* parent, SmartComponent* component, xml_tools::Node* node);
    SmartComponent* CreateComponent(xml_tools::Node* node, const std::string& name, const std::string& title,
                                    bool& buildChildren);
    // Element names are told apart by this 64-bit hash (djb2 over signed
    // chars), not compared again: names that collide create the same class.
    static constexpr uint64_t ElementNameHash(std::string_view name)
    {
        uint64_t hash = 5381;
        for (const char c : name)
            hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
        return hash;
    }
    // Adds or replaces the creator of an element name (widget families
    // register theirs here).
    static void RegisterComponentCreator(const std::string& elementName, ComponentCreator creator);
    // The older widget a part page of the first legacy instrument (see
    // SetLegacyInstrumentNames) gets for an element name instead.
    static void RegisterLegacySlotCreator(const std::string& elementName, ComponentCreator creator);
    // The base names of the two sibling instruments whose part pages keep
    // their older layout: the first gets the older widgets, no preset save
    // popup and fixed tab groups, the second a preset toolbar without its
    // own children. Empty names match no instrument.
    void SetLegacyInstrumentNames(const std::string& first, const std::string& second)
    {
        mFirstLegacyInstrument = first;
        mSecondLegacyInstrument = second;
    }
    // The instrument whose part page gets "TONE_HALL_BOTTOM_PADDING", room
    // below its tone hall. An empty name matches no instrument.
    void SetPaddedInstrumentName(const std::string& name) { mPaddedInstrument = name; }

    // The composed sliders' factory: whether an element name is one of its
    // views, and the slider it makes of such an element.
    using SliderMaker =
        std::function<SmartComponent*(xml_tools::Node* element, const std::string& title, SShared& shared)>;
    static void RegisterSliderFactory(const std::vector<std::string>& viewNames,
                                      std::function<bool(const std::string&)> isSliderName, SliderMaker maker);

    // Every builder made after this call owns one extension from the factory.
    using ExtensionFactory = std::function<std::unique_ptr<IBuilderExtension>()>;
    static void RegisterExtension(const std::string& family, ExtensionFactory factory);

    // Actions.
    void BuildActionsNode(xml_tools::Node* child);
    // Adds or replaces the creator of an actions-node element name (action
    // families register theirs here).
    static void RegisterActionCreator(const std::string& elementName, ActionCreator creator);
    // Every element and action name the builder knows: its own, the
    // registered ones and their other spellings, sorted.
    static std::vector<std::string> KnownComponentKinds();
    static std::vector<std::string> KnownActionKinds();
    // Whether this builder made an element or action of that name (another
    // spelling of the name counts as the name).
    bool MadeComponentKind(const std::string& name) const;
    bool MadeActionKind(const std::string& name) const;
    Signals* FindSource(const std::string& name) const;
    Slots* FindDestination(const std::string& name) const;

    // Whether the marker file "<mode>mode.txt" exists in the program data's maker folder.
    static bool IsModeFilePresent(const std::string& mode);

    // Operations on the built interface, by component name.
    void OpenAboutBox();
    void FocusSearchBar();
    void CloseSoundStorePanels();
    // The debug window and its inspector, which listens to every named component.
    void OpenDebugWindow();
    void ToggleDebugWindow();
    Debug::DebugWindow* GetDebugWindow() const { return mDebugWindow.get(); }
    void SetDebugListener(ISmartComponentListener* listener);
    ISmartComponentListener* GetDebugListener() const { return mDebugListener; }
    // One further listener of every named component (the tutorial editor's).
    void SetComponentsListener(ISmartComponentListener* listener);
    ISmartComponentListener* GetComponentsListener() const { return mComponentsListener; }
    ISmartComponentListener* GetTutorialAction() const { return mTutorialAction; }
    void SetTutorialAction(ISmartComponentListener* action) { mTutorialAction = action; }
    SmartComponent* GetTutorialZoneSelection() const { return mTutorialZoneSelection; }
    void SetTutorialZoneSelection(SmartComponent* component) { mTutorialZoneSelection = component; }
    // The root view given to the inspector.
    void SetBaseView(SmartComponent* baseView) { mBaseView = baseView; }
    JuceQuarvinLib::ColorSelector* GetColorSelector() const { return mColorSelector.get(); }

    SmartComponent* FindWidget(const std::string& name) const;
    // The memory of a "multi_sample_memory" element by its "memory-index"; null when none.
    JuceQuarvinLib::MultiSampleMemory* FindSampleMemory(int64_t memoryIndex) const;
    SmartComponent* GetWidgetFromAttribute(xml_tools::Attribute* attribute, const std::string& attributeName,
                                           const std::string& context, bool required) const;

    void SetHosted(bool value) { mShared.hosted = value; }
    void SetStandalone(bool value) { mShared.standalone = value; }
    void SetHostKind(int32_t value) { mShared.hostKind = value; }
    void SetNksHost(bool value) { mShared.nksHost = value; }
    void SetMappingManager(WrapperLib::ParamMappingMgr* manager) { mShared.mappingManager = manager; }
    bool IsNksHost() const { return mShared.nksHost; }
    void SetResourcesFolder(const std::string& folder) { mShared.resourcesFolder = folder; }
    void SetSamplesManager(JuceQuarvinLib::ISamplesManager* manager) { mShared.samplesManager = manager; }
    void SetBuilderFlags(uint64_t flags);
    const std::vector<Resolution>& GetResolutions() const { return mShared.resolutions; }
    // The percentage at the start of a resolution name or path ("90%" gives 90).
    static bool ReadPercentage(const std::string& text, int& percent);
    const std::string& GetCurrentResolution() const { return mShared.currentResolution; }

    SShared& GetShared() { return mShared; }
    const std::string& GetLastError() const { return mLastError; }
    // The elements the last build left out, each "message (in file, line n)":
    // a faulty element is skipped and the rest of the interface is built.
    const std::vector<std::string>& GetSkippedElements() const { return mSkippedElements; }
    // The last build failed only by leaving elements out: the rest of its
    // tree stands and is usable, unlike a build that was rolled back.
    bool LeftElementsOut() const { return mLeftElementsOut; }
    // The attributes of built elements that no reader took, each
    // "name on element (in file, line n)", also logged as warnings.
    const std::vector<std::string>& GetUnreadAttributes() const { return mUnreadAttributes; }
    SmartComponent* GetRootComponent() const { return mRoot; }
    const std::map<std::string, int32_t>& GetComponentTimes() const { return mComponentTimes; }

protected:
    uint64_t mBuilderFlags = 0;
    std::string mMainFilePath;
    std::string mInstrumentBaseName;
    std::string mFirstLegacyInstrument;
    std::string mSecondLegacyInstrument;
    std::string mPaddedInstrument;
    std::string mLastError;
    SmartComponent* mRoot;
    SShared mShared;
    std::map<std::string, int32_t> mComponentTimes;
    std::map<std::string, int32_t> mActionTimes;
    int32_t mConstantsTime = 0;
    JuceQuarvinLib::IPresetManager* mPresetManager;
    JuceQuarvinLib::IMidiAssignmentManager* mMidiAssignmentManager;

private:
    // The factory's tables; CreateComponent adds what it makes to the
    // resolution listeners when it follows resolutions.
    SmartComponent* CreateComponentOfKind(xml_tools::Node* node, const std::string& name, const std::string& title,
                                          bool& buildChildren);
    // A part page built for the legacy instrument of that name (never for an empty one).
    bool IsLegacySlotBuild(const std::string& legacyName) const
    {
        return mShared.slotIndex != 0 && !legacyName.empty() && mInstrumentBaseName == legacyName;
    }
    // An interface file parsed once per process while its size and time
    // stay the same; the builder only reads it. Its "rootnode", or a throw.
    std::shared_ptr<const xml_tools::XmlFileDocument> LoadInterfaceFile(const std::string& path,
                                                                        xml_tools::Node*& root) const;
    // The file being read: the innermost include, else the main file.
    std::string CurrentFile() const;
    // The "val" text of the child of a constant element that its parameter's
    // current discrete index chooses. With numbers, every child's "val" is
    // evaluated, so a bad expression fails whichever child is chosen.
    std::string ParamIndexedValue(xml_tools::Node* element, const std::string& name,
                                  const std::map<std::string, double>* numbers = nullptr);
    // "file, line n" of an element of an open file (the line only when the
    // element is the file's own text, not a copy made by a loop).
    std::string PlaceOf(const xml_tools::Node* node) const;
    // Takes out the components an element added after the parent's first
    // `siblings` children, with their names, and records why.
    void SkipFaultyElement(const xml_tools::Node* node, SmartComponent* parent, std::size_t siblings,
                           const std::string& why);
    // The text of an open file, for the lines of its elements.
    class SourceScope
    {
    public:
        SourceScope(UIBuilder& builder, const std::string& path, const std::string& text);
        ~SourceScope();
        SourceScope(const SourceScope&) = delete;
        SourceScope& operator=(const SourceScope&) = delete;

    private:
        UIBuilder& mBuilder;
    };
    struct Source
    {
        std::string path;
        const std::string* text;
    };
    // Warns once for each attribute of a built element that no reader took.
    void WarnUnreadAttributes(const xml_tools::Node* node, const std::string& element);

    std::vector<Source> mSources;
    std::vector<std::string> mSkippedElements;
    // The name hashes of the element and action kinds made, for the checks
    // that the demo uses every kind.
    std::unordered_set<uint64_t> mMadeComponentKinds;
    std::unordered_set<uint64_t> mMadeActionKinds;
    bool mLeftElementsOut = false;
    std::vector<std::string> mUnreadAttributes;
    std::unordered_set<const xml_tools::Attribute*> mAttributeReads;
    void RollBack(std::size_t rootChildren, const std::map<std::string, SmartComponent*>& namedBefore,
                  const std::vector<std::string>& actionsBefore);
    xml_tools::Node* KeepStyleCopy(xml_tools::Node* source, const std::map<std::string, std::string>& constants,
                                   const char* elementName = nullptr);
    void Connect(xml_tools::Node* element);
    void MultiConnect(xml_tools::Node* element);
    void CloseDebugWindow(bool fromItsCloseButton);
    void BuildColorSelector();

    std::vector<std::shared_ptr<const xml_tools::XmlFileDocument>> mStyleFiles;
    // Copies of style elements (expanded loops, inherited styles) live with the builder.
    std::vector<std::unique_ptr<xml_tools::Document>> mStyleCopies;
    std::vector<std::unique_ptr<ISmartComponentListener>> mOwnedActions;
    std::vector<std::unique_ptr<JuceQuarvinLib::SampleMemoryBinding>> mSampleMemories;
    // How many memories a failed build leaves.
    std::size_t mSampleMemoriesBefore = 0;
    std::vector<juce::Component::SafePointer<juce::Component>> mResolutionListeners;
    std::unique_ptr<IParameterController> mSizeParamController;
    bool mResolutionBusy = false;
    bool mImageFolderUpdates = true;
    std::unique_ptr<Debug::DebugWindow> mDebugWindow;
    ISmartComponentListener* mDebugListener = nullptr;
    ISmartComponentListener* mComponentsListener = nullptr;
    ISmartComponentListener* mTutorialAction = nullptr;
    SmartComponent* mTutorialZoneSelection = nullptr;
    SmartComponent* mBaseView = nullptr;
    std::unique_ptr<JuceQuarvinLib::ColorSelector> mColorSelector;
    void MakeExtensions();
    std::vector<std::unique_ptr<IBuilderExtension>> mExtensions;
    bool mExtensionsMade = false;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
