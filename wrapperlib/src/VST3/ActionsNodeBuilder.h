#pragma once
// Turns the children of an instrument's actions node into parameter actions
// of one processor slot, and follows "xmlfile_actions" includes.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "xml_tools.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;  // the UI builder's build context, passed on unchanged
}

namespace Quarvin::WrapperLib
{

using NameToIdFunction = std::function<uint32_t(const std::string&)>;

// What the builder needs of the controller: the slot records it fills.
class IActionsTarget
{
public:
    virtual ~IActionsTarget() = default;
    virtual NameToIdFunction GetFunParamNameToId(uint32_t slot) = 0;
    virtual void AppendParamAction(uint32_t slot, std::unique_ptr<IParamAction> action) = 0;
    // Replaces the slot's samples manager; the previous one leaves the
    // sample-missing popup before it is destroyed.
    virtual void SetSamplesManager(uint32_t slot, std::unique_ptr<IParamAction> manager) = 0;
    virtual bool HasPolyLimiter(uint32_t slot) = 0;
    virtual void SetPolyLimiter(uint32_t slot, std::unique_ptr<IParamAction> limiter) = 0;
    virtual void SetEngineCache(uint32_t slot, std::unique_ptr<IParamAction> cache) = 0;
    virtual int32_t GetSlotInstrumentId(uint32_t slot) = 0;
    // Extension point for element names outside the fixed table.
    virtual std::unique_ptr<IParamAction> CreateCustomParamAction(uint32_t /*slot*/, xml_tools::Node* /*element*/,
                                                                  JuceQuarvinLib::SShared* /*shared*/,
                                                                  const NameToIdFunction& /*nameToId*/)
    {
        return nullptr;
    }
    // The services the created actions use; none in a bare builder.
    virtual IActionHost* GetActionHost() { return nullptr; }
    // Builds an included actions node (the same slot and context).
    virtual void BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared) = 0;
};

// The create entries of the action classes; each class registers its own.
// An element whose entry is not registered yet is logged and skipped.
struct ParamActionCreators
{
    struct Args
    {
        xml_tools::Node* element;
        const std::string& elementName;
        const NameToIdFunction& nameToId;
        IActionsTarget& controller;
        JuceQuarvinLib::SShared* shared;
        uint32_t slot;
        int32_t instrumentId;
    };
    using Create = std::function<std::unique_ptr<IParamAction>(const Args&)>;
    // A poly limiter also says which slot it limits.
    using CreateLimiter = std::function<std::unique_ptr<IParamAction>(const Args&, uint32_t& limitedSlot)>;

    Create mParamInfoModifier;
    Create mParamReseter;
    Create mParamLinked;
    Create mPresetParametersLock;
    Create mSamplesManager;
    Create mModMatrixManager;
    Create mXmlDataLoader;
    CreateLimiter mPolyLimiter;
    Create mEngineCache;
    Create mParamSplitter;
    Create mCustomablePresetParam;
};

ParamActionCreators& GetParamActionCreators();

// Visits the elements that the builder's child expansion (constants, "for",
// "with", "if") yields from node's children, in document order and in a
// fresh build context; visit also gets that context, whose constants hold
// the loop and alias values of the element.
void ExpandActionChildren(
    xml_tools::Node* node,
    const std::function<void(xml_tools::Node*, const JuceQuarvinLib::SShared&)>& visit);

// Marks an actions file as being built on this thread, so that an include
// of it (directly or through others) is refused as a cycle.
class ActionsFileScope
{
public:
    explicit ActionsFileScope(const std::string& path);
    ~ActionsFileScope();
    ActionsFileScope(const ActionsFileScope&) = delete;
    ActionsFileScope& operator=(const ActionsFileScope&) = delete;
};

// The "samplesmanager" element of an instrument's actions file
// (instrument name + "_actions.xml" in the resource folders), with the
// document that holds it; fault tells why there is none.
struct InstrumentSamplesNode
{
    enum class Fault
    {
        kNone,
        kNoFile,
        kUnreadable,
        kNoRootNode,
        kNoSamplesManager,
    };
    Fault fault = Fault::kNone;
    std::string path;
    // The parser's text when it threw.
    std::string error;
    std::unique_ptr<xml_tools::XmlFileDocument> document;
    xml_tools::Node* node = nullptr;
};
InstrumentSamplesNode ReadInstrumentSamplesNode(const std::string& instrumentName);

class ActionsNodeBuilder
{
public:
    ActionsNodeBuilder(IActionsTarget& target, uint32_t slot, JuceQuarvinLib::SShared* shared,
                       const ParamActionCreators& creators = GetParamActionCreators());

    // Dispatches every element the expansion yields from node's children.
    void Build(xml_tools::Node* node);
    // One element; throws CException for an unknown name or a bad include.
    void Dispatch(xml_tools::Node* element);

private:
    void Include(xml_tools::Node* element);
    std::unique_ptr<IParamAction> Call(const ParamActionCreators::Create& create, xml_tools::Node* element,
                                       const std::string& name, const NameToIdFunction& nameToId);

    IActionsTarget& mTarget;
    uint32_t mSlot;
    JuceQuarvinLib::SShared* mShared;
    const ParamActionCreators& mCreators;
};

}  // namespace Quarvin::WrapperLib
