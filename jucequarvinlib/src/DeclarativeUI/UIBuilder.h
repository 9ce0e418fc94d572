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
#include <vector>

namespace Quarvin::WrapperLib
{
class IPresetManager;
class IMidiAssignmentManager;
}  // namespace Quarvin::WrapperLib

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class UIBuilder : public IParameterControllerGenerator
{
public:
    static constexpr uint64_t kCheckFlag = 2;
    static constexpr uint64_t kRecordUsedNamesFlag = 4;

    // A component creator of the factory: element, title, build context and
    // the build-children flag it may clear.
    using ComponentCreator =
        std::function<SmartComponent*(xml_tools::Node* element, const std::string& title, SShared& shared,
                                      bool& buildChildren)>;

    UIBuilder(WrapperLib::IPresetManager* presetManager, WrapperLib::IMidiAssignmentManager* midiManager,
              SmartComponent* root, int32_t slotIndex);
    ~UIBuilder() override;

    virtual void WriteParameterInfos(int) {}
    virtual WrapperLib::IPresetManager* GetPresetManager() { return mPresetManager; }
    virtual bool BuildUI(const std::string& mainFilePath, const std::string& instrumentBaseName,
                         bool addResourceFolder);
    virtual bool BuildCustomSharedComponent(xml_tools::Node*) { return true; }
    virtual SmartComponent* BuildCustomComponent(xml_tools::Node*, const std::string&) { return nullptr; }
    virtual ISmartComponentListener* BuildCustomAction(xml_tools::Node*, const std::string&) { return nullptr; }
    virtual uint32_t GetParamIdFromName(const std::string& context, const std::string& name, bool& found);
    virtual bool BuildComponentsNode(xml_tools::Node* node, SmartComponent* parent, int depth);
    virtual void BuildComponentNode(xml_tools::Node* node, SmartComponent* parent, int depth);
    virtual void BuildXMLFileComponentNode(SmartComponent* parent, int depth, xml_tools::Node* node);

    // Constants, styles, resolutions.
    bool BuildConstantsAndMacrosNode(xml_tools::Node* element, bool reset);
    void ResetGeometryConstants();
    void BuildPredefinedStylesNode(xml_tools::Node* element);
    void BuildPredefinedStyle(xml_tools::Node* element);
    void ReadPredefXmlFile(xml_tools::Node* element);
    void CleanPredefinedStylesFromNode(xml_tools::Node* element);
    void BuildResolutionsNode(xml_tools::Node* element);
    void ReadXmlFileNode(xml_tools::Node* node);

    // Components.
    void AddComponent(SmartComponent* parent, SmartComponent* component, xml_tools::Node* node);
    SmartComponent* CreateComponent(xml_tools::Node* node, const std::string& name, const std::string& title,
                                    bool& buildChildren);
    // Adds or replaces the creator of an element name (widget families
    // register theirs here).
    static void RegisterComponentCreator(const std::string& elementName, ComponentCreator creator);

    // Actions.
    void BuildActionsNode(xml_tools::Node* child);
    Signals* FindSource(const std::string& name) const;
    Slots* FindDestination(const std::string& name) const;

    SmartComponent* FindWidget(const std::string& name) const;
    SmartComponent* GetWidgetFromAttribute(xml_tools::Attribute* attribute, const std::string& attributeName,
                                           const std::string& context, bool required) const;

    void SetHosted(bool value) { mShared.hosted = value; }
    void SetStandalone(bool value) { mShared.standalone = value; }
    void SetHostKind(int32_t value) { mShared.hostKind = value; }
    void SetNksHost(bool value) { mShared.nksHost = value; }
    bool IsNksHost() const { return mShared.nksHost; }
    void SetResourcesFolder(const std::string& folder) { mShared.resourcesFolder = folder; }
    void SetSamplesManager(WrapperLib::ISamplesManager* manager) { mShared.samplesManager = manager; }
    void SetBuilderFlags(uint64_t flags);
    const std::vector<Resolution>& GetResolutions() const { return mShared.resolutions; }
    const std::string& GetCurrentResolution() const { return mShared.currentResolution; }

    SShared& GetShared() { return mShared; }
    const std::string& GetLastError() const { return mLastError; }
    SmartComponent* GetRootComponent() const { return mRoot; }
    const std::map<std::string, int32_t>& GetComponentTimes() const { return mComponentTimes; }

protected:
    uint64_t mBuilderFlags = 0;
    std::string mMainFilePath;
    std::string mInstrumentBaseName;
    std::string mLastError;
    SmartComponent* mRoot;
    SShared mShared;
    std::map<std::string, int32_t> mComponentTimes;
    std::map<std::string, int32_t> mActionTimes;
    int32_t mConstantsTime = 0;
    WrapperLib::IPresetManager* mPresetManager;
    WrapperLib::IMidiAssignmentManager* mMidiAssignmentManager;

private:
    struct StyleFile
    {
        std::unique_ptr<xml_tools::Document> document;
        std::string buffer;
    };
    void RollBack(std::size_t rootChildren, const std::map<std::string, SmartComponent*>& namedBefore,
                  const std::vector<std::string>& actionsBefore);
    xml_tools::Node* KeepStyleCopy(xml_tools::Node* source, const std::map<std::string, std::string>& constants,
                                   const char* elementName = nullptr);
    void Connect(xml_tools::Node* element);
    void MultiConnect(xml_tools::Node* element);

    std::vector<StyleFile> mStyleFiles;
    // Copies of style elements (expanded loops, inherited styles) live with the builder.
    std::vector<std::unique_ptr<xml_tools::Document>> mStyleCopies;
    std::vector<std::unique_ptr<ISmartComponentListener>> mOwnedActions;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
