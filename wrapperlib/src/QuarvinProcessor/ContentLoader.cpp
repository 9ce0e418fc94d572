/*
 * Reads an instrument's parameter XML file and fills the descriptor table of one slot with its VST
 * and internal parameters. Definitions come first (version, processors, constants, item lists,
 * mapping tables), because the parameter sections refer to them. Each section is then walked
 * twice: one pass counts parameters to reserve room, the other expands blocks and included files
 * recursively and inserts descriptors through a helper that knows which of the two sections is
 * being read. Both passes share one contents object with the constants, lists, cached include
 * files, include chain and a budget that limits the work. Errors are thrown inside the read and
 * end as a logged return code.
 */
#include "QuarvinProcessor/ContentLoader.h"

#include "CException.h"
#include "CLog.h"
#include "CTiming.h"
#include "NumberText.h"
#include "PathUtils.h"
#include "QuarvinProcessor/ContentLoaderDetail.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Quarvin::WrapperLib
{

using namespace ContentLoaderDetail;

// ---------------------------------------------------------------------------
// ParametersParsingHelper

ContentLoader::ParametersParsingHelper::ParametersParsingHelper(InstrumentParamDesc* descriptors, bool readingVst,
                                                                bool isMainSlot, bool allowAssignableInternalParam,
                                                                bool midiAssignableByDefault)
    : mDescriptors(descriptors), mReadingVst(readingVst), mIsMainSlot(isMainSlot),
      mAllowAssignableInternalParam(allowAssignableInternalParam), mMidiAssignableByDefault(midiAssignableByDefault)
{
    // Sets up buckets in advance to avoid early rehashing; it does not limit the number of
    // entries.
    mParamCounts.rehash(100);
}

// Fills in a missing display name, then keeps automatable VST parameters in one unbroken run at
// the start. With the flags yes, yes, no, yes, the third parameter clears mAutomatableAllowed and
// the fourth throws. Internal parameters are exempt from this rule.
void ContentLoader::ParametersParsingHelper::Check(ParamDescriptor& descriptor)
{
    if (descriptor.mDisplayName.empty())
        descriptor.mDisplayName = descriptor.mName;
    if (!mReadingVst)
        return;
    const bool automatable = (descriptor.mVstFlags & kVstCanAutomate) != 0;
    if (!mAutomatableAllowed && automatable)
        Throw("Parameter " + descriptor.mName +
                  " can't be automatable because the previous parameter  is non automatable.",
              __LINE__);
    if (!automatable)
        mAutomatableAllowed = false;
}

uint32_t ContentLoader::ParametersParsingHelper::InsertDescriptor(const ParamDescriptor& descriptor)
{
    // Check may fill in the display name, so this overload works on a copy and leaves the caller's
    // descriptor as it was.
    ParamDescriptor copy(descriptor);
    return InsertDescriptor(std::move(copy));
}

uint32_t ContentLoader::ParametersParsingHelper::InsertDescriptor(ParamDescriptor&& descriptor)
{
    // Runs before the descriptor is added, so a refused one does not enter the table. mReadingVst
    // then decides which of the two tables receives it.
    Check(descriptor);
    if (mReadingVst)
        return mDescriptors->AddVstParamDescriptor(std::move(descriptor));
    return mDescriptors->AddInternalParamDescriptor(std::move(descriptor));
}

// ---------------------------------------------------------------------------
// Loader

ContentLoader::ContentLoader(uint32_t slotIndex, const std::vector<std::string>& controllerNames)
    : mSlotIndex(slotIndex), mControllerNames(controllerNames)
{
    InstrumentParamDescArray* array = InstrumentParamDescArray::GetInstance();
    // The slot may not exist yet when the loader is built. ReadContent grows the array and sets
    // this pointer again before the lists and parameters are read.
    mContents.mDescriptors = slotIndex < array->GetNbInstrumentParamDesc() ? &(*array)[slotIndex] : nullptr;
    mContents.mLoader = this;
}

ContentLoader::~ContentLoader() = default;

InstrumentParamDesc& ContentLoader::GetInstrumentParamDesc() const
{
    // Needs the slot to exist, which is why ReadContent calls Resize before anything that comes
    // here.
    return InstrumentParamDescArray::GetInstance()->At(mSlotIndex);
}

MappingTools::PotardMappingVariant ContentLoader::CreateMappingFromTag(const std::string& tag, ProcessorContents&)
{
    return MappingTools::ParseMappingTag(tag, -1, 0.f, 1.f);
}

std::unique_ptr<ContentLoader::ParametersParsingHelper> ContentLoader::CreateParametersParsingHelper(
    InstrumentParamDesc* descriptors, bool readingVst, bool isMainSlot, bool allowAssignableInternalParam,
    bool midiAssignableByDefault)
{
    return std::make_unique<ParametersParsingHelper>(descriptors, readingVst, isMainSlot,
                                                     allowAssignableInternalParam, midiAssignableByDefault);
}

int ContentLoader::ReadFile(const std::string& path, const std::string& context)
{
    mFileName = path;
    // ReadContent takes an untyped pointer and casts it back to std::string, so a string's address
    // or null must be passed. It copies the text, so this local may go away after the call.
    std::string argument = context;
    return ReadContent(&argument);
}

void ContentLoader::ReadRootAndProcessors(xml_tools::Node* root)
{
    InstrumentParamDesc& table = GetInstrumentParamDesc();
    int major = 0, minor = 0, bugfix = 0;
    xml_tools::GetVersionAttribute(root, major, minor, bugfix);
    // A negative part would wrap around in the stored 8-bit version.
    if (major < 0 || major >= 128)
        throw CException("Version major should be inferior to 127", "ReadContent", __LINE__);
    if (minor < 0 || minor >= 128)
        throw CException("Version minor should be inferior to 127", "ReadContent", __LINE__);
    if (bugfix < 0 || bugfix >= 128)
        throw CException("Version bugfix should be inferior to 127", "ReadContent", __LINE__);
    table.SetContentsVersion(static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint8_t>(bugfix));
    // Without the attribute an empty text is stored, which replaces the value of an earlier read.
    const xml_tools::Attribute* generated = root->first_attribute("instrument_version_generated");
    table.SetInstrumentVersionGenerated(generated ? generated->value() : "");
    // The three optional switches keep their current member value when the attribute is absent.
    if (const auto* a = root->first_attribute("tone_hall_params"))
        mToneHallParams = xml_tools::ParseBool(a->value(), "rootnode", "tone_hall_params");
    if (const auto* a = root->first_attribute("allow-assignable-internal-param"))
        mAllowAssignableInternalParam = xml_tools::ParseBool(a->value(), "rootnode", "allow-assignable-internal-param");
    if (const auto* a = root->first_attribute("midi-assignable-by-default"))
        mMidiAssignableByDefault = xml_tools::ParseBool(a->value(), "rootnode", "midi-assignable-by-default");

    // Collected before use because their number decides both the default for is_main and where
    // mProcessorName comes from.
    std::vector<xml_tools::Node*> processors;
    for (xml_tools::Node* p = root->first_node("processor"); p; p = p->next_sibling("processor"))
        processors.push_back(p);

    ProcessorDescriptors* descriptors = ProcessorDescriptors::GetInstance();
    // Slot 0 registers the processors for the whole process; other slots skip this and just look
    // up a name below.
    if (mSlotIndex == 0)
    {
        for (xml_tools::Node* p : processors)
        {
            const auto* instanceAttr = p->first_attribute("instance");
            ThrowRequiredAttributeMissing(instanceAttr, kFile, __LINE__, "instance");
            const auto* libnameAttr = p->first_attribute("libname");
            ThrowRequiredAttributeMissing(libnameAttr, kFile, __LINE__, "libname");
            const auto* libpathAttr = p->first_attribute("libpath");
            ThrowRequiredAttributeMissing(libpathAttr, kFile, __LINE__, "libpath");
            // A single processor is the main one unless is_main says otherwise. With two or more,
            // a processor without the attribute does not count as main.
            bool isMain = processors.size() == 1;
            if (const auto* mainAttr = p->first_attribute("is_main"))
                isMain = xml_tools::ParseBool(mainAttr->value(), "processor", "is_main");
            const std::string instance = instanceAttr->value();
            const std::string fullPath = std::string(libpathAttr->value()) + "/" + MakeDylibName(libnameAttr->value());
            // A duplicate name ends the whole read, whereas an empty one is logged and left out
            // while the read goes on.
            if (descriptors->HasInstanceName(instance))
                Throw("Duplicate processor name " + instance, __LINE__);
            if (instance.empty())
            {
                CLog::Log("description", CLog::kError, "empty id or type of descriptor");
                CLog::Log("description", CLog::kError, "processor descriptor could not be added",
                          "\n[LOG] ## instance_name = ", instance);
            }
            else
                descriptors->Add(fullPath, instance, isMain);
            CLog::Log("description", CLog::kInfo, "Processor : id=", instance, ", name=", fullPath);
        }
    }
    // Slots other than 0 did not check the attribute above, so it may be missing here and then
    // gives an empty name. With no processor or several of them, the name of the registered main
    // processor is used.
    if (processors.size() == 1)
    {
        const auto* instanceAttr = processors.front()->first_attribute("instance");
        mProcessorName = instanceAttr ? instanceAttr->value() : "";
    }
    else
        mProcessorName = descriptors->GetMainProcessor().mProcessorInstanceName;
}

// Returns 1 on success and 2 on failure. Exceptions raised while parsing are logged and turned
// into 2, so callers have to look at the result.
int ContentLoader::ReadContent(void* context)
{
    mReadArgument = context ? *static_cast<const std::string*>(context) : std::string();
    mContents.mFilePath = mFileName;
    CTiming timing("Read Parameter XML " + GetFileName(mFileName), CLog::kNotice, true);
    // Has to come before GetInstrumentParamDesc is used, which looks up the slot by its index.
    if (!InstrumentParamDescArray::GetInstance()->Resize(mSlotIndex + 1))
        return 2;
    if (mFileName.empty())
    {
        CLog::Log("description", CLog::kNotice, "[XML] File not initialized, unlock and exit.");
        return 2;
    }
    CLog::Log("description", CLog::kNotice, "Parsing processor contents file ", mFileName);
    try
    {
        // The nodes belong to the document and, as is usual with rapidxml, point into the parsed
        // text, so document and buffer have to live until the last node has been read at the end
        // of this block.
        std::unique_ptr<xml_tools::Document> document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        xml_tools::Node* root = nullptr;
        // root stays null both when the file cannot be loaded and when its root has another name,
        // so the one check below covers both cases.
        if (xml_tools::LoadXmlFile(mFileName, document, buffer))
            root = document->first_node("rootnode");
        xml_tools::CheckNodeDefined(root, kFile, __LINE__, "rootnode");
        mContents.mRootNode = root;
        // The chain starts with the main file, so an include that leads back to it is recognised
        // as a cycle.
        mContents.mIncludeChain.assign(1, CanonicalOrSame(mFileName));
        mContents.mBudget = ReadBudget();

        ReadRootAndProcessors(root);

        // Constants come before the lists and sections because range bounds and block counts are
        // expressions that may use them.
        mContents.mDoubleConstants.clear();
        if (!ParseConstants(root->first_node(), mContents))
            Throw("[Param XML] Couldn't parse constants node.", __LINE__);

        InstrumentParamDesc& table = GetInstrumentParamDesc();
        // Range lists are created through this pointer, so it must be set before ReadItemLists
        // runs.
        mContents.mDescriptors = &table;
        ReadItemLists(root, mContents, true);
        ReadMappingTables(root->first_node(), mContents);
        ReadExtraTables(mContents);

        xml_tools::Node* vst = root->first_node("vst");
        xml_tools::CheckNodeDefined(vst, kFile, __LINE__, "vst");
        if (vst->next_sibling("vst"))
            Throw("Only one vst node is allowed", __LINE__);
        xml_tools::Node* internal = root->first_node("internal");
        xml_tools::CheckNodeDefined(internal, kFile, __LINE__, "internal");
        if (internal->next_sibling("internal"))
            Throw("Only one internal node is allowed", __LINE__);

        const bool isMainSlot = mSlotIndex == 0;
        std::unique_ptr<ParametersParsingHelper> helper = CreateParametersParsingHelper(
            &table, true, isMainSlot, mAllowAssignableInternalParam, mMidiAssignableByDefault);
        helper->mProcessorName = mProcessorName;
        // Counting also evaluates block counts and loads included files, so a bad count or a
        // missing file in either section stops the read before its first parameter is inserted.
        const uint64_t nbVst = CountParameters(vst, *helper, mContents) + (isMainSlot ? 2161 : 81);
        const uint64_t nbInternal = CountParameters(internal, *helper, mContents) + kNbBuiltInInternalParams;
        table.Reserve(static_cast<size_t>(nbVst), static_cast<size_t>(nbInternal));

        ReadParamsTags(vst, mContents, *helper);

        if (isMainSlot && CLog::IsEnabled("parameters", CLog::kInfo))
        {
            std::ostringstream list;
            list << "VST Parameters:\n";
            for (size_t i = 0; i < table.mVstParamDescriptors.size(); ++i)
            {
                const ParamDescriptor& d = table.mVstParamDescriptors[i];
                // Check has put the automatable parameters first, so the first one without the
                // flag ends the list.
                if ((d.mVstFlags & kVstCanAutomate) == 0)
                    break;
                list << i << ": " << d.mDisplayName << "\n";
            }
            CLog::Write("parameters", CLog::kInfo, list);
        }

        // Runs while the helper is still in VST mode and after the file's own parameters, which
        // therefore come first in the table.
        AddReservedVstParameters(*helper);

        // Switches the helper to the internal table. The order matters: with mReadingVst still
        // set, the internal section would be inserted as VST parameters and be subject to the
        // automatable rule.
        helper->mAutomatableAllowed = true;
        helper->mReadingVst = false;
        ReadParamsTags(internal, mContents, *helper);
        AddBuiltInInternalParameters(*helper);
        // The document is destroyed at the end of this block, so the pointer into it must not
        // outlive it. The failure paths below reset it for the same reason.
        mContents.mRootNode = nullptr;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", mFileName, " : ", e.what());
        mContents.mLoadedFiles.clear();
        mContents.mIncludeChain.clear();
        mContents.mRootNode = nullptr;
        return 2;
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse file ", mFileName);
        mContents.mLoadedFiles.clear();
        mContents.mIncludeChain.clear();
        mContents.mRootNode = nullptr;
        return 2;
    }
    mContents.mIncludeChain.clear();
    // A file that parsed without an error can still fail here when a required parameter is absent.
    if (!CheckQuarvinMandatoryParameterDescriptors())
        return 2;
    // Included documents were kept until now because the counting pass and the inserting pass both
    // use them.
    mContents.mLoadedFiles.clear();
    return 1;
}

// ---------------------------------------------------------------------------
// Sections, blocks and included files

void ContentLoader::ReadParamsTags(xml_tools::Node* section, ProcessorContents& contents,
                                   ParametersParsingHelper& helper)
{
    // A section starts without prefixes; they build up as the walk goes down into blocks.
    ReadAndInsertParamsTags(section, contents, helper, "", "", "", true, false);
}

namespace
{
// These nodes are handled by separate readers before the walk. The walk has to know them because
// it throws on node names it does not recognise.
bool IsSkippedDefinition(std::string_view name)
{
    return name == "constants" || name == "item_list" || name == "mapping-table";
}

// Instances of one block in all, its enclosing blocks' counts included.
constexpr double kMaxBlockInstances = 100000.;

// Evaluates the count as an expression and cuts off its fraction, so 2.9 gives 2. The negated
// comparison also refuses NaN, for which a plain "less than zero" test would be false. The result
// stays a double so that EvaluateNbBlock can multiply counts without integer overflow.
double ReadNbBlock(xml_tools::Node* block, ProcessorContents& contents, const std::string& blockName)
{
    const auto* nbAttr = block->first_attribute("nbblock");
    ThrowRequiredAttributeMissing(nbAttr, kFile, __LINE__, "nbblock");
    const double value = ExpressionEvaluator::evaluate(nbAttr->value(), contents.mDoubleConstants);
    const double truncated = std::trunc(value);
    if (!(truncated >= 0.))
        Throw("Bad nbblock in block " + blockName + ": " + FormatGeneral(truncated, 17), __LINE__);
    // Far more instances than any table could hold is a broken file, not a huge instrument.
    if (truncated > 1e7)
        Throw("Bad nbblock in block " + blockName + ": " + nbAttr->value(), __LINE__);
    return truncated;
}

// Multiplies the block's count by the counts of the blocks around it, so an inner 200 inside an
// outer 600 gives 120000 and is refused although both numbers are small. A zero anywhere stops the
// walk, since nothing will be made. The parent chain ends at the document, so blocks of an
// including file are not part of the product.
int64_t EvaluateNbBlock(xml_tools::Node* block, ProcessorContents& contents, const std::string& blockName)
{
    const double count = ReadNbBlock(block, contents, blockName);
    // Nested blocks multiply: refuse the product before the first instance is made.
    double total = count;
    for (xml_tools::Node* outer = block->parent(); outer && total > 0.; outer = outer->parent())
        if (outer->type() == rapidxml::node_element && NodeName(outer) == "block")
            total *= ReadNbBlock(outer, contents, "enclosing " + blockName);
    if (total > kMaxBlockInstances)
        Throw("Too many instances of block " + blockName + " with its enclosing blocks: " + FormatGeneral(total, 17) +
                  " (limit " + FormatGeneral(kMaxBlockInstances, 17) + ")",
              __LINE__);
    // Charges this block's own count and not the product, because the inserting pass comes here
    // again for each outer instance: an outer 3 with an inner 4 costs 3 + 3 * 4 = 15 there, and 3
    // + 4 = 7 in the counting pass, which visits each body once.
    contents.mBudget.Spend(static_cast<uint64_t>(count), "block " + blockName);
    return static_cast<int64_t>(count);
}
} // namespace

// Walks one section and calls itself once per block instance, with longer name, display and engine
// prefixes. Parameters are inserted in document order, with instance 1 of a block complete before
// instance 2. An osc block with nbblock 2 around a single env block gives the prefixes osc1,
// osc1_env, osc2 and osc2_env.
void ContentLoader::ReadAndInsertParamsTags(xml_tools::Node* section, ProcessorContents& contents,
                                            ParametersParsingHelper& helper, const std::string& namePrefix,
                                            const std::string& displayNamePrefix,
                                            const std::string& engineNamePrefix, bool useUnderscore,
                                            bool noEngineNamePrefix)
{
    if (CLog::IsEnabled("description", CLog::kInfo))
        CLog::Log("description", CLog::kInfo, "ReadAndInsertParamsTags ", NodeName(section),
                  ", inBlockNodeName:", namePrefix);
    for (xml_tools::Node* child = section->first_node(); child; child = child->next_sibling())
    {
        const std::string_view name = NodeName(child);
        if (child->type() == rapidxml::node_element && name == "param")
        {
            ParamDescriptor descriptor = ReadParamTag(
                child, contents, helper.mReadingVst, namePrefix, displayNamePrefix, engineNamePrefix, useUnderscore,
                noEngineNamePrefix, helper.mProcessorName, helper.mAllowAssignableInternalParam,
                helper.mMidiAssignableByDefault);
            if (descriptor.mName == "PluginEnabled")
                CLog::Log("description", CLog::kWarning,
                          "Deprecated mandatory parameter PluginEnabled found in xml parameters file, consider "
                          "removing it.");
            // The hook sees the finished descriptor before it is moved into the table; after the
            // next line its content must not be used.
            helper.OnParameterRead(descriptor, child);
            helper.InsertDescriptor(std::move(descriptor));
        }
        else if (child->type() == rapidxml::node_element && name == "block")
        {
            const auto* nameAttr = child->first_attribute("name");
            ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
            const std::string blockName = nameAttr->value();
            const int64_t nbBlock = EvaluateNbBlock(child, contents, blockName);
            // The number of the first instance: firstblock 5 with nbblock 3 gives the numbers 5, 6
            // and 7.
            uint64_t firstBlock = 1;
            if (const auto* a = child->first_attribute("firstblock"))
                firstBlock = std::stoul(a->value(), nullptr, 10);
            // Applies to what stands inside this block. How the block's own name joins its prefix
            // is decided by useUnderscore, which comes from the level above.
            bool innerUnderscore = true;
            if (const auto* a = child->first_attribute("underscore"))
                innerUnderscore = xml_tools::ParseBool(a->value(), blockName, "underscore");
            bool innerNoEnginePrefix = false;
            if (const auto* a = child->first_attribute("block_procname_no_prefix"))
                innerNoEnginePrefix = xml_tools::ParseBool(a->value(), blockName, "block_procname_no_prefix");
            // GetBlockItemList demands exactly nbBlock items, so the lists can be indexed by
            // instance below without a further check.
            ItemList* nameList = nullptr;
            if (const auto* a = child->first_attribute("name_list"))
                nameList = GetBlockItemList(contents, a->value(), blockName, nbBlock);
            ItemList* displayNameList = nullptr;
            if (const auto* a = child->first_attribute("display_name_list"))
                displayNameList = GetBlockItemList(contents, a->value(), blockName, nbBlock);
            const auto* procAttr = child->first_attribute("block_procname");
            const std::string blockProcName = procAttr ? procAttr->value() : "";
            const auto* displayAttr = child->first_attribute("display_name");

            const std::string nameSeparator = useUnderscore ? "_" : "";
            const std::string displaySeparator = useUnderscore ? " " : "";
            for (int64_t k = 1; k <= nbBlock; ++k)
            {
                const int64_t i = k - 1;
                // A block with one instance gets no number, even if firstblock is given.
                const std::string number = nbBlock == 1 ? std::string() : std::to_string(firstBlock + i);
                std::string instanceName;
                const std::string kText = std::to_string(k);
                // An instance is named by its blockN_name attribute, then by the list, then by
                // block name and number. N counts from 1 whatever firstblock says: with firstblock
                // 5, block1_name still names the first instance.
                if (const auto* a = child->first_attribute(("block" + kText + "_name").c_str()))
                    instanceName = a->value();
                else if (nameList)
                    instanceName = nameList->mItems[static_cast<size_t>(i)];
                else
                    instanceName = blockName + number;
                const std::string newPrefix = namePrefix.empty() ? instanceName
                                                                 : namePrefix + nameSeparator + instanceName;
                std::string display;
                // The new prefix serves as reference, so an IDX_ marker can name this block or one
                // around it: "Osc IDX_osc" with the prefix osc2 becomes "Osc 2".
                if (const auto* a = child->first_attribute(("block" + kText + "_displayname").c_str()))
                    display = ReplaceBlockIndex(a->value(), newPrefix, 0);
                else if (displayNameList)
                    display = displayNameList->mItems[static_cast<size_t>(i)];
                else if (displayAttr)
                {
                    display = ReplaceBlockIndex(displayAttr->value(), newPrefix, 0);
                    // An empty display name stays empty instead of turning into a bare number.
                    if (!display.empty())
                        display += number;
                }
                else
                    display = instanceName;
                const std::string newDisplayPrefix = displayNamePrefix.empty()
                                                         ? display
                                                         : displayNamePrefix + displaySeparator + display;
                // Differs from the other two prefixes in that a block without block_procname adds
                // no name of its own. Below a prefix a1, instance 2 with the block_procname osc
                // gives a1_osc2.
                std::string newEnginePrefix = engineNamePrefix.empty() ? std::string()
                                                                       : engineNamePrefix + nameSeparator;
                if (!blockProcName.empty())
                    newEnginePrefix += blockProcName + number;
                ReadAndInsertParamsTags(child, contents, helper, newPrefix, newDisplayPrefix, newEnginePrefix,
                                        innerUnderscore, innerNoEnginePrefix);
            }
        }
        else if (child->type() == rapidxml::node_element && name == "xmlfile_parameters")
        {
            WalkIncludedFile(child, contents, helper);
        }
        else if (child->type() == rapidxml::node_element && IsSkippedDefinition(name))
        {
        }
        else
        {
            // This pass is the strict one: CountParameters passes over unknown nodes, here they
            // end the read. A node that is not an element is reported with an empty name.
            Throw("Node not enabled " + std::string(child->type() == rapidxml::node_element ? name : "") +
                      " under parent " + std::string(NodeName(section)),
                  __LINE__);
        }
    }
}

namespace
{
// Keeps the include chain and the current file path for the time an
// included file is read.
class IncludeScope
{
public:
    IncludeScope(ProcessorContents& contents, const std::string& canonicalPath)
        : mContents(contents), mSavedPath(contents.mFilePath)
    {
        // The checks come before any change. If one of them throws, the destructor does not run,
        // and nothing has been pushed that it would have to undo.
        auto& chain = contents.mIncludeChain;
        if (std::find(chain.begin(), chain.end(), canonicalPath) != chain.end())
            Throw("xml file '" + canonicalPath + "' includes itself.", __LINE__);
        // Fan-out without a cycle is bounded by the read's budget.
        contents.mBudget.EnterInclude(canonicalPath, contents.mFilePath);
        chain.push_back(canonicalPath);
        // Includes are resolved against the folder of the current file, so nested ones start from
        // the included file's folder and not from the main file's.
        contents.mFilePath = canonicalPath;
    }
    // Runs on exceptions too, so chain and path stay in step. Since the entry is popped, two
    // includes of the same file side by side are allowed; just nesting it in itself is refused.
    ~IncludeScope()
    {
        mContents.mBudget.LeaveInclude();
        mContents.mFilePath = mSavedPath;
        if (!mContents.mIncludeChain.empty())
            mContents.mIncludeChain.pop_back();
    }
    IncludeScope(const IncludeScope&) = delete;
    IncludeScope& operator=(const IncludeScope&) = delete;

private:
    ProcessorContents& mContents;
    std::string mSavedPath;
};
} // namespace

void ContentLoader::WalkIncludedFile(xml_tools::Node* includeNode, ProcessorContents& contents,
                                     ParametersParsingHelper& helper)
{
    std::string canonicalPath;
    xml_tools::XmlFileDocument* file = LoadIncludedParametersFile(includeNode, contents, canonicalPath);
    // Must exist before the file's content is read, because nested includes are resolved and
    // checked for cycles against its state.
    IncludeScope scope(contents, canonicalPath);
    xml_tools::Node* root = file->document.first_node();
    // Same order as in the main file: constants, lists and tables before the parameters that use
    // them. They go into the shared contents, and unlike CountParameters this pass does not put
    // the earlier constants back.
    ParseConstants(root->first_node(), contents);
    ReadItemLists(root, contents, false);
    ReadMappingTables(root->first_node(), contents);
    // Names start over with empty prefixes, even when the include stands inside a block.
    ReadAndInsertParamsTags(root, contents, helper, "", "", "", true, false);
}

// Returns a document owned by contents.mLoadedFiles, which stays valid until ReadContent clears
// that map. The cache is keyed by canonical path, so different spellings of one file share one
// parsed document, and the second pass does not parse it again.
xml_tools::XmlFileDocument* ContentLoader::LoadIncludedParametersFile(xml_tools::Node* includeNode,
                                                                       ProcessorContents& contents,
                                                                       std::string& canonicalPath)
{
    const auto* fileAttr = includeNode->first_attribute("filename");
    ThrowRequiredAttributeMissing(fileAttr, kFile, __LINE__, "filename");
    const std::string path = GetParentFolder(contents.mFilePath) + "/" + fileAttr->value();
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        Throw("xml file '" + path + "' not found.", __LINE__);
    // canonical() fails for a path that does not exist, hence the test above with its clearer
    // message.
    canonicalPath = std::filesystem::canonical(std::filesystem::absolute(path)).string();
    // The lookup creates an empty slot for a new path, and a null slot means "not loaded yet".
    auto& entry = contents.mLoadedFiles[canonicalPath];
    if (!entry)
    {
        std::unique_ptr<xml_tools::XmlFileDocument> document;
        if (!xml_tools::LoadXmlFile(canonicalPath, document) || !document)
            Throw("Failed to parse xml file '" + canonicalPath + "'", __LINE__);
        entry = std::move(document);
    }
    // Callers go straight to the root's children, so a document without a root must not be
    // returned.
    if (!entry->document.first_node())
        Throw("xml file '" + canonicalPath + "' has no root node.", __LINE__);
    return entry.get();
}

// Counts without creating anything: a block's body is counted once and multiplied. Three instances
// of a block with 2 parameters and an inner block of 4 with 1 parameter each give 3 * (2 + 4) =
// 18.
uint64_t ContentLoader::CountParameters(xml_tools::Node* element, ParametersParsingHelper& helper,
                                        ProcessorContents& contents)
{
    uint64_t count = 0;
    for (xml_tools::Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view name = NodeName(child);
        if (name == "block")
        {
            // A missing name is tolerated while counting; the inserting pass reports it.
            const auto* nameAttr = child->first_attribute("name");
            const int64_t nbBlock = EvaluateNbBlock(child, contents, nameAttr ? nameAttr->value() : "");
            if (nbBlock > 0)
                count += static_cast<uint64_t>(nbBlock) * CountParameters(child, helper, contents);
        }
        else if (name == "param")
            ++count;
        else if (name == "xmlfile_parameters")
        {
            std::string canonicalPath;
            xml_tools::XmlFileDocument* file = LoadIncludedParametersFile(child, contents, canonicalPath);
            IncludeScope scope(contents, canonicalPath);
            xml_tools::Node* root = file->document.first_node();
            // Its own block counts may use its own constants.
            auto savedConstants = contents.mDoubleConstants;
            auto savedStrings = contents.mStringConstants;
            ParseConstants(root->first_node(), contents);
            count += CountParameters(root, helper, contents);
            contents.mDoubleConstants = std::move(savedConstants);
            contents.mStringConstants = std::move(savedStrings);
        }
    }
    // For a block this is the count of a single instance; the multiplication happens in the
    // caller's sum.
    helper.mParamCounts[element] = count;
    return count;
}

// Finds a list by name and insists on one item per instance, so that callers can index it with the
// instance number. The list is not copied, and the caller does not own it.
ItemList* ContentLoader::GetBlockItemList(ProcessorContents& contents, const std::string& listName,
                                          const std::string& blockName, int64_t nbBlock)
{
    auto it = contents.mItemLists.find(listName);
    if (it == contents.mItemLists.end() || !it->second)
        Throw("can't find item_list " + listName + " for block " + blockName, __LINE__);
    const size_t size = it->second->mItems.size();
    if (static_cast<int64_t>(size) != nbBlock)
        Throw("item_list " + listName + " has " + std::to_string(size) + " values but block " + blockName +
                  " expects " + std::to_string(nbBlock),
              __LINE__);
    return it->second;
}

// ---------------------------------------------------------------------------
// Block index substitution and range lists

std::string ContentLoader::ReplaceBlockIndex(const std::string& text, const std::string& referenceName, int32_t offset)
{
    // Replaces each IDX_name marker with the number that follows that name in referenceName, plus
    // offset. "Level IDX_osc" with the reference osc3_env2 and the offset -1 becomes "Level 2".
    static const std::string kIdx = "IDX_";
    std::string result = text;
    size_t pos = result.find(kIdx);
    while (pos != std::string::npos)
    {
        const size_t nameStart = pos + kIdx.size();
        // A marker's name ends at an underscore, a space, the next marker or the end of the text,
        // so "IDX_oscIDX_env" holds two markers. A block name that contains an underscore cannot
        // be addressed this way.
        size_t end = result.find_first_of("_ ", nameStart);
        const size_t nextIdx = result.find(kIdx, nameStart);
        if (nextIdx != std::string::npos && (end == std::string::npos || nextIdx < end))
            end = nextIdx;
        if (end == std::string::npos)
            end = result.size();
        const std::string blockName = result.substr(nameStart, end - nameStart);
        if (blockName.empty())
            Throw("Empty block name in '" + text + "' for parameter " + referenceName, __LINE__);

        // The name must be followed by a digit or the end of the reference, which skips longer
        // words: in oscillator1_osc2 the first osc is followed by "i", so the search moves on and
        // finds 2.
        size_t found = std::string::npos;
        for (size_t from = 0;;)
        {
            const size_t p = referenceName.find(blockName, from);
            if (p == std::string::npos)
                break;
            const size_t after = p + blockName.size();
            if (after == referenceName.size() || std::isdigit(static_cast<unsigned char>(referenceName[after])))
            {
                found = after;
                break;
            }
            from = after;
        }
        if (found == std::string::npos)
            Throw("Couldn't find idx in block " + blockName + " for parameter " + referenceName, __LINE__);
        size_t digitsEnd = found;
        while (digitsEnd < referenceName.size() && std::isdigit(static_cast<unsigned char>(referenceName[digitsEnd])))
            ++digitsEnd;
        const std::string digits = referenceName.substr(found, digitsEnd - found);
        int64_t number = 0;
        // The tests run from left to right: at most 10 digits reach stoll, which fits 64 bits, and
        // the value is then limited to the 32-bit range. Empty digits occur when the reference
        // ends with the name, as for a single unnumbered block.
        if (digits.empty() || digits.size() > 10 || (number = std::stoll(digits)) > INT32_MAX)
            Throw("Bad block index for parameter " + referenceName + ": " + digits, __LINE__);
        const std::string replacement = std::to_string(number + offset);
        result.replace(pos, end - pos, replacement);
        // Goes on behind the inserted number, since the replacement can have another length than
        // the marker.
        pos = result.find(kIdx, pos + replacement.size());
    }
    return result;
}

namespace
{
std::string FormatFloat(double value)
{
    // Narrowing to float first drops the digits that repeated double additions leave behind the
    // precision of a float.
    return FormatGeneral(static_cast<float>(value));
}

std::string Fixed6(double value)
{
    return FormatFixed(value, 6);
}
} // namespace

// Expands a range into item texts with matching processor values. With a target the items are
// appended to it; without one a shared list is created, registered under a key built from the
// range, and reused later. nextValue carries the numbering from one range to the next: from 1 to 3
// with the text "Ch" and nextValue 0 gives Ch1, Ch2, Ch3 with the values 0, 1, 2, and leaves
// nextValue at 3.
ItemList* ContentLoader::GetPrecomputedFromToList(ItemList* target, xml_tools::Node* rangeNode,
                                                  const std::string& ownerName, ProcessorContents& contents,
                                                  int64_t& nextValue)
{
    const auto* fromAttr = rangeNode->first_attribute("from");
    const auto* toAttr = rangeNode->first_attribute("to");
    const auto* textAttr = rangeNode->first_attribute("text");
    const auto* nbAttr = rangeNode->first_attribute("nb");
    const auto* stepAttr = rangeNode->first_attribute("step");
    if (!fromAttr)
        Throw("Internal error in GetPrecomputedFromToList.", __LINE__);
    const auto& constants = contents.mDoubleConstants;
    const std::string text = textAttr ? textAttr->value() : "";

    std::string key;
    int64_t fromInt = 0, toInt = 0;
    double from = 0., step = 1.;
    uint64_t count = 0;
    bool integral = true;
    if (toAttr)
    {
        if (nbAttr)
            Throw(ownerName + ": 'to' and 'nb' are mutually exclusive.", __LINE__);
        if (stepAttr)
            Throw(ownerName + ": 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.", __LINE__);
        const double fromValue = ExpressionEvaluator::evaluate(fromAttr->value(), constants);
        const double toValue = ExpressionEvaluator::evaluate(toAttr->value(), constants);
        // Converting a value beyond the integer range (or NaN) is undefined.
        if (!(std::fabs(fromValue) < 1e15) || !(std::fabs(toValue) < 1e15))
            Throw(ownerName + ": 'from' or 'to' out of range in range list.", __LINE__);
        // Fractions are cut off here, so this form yields whole numbers: from 1.9 to 8 becomes 1
        // to 8 with the key "__From1_To8".
        fromInt = static_cast<int64_t>(fromValue);
        toInt = static_cast<int64_t>(toValue);
        key = "__From" + std::to_string(fromInt) + "_To" + std::to_string(toInt);
    }
    else if (nbAttr)
    {
        from = ExpressionEvaluator::evaluate(fromAttr->value(), constants);
        if (stepAttr)
            step = ExpressionEvaluator::evaluate(stepAttr->value(), constants);
        const double nb = std::trunc(ExpressionEvaluator::evaluate(nbAttr->value(), constants));
        // A negative count would become a huge unsigned one.
        if (!(nb >= 0.) || nb > 1e7)
            Throw(ownerName + ": 'nb' out of range in range list.", __LINE__);
        if (!(std::fabs(from) < 1e15) || !(std::fabs(step) < 1e15))
            Throw(ownerName + ": 'from' or 'step' out of range in range list.", __LINE__);
        count = static_cast<uint64_t>(nb);
        const float fromFloat = static_cast<float>(from);
        // Decides how both key and items are written. From 0, step 2 and nb 4 is integral and
        // gives "__From0_Step2_Nb4"; a fractional start or step switches to six decimals.
        integral = std::trunc(fromFloat) == fromFloat && std::trunc(step) == step;
        if (integral)
            key = "__From" + std::to_string(static_cast<int64_t>(fromFloat)) + "_Step" +
                  std::to_string(static_cast<int64_t>(step)) + "_Nb" + std::to_string(count);
        else
            key = "__From" + Fixed6(from) + "_Step" + Fixed6(step) + "_Nb" + std::to_string(count);
    }
    else
        Throw(ownerName + ": 'from' requires 'to' or 'nb'.", __LINE__);
    if (!text.empty())
        key += "_" + text;

    auto found = contents.mItemLists.find(key);
    if (found != contents.mItemLists.end())
    {
        ItemList* list = found->second;
        if (!target)
        {
            // The list already has its values, so numbering continues after its last one; an empty
            // list leaves nextValue alone. The value is widened to 64 bits before 1 is added, so
            // the largest stored value cannot overflow.
            if (!list->mProcessorValues.empty())
                nextValue = int64_t{list->mProcessorValues.back()} + 1;
            return list;
        }
        target->Append(*list);
        if (!target->mProcessorValues.empty())
            nextValue = int64_t{target->mProcessorValues.back()} + 1;
        return target;
    }

    // New items for a target go straight into it and are not registered, because the target may
    // hold other items as well and does not stand for this range alone.
    ItemList* list = target;
    if (!list)
    {
        list = contents.mDescriptors->AddItemList();
        contents.mItemLists[key] = list;
    }
    int64_t value = nextValue;
    // An explicit start overrides the running number, and later ranges then continue from it.
    if (const auto* first = rangeNode->first_attribute("first-processor-value"))
        value = CheckedProcessorValue(std::strtoll(first->value(), nullptr, 10), ownerName, __LINE__);
    if (toAttr)
    {
        // A range may run downwards: from 5 to 2 gives the direction -1, n = 4 and the items 5, 4,
        // 3, 2. The bounds checked earlier keep the subtraction within 64 bits.
        const int64_t direction = toInt >= fromInt ? 1 : -1;
        const uint64_t n = static_cast<uint64_t>((toInt - fromInt) * direction) + 1;
        if (n > 10000000)
            Throw(ownerName + ": range too large.", __LINE__);
        contents.mBudget.Spend(n, ownerName + ": range list");
        // Both ends belong to the range, so the test for the last value comes after the item has
        // been added; equal ends give one item.
        for (int64_t v = fromInt;; v += direction)
        {
            list->mItems.push_back(text + std::to_string(v));
            list->mProcessorValues.push_back(CheckedProcessorValue(value++, ownerName, __LINE__));
            if (v == toInt)
                break;
        }
    }
    else
    {
        contents.mBudget.Spend(count, ownerName + ": range list");
        // Starts from the value rounded to float, as the integral test did, and adds the step each
        // time: 0.5 with the step 0.25 and nb 3 gives 0.5, 0.75 and 1. An nb of 0 leaves the list
        // without new items.
        double current = static_cast<float>(from);
        for (uint64_t i = 0; i < count; ++i)
        {
            list->mItems.push_back(text + FormatFloat(integral ? std::trunc(current) : current));
            list->mProcessorValues.push_back(CheckedProcessorValue(value++, ownerName, __LINE__));
            current += step;
        }
    }
    nextValue = value;
    return list;
}

} // namespace Quarvin::WrapperLib
