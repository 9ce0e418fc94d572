/*
 * Builds an interface from an XML description: a tree of smart components under mRoot, and actions
 * that join their signals to slots. BuildUI reads the sections in a fixed order, because each
 * relies on what earlier ones left in mShared: constants, resolutions, styles, shared components,
 * components and actions. Registries keyed by a hash of the element name supply the objects that
 * are not built in. A faulty component is left out and reported, while an error that escapes rolls
 * the tree back. The resolution methods later rescale the root and tell the listeners.
 */
#include "DeclarativeUI/UIBuilder.h"

#include "DeclarativeUI/BuilderWidgets.h"
#include "DeclarativeUI/CpuMeter.h"
#include "DeclarativeUI/DebugWindow.h"
#include "DeclarativeUI/DropComponentMouseGroup.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/IViewControlled.h"
#include "Samples/SampleMemoryBinding.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "DeclarativeXml/AttributeReads.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "Midi/MidiConfigManager.h"
#include "Widgets/BasicWidgets.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentLookups.h"
#include "PresetDB/PresetBrowserModel.h"

#include "CException.h"
#include "CLog.h"
#include "CTiming.h"
#include "NumberText.h"
#include "PathUtils.h"
#include "ReadBudget.h"
#include "Resources.h"
#include "SafePath.h"
#include "SharedXmlFile.h"
#include "XmlLimits.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <set>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{
using Node = xml_tools::Node;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::NodeName;

int64_t NowMicros()
{
    // A steady clock: only the difference of two calls means something, and a change of the system
    // time cannot make it negative.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Adds a duration to a 32-bit microsecond counter without overflowing it.
void AddMicros(int32_t& counter, int64_t micros)
{
    // The counter stays at 2147483647 microseconds, about 35 minutes, once it gets there; a
    // negative sum becomes 0.
    const int64_t sum = static_cast<int64_t>(counter) + micros;
    counter = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

Node* FirstChild(const Node* node, const char* name)
{
    // A null parent gives the same answer as a missing child, so callers test for one thing.
    return node ? node->first_node(name) : nullptr;
}

// Keyed by the hash of the element name (UIBuilder::ElementNameHash).
std::map<uint64_t, UIBuilder::ComponentCreator>& Creators()
{
    // Made at the first call, so a registration works however early in the program it comes.
    static std::map<uint64_t, UIBuilder::ComponentCreator> creators;
    return creators;
}

std::map<uint64_t, UIBuilder::ComponentCreator>& LegacySlotCreators()
{
    static std::map<uint64_t, UIBuilder::ComponentCreator> creators;
    return creators;
}

// One pair serves all sliders: the test decides by element name and the maker builds.
// BuildSliderComponent does nothing unless both are set.
struct SliderFactory
{
    std::function<bool(const std::string&)> isSliderName;
    UIBuilder::SliderMaker maker;
};

SliderFactory& Sliders()
{
    static SliderFactory factory;
    return factory;
}

// The image manager's "__SIZE__" folder, then the builder's own hook.
void SetImageSizeFolder(UIBuilder& builder, const std::string& folder)
{
    QuarvinImageManager::GetInstance()->SetSizeFolder(folder);
    builder.OnImageSizeFolder(folder);
}

// Sources that a processor slot's page does not have: their connections
// are left out of slot builds.
bool IsExcludedInSlotBuild(const std::string& name)
{
    return name == "Smart_preset_browser" || name == "Toolbar_Preset_Lib" || name == "Toolbar_MidiConfig_AssignOn" ||
           name == "Tutorial";
}

// Element names that are other spellings of a registered one: the creator
// of the registered name makes them.
constexpr std::pair<std::string_view, std::string_view> kElementAliases[] = {
    {"filterscreen_comb", "comb-filter-screen"},
    {"filterscreen_multimode", "multimode-filter-screen"},
    {"regen-drawing_multisegment", "drawablemultisegment"},
    {"regen-drawing_loopablemultisegment", "drawableloopablemultisegment"},
    {"toolbar_midiconfig", "toolbarmidiconfig"},
};

uint64_t CanonicalElementHash(uint64_t hash)
{
    // Example: the hash of "toolbar_midiconfig" becomes that of "toolbarmidiconfig", so switches
    // and creator maps need to know only the registered spelling. A hash that belongs to no alias
    // comes back unchanged.
    for (const auto& [alias, name] : kElementAliases)
        if (UIBuilder::ElementNameHash(alias) == hash)
            return UIBuilder::ElementNameHash(name);
    return hash;
}

// The names of the registered creators, by hash, for the lists of known kinds.
std::map<uint64_t, std::string>& ComponentCreatorNames()
{
    // The creator maps hold hashes, which cannot be turned back into names; whoever registers a
    // creator fills this map beside it.
    static std::map<uint64_t, std::string> names;
    return names;
}

std::map<uint64_t, std::string>& ActionCreatorNames()
{
    static std::map<uint64_t, std::string> names;
    return names;
}

// What the factory and the actions node make without a registered creator.
constexpr std::string_view kBuiltInElements[] = {"smartcomponent",          "label",
                                                 "tuto_title",              "smartcomponentover",
                                                 "dropcomponentmousegroup", "smartcomponentmousegroup",
                                                 "cpumeter",                "aboutpanel"};
// Has to be kept in step with the names BuildActionsNode compares by itself, as the list above has
// to match the switch in CreateComponentOfKind. Both only feed the lists of known kinds, so a
// forgotten name still builds but is not listed.
constexpr std::string_view kBuiltInActions[] = {"connect", "multi_connect"};

std::map<std::string, UIBuilder::ExtensionFactory>& ExtensionFactories()
{
    // Keyed by family name: registering a family again replaces its factory, and MakeExtensions
    // goes through them in alphabetical order.
    static std::map<std::string, UIBuilder::ExtensionFactory> factories;
    return factories;
}

std::map<uint64_t, UIBuilder::ActionCreator>& ActionCreators()
{
    static std::map<uint64_t, UIBuilder::ActionCreator> creators;
    return creators;
}

// Paints its background, border and text over its children instead of
// under them: a veil or a frame over what it holds.
class SmartComponentOver : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    // Emptied because the ordinary paint runs before the children; PaintOverlay, which runs after
    // them, does the drawing instead.
    void PaintSmartComponent(juce::Graphics&) override {}
    void PaintOverlay(juce::Graphics& g) override
    {
        // The content comes first, so that the highlight of the base class still lies on top of
        // it.
        SmartComponent::PaintSmartComponent(g);
        SmartComponent::PaintOverlay(g);
    }
};

bool NamesOverlap(const std::string& a, const std::string& b)
{
    // Either name may be the longer one, and equal names overlap too: "KNOB_W" overlaps with
    // "KNOB_WIDTH" in both orders.
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

template <typename Map>
void CheckConstantName(const Map& table, const std::string& name, const char* message)
{
    // A name that is already in the table fails this check as well, so a caller that allows
    // repeats has to leave before it, as the ignore-if-exists tests do.
    for (const auto& entry : table)
        if (NamesOverlap(entry.first, name))
            throw CException(std::string(message) + name + " vs " + entry.first + " ", __FILE__, __LINE__);
}

bool IgnoreIfExists(const Node* element)
{
    // Only the exact text "1" counts; other values behave as if the attribute were absent.
    const auto* attribute = element->first_attribute("ignore-if-exists");
    return attribute && AttributeText(attribute) == "1";
}

std::string FileBaseName(const std::string& path)
{
    // Cuts the folder first and then the last extension only: "gui/main.v2.xml" gives "main.v2".
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Components nested deeper than this, across included files, are refused:
// the builder recurses once per level.
constexpr int kMaxComponentDepth = static_cast<int>(xml_tools::kMaxXmlDepth);

// Smallest root that shows a build error readably.
constexpr int kErrorViewWidth = 800;
constexpr int kErrorViewHeight = 450;

// Finds a file that a builder element names among the resources. Names that
// leave the resources folders (absolute, "../", links out) are refused: an
// interface file is outside input.
bool FindGuiXmlFile(const std::string& name, std::string& path, const std::string& from)
{
    std::string folder;
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '~');
    // An absolute name goes into the branch without any lookup, and is refused there.
    if (absolute || !Resources::GetInstance()->FindFileFolder(name, folder, false))
    {
        if (absolute)
            throw CException("Include \"" + CutForMessage(name) + "\" in " + from +
                                 ": only files among the resources can be included",
                             __FILE__, __LINE__);
        // A file that is merely missing is no exception here: the caller gets false and the name
        // as written, and decides whether that ends the build.
        path = name;
        return false;
    }
    // Having found the name in a folder is not enough, since it may climb out of that folder
    // again; the resolved path is what gets checked and opened.
    const auto resolved = ResolveUnder(folder, name);
    if (!resolved)
        throw CException("Include \"" + CutForMessage(name) + "\" in " + from + " leaves the resources folder",
                         __FILE__, __LINE__);
    path = resolved->string();
    QuarvinImageManager::GetInstance()->RecordUsedFile(path);
    CLog::Log("gui", CLog::kInfo, "Read xmlfilecomponent ", path);
    return true;
}

// Takes a built component out of the tree with everything under it; false
// when it went already with an ancestor.
template <typename Named>
bool LeaveOutBuiltComponent(Named& named, SmartComponent* component)
{
    // The table of names also tells what still stands. Once an ancestor has been left out, its
    // descendants have no entry, so a pointer that may be dangling is compared here but not
    // followed.
    if (std::none_of(named.begin(), named.end(), [component](const auto& entry) { return entry.second == component; }))
        return false;
    // The names go while the component is still alive, because isParentOf has to walk the tree and
    // no entry may outlive what it points at.
    for (auto it = named.begin(); it != named.end();)
    {
        if (it->second == component || (it->second != nullptr && component->isParentOf(it->second)))
            it = named.erase(it);
        else
            ++it;
    }
    auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent());
    const bool owned = parent != nullptr && std::any_of(parent->GetRelativeChildren().begin(),
                                                        parent->GetRelativeChildren().end(),
                                                        [component](const auto& r) { return r.child.get() == component; });
    // Removing it from the parent that owns it takes the subtree along. A component that no smart
    // parent owns, such as the root, can only be hidden.
    if (owned)
        parent->RemoveRelativeChild(component);
    else
        component->setVisible(false);
    return true;
}

}  // namespace

UIBuilder::UIBuilder(JuceQuarvinLib::IPresetManager* presetManager, JuceQuarvinLib::IMidiAssignmentManager* midiManager,
                     SmartComponent* root, int32_t slotIndex)
    : mRoot(root), mPresetManager(presetManager), mMidiAssignmentManager(midiManager)
{
    Widgets::RegisterBasicWidgets();
    mShared.slotIndex = slotIndex;
    mShared.rootComponent = root;
    mShared.midiAssignmentManager = midiManager;
    mShared.generator = this;
    // Holds this builder's address, so the lookup must not be called through any copy of mShared
    // once the builder is gone.
    mShared.paramIdLookup = [this](const std::string& context, const std::string& name, bool& found) {
        return GetParamIdFromName(context, name, found);
    };
    mShared.standalone = juce::JUCEApplicationBase::isStandaloneApp();
    ResetGeometryConstants();
    mShared.resourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    // Both numbers have to agree with the manager's own configuration. A mismatch throws out of
    // the constructor, so no builder comes to exist with it.
    if (midiManager && !midiManager->CheckMidiAssignmentConfig(16, 130))
        throw CException("MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side",
                         "UIBuilder", __LINE__);
    mShared.namedComponents.clear();
    // With an entry of its own the root can be named as source or destination of a connection, and
    // it takes part in the late passes of BuildUI like any built component. The root may be null,
    // which is why those passes test each entry.
    mShared.namedComponents["View Component"] = root;
    // "__SHARED__" names the folder of the pictures the products share.
    QuarvinImageManager::GetInstance()->InitSharedFolder();
}

void UIBuilder::MakeExtensions()
{
    // Families register from the derived builders' constructors: the
    // extensions are made at the first build.
    if (mExtensionsMade)
        return;
    mExtensionsMade = true;
    // An empty factory, or one that returns null, adds no extension.
    for (const auto& entry : ExtensionFactories())
        if (entry.second)
            if (auto extension = entry.second())
                mExtensions.push_back(std::move(extension));
}

UIBuilder::~UIBuilder()
{
    // The tree may be gone already: the inspector unlinks itself from
    // whatever it still watches.
    mDebugWindow.reset();
    mExtensions.clear();
    // The table holds bare pointers to actions that mOwnedActions owns. They are cleared first, so
    // that nothing running while the actions are destroyed can find a dead one by its name.
    for (auto& entry : mShared.namedActions)
        entry.second = nullptr;
    mOwnedActions.clear();
    mSampleMemories.clear();
}

void UIBuilder::SetBuilderFlags(uint64_t flags)
{
    // The flags are replaced as a whole: one that is not passed is switched off. BuildUI looks at
    // them when it starts, so set them before it.
    mBuilderFlags = flags;
    mShared.recordUsedNames = (flags & kRecordUsedNamesFlag) != 0;
    mShared.paramNamesRequired = (flags & kCheckFlag) != 0;
    mShared.plainComponents = (flags & kPlainComponentsFlag) != 0;
    mShared.missingParamIsZero = (flags & kMissingParamIsZeroFlag) != 0;
}

uint32_t UIBuilder::GetParamIdFromName(const std::string& context, const std::string& name, bool& found)
{
    // Without a parameter table only numeric ids can be named.
    const int64_t id = ReadWholeInteger(name, "Parameter (" + name + ") of " + context);
    // Ids are 32 bits wide without sign and are checked in 64 bits, where too large a number can
    // still be seen: 4294967295 passes and 4294967296 throws.
    if (id < 0 || id > INT64_C(0xFFFFFFFF))
        throw CException("Parameter id out of range for " + context + ": " + name, __FILE__, __LINE__);
    found = true;
    return static_cast<uint32_t>(id);
}

std::string UIBuilder::CurrentFile() const
{
    // The innermost open include, or the main file while none is open. Messages use it, and it
    // names the includer when a further file is opened.
    const auto& open = mShared.budget.OpenIncludes();
    return open.empty() ? mMainFilePath : open.back();
}

UIBuilder::SourceScope::SourceScope(UIBuilder& builder, const std::string& path, const std::string& text)
    : mBuilder(builder)
{
    // Keeps the address of the text, not a copy, so the document that owns the buffer has to
    // outlive the scope. Callers therefore declare the document first.
    mBuilder.mSources.push_back({path, &text});
}

UIBuilder::SourceScope::~SourceScope()
{
    // Scopes end in the reverse order of their making, so the last entry is the one this scope
    // added.
    mBuilder.mSources.pop_back();
}

std::string UIBuilder::PlaceOf(const xml_tools::Node* node) const
{
    // The parser leaves names in the file's buffer, so the address of the name tells which open
    // file the element came from. The innermost file is tried first; a node whose name lies in
    // none of them, such as one in a copied tree, gets the current file without a line.
    const char* at = node ? node->name() : nullptr;
    for (auto it = mSources.rbegin(); it != mSources.rend(); ++it)
    {
        const std::string& text = *it->text;
        if (at != nullptr && at >= text.data() && at < text.data() + text.size())
        {
            // The loader joins the file's lines without their ends: count
            // them again from the file (only for a message).
            const auto offset = static_cast<std::size_t>(at - text.data());
            std::ifstream file(it->path, std::ios::in | std::ios::binary);
            std::string line;
            std::size_t read = 0;
            int number = 0;
            while (std::getline(file, line))
            {
                ++number;
                read += line.size();
                if (read > offset)
                    return it->path + ", line " + std::to_string(number);
            }
            // Reached when the file can no longer be opened or has become shorter than what was
            // parsed.
            return it->path;
        }
    }
    return CurrentFile();
}

void UIBuilder::WarnUnreadAttributes(const xml_tools::Node* node, const std::string& element)
{
    // Read directly off the element by the builder itself.
    static const std::unordered_set<std::string_view> kBuilderAttributes = {
        "title", "filename", "name", "value", "path", "param", "internal", "multi-param", "param-idx-min",
        "param-idx-max", "macro-param-id", "predefined-style", "display-order", "ignore-if-exists", "subname",
        "self_connection", "color"};
    for (const auto* attribute = node->first_attribute(); attribute; attribute = attribute->next_attribute())
    {
        // Removing the entry answers the question and clears the record in one step. An attribute
        // that the watched helpers have read is found here and needs no message.
        if (mAttributeReads.erase(attribute) > 0)
            continue;
        const std::string_view name(attribute->name(), attribute->name_size());
        // An attribute that the builder reads straight off the element, without those helpers,
        // belongs in the list above; otherwise it would be reported although it was used.
        if (kBuilderAttributes.count(name) > 0)
            continue;
        const std::string entry = CutForMessage(std::string(name)) + " on " + element + " (in " + PlaceOf(node) + ")";
        CLog::Log("gui", CLog::kWarning, "[XML] Unknown attribute ", entry);
        mUnreadAttributes.push_back(entry);
    }
}

void UIBuilder::SkipFaultyElement(const xml_tools::Node* node, SmartComponent* parent, std::size_t siblings,
                                  const std::string& why)
{
    // The parameter siblings is the number of children the parent had before the element, so
    // whatever stands from that index on came from it. With 3 children before, the ones at index 3
    // and above go; if the element failed before it was added, there are none.
    const auto& children = parent->GetRelativeChildren();
    for (std::size_t i = siblings; i < children.size(); ++i)
    {
        const SmartComponent* gone = children[i].child.get();
        // Names of the component and of all that lies below it are dropped before the removal,
        // while isParentOf can still follow the tree.
        for (auto it = mShared.namedComponents.begin(); it != mShared.namedComponents.end();)
        {
            if (it->second == gone || (gone && it->second && gone->isParentOf(it->second)))
                it = mShared.namedComponents.erase(it);
            else
                ++it;
        }
    }
    parent->RemoveRelativeChildrenFrom(siblings);
    const std::string entry = CutForMessage(why) + " (in " + PlaceOf(node) + ")";
    CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__, " [ BuildComponentNode ] Element left out: ", entry);
    // BuildUI builds its message from this list and returns false when it is not empty.
    mSkippedElements.push_back(entry);
}

void UIBuilder::ResetGeometryConstants()
{
    // Assigned, not emplaced, so a value left by the element before is overwritten. The names stay
    // defined throughout, with 0 as their neutral value.
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        mShared.numericConstants[name] = 0.0;
}

bool UIBuilder::IsModeFilePresent(const std::string& mode)
{
    // For the mode "demo" the file is "demomode.txt". Only whether it can be opened counts; its
    // content is not read.
    std::ifstream file(Resources::GetInstance()->GetProgramDataPath() + "/Quarvin/" + mode + "mode.txt");
    return file.good();
}

SmartComponent* UIBuilder::FindWidget(const std::string& name) const
{
    const auto it = mShared.namedComponents.find(name);
    return it == mShared.namedComponents.end() ? nullptr : it->second;
}

SmartComponent* UIBuilder::GetWidgetFromAttribute(xml_tools::Attribute* attribute, const std::string& attributeName,
                                                  const std::string& context, bool required) const
{
    // The flag concerns the attribute alone. An optional attribute that is absent gives null, but
    // one that is present and names an unknown widget throws in either case.
    if (required)
        ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, attributeName);
    if (!attribute)
        return nullptr;
    const std::string name = ReplaceConstants(AttributeText(attribute), mShared.stringConstants);
    auto* widget = FindWidget(name);
    if (!widget)
        throw CException("Widget (" + name + ") not found on node " + context, __FILE__, __LINE__);
    return widget;
}

void UIBuilder::RollBack(std::size_t rootChildren, const std::map<std::string, SmartComponent*>& namedBefore,
                         const std::vector<std::string>& actionsBefore)
{
    // Forget names first: the components behind them are about to go.
    mShared.namedComponents = namedBefore;
    // Only actions whose names are new since the build began are dropped. The entry goes before
    // the object, so the table does not point at a destroyed action in between.
    for (auto it = mShared.namedActions.begin(); it != mShared.namedActions.end();)
    {
        if (std::find(actionsBefore.begin(), actionsBefore.end(), it->first) == actionsBefore.end())
        {
            auto* action = it->second;
            it = mShared.namedActions.erase(it);
            mOwnedActions.erase(std::remove_if(mOwnedActions.begin(), mOwnedActions.end(),
                                               [action](const auto& owned) { return owned.get() == action; }),
                                mOwnedActions.end());
        }
        else
            ++it;
    }
    // The test keeps resize from growing the list, which would add empty entries.
    if (mSampleMemories.size() > mSampleMemoriesBefore)
        mSampleMemories.resize(mSampleMemoriesBefore);
    // The components go last, when no name or new action is left to lead to them. The number is
    // the count before the build, so children that stood already keep their place.
    if (mRoot)
        mRoot->RemoveRelativeChildrenFrom(rootChildren);
}

// A false result covers more than a failed and rolled back build: the look or the constants could
// not be read, or elements were left out while the rest stands. mLeftElementsOut marks that last
// case, and mLastError holds the text to show.
bool UIBuilder::BuildUI(const std::string& mainFilePath, const std::string& instrumentBaseName, bool addResourceFolder)
{
    CTiming timing("BuildUI", 2, true);
    MakeExtensions();
    mMainFilePath = mainFilePath;
    mInstrumentBaseName = instrumentBaseName;
    bool result = true;
    mLeftElementsOut = false;
    const auto logError = [](const std::string& text) {
        CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__, " [ BuildUI ] ", text);
    };

    // Tested before anything else, so that a missing file adds no resource folder and starts no
    // recording.
    if (!std::ifstream(mainFilePath).good())
    {
        mLastError = "[XML] File not existing " + mainFilePath;
        logError(mLastError);
        result = false;
    }
    else
    {
        CLog::Log("gui", CLog::kNotice, "[XML] Parse file ", mainFilePath);
        // The folders have to be known before the parsing starts, because includes are looked up
        // among the resources.
        if (addResourceFolder && instrumentBaseName.empty())
            Resources::GetInstance()->AddNewResourcesPath(GetParentFolder(mainFilePath));
        else if (addResourceFolder)
            AddInstrumentResourceFolders(mainFilePath, instrumentBaseName);

        mSkippedElements.clear();
        mUnreadAttributes.clear();
        mAttributeReads.clear();
        // A build that records the names it uses records the files it reads too.
        struct RecordUsedFiles
        {
            // The destructor switches the recording off on every way out of the block, exceptions
            // included.
            bool on;
            ~RecordUsedFiles()
            {
                if (on)
                    QuarvinImageManager::GetInstance()->SetRecordUsedFiles(false);
            }
        } recordUsedFiles{mShared.recordUsedNames};
        if (recordUsedFiles.on)
            QuarvinImageManager::GetInstance()->SetRecordUsedFiles(true);
        struct WatchReads
        {
            // The watch that was set before is put back at the end, so a build that runs inside
            // another does not take away the outer one's record.
            UIBuilderUtils::AttributeReads* previous;
            ~WatchReads() { UIBuilderUtils::WatchAttributeReads(previous); }
        } watchReads{UIBuilderUtils::WatchAttributeReads(&mAttributeReads)};
        // A failed build leaves the tree as it was before it.
        const std::size_t rootChildren = mRoot ? mRoot->GetRelativeChildren().size() : 0;
        mSampleMemoriesBefore = mSampleMemories.size();
        const auto namedBefore = mShared.namedComponents;
        // The names are enough here: RollBack only has to tell whether an action is new.
        std::vector<std::string> actionsBefore;
        for (const auto& entry : mShared.namedActions)
            actionsBefore.push_back(entry.first);
        try
        {
            // Each build has the whole budget, whatever earlier builds used;
            // the main file is open like any include, so a cycle through it
            // is found at the file that closes it.
            mShared.budget = ReadBudget();
            // The canonical form lets the same file be recognised under another spelling, such as
            // one with "../" in it. With the error code the call gives an empty path on failure
            // instead of throwing.
            std::error_code ignored;
            const ReadBudget::IncludeScope mainFile(
                mShared.budget, std::filesystem::weakly_canonical(mainFilePath, ignored).string(), "");
            const auto document = xml_tools::LoadSharedXmlFile(mainFilePath);
            Node* root = document ? document->document.first_node("rootnode") : nullptr;
            // Static because SourceScope keeps the address of the text it is given.
            static const std::string kNoText;
            const SourceScope source(*this, mainFilePath, document ? document->buffer : kNoText);
            if (!root)
                logError(" Error on opening XML document " + mainFilePath);
            xml_tools::CheckNodeDefined(root, __FILE__, __LINE__, "rootnode");

            // The look is the main interface's: a part's page takes it as it is.
            // It comes before the constants, so that an error further on is
            // shown in the interface's own look.
            if (mShared.slotIndex == 0)
                result = BuildLookAndFeelNode(FirstChild(root, "lookandfeel"));
            // With true the built-in constants are put in first. Included files pass false and add
            // to the same tables.
            const bool constantsRead = BuildConstantsAndMacrosNode(FirstChild(root, "constants"), true);
            // Follows the constants because the sizes are expressions over them, and because the
            // constant "__SIZE__" names the parameter that the list is checked against.
            BuildResolutionsNode(FirstChild(root, "resolutions"));
            BuildPredefinedStylesNode(FirstChild(root, "predefined-styles"));
            {
                CTiming sharedTiming("BuildSharedComponentsNode", 2, true);
                if (Node* sharedNode = FirstChild(root, "sharedcomponents"))
                    for (Node* e = sharedNode->first_node(); e; e = e->next_sibling())
                    {
                        if (e->type() != rapidxml::node_element)
                            continue;
                        const std::string name = NodeName(e);
                        if (mShared.recordUsedNames)
                            mShared.usedNames.insert(name);
                        // Goes from the particular to the general: the names known here, then the
                        // extensions until one accepts the element, then the builder's custom
                        // hook. A name that nobody takes throws and ends the build, whereas an
                        // unknown component is only left out.
                        if (name == "predef-xml-file")
                            ReadPredefXmlFile(e);
                        else if (name == "predefined-style")
                            BuildPredefinedStyle(e);
                        else if (name == "dialog_midi_assign")
                            continue;
                        else if (name == "color_selector")
                            BuildColorSelector();
                        else if (name == "multi_sample_memory")
                            mSampleMemories.push_back(SampleMemoryBinding::Create(
                                e,
                                UIBuilderUtils::GetMandatoryAttributeString(name, "title", e, nullptr, mShared),
                                mShared, mRoot));
                        else if (std::any_of(mExtensions.begin(), mExtensions.end(),
                                             [&](const auto& x) { return x->BuildSharedComponent(e, *this); }))
                            continue;
                        else if (!BuildCustomSharedComponent(e))
                            throw CException("sharedcomponent - Node not existing " + name, __FILE__, __LINE__);
                    }
            }
            {
                CTiming componentsTiming("BuildComponentsNode", 2, true);
                Node* components = FirstChild(root, "components");
                xml_tools::CheckNodeDefined(components, __FILE__, __LINE__, "components");
                // A root that has no parent brings its size with it, and its own attributes may
                // refer to that through PW and PH. A side of 0 leaves the constant at 0.
                if (mRoot && !mRoot->getParentComponent())
                {
                    if (mRoot->getWidth() != 0)
                        mShared.numericConstants["PW"] = mRoot->getWidth();
                    if (mRoot->getHeight() != 0)
                        mShared.numericConstants["PH"] = mRoot->getHeight();
                }
                // The attributes written on the components element are those of the root itself.
                SmartComponent::GetSmartComponentAttribute(components, mRoot, mShared);
                const bool built = BuildComponentsNode(components, mRoot, 0);
                result = result && constantsRead && built;
                for (const auto& extension : mExtensions)
                    extension->OnComponentsBuilt(*this);
            }
            // Comes after all components, since a connection looks up both of its ends by name and
            // throws when one is missing.
            if (Node* actions = FirstChild(root, "actions"))
                UIBuilderUtils::ForEachChildNode(
                    actions, mShared, [this](Node* child) { BuildActionsNode(child); },
                    UIBuilderUtils::NumericConstants);
            {
                CTiming lateTiming("InitAfterAllGUILoaded", 2, true);
                // A pass of its own after the build, so that these hooks can count on every
                // component and action being there, whatever the order in the file. Components
                // come before actions.
                for (auto& entry : mShared.namedComponents)
                    if (entry.second)
                        entry.second->InitAfterAllGUILoaded(mRoot);
                for (auto& entry : mShared.namedActions)
                    if (entry.second)
                        entry.second->onAllGUILoaded();
            }
            {
                CTiming dynamicTiming("InitAsynchronouslyAtTheEnd (not asynchronous for now)", 2, true);
                // An element whose own children fail to build is left out
                // alone; the rest of the interface stands.
                std::vector<std::pair<SmartComponent*, std::string>> failed;
                // Failures are only noted during the walk: leaving a component out erases entries
                // from the very map that is being walked.
                for (auto& entry : mShared.namedComponents)
                    if (entry.second)
                    {
                        try
                        {
                            entry.second->BuildDynamicChildren();
                        }
                        catch (const std::exception& e)
                        {
                            failed.emplace_back(entry.second, entry.first + ": " + e.what());
                        }
                    }
                // A component that has already gone with an ancestor from the same list is passed
                // over and not reported a second time.
                for (const auto& [component, why] : failed)
                    if (LeaveOutBuiltComponent(mShared.namedComponents, component))
                    {
                        const std::string entry = CutForMessage(why) + " (in " + CurrentFile() + ")";
                        CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__,
                                  " [ BuildDynamicChildren ] Element left out: ", entry);
                        mSkippedElements.push_back(entry);
                    }
            }
            int64_t sum = 0;
            for (const auto* times : {&mComponentTimes, &mActionTimes})
                for (const auto& [name, micros] : *times)
                {
                    CLog::Log("timing", CLog::kInfo, "[", name, "] BuildUI Loading time : ", micros / 1000, " ms.");
                    sum += micros;
                }
            CLog::Log("timing", CLog::kInfo, "[CONSTANTS] BuildUI Loading time : ", mConstantsTime / 1000, " ms.");
            CLog::Log("timing", CLog::kInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", sum / 1000, " ms.");
            CLog::Log("timing", CLog::kNotice, "[IMAGES] BuildUI Loading time : ",
                      QuarvinImageManager::GetInstance()->GetTotalLoadTimeMs(), " ms.");
            CLog::Log("timing", CLog::kNotice, "[XML] Parse file OK. (", mShared.namedComponents.size(),
                      " Components)");
            if (!mSkippedElements.empty())
            {
                // The rest stands; the editor shows what was left out over it.
                mLastError = "[XML] Error on parse file " + mainFilePath + " : " + mSkippedElements.front();
                // The first fault is given in full and the others as a number: 3 elements left out
                // give the first one and "and 2 more".
                if (mSkippedElements.size() > 1)
                    mLastError += "\n(and " + std::to_string(mSkippedElements.size() - 1) + " more elements left out)";
                logError(mLastError);
                result = false;
                mLeftElementsOut = true;
            }
        }
        catch (const std::exception& e)
        {
            mLastError = "[XML] Error on parse file " + mainFilePath + " : " + e.what();
            logError(mLastError);
            RollBack(rootChildren, namedBefore, actionsBefore);
            result = false;
        }
        catch (...)
        {
            // An exception of another type carries no text that could be shown, but the tree needs
            // the same roll back.
            mLastError = "[XML] Error on parse file " + mainFilePath;
            logError(mLastError);
            RollBack(rootChildren, namedBefore, actionsBefore);
            result = false;
        }
    }

    // Written after a failed build too, with the names met until then. For "main.xml" the list is
    // "usedcomponents_main.csv" in the same folder.
    if (mShared.recordUsedNames)
    {
        const std::string file = GetParentFolder(mainFilePath) + "/usedcomponents_" + FileBaseName(mainFilePath) + ".csv";
        CLog::Log("description", CLog::kNotice, "Record all used components on file ", file);
        std::ofstream out(file, std::ios::trunc);
        for (const auto& name : mShared.usedNames)
            out << name << ',';
    }
    // The files can be let go, because the style table points at copies held in mStyleCopies and
    // not into these documents.
    mStyleFiles.clear();
    // The editor shows the error in the root view: a file that failed before
    // its size was read would leave a window too small to read it in. A
    // page that stands with some elements left out keeps its own size.
    const bool pageStands = mLeftElementsOut && mRoot && !mRoot->GetRelativeChildren().empty();
    // Each side is only raised, not reduced: a root of 1000 by 300 becomes 1000 by 450. A root
    // inside another component keeps its size, since its parent decides that.
    if (!result && !pageStands && mRoot && !mRoot->getParentComponent())
        mRoot->setSize(std::max(mRoot->getWidth(), kErrorViewWidth), std::max(mRoot->getHeight(), kErrorViewHeight));
    return result;
}

// ---- Constants ---------------------------------------------------------------

bool UIBuilder::BuildConstantsAndMacrosNode(Node* element, bool reset)
{
    const int64_t start = NowMicros();
    auto& numbers = mShared.numericConstants;
    if (reset)
    {
        ResetGeometryConstants();
        // emplace leaves a value alone that is in the table already, unlike the assignment just
        // below; so what was put in before the build wins.
        numbers.emplace("__HOSTED__", mShared.hosted ? 1.0 : 0.0);
        if (mShared.slotIndex != 0 && !mPaddedInstrument.empty() && mInstrumentBaseName == mPaddedInstrument)
            numbers["TONE_HALL_BOTTOM_PADDING"] = 30.0;
        numbers.emplace("SOUND_DESIGN_MODE",
                        mPresetManager != nullptr && mPresetManager->IsSoundDesignMode() ? 1.0 : 0.0);
        // The main interface counts the browser's instruments and their variations.
        IPresetBrowser* browser = mPresetManager != nullptr ? mPresetManager->GetPresetBrowser() : nullptr;
        PresetBrowserModel* model = browser != nullptr ? browser->GetBrowserModel() : nullptr;
        // The counts are left out when there is no preset manager, browser or model, and on a
        // slot's page. An interface that uses them there must define them itself.
        if (mShared.slotIndex == 0 && model != nullptr)
        {
            const std::vector<std::string>& instruments = model->GetScope().mInstrumentKeys;
            numbers.emplace("INSTRUMENTS_NB", static_cast<double>(instruments.size() + 1));
            numbers.emplace("VARIATIONS_NB", static_cast<double>(CountInstrumentVariations(instruments)));
        }
    }
    if (element)
        for (Node* e = element->first_node(); e; e = e->next_sibling())
        {
            if (e->type() != rapidxml::node_element)
                continue;
            const std::string kind = NodeName(e);
            // The included constants are read at this very place: they can use the ones above, and
            // those below can use them.
            if (kind == "xmlfile")
            {
                ReadXmlFileNode(e);
                continue;
            }
            const auto* nameAttribute = e->first_attribute("name");
            ThrowRequiredAttributeMissing(nameAttribute, __FILE__, __LINE__, "name");
            const std::string name = AttributeText(nameAttribute);
            // Such a name could not be told from a number inside an expression. The test for an
            // empty name comes first because the others look at its first character.
            if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
                throw CException("Constants can't begin with a '-' or a number: " + name, __FILE__, __LINE__);
            const auto* value = e->first_attribute("value");
            if (kind == "double")
            {
                // Decided before the value is read, so the value of an ignored constant is not
                // evaluated, and the overlap check, which an equal name cannot pass, is not
                // reached.
                if (numbers.count(name) && IgnoreIfExists(e))
                    continue;
                double number = 0;
                // With a param attribute the number is picked from the child elements by the
                // parameter's present index, and then evaluated like a value written in place.
                if (e->first_attribute("param"))
                    number = ExpressionEvaluator::evaluate(ParamIndexedValue(e, name, &numbers), numbers);
                else
                {
                    ThrowRequiredAttributeMissing(value, __FILE__, __LINE__, "value");
                    number = UIBuilderUtils::EvaluateAttribute(value, numbers);
                }
                // The table also holds the geometry names, so a constant called "FILLER" is
                // refused because it contains "FILL".
                CheckConstantName(numbers, name, "Conflict in constant names (one is a substring of the other): ");
                numbers.emplace(name, number);
            }
            else if (kind == "color")
            {
                if (mShared.colourConstants.count(name) && IgnoreIfExists(e))
                    continue;
                CheckConstantName(mShared.colourConstants, name,
                                  "Conflict in color constant names (one is a substring of the other): ");
                ThrowRequiredAttributeMissing(value, __FILE__, __LINE__, "value");
                // Read as a colour attribute: a malformed value stops the build instead of becoming "not set".
                mShared.colourConstants.emplace(name, Widgets::ReadColourConstantValue(mShared, std::string(AttributeText(value))));
            }
            else if (kind == "string")
            {
                if (mShared.stringConstants.count(name) && IgnoreIfExists(e))
                    continue;
                CheckConstantName(mShared.stringConstants, name,
                                  "Conflict in constant names (one is a substring of the other): ");
                if (NamesOverlap(name, "BLOCK_IDX"))
                    throw CException("Constant " + name + " conflicts with macro BLOCK_IDX reserved by ParamBlockSelector.",
                                     __FILE__, __LINE__);
                const auto* param = e->first_attribute("param");
                // Call it only where param is known to exist, as it reads the attribute without a
                // test.
                const auto paramId = [&] {
                    bool internal = false;
                    return mShared.paramIdLookup(name, AttributeText(param), internal);
                };
                // "__SKIN__" and "__SIZE__" do not become text constants: they set the skin and
                // the size parameter of the shared state, and the loop goes on with the next
                // element.
                if (name == "__SKIN__")
                {
                    if (value)
                        mShared.skinName = AttributeText(value);
                    else if (param)
                    {
                        // The controller is needed just to read the parameter's text once; it goes
                        // at the end of the block.
                        std::unique_ptr<IParameterController> controller(
                            CreateParameterController(paramId(), nullptr, nullptr));
                        if (controller)
                            mShared.skinName = controller->GetValueText();
                    }
                    QuarvinImageManager::GetInstance()->SetSkin(mShared.skinName);
                    CLog::Log("gui", CLog::kNotice, "[XML] Set Current skin to ", mShared.skinName);
                    continue;
                }
                if (name == "__SIZE__")
                {
                    ThrowRequiredAttributeMissing(param, __FILE__, __LINE__, "param");
                    mShared.sizeParamId = paramId();
                    if (IParameterController* size = GetSizeParamController())
                        mShared.sizeName = size->GetValueText();
                    continue;
                }
                std::string text;
                if (param)
                    text = ParamIndexedValue(e, name);
                else
                {
                    ThrowRequiredAttributeMissing(value, __FILE__, __LINE__, "value");
                    text = AttributeText(value);
                }
                // Constants inside the text are replaced now, at its definition, so it can use
                // those defined above it but not later ones.
                mShared.stringConstants.emplace(name, ReplaceConstants(text, mShared.stringConstants));
            }
            else
            {
                // An unknown kind ends the reading without an exception. What was read before it
                // stays, and for the main file BuildUI turns the false into its own result.
                CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__, " [ BuildConstantsAndMacrosNode ] ",
                          "[XML] Constants Node not existing ", kind, " title = ", name);
                return false;
            }
        }
    AddMicros(mConstantsTime, NowMicros() - start);
    return true;
}

std::string UIBuilder::ParamIndexedValue(Node* element, const std::string& name,
                                         const std::map<std::string, double>* numbers)
{
    // Gives the val text of the child at the parameter's present index: with index 1 and children
    // 10, 20 and 30 it is "20". The choice is made once, while building, and does not follow later
    // changes of the parameter.
    const SParameterAttribute parameter = ParametersAttributes::GetParameterAttribute(element, name, mShared, "param");
    const std::unique_ptr<IParameterController> controller(
        CreateParameterController(parameter.paramId, nullptr, nullptr));
    if (!controller)
        throw CException("No parameter " + parameter.paramName + " for constant " + name, __FILE__, __LINE__);
    const int32_t discrete = controller->GetNbDiscreteValues();
    const int32_t index = controller->GetDiscreteIndex();
    int32_t count = 0;
    std::string chosen;
    for (Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const auto* val = child->first_attribute("val");
        ThrowRequiredAttributeMissing(val, __FILE__, __LINE__, "val");
        // Evaluated only to find errors, as the result is dropped: a bad number is noticed even
        // when the parameter does not point at it.
        if (numbers)
            UIBuilderUtils::EvaluateAttribute(val, *numbers);
        if (count == index)
            chosen = AttributeText(val);
        ++count;
    }
    // One child per discrete value is required, so that each position of the parameter has its
    // text. The count is known only after the walk.
    if (count != discrete)
        throw CException("Number of values node of constant " + name +
                             " doesn't match with nb of discrete values of param " + controller->GetName() + " : " +
                             std::to_string(count) + " vs " + std::to_string(discrete) + " ",
                         __FILE__, __LINE__);
    return chosen;
}

std::shared_ptr<const xml_tools::XmlFileDocument> UIBuilder::LoadInterfaceFile(const std::string& path,
                                                                                 Node*& root) const
{
    // The root node lies inside the document, so the caller has to hold the returned pointer for
    // as long as it uses the node.
    auto document = xml_tools::LoadSharedXmlFile(path);
    root = document ? document->document.first_node("rootnode") : nullptr;
    xml_tools::CheckNodeDefined(root, __FILE__, __LINE__, "rootnode in file " + path);
    return document;
}

void UIBuilder::ReadXmlFileNode(Node* node)
{
    const auto* filename = node->first_attribute("filename");
    ThrowRequiredAttributeMissing(filename, __FILE__, __LINE__, "filename");
    std::string path;
    // A missing file is passed over here, while a name that leads out of the resources throws
    // inside the call.
    if (!FindGuiXmlFile(AttributeText(filename), path, CurrentFile()))
        return;
    // Stays open until the method returns, so files included from this one see it as their
    // includer.
    const ReadBudget::IncludeScope include(mShared.budget, path, CurrentFile());
    Node* root = nullptr;
    const auto document = LoadInterfaceFile(path, root);
    // Only the constants and resolutions of the file are taken; its other sections are not looked
    // at here.
    if (Node* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    if (Node* resolutions = root->first_node("resolutions"))
        BuildResolutionsNode(resolutions);
}

bool UIBuilder::ReadPercentage(const std::string& text, int& percent)
{
    if (text.size() < 2)
        return false;
    // The last character is left out without being looked at, and the number ends at the first
    // character that is no digit: "90%" gives 90 and "90.5%" gives 90 too. On failure percent
    // keeps its value.
    const char* end = text.data() + text.size() - 1;
    const auto parsed = std::from_chars(text.data(), end, percent);
    return parsed.ec == std::errc();
}

void UIBuilder::BuildResolutionsNode(Node* element)
{
    // The list is replaced, not extended, and a missing element leaves it empty.
    mShared.resolutions.clear();
    if (!element)
        return;
    for (Node* e = element->first_node(); e; e = e->next_sibling())
    {
        if (e->type() != rapidxml::node_element)
            continue;
        if (NodeName(e) == "xmlfile")
        {
            // A resolutions node in the included file starts by clearing the list and then fills
            // it, so it replaces entries read above. The break leaves out whatever follows the
            // include.
            ReadXmlFileNode(e);
            break;
        }
        const auto* name = e->first_attribute("name");
        ThrowRequiredAttributeMissing(name, __FILE__, __LINE__, "name");
        Resolution resolution;
        resolution.name = AttributeText(name);
        const auto* path = e->first_attribute("path");
        resolution.path = path ? AttributeText(path) : resolution.name;
        resolution.width = GetBoundedAttribute<int32_t>("w", e, nullptr, 0, mShared.numericConstants, INT32_MAX);
        resolution.height = GetBoundedAttribute<int32_t>("h", e, nullptr, 0, mShared.numericConstants, INT32_MAX);
        // Sizes are computed as one percentage over another: 0% would divide by zero.
        int percent = 0;
        // A name that is no percentage passes this test, since ReadPercentage then gives false.
        if (ReadPercentage(resolution.name, percent) && percent <= 0)
            throw CException("Resolution " + resolution.name + " must be above 0%", __FILE__, __LINE__);
        mShared.resolutions.push_back(std::move(resolution));
    }
    // This id stands for "no size parameter"; without one there is nothing to compare the list
    // with.
    if (mShared.sizeParamId == 0xFFFFFFFFu)
        return;
    IParameterController* size = GetSizeParamController();
    // The last resolution is the one that UpdateRootCompSize measures all others against, so
    // pictures come from its folder until SetResolution chooses another.
    if (!mShared.resolutions.empty())
        SetImageSizeFolder(*this, mShared.resolutions.back().path);
    const int32_t items = size ? size->GetNbDiscreteValues() : 0;
    // SetResolution and FitResolutionToArea use a position in the list as the parameter's discrete
    // index and the other way round, so both the number and the order of the names have to agree.
    if (static_cast<std::size_t>(items) != mShared.resolutions.size())
        throw CException("The resolutions node doesn't match the size parameter: The number of resolutions is not the same.",
                         __FILE__, __LINE__);
    const auto& names = size->GetItemList();
    for (std::size_t i = 0; i < names.size() && i < mShared.resolutions.size(); ++i)
        if (names[i] != mShared.resolutions[i].name)
            throw CException("The resolutions node doesn't match the size parameter: Got \"" + names[i] +
                                 "\" in param, \"" + mShared.resolutions[i].name + "\" in resolution node.",
                             __FILE__, __LINE__);
}

// Made at the first use and then kept. It gives null as long as no size parameter is known, so
// callers have to test the result.
IParameterController* UIBuilder::GetSizeParamController()
{
    if (!mSizeParamController && mShared.sizeParamId != 0xFFFFFFFFu)
        mSizeParamController.reset(CreateParameterController(mShared.sizeParamId, nullptr, nullptr));
    return mSizeParamController.get();
}

void UIBuilder::SetResolution(const std::string& name)
{
    // A call that comes back in here while one is running, for example from a listener, returns at
    // once.
    if (mResolutionBusy)
        return;
    mResolutionBusy = true;
    // Clears the flag on every way out, which matters because the updates below can throw.
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{mResolutionBusy};
    mShared.currentResolution = name;
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Resolution& r) { return r.name == name; });
    if (it == list.end())
    {
        if (!name.empty())
            CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__, " [ SetResolution ] ", "Resolution ", name,
                      " not found in UIBuilder");
        // An unknown name gives the root the size of the last resolution; the parameter, the scale
        // and the listeners are left alone.
        if (!list.empty() && mRoot)
            mRoot->setSize(list.back().width, list.back().height);
        return;
    }
    const auto index = static_cast<int32_t>(it - list.begin());
    // The root tells the tree that this resize is a rescale, not a change
    // of content, until every listener has followed.
    struct Rescaling
    {
        // A safe pointer, as a listener could delete the root before the guard ends; the
        // destructor then finds null and does nothing.
        juce::Component::SafePointer<SmartComponent> root;
        explicit Rescaling(SmartComponent* r) : root(r) { Set(true); }
        ~Rescaling() { Set(false); }
        void Set(bool on)
        {
            if (auto* view = dynamic_cast<ViewComp*>(root.getComponent()))
                view->SetResolutionChanging(on);
        }
    } rescaling{mRoot};
    if (IParameterController* size = GetSizeParamController())
    {
        const int32_t n = size->GetNbDiscreteValues();
        // Maps the index to the range 0 to 1: with 5 values index 2 gives 2 / 4 = 0.5. A parameter
        // with one value or none gives 0, which avoids a division by zero.
        const float target = n <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
        // Left alone when it already has the value, so that no change is reported where there is
        // none.
        if (target != size->GetValue())
            size->SetValueFromGui(false, target);
    }
    // The folder changes before the root is resized, so that pictures loaded because of the resize
    // come from the new one.
    UpdateImageSizeFolder();
    UpdateRootCompSize();
    // Those that went are forgotten; a listener may change the tree, so the
    // list is walked on a copy.
    mResolutionListeners.erase(std::remove_if(mResolutionListeners.begin(), mResolutionListeners.end(),
                                              [](const auto& listener) { return listener == nullptr; }),
                               mResolutionListeners.end());
    const auto listeners = mResolutionListeners;
    // A listener deleted by one called before it has become null in the copy as well, and is
    // passed over.
    for (const auto& listener : listeners)
        if (auto* resizer = dynamic_cast<IWindowResizer*>(listener.getComponent()))
            resizer->OnResolutionChanged();
}

void UIBuilder::AddResolutionListener(IWindowResizer* listener)
{
    // Listeners are held through safe pointers to their component, so a resizer that is no JUCE
    // component cannot be kept and is ignored.
    if (auto* component = dynamic_cast<juce::Component*>(listener))
        mResolutionListeners.emplace_back(component);
}

void UIBuilder::SetGlobalScale(float scale)
{
    // Zero, negative, infinite and NaN scales are ignored and the old scale stays.
    if (std::isfinite(scale) && scale > 0.0f)
        mShared.globalScale = scale;
}

void UIBuilder::UpdateRootCompSize()
{
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Resolution& r) { return r.name == mShared.currentResolution; });
    if (it == list.end())
        return;
    int current = 0;
    if (!ReadPercentage(it->name, current))
    {
        CLog::Log("gui", CLog::kError, "UIBuilder.cpp:", __LINE__, " [ UpdateRootCompSize ] ", "Resolution ",
                  mShared.currentResolution, " Invalid name, should be of type 90% ");
        return;
    }
    // Only the main interface derives a scale and a size from its resolution; a slot's page leaves
    // both as they are.
    if (mShared.slotIndex != 0)
        return;
    int reference = 0;
    if (!ReadPercentage(list.back().name, reference) || reference <= 0)
        throw CException("Resolution " + list.back().name + " Invalid name, should be of type 90% ", __FILE__, __LINE__);
    // The scale is relative to the last resolution in the list: 90% where the last is 150% gives
    // 0.6.
    mShared.globalScale = static_cast<float>(current) / static_cast<float>(reference);
    if (mRoot)
    {
        // Resizing lays out the tree at once, so the context needs the new factor before setSize
        // is called.
        if (RenderContext* context = mRoot->GetOwnRenderContext())
            context->sizeFactor = mShared.globalScale;
        mRoot->setSize(it->width, it->height);
    }
    OnGlobalScaleChanged(mShared.globalScale);
}

void UIBuilder::UpdateImageSizeFolder()
{
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Resolution& r) { return r.name == mShared.currentResolution; });
    if (it == list.end() || !mRoot)
        return;
    int current = 0;
    if (!ReadPercentage(it->name, current))
        throw CException("Resolution " + it->name + " Invalid name, should be of type 90% ", __FILE__, __LINE__);
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mRoot->getScreenPosition());
    // The scale is divided by below, so zero is turned away together with a missing display.
    if (!display || display->scale <= 0)
        return;
    const double k = 1.0 / display->scale;
    for (const auto& resolution : list)
    {
        int percent = 0;
        // Takes the first folder with enough pixels for the display. At a display scale of 2, k is
        // 0.5, so a current size of 100% needs a folder of 200% (200 * 0.5 >= 100). First is also
        // smallest only if the list goes upwards. When no folder is large enough, the present one
        // stays.
        if (ReadPercentage(resolution.path, percent) && percent * k >= current)
        {
            if (mImageFolderUpdates)
                SetImageSizeFolder(*this, resolution.path);
            return;
        }
    }
}

void UIBuilder::FitResolutionToDisplay()
{
    if (!mRoot)
        return;
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mRoot->getScreenPosition());
    if (!display)
        return;
    // The user area is the part of the display that task bars and docks leave free.
    FitResolutionToArea(display->userArea.getWidth(), display->userArea.getHeight(), static_cast<float>(display->scale));
}

void UIBuilder::FitResolutionToArea(int width, int height, float scale)
{
    const auto& list = mShared.resolutions;
    if (list.empty())
        return;
    // The size that the parameter holds is kept if it is smaller than the area on both sides. Only
    // otherwise is another one searched for, so a stored choice that fits survives.
    if (IParameterController* size = GetSizeParamController())
    {
        const int32_t index = size->GetDiscreteIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[static_cast<std::size_t>(index)].width < width &&
            list[static_cast<std::size_t>(index)].height < height)
        {
            SetResolution(list[static_cast<std::size_t>(index)].name);
            return;
        }
    }
    // The first entry is the fallback, even when it does not fit. Otherwise the last one in the
    // list that fits wins, so the list should go from small to large.
    std::string best = list.front().name;
    for (const auto& resolution : list)
        if (static_cast<float>(width) * scale > static_cast<float>(resolution.width) && resolution.height < height)
            best = resolution.name;
    SetResolution(best);
}

bool UIBuilder::NextResolution()
{
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Resolution& r) { return r.name == mShared.currentResolution; });
    // When the current resolution is not in the list, the index equals the size of the list, the
    // test below fails and the result is false.
    const auto index = static_cast<std::size_t>(it - list.begin());
    if (index + 1 < list.size())
    {
        SetResolution(list[index + 1].name);
        return true;
    }
    return false;
}

bool UIBuilder::PreviousResolution()
{
    const auto& list = mShared.resolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Resolution& r) { return r.name == mShared.currentResolution; });
    const auto index = static_cast<std::size_t>(it - list.begin());
    // Here an unknown current resolution leads to the last entry: with 3 entries the index is 3
    // and entry 2 is chosen. An empty list gives index 0 and so false.
    if (index >= 1 && !list.empty())
    {
        SetResolution(list[index - 1].name);
        return true;
    }
    return false;
}

// ---- Predefined styles -----------------------------------------------------------

Node* UIBuilder::KeepStyleCopy(Node* source, const std::map<std::string, std::string>& constants,
                               const char* elementName)
{
    // Each copy has a document of its own, whose pool holds its nodes. It stays usable whatever
    // becomes of the source.
    auto document = std::make_unique<xml_tools::Document>();
    const std::string name = elementName ? std::string(elementName) : NodeName(source);
    Node* copy = xml_tools::CopyNodeTree(*document, name, document.get(), source, constants);
    // Moving the pointer does not move the document, so the node returned stays valid for as long
    // as mStyleCopies holds it.
    mStyleCopies.push_back(std::move(document));
    return copy;
}

void UIBuilder::BuildPredefinedStylesNode(Node* element)
{
    if (!element)
        return;
    for (Node* k = element->first_node(); k; k = k->next_sibling())
    {
        if (k->type() != rapidxml::node_element)
            continue;
        const std::string name = NodeName(k);
        if (name == "predef-xml-file")
            ReadPredefXmlFile(k);
        else if (name == "predefined-style")
            BuildPredefinedStyle(k);
        else if (name == "array")
        {
            // Each record puts its aliases among the text constants and is then read from a fresh
            // copy made with them, so a style keeps the values of its own turn when the next one
            // changes them.
            for (const auto& record : UIBuilderUtils::ReplaceNodeGetListOfAliasMap(k, mShared))
            {
                UIBuilderUtils::ApplyAliasMap(record.aliases, mShared.stringConstants);
                Node* styles = record.node->first_node("predefined-styles");
                xml_tools::CheckNodeDefined(styles, __FILE__, __LINE__, "predefined-styles");
                BuildPredefinedStylesNode(KeepStyleCopy(styles, mShared.stringConstants));
            }
        }
        else if (name == "for")
        {
            // All loop variables of the element step together, and the first one to run out ends
            // the loop. The body is copied for each turn, as for arrays.
            auto loops = UIBuilderUtils::ParseForNode(k, mShared);
            for (;;)
            {
                bool more = true;
                // The call stands before "more" so that the short-circuit cannot skip it: every
                // variable takes its step in each turn, even when another has already run out.
                for (auto& loop : loops)
                    more = UIBuilderUtils::NextForValue(loop, mShared.stringConstants, nullptr) && more;
                if (!more)
                {
                    // The loop names are removed again, so that they are free for a later loop and
                    // are not replaced in texts further on.
                    for (const auto& loop : loops)
                        mShared.stringConstants.erase(loop.name);
                    break;
                }
                BuildPredefinedStylesNode(KeepStyleCopy(k, mShared.stringConstants));
            }
        }
        else
            throw CException("predefined-styles    - Node not existing    " + name, __FILE__, __LINE__);
    }
}

void UIBuilder::BuildPredefinedStyle(Node* element)
{
    const auto* titleAttribute = element->first_attribute("title");
    ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title = ReplaceConstants(AttributeText(titleAttribute), mShared.stringConstants);
    std::string name = title;
    // The table outlives the build's documents, so it holds copies the builder keeps.
    Node* style = nullptr;
    // A title of the form "BigKnob:Knob" defines BigKnob on the base of Knob. The parent has to be
    // in the table already, so it must be written, or included, earlier.
    if (const auto colon = title.find(':'); colon != std::string::npos)
    {
        name = title.substr(0, colon);
        const std::string parent = title.substr(colon + 1);
        const auto it = mShared.predefinedStyles.find(parent);
        if (it == mShared.predefinedStyles.end())
            throw CException("Style    " + parent + " not found in predefined styles so " + name + " can't inherits from",
                             __FILE__, __LINE__);
        // The derived style is a copy of its parent with this element's
        // attributes over it; both the parent and this element stay intact.
        auto document = std::make_unique<xml_tools::Document>();
        Node* copy = xml_tools::CopyNodeTree(*document, NodeName(it->second), document.get(), it->second, {});
        // Only attributes are laid over the parent's copy: one with the same name takes the place
        // of the parent's, and a new one is added. Child elements written in the derived style are
        // not taken over.
        for (auto* attribute = element->first_attribute(); attribute; attribute = attribute->next_attribute())
        {
            const std::string attributeName(attribute->name(), attribute->name_size());
            if (auto* existing = copy->first_attribute(attributeName.c_str()))
                copy->remove_attribute(existing);
            // rapidxml stores pointers only, so name and value are first copied into the memory of
            // the new document, with one byte more for the terminating zero.
            copy->prepend_attribute(document->allocate_attribute(
                document->allocate_string(attributeName.c_str(), attributeName.size() + 1),
                document->allocate_string(AttributeText(attribute).c_str(), attribute->value_size() + 1),
                attributeName.size(), attribute->value_size()));
        }
        // The title still has the "name:parent" form, or is the parent's own; the derived style is
        // known by its key in the table instead.
        if (auto* ownTitle = copy->first_attribute("title"))
            copy->remove_attribute(ownTitle);
        mStyleCopies.push_back(std::move(document));
        style = copy;
    }
    // A second style of the same name is refused and does not replace the first.
    if (mShared.predefinedStyles.count(name))
        throw CException("Style    " + name + " already found    in predefined styles", __FILE__, __LINE__);
    if (!style)
        style = KeepStyleCopy(element, {});
    mShared.predefinedStyles.emplace(name, style);
}

void UIBuilder::ReadPredefXmlFile(Node* element)
{
    const auto* filename = element->first_attribute("filename");
    ThrowRequiredAttributeMissing(filename, __FILE__, __LINE__, "filename");
    std::string path;
    if (!FindGuiXmlFile(AttributeText(filename), path, CurrentFile()))
        return;
    const ReadBudget::IncludeScope include(mShared.budget, path, CurrentFile());
    Node* root = nullptr;
    // The styles point into the file for as long as the builder lives.
    mStyleFiles.push_back(LoadInterfaceFile(path, root));
    // A file without a predefined-styles section is accepted, as the call returns at once for
    // null.
    BuildPredefinedStylesNode(root->first_node("predefined-styles"));
}

void UIBuilder::CleanPredefinedStylesFromNode(Node* element)
{
    // Takes out the styles that an included file defines directly, which frees their names for
    // other files. Styles that it drew in through a predef-xml-file stay in the table.
    UIBuilderUtils::ForEachChildNode(element, mShared, [this](Node* k) {
        const std::string name = NodeName(k);
        if (name == "predefined-style")
        {
            const auto* titleAttribute = k->first_attribute("title");
            ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title");
            const std::string title = ReplaceConstants(AttributeText(titleAttribute), mShared.stringConstants);
            // Without a colon find gives npos and substr then takes the whole title, so
            // "BigKnob:Knob" and "BigKnob" both remove BigKnob.
            mShared.predefinedStyles.erase(title.substr(0, title.find(':')));
        }
        else if (name != "predef-xml-file")
            throw CException("predefined-styles    - Node not existing    " + name, __FILE__, __LINE__);
    });
}

// ---- Components ----------------------------------------------------------------

void UIBuilder::RegisterComponentCreator(const std::string& elementName, ComponentCreator creator)
{
    // A later registration of the same element name replaces the earlier one, so with two of them
    // the order decides.
    Creators()[ElementNameHash(elementName)] = std::move(creator);
    ComponentCreatorNames()[ElementNameHash(elementName)] = elementName;
}

void UIBuilder::RegisterLegacySlotCreator(const std::string& elementName, ComponentCreator creator)
{
    // These names are not added to the known kinds. The creators are asked before the ordinary
    // ones, but only in slot builds of the first legacy instrument.
    LegacySlotCreators()[ElementNameHash(elementName)] = std::move(creator);
}

void UIBuilder::RegisterSliderFactory(const std::vector<std::string>& viewNames,
                                      std::function<bool(const std::string&)> isSliderName, SliderMaker maker)
{
    // There is a single slider factory, and another call replaces it. The view names only extend
    // the list of known kinds; whether an element is a slider is decided by the test function.
    Sliders() = {std::move(isSliderName), std::move(maker)};
    for (const auto& name : viewNames)
        ComponentCreatorNames()[ElementNameHash(name)] = name;
}

bool UIBuilder::BuildSliderComponent(SmartComponent*& component, Node* element, const std::string& elementType,
                                     const std::string& title)
{
    const auto& sliders = Sliders();
    // On false the component pointer is untouched and the caller goes on to its next way of making
    // one.
    if (!sliders.isSliderName || !sliders.maker || !sliders.isSliderName(elementType))
        return false;
    component = sliders.maker(element, title, mShared);
    return true;
}

void UIBuilder::RegisterExtension(const std::string& family, ExtensionFactory factory)
{
    // Only a builder whose first build is still to come makes the extension, because
    // MakeExtensions runs once for each builder.
    ExtensionFactories()[family] = std::move(factory);
}

void UIBuilder::RegisterActionCreator(const std::string& elementName, ActionCreator creator)
{
    ActionCreators()[ElementNameHash(elementName)] = std::move(creator);
    ActionCreatorNames()[ElementNameHash(elementName)] = elementName;
}

std::vector<std::string> UIBuilder::KnownComponentKinds()
{
    // The set sorts the names and drops repeats, such as a built-in name that was registered too.
    std::set<std::string> names;
    for (const auto& entry : ComponentCreatorNames())
        names.insert(entry.second);
    for (const auto name : kBuiltInElements)
        names.emplace(name);
    for (const auto& alias : kElementAliases)
        names.emplace(alias.first);
    return {names.begin(), names.end()};
}

std::vector<std::string> UIBuilder::KnownActionKinds()
{
    std::set<std::string> names;
    for (const auto& entry : ActionCreatorNames())
        names.insert(entry.second);
    for (const auto name : kBuiltInActions)
        names.emplace(name);
    return {names.begin(), names.end()};
}

bool UIBuilder::MadeComponentKind(const std::string& name) const
{
    // The set holds canonical hashes, so an alias and its registered spelling give the same
    // answer.
    return mMadeComponentKinds.count(CanonicalElementHash(ElementNameHash(name))) != 0;
}

bool UIBuilder::MadeActionKind(const std::string& name) const
{
    return mMadeActionKinds.count(ElementNameHash(name)) != 0;
}

MultiSampleMemory* UIBuilder::FindSampleMemory(int64_t memoryIndex) const
{
    for (const auto& binding : mSampleMemories)
        if (binding->GetMemory().GetMemoryIndex() == memoryIndex)
            return &binding->GetMemory();
    return nullptr;
}

SmartComponent* UIBuilder::CreateComponent(Node* node, const std::string& name, const std::string& title,
                                           bool& buildChildren)
{
    SmartComponent* component = CreateComponentOfKind(node, name, title, buildChildren);
    // The window resizer buttons follow each resolution change.
    if (auto* resizer = dynamic_cast<IWindowResizer*>(component))
        AddResolutionListener(resizer);
    return component;
}

SmartComponent* UIBuilder::CreateComponentOfKind(Node* node, const std::string& name, const std::string& title,
                                                 bool& buildChildren)
{
    if (!name.empty())
    {
        // The hashes of the case labels are computed while compiling, so two names of one switch
        // with the same hash would not compile.
        const uint64_t hash = ElementNameHash(name);
        switch (hash)
        {
            case ElementNameHash("smartcomponent"):
            case ElementNameHash("label"):
            case ElementNameHash("tuto_title"):
                return new SmartComponent(title);
            case ElementNameHash("smartcomponentover"):
                return new SmartComponentOver(title);
            case ElementNameHash("dropcomponentmousegroup"):
                return new DropComponentMouseGroup(title);
            case ElementNameHash("smartcomponentmousegroup"):
                return new SmartComponentMouseGroup(title);
            case ElementNameHash("cpumeter"):
                return new CpuMeter(title, this,
                                    ParametersAttributes::GetParameterAttribute(node, title, mShared).paramId);
            case ElementNameHash("aboutpanel"):
                return new AboutPanel(title);
            default:
                break;
        }
        // A processor slot's page has no preset browser, preset information,
        // project panels or MIDI configuration toolbar of its own.
        if (mShared.slotIndex != 0)
            switch (CanonicalElementHash(hash))
            {
                case ElementNameHash("presetbrowser"):
                case ElementNameHash("preset-viewer"):
                case ElementNameHash("project-panel"):
                case ElementNameHash("project-save-popup"):
                case ElementNameHash("toolbarmidiconfig"):
                    // An empty component with the same title stands in, so a connection that names
                    // it still finds it; the child elements are not built.
                    buildChildren = false;
                    return new SmartComponent(title);
                default:
                    break;
            }
        const uint64_t canonical = CanonicalElementHash(hash);
        if (IsLegacySlotBuild(mFirstLegacyInstrument))
        {
            // The first legacy instrument's part page has no save popup of its own.
            if (canonical == ElementNameHash("preset-save-popup"))
            {
                buildChildren = false;
                return new SmartComponent(title);
            }
            // A kind that has no legacy creator goes on to the ordinary ones below.
            const auto& legacy = LegacySlotCreators();
            if (const auto it = legacy.find(canonical); it != legacy.end() && it->second)
                return it->second(node, title, mShared, buildChildren);
        }
        const auto& creators = Creators();
        if (const auto it = creators.find(canonical); it != creators.end() && it->second)
        {
            SmartComponent* component = it->second(node, title, mShared, buildChildren);
            // The second legacy instrument's part toolbar is built without its child elements.
            if (canonical == ElementNameHash("browser_toolbar_preset") && IsLegacySlotBuild(mSecondLegacyInstrument))
                buildChildren = false;
            return component;
        }
    }
    // A composed slider reads its own child elements.
    SmartComponent* slider = nullptr;
    // Comes after the registered creators, so a creator registered under a slider's name takes
    // precedence.
    if (BuildSliderComponent(slider, node, name, title))
    {
        buildChildren = false;
        return slider;
    }
    return BuildCustomComponent(node, title);
}

bool UIBuilder::BuildComponentsNode(Node* node, SmartComponent* parent, int depth)
{
    UIBuilderUtils::ForEachChildNode(
        node, mShared,
        [this, parent, depth](Node* child) {
            // A nested components element only groups: its children go to the same parent at the
            // same depth. A params element is passed over.
            const std::string name = NodeName(child);
            if (name == "components")
                BuildComponentsNode(child, parent, depth);
            else if (name != "params")
                BuildComponentNode(child, parent, depth);
        },
        UIBuilderUtils::NumericConstants | UIBuilderUtils::TimeArrays);
    return true;
}

void UIBuilder::BuildComponentNode(Node* node, SmartComponent* parent, int depth)
{
    const std::string name = NodeName(node);
    // Thrown outside the try blocks below, so it ends the whole build and not just this element.
    if (depth > kMaxComponentDepth)
        throw CException("Components nested deeper than " + std::to_string(kMaxComponentDepth) + " at " + name +
                             " in " + CurrentFile(),
                         __FILE__, __LINE__);
    if (mShared.recordUsedNames)
        mShared.usedNames.insert(name);
    // These elements make no component of their own, and returning here keeps them from being
    // reported as unknown.
    for (const char* skipped : {"graphics", "multiple_params", "input-submenu", "output-submenu", "submenu", "signals", "zone",
                                "point"})
        if (name == skipped)
            return;
    if (name == "xmlfile_component")
    {
        BuildXMLFileComponentNode(parent, depth, node);
        return;
    }
    // Not a component: the builder keeps it for the sample views.
    if (name == "multi_sample_memory")
    {
        const std::string title = UIBuilderUtils::GetMandatoryAttributeString(name, "title", node, nullptr, mShared);
        mSampleMemories.push_back(SampleMemoryBinding::Create(node, title, mShared, mRoot));
        return;
    }
    int64_t start = NowMicros();
    // An element that cannot be made (unknown, a bad value, a missing
    // picture) is left out with its children and the build goes on; what
    // bounds the whole read (nesting, includes, loops) still ends it.
    const std::size_t siblings = parent->GetRelativeChildren().size();
    SmartComponent* component = nullptr;
    bool buildChildren = true;
    std::string title;
    try
    {
        // Read inside the try block, so a missing title costs this element and not the whole
        // build.
        const auto* titleAttribute = node->first_attribute("title");
        if (!titleAttribute)
            throw CException(name + ": Attribute (title) required not defined. Parent: " +
                                 (parent ? parent->getName().toStdString() : std::string()),
                             __FILE__, __LINE__);
        title = ReplaceConstants(AttributeText(titleAttribute), mShared.stringConstants);
        component = CreateComponent(node, name, title, buildChildren);
        if (!component)
            throw CException("[XML] " + std::string(static_cast<std::size_t>(4 * std::max(depth, 0)), ' ') + "(" +
                                 std::to_string(depth) + ") Node not existing " + name + " title = " + title,
                             "BuildComponentNode", 1700);
        AddComponent(parent, component, node);
        // Noted under the registered spelling, and only once the component stands in the tree.
        mMadeComponentKinds.insert(CanonicalElementHash(ElementNameHash(name)));
        // Every bound widget reads the binding's own attributes the same way.
        if (auto* view = dynamic_cast<IViewControlled*>(component))
            view->ReadAttributes(node, title, mShared, {}, false);
        for (const auto& extension : mExtensions)
            extension->OnComponentBuilt(component, node, *this);
    }
    catch (const std::exception& error)
    {
        SkipFaultyElement(node, parent, siblings, error.what());
        return;
    }
    // The clock stops before the children and starts again after them. Each element counts only
    // its own time, and BuildUI can add the times up without counting children twice.
    AddMicros(mComponentTimes[name], NowMicros() - start);
    // Stands outside both try blocks on purpose: every child deals with its own faults, so an
    // exception that still arrives here has to travel on to BuildUI.
    if (buildChildren && !BuildComponentsNode(node, component, depth + 1))
        throw CException("[XML] Error to build children of node " + name + " title = " + title, "BuildComponentNode",
                         1713);
    start = NowMicros();
    try
    {
        // The children are in place by now. If this fails, the component goes with everything
        // below it, and their names go too.
        component->UpdateAfterChildrenLoading();
    }
    catch (const std::exception& error)
    {
        SkipFaultyElement(node, parent, siblings, error.what());
        return;
    }
    // Comes after the last step that may read the element, since an attribute read later would be
    // reported as unknown.
    WarnUnreadAttributes(node, name);
    AddMicros(mComponentTimes[name], NowMicros() - start);
}

void UIBuilder::AddComponent(SmartComponent* parent, SmartComponent* component, Node* node)
{
    // Owned by the parent from the start, so that a failure below leaks nothing.
    std::unique_ptr<SmartComponent> guard(component);
    component->setVisible(true);
    // Placed in the tree before its attributes are read, so that the reading finds the parent and
    // the root view in place.
    parent->addChildComponent(component);
    component->UpdateRootViewFromParent();
    // The geometry constants belong to one element at a time; without the reset the attributes
    // could be computed with the values of the one before.
    ResetGeometryConstants();
    SmartComponent::GetSmartComponentAttribute(node, component, mShared);
    const std::string name = component->getName().toStdString();
    // The guard gives up the component exactly when the parent takes it over. Up to here an
    // exception destroys it, and from here on the parent owns it.
    parent->AddRelativeChild(guard.release());
    // Checked when the parent already owns the component, so the handler in BuildComponentNode can
    // remove it like any other. The older component keeps the name.
    if (mShared.namedComponents.count(name))
        throw CException("Component " + name + " already found.", __FILE__, __LINE__);
    // The child just added: a search among its siblings by name made building quadratic.
    mShared.namedComponents.emplace(name, component);
}

void UIBuilder::AddInstrumentResourceFolders(const std::string& mainFilePath, const std::string& baseName)
{
    // An instrument's own resources lie in a folder of its name beside the
    // installation (or beside its "data" folder).
    if (baseName.find('/') != std::string::npos || baseName == "." || baseName == "..")
    {
        // A slash or a dot name would lead to some other folder than the one beside the
        // installation. The build goes on without the instrument's own resources.
        CLog::Log("init", CLog::kWarning, "[BuildUI Slot] instrument name is no folder name: ", CutForMessage(baseName));
        return;
    }
    // Goes up three levels: "/opt/app/resources/gui/main.xml" gives "/opt/app".
    const std::string top = GetParentFolder(GetParentFolder(GetParentFolder(mainFilePath)));
    std::string above;
    const bool underData = Resources::IsUnderDataFolder(top, above);
    const std::string beside = top + "/" + baseName + "/resources";
    const std::string path = underData ? beside : GetParentFolder(above) + "/" + baseName + "/resources";
    CLog::Log("init", CLog::kNotice, "[BuildUI Slot] Tonehall : instrument_resources_path : ", path);
    // A folder that is not there would only become the resources folder
    // that files are looked for in first, and found in by none.
    for (const std::string& folder : {path, beside})
    {
        // With the error code a folder that cannot be examined counts as not there, instead of
        // throwing.
        std::error_code ignored;
        if (std::filesystem::is_directory(folder, ignored))
            Resources::GetInstance()->AddNewResourcesPath(folder);
    }
}

bool UIBuilder::BuildLookAndFeelNode(Node* element)
{
    ALookAndFeel* look = ALookAndFeel::GetInstance();
    // The look receives copies of the tables as they are at this moment, so constants that are
    // read afterwards do not reach it.
    SStyleContext context;
    for (const auto& [name, value] : mShared.colourConstants)
        context.mColourConstants.emplace(name, juce::Colour(value));
    context.mTextConstants = mShared.stringConstants;
    context.mNumericConstants = mShared.numericConstants;
    context.mSkin = mShared.skinName;
    const bool read = look->InitFromXML(element, context);
    // The menus take the look's text font at its own size, whatever the
    // interface's scale: scaled, their items moved from under the pointer.
    look->SetPopupMenuFont(look->GetDefaultPopupMenuFont());
    return read;
}

void UIBuilder::BuildXMLFileComponentNode(SmartComponent* parent, int depth, Node* node)
{
    const auto* titleAttribute = node->first_attribute("title");
    ThrowRequiredAttributeMissing(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title = ReplaceConstants(AttributeText(titleAttribute), mShared.stringConstants);
    // The content comes from the file, so elements written inside the include would have no place
    // and are refused.
    if (node->first_node())
        throw CException("XML File component " + title + " Should not have children", "BuildXMLFileComponentNode",
                         1549);
    CTiming timing("XML File component " + title, 2, true);
    const std::string filename = UIBuilderUtils::GetAttributeString("filename", node, nullptr, "", mShared);
    const bool slotBuild = mShared.slotIndex != 0;
    // A processor slot's page has no tutorial view or macro panel of its own.
    if (slotBuild && (filename == "gui_xml/gui-tuto-instrument-view-generated.xml" ||
                      filename == "gui_xml/gui-macro-generated.xml"))
    {
        parent->AddRelativeChild(new SmartComponent(title));
        return;
    }
    std::string path;
    // A missing file of constants or styles is passed over, but a missing component file ends the
    // build: BuildComponentNode calls this method before its try block.
    if (!FindGuiXmlFile(filename, path, CurrentFile()))
    {
        // The log keeps where the include was written.
        CLog::Log("gui", CLog::kError, "XML file component ", title, " in ", CurrentFile(), " includes a missing file");
        throw CException("File \"" + CutForMessage(filename) + "\" not found. Absolute path : " + CutForMessage(path),
                         "BuildXMLFileComponentNode", 1638);
    }
    // Cycles are refused at the file that closes them; fan-out and nesting are bounded.
    const ReadBudget::IncludeScope include(mShared.budget, path, CurrentFile());

    Node* root = nullptr;
    const auto document = LoadInterfaceFile(path, root);
    // Lets PlaceOf turn elements of this file into line numbers for as long as the file is being
    // built.
    const SourceScope source(*this, path, document->buffer);
    // The file's constants join the shared tables and stay there afterwards, while its own styles
    // are taken out again below, once its components are built.
    if (Node* constants = root->first_node("constants"))
        BuildConstantsAndMacrosNode(constants, false);
    Node* styles = root->first_node("predefined-styles");
    BuildPredefinedStylesNode(styles);
    Node* components = root->first_node("components");
    if (!components)
        throw CException("XML File component " + title + ": no components element in " + path,
                         "BuildXMLFileComponentNode", __LINE__);
    // Attributes on the components element ask for a container of its own to carry them. Without
    // any, the children go straight into the parent, and the title of the include names nothing.
    if (components->first_attribute())
    {
        auto* container = new SmartComponent(title);
        AddComponent(parent, container, components);
        // The depth is handed on and not started again, so the limit holds across files; the
        // container itself is not counted as a level.
        BuildComponentsNode(components, container, depth);
        container->UpdateAfterChildrenLoading();
    }
    else
        BuildComponentsNode(components, parent, depth);
    if (styles)
        CleanPredefinedStylesFromNode(styles);
    if (Node* actions = root->first_node("actions"))
    {
        // These files wire the main interface's own panels: a slot's page
        // keeps their components and leaves their actions out.
        static const std::unordered_set<std::string> kMainInterfaceFiles = {
            "gui_xml/gui-preset-info-generated.xml",
            "gui_xml/gui-side-panel-generated.xml",
            "gui_xml/gui-about-generated.xml",
            "gui_xml/QK7-tutorial-generated.xml",
            "gui_xml/gui-tuto-generated.xml",
            "gui_xml/gui-preset-browser-generated.xml",
            "gui_xml/gui-preset-browser-common-generated.xml",
            "gui_xml/gui-preset-browser-with-info-generated.xml",
            "gui_xml/gui-toolbar-generated.xml",
            "gui_xml/gui-bottom-toolbar-generated.xml",
            "gui_xml/gui-preset-browser-common-overriden.xml",
            "gui_xml/gui-preset-browser-with-info-overriden.xml",
            "gui_xml/gui-preset-info-overriden.xml",
        };
        // The name is compared as the include gives it, so another spelling of the same path would
        // not match. The components are already built at this point; only the actions are left
        // out.
        if (slotBuild && kMainInterfaceFiles.count(filename) != 0)
            parent->AddRelativeChild(new SmartComponent(title));
        else
            UIBuilderUtils::ForEachChildNode(
                actions, mShared, [this](Node* child) { BuildActionsNode(child); }, UIBuilderUtils::NumericConstants);
    }
}

// ---- Actions ---------------------------------------------------------------------

Signals* UIBuilder::FindSource(const std::string& name) const
{
    // Components are searched before actions. An action that has no signals gives null, which
    // callers treat like an unknown name.
    if (const auto it = mShared.namedComponents.find(name); it != mShared.namedComponents.end() && it->second)
        return it->second;
    if (const auto it = mShared.namedActions.find(name); it != mShared.namedActions.end())
        return dynamic_cast<Signals*>(it->second);
    return nullptr;
}

Slots* UIBuilder::FindDestination(const std::string& name) const
{
    // The same search for the receiving end: an action without slots counts as not found.
    if (const auto it = mShared.namedComponents.find(name); it != mShared.namedComponents.end() && it->second)
        return it->second;
    if (const auto it = mShared.namedActions.find(name); it != mShared.namedActions.end())
        return dynamic_cast<Slots*>(it->second);
    return nullptr;
}

void UIBuilder::BuildActionsNode(Node* child)
{
    std::string name = NodeName(child);
    // A nested actions element only groups and needs no title of its own.
    if (name == "actions")
    {
        UIBuilderUtils::ForEachChildNode(
            child, mShared, [this](Node* c) { BuildActionsNode(c); }, UIBuilderUtils::NumericConstants);
        return;
    }
    if (mShared.recordUsedNames)
        mShared.usedNames.insert(name);
    // The first legacy instrument's part pages do not slide their tabs.
    if (name == "sliding_tabbed_group" && IsLegacySlotBuild(mFirstLegacyInstrument))
        name = "tabbed_group";
    // A fault from here on is not limited to the element, as it is for components: the exception
    // travels up to BuildUI, which rolls back the whole build.
    const int64_t start = NowMicros();
    const std::string title = UIBuilderUtils::GetMandatoryAttributeString("", "title", child, nullptr, mShared);
    CLog::Log("gui", CLog::kNotice, "[XML] Add actions ", name, " (", title, ")");
    // Stays null for connect and multi_connect, which do their work at once and leave no object
    // behind.
    ISmartComponentListener* action = nullptr;
    if (name == "connect")
        Connect(child);
    else if (name == "multi_connect")
        MultiConnect(child);
    else if (const auto it = ActionCreators().find(ElementNameHash(name)); !name.empty() && it != ActionCreators().end())
        action = it->second(child, title, mShared);
    else
        action = BuildCustomAction(child, title);
    // Taken into ownership before the checks below, so that their exceptions do not leak the
    // action.
    std::unique_ptr<ISmartComponentListener> owned(action);
    // The names listed here may come without an action object. For any other name null means that
    // neither a creator nor the custom hook knew it.
    if (!action && name != "connect" && name != "multi_connect" && name != "layout" && name != "knob-mover" &&
        name != "tuto_action")
        throw CException("Actions - Node not existing " + name + " title = " + title, __FILE__, __LINE__);
    AddMicros(mActionTimes[name], NowMicros() - start);
    mMadeActionKinds.insert(ElementNameHash(name));
    // Components and actions share one set of names, because FindSource and FindDestination search
    // both. The title of a connect element is checked too, although it is stored nowhere.
    if (mShared.namedComponents.count(title))
        throw CException("Name already used for component " + title + ".", __FILE__, __LINE__);
    if (mShared.namedActions.count(title))
        throw CException("ComponentListener " + title + " already found.", __FILE__, __LINE__);
    if (action)
    {
        mShared.namedActions.emplace(title, action);
        mOwnedActions.push_back(std::move(owned));
    }
}

void UIBuilder::Connect(Node* element)
{
    const auto text = [&](const char* attribute) {
        return UIBuilderUtils::GetMandatoryAttributeString("", attribute, element, nullptr, mShared);
    };
    const std::string source = text("src");
    // Has to come before the search: the source does not exist on a slot's page, and the search
    // would end the build.
    if (mShared.slotIndex != 0 && IsExcludedInSlotBuild(source))
        return;
    Signals* signals = FindSource(source);
    if (!signals)
        throw CException("Connector src (" + source + ") not found on component or listener", __FILE__, __LINE__);
    const std::string signal = text("signal");
    const std::string slot = text("slot");
    const std::string dest = text("dest");
    const auto* subnameAttribute = element->first_attribute("subname");
    // A number above 0 makes dest a part of a name: "knob" then reaches "knob_1" and "big_knob"
    // alike.
    const bool subname = subnameAttribute && ReadLeadingInteger(AttributeText(subnameAttribute)) > 0;
    const auto fail = [&](const std::string& destName) {
        throw CException("Cannot connect signal " + signal + " from component  (" + source + ") to slot " + slot +
                             " for component (" + destName + ")",
                         __FILE__, __LINE__);
    };
    if (dest == "*" || subname)
    {
        // Every component that matches has to accept the slot, or the build ends. With "*" that
        // means all named components, the root included. A part of a name that matches nothing is
        // no error.
        for (const auto& [componentName, component] : mShared.namedComponents)
            if (component && (dest == "*" || componentName.find(dest) != std::string::npos) &&
                !SignalConnector(signals, component).Connect(signal, slot))
                fail(componentName);
        for (const auto& [actionName, action] : mShared.namedActions)
        {
            // Actions are treated more mildly than components: one that has not registered the
            // slot is passed over.
            auto* slots = dynamic_cast<Slots*>(action);
            if (slots && slots->HasRegisteredSlot(slot) &&
                (dest == "*" || actionName.find(dest) != std::string::npos))
                SignalConnector(signals, slots).Connect(signal, slot);
        }
        return;
    }
    Slots* slots = FindDestination(dest);
    if (!slots)
        throw CException("Component dest (" + dest + ") not found on component or listener", __FILE__, __LINE__);
    if (!SignalConnector(signals, slots).Connect(signal, slot))
        fail(dest);
}

void UIBuilder::MultiConnect(Node* element)
{
    const std::string signal = UIBuilderUtils::GetMandatoryAttributeString("", "signal", element, nullptr, mShared);
    const std::string slot = UIBuilderUtils::GetMandatoryAttributeString("", "slot", element, nullptr, mShared);
    const auto* selfAttribute = element->first_attribute("self_connection");
    // Without the attribute a component may be connected to itself; it takes an explicit false to
    // leave out pairs of equal names.
    const bool selfConnection =
        !selfAttribute || xml_tools::GetBoolAttributeWithConstants(selfAttribute, NodeName(element),
                                                                   mShared.numericConstants);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = NodeName(child);
        const auto* nameAttribute = child->first_attribute("name");
        if ((childName != "src" && childName != "dest") || !nameAttribute)
            throw CException("[multi_connect] Unknown node " + childName + ", or missing name attribute", __FILE__,
                             __LINE__);
        (childName == "src" ? sources : destinations)
            .push_back(ReplaceConstants(AttributeText(nameAttribute), mShared.stringConstants));
    }
    // Checked because the loops below would do nothing, without a word, if either list were empty.
    if (sources.empty() || destinations.empty())
        throw CException("[multi_connect] Missing sources or destinations", __FILE__, __LINE__);
    // Joins every source to every destination: 2 sources and 3 destinations make 6 connections.
    // With self connections off, a and b on both sides leave 2 of 4 pairs. Sources listed before
    // an excluded one are already connected when the loop returns.
    for (const auto& s : sources)
        for (const auto& d : destinations)
        {
            if (!selfConnection && s == d)
                continue;
            // The rest of the element is about what a slot's page leaves out.
            if (mShared.slotIndex != 0 && IsExcludedInSlotBuild(s))
                return;
            Signals* signals = FindSource(s);
            if (!signals)
                throw CException("[multi_connect] Connector src (" + s + ") not found on component or listener",
                                 __FILE__, __LINE__);
            Slots* slots = FindDestination(d);
            if (!slots)
                throw CException("[multi_connect] Component dest (" + d + ") not found on component or listener",
                                 __FILE__, __LINE__);
            if (!SignalConnector(signals, slots).Connect(signal, slot))
                throw CException("[multi_connect] Cannot connect signal " + signal + " from component  (" + s +
                                     ") to slot " + slot + " for component (" + d + ")",
                                 __FILE__, __LINE__);
        }
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
