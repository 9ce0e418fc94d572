/*
 * Turns one parameter element of the XML into a complete ParamDescriptor. TagReader sorts the
 * attributes into slots once, and ReadParamTag then works through numbered steps that query those
 * slots, using the constants and item lists held in ProcessorContents. The steps share one
 * descriptor, and later ones read or overwrite what earlier ones set, above all the default value,
 * storage flags and host flags, so their order is part of the meaning of an element. Bad
 * combinations throw, so a caller gets a finished descriptor or an exception, and inserting it
 * into a table is left to that caller.
 */
#include "QuarvinProcessor/ContentLoader.h"

#include "CLog.h"
#include "NumberText.h"
#include "Interfaces/FilePathIndexer.h"
#include "Interfaces/ISamplesManager.h"
#include "QuarvinProcessor/ContentLoaderDetail.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "VST3/HostDetection.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace Quarvin::WrapperLib
{

using namespace ContentLoaderDetail;

namespace
{
// The attributes a parameter element may carry; anything else is ignored.
enum Attr
{
    // The enumerators index both mSlots and kAttrNames from 0. kAttrCount has to stay last because
    // it sizes the two arrays.
    aName, aDisplayName, aTextDesc, aProcessorInstance, aProcessorParamName, aUnit, aResetable, aResetValNorm,
    aDefaultValNorm, aDefaultValNormEval, aDefaultValMapped, aDefaultItem, aMidiAssignable, aMidiPrefixName,
    aMappable, aMappingParam, aNbMapping, aMappedSlot, aMapAssignable, aIsMappingParam, aIsMappingAmountParam,
    aIsMappingAmountEnvParam, aIsMappingBaseValueParam, aIsMappingTotalValueParam, aIsMappingMinValueParam,
    aIsMappingMaxValueParam, aMappableParam, aMappingIndex, aIsMacroNameParam, aIgnoreOnLoad, aResetOnLoad,
    aNotSetModified, aSendAtEndLoading, aSingleId, aEngineListener, aCanLoseMessage, aStream, aOptimizeSave,
    aOptimizeLoad, aOptimizeSaveLoad, aHideOnMono, aDataSize, aVariableSize, aDataInitVal, aDataInitType,
    aVstUnitId, aVstNoFlag, aBypass, aAutomatable, aMidiCC, aIsMeterValue, aIsProgramChange, aSavedInState,
    aSavedInPreset, aSavedInPrefFile, aSavedInPresetIfUserChangeMacro, aTransmittedToProcessor,
    aHistoryIgnoreFromUI, aHistoryIgnoreFromProcessor, aIsFileIndexer, aIndexerMaxPathsCount,
    aIsAudioSampleObject, aIsAudioSamplePath, aRpnScaleFactor, aRealTimeMidi, aMapping, aMappingMin, aMappingMax,
    aMappingPrecision, aMappingPrecisionFinetune, aMappingFlipped, aMappingTable, aSecondName, aPartNumber,
    aHostVisible, aEngineTextIndex, kAttrCount
};

// Matched to Attr by position alone, so a new attribute needs its name at the same place in both
// lists. A name missing here would shift the later ones and leave a null pointer at the end, which
// AttributeSlots would then try to read as text.
constexpr std::array<const char*, kAttrCount> kAttrNames = {
    "name", "display_name", "text_desc", "processor_instance", "processor_paramname", "unit", "resetable",
    "resetvalnorm", "defaultvalnorm", "defaultvalnormeval", "defaultvalmapped", "default_item", "midiassignable",
    "midiprefixname", "mappable", "mapping_param", "nb_mapping", "mapped_slot", "map_assignable",
    "is_mapping_param", "is_mapping_amount_param", "is_mapping_amount_env_param", "is_mapping_basevalue_param",
    "is_mapping_totalvalue_param", "is_mapping_minvalue_param", "is_mapping_maxvalue_param", "mappable_param",
    "mapping_index", "is_macro_name_param", "ignoreonload", "resetonload", "notsetmodified", "sendatendloading",
    "singleid", "enginelistener", "can-lose-message-from-processor", "stream", "optimizesave", "optimizeload",
    "optimizesaveload", "hide-on-mono", "datasize", "variablesize", "datainitval", "datainittype", "vstunitid",
    "vstnoflag", "bypass", "automatable", "midicc", "ismetervalue", "isprogramchange", "savedinstate",
    "savedinpreset", "savedinpreffile", "savedinpresetifuserchangemacro", "transmittedtoprocessor",
    "historyignorefromUI", "historyignorefromprocessor", "is_file_indexer", "indexer_max_paths_count",
    "is_audio_sample_object", "is_audio_sample_path", "rpnscalefactor", "realtimemidi", "mapping", "mapping-min",
    "mapping-max", "mapping-precision", "mapping-precision-finetune", "mapping-flipped", "mapping-table",
    "second_name", "part_number", "host_visible", "enginetextindex"};

// Built on the first call and shared afterwards. The keys are views of string literals, so they
// stay valid for the whole run.
const std::unordered_map<std::string_view, int>& AttributeSlots()
{
    static const std::unordered_map<std::string_view, int> slots = [] {
        std::unordered_map<std::string_view, int> map;
        for (int i = 0; i < kAttrCount; ++i)
            map.emplace(kAttrNames[i], i);
        return map;
    }();
    return slots;
}

// A float holds each whole number up to 2^24 = 16777216 exactly, so this limit stays well inside
// that range.
constexpr long kMaxEngineTextIndex = 65535;

// Lenient: reads the leading digits and ignores the rest, so 12abc gives 12 and text without
// digits gives 0. The attribute must exist, so callers test Has first.
int32_t Integer(const xml_tools::Attribute* a)
{
    return static_cast<int32_t>(std::strtol(a->value(), nullptr, 10));
}

// Text without a leading number, or a number beyond int, makes std::stoi throw a standard
// exception and not a CException. Trailing text is still accepted, so 12abc gives 12.
int32_t StrictInteger(const std::string& text)
{
    return std::stoi(text, nullptr, 10);
}

// Dereferences the attribute, so the slot must be known to be filled.
float Real(const xml_tools::Attribute* a)
{
    return static_cast<float>(ReadDouble(a->value()));
}

// The reader of one element: its attributes by slot and its full name.
struct TagReader
{
    // Null marks an attribute that is absent. The pointers belong to the parsed document, which
    // must outlive the reader.
    std::array<const xml_tools::Attribute*, kAttrCount> mSlots{};
    // Empty until ReadParamTag has worked out the full name; the boolean readers and Indexed pass
    // it on with the text they parse.
    std::string mName;
    // Held by reference, so constants are looked up in the caller's contents and not in a copy.
    ProcessorContents& mContents;

    TagReader(xml_tools::Node* node, ProcessorContents& contents) : mContents(contents)
    {
        const auto& slots = AttributeSlots();
        for (const xml_tools::Attribute* a = node->first_attribute(); a; a = a->next_attribute())
        {
            auto it = slots.find(std::string_view(a->name(), a->name_size()));
            // A repeated attribute overwrites its slot, so the last occurrence counts.
            if (it != slots.end())
                mSlots[static_cast<size_t>(it->second)] = a;
        }
        // default_item is taken from its first occurrence.
        mSlots[aDefaultItem] = node->first_attribute("default_item");
    }

    const xml_tools::Attribute* operator[](int slot) const { return mSlots[static_cast<size_t>(slot)]; }
    bool Has(int slot) const { return mSlots[static_cast<size_t>(slot)] != nullptr; }
    // An absent attribute reads as empty text, so code that must tell absent from empty asks Has.
    std::string Text(int slot) const { return AttributeValue(mSlots[static_cast<size_t>(slot)]); }
    // Meant for attributes that are present: the callers below test Has before they ask for the
    // value.
    bool Bool(int slot) const { return xml_tools::ParseBool(Text(slot), mName, kAttrNames[static_cast<size_t>(slot)]); }
    // Also resolves names from mDoubleConstants. The storage and history flags and realtimemidi
    // are read this way, while the other switches go through Bool.
    bool BoolOrConstant(int slot) const
    {
        return xml_tools::GetBoolAttributeWithConstants(mSlots[static_cast<size_t>(slot)], mName,
                                                        mContents.mDoubleConstants);
    }
    // Yields a double, so each caller chooses how to narrow it: datasize truncates and checks the
    // range, automatable and nb_mapping go through a saturating cast.
    double Expression(int slot) const { return ExpressionEvaluator::evaluate(Text(slot), mContents.mDoubleConstants); }
    void Require(int slot) const
    {
        ThrowRequiredAttributeMissing(mSlots[static_cast<size_t>(slot)], kFile, __LINE__,
                                      kAttrNames[static_cast<size_t>(slot)]);
    }
    // The offset is passed on to ReplaceBlockIndex. Only singleid gives one, -1; the other callers
    // leave it at 0.
    std::string Indexed(int slot, int32_t offset = 0) const
    {
        return ContentLoader::ReplaceBlockIndex(Text(slot), mName, offset);
    }
};

// Comments and text do not count, only elements of that name that are direct children.
bool HasChild(xml_tools::Node* node, const char* name)
{
    for (xml_tools::Node* child = node->first_node(name); child; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}
} // namespace

// Returns a fresh vector, but the views point at string literals and stay valid after it is gone.
std::vector<std::string_view> ContentLoaderDetail::ParamAttributeNames()
{
    return {kAttrNames.begin(), kAttrNames.end()};
}

// isVst selects the rules: data blocks and host_visible are refused for VST parameters, exclusive
// host flags for internal ones. The three prefixes act separately on the name, the display name
// and the engine name, and useUnderscore affects the first and the last.
ParamDescriptor ContentLoader::ReadParamTag(xml_tools::Node* node, ProcessorContents& contents, bool isVst,
                                            const std::string& namePrefix, const std::string& displayNamePrefix,
                                            const std::string& engineNamePrefix, bool useUnderscore,
                                            bool noEngineNamePrefix, const std::string& defaultProcessorName,
                                            bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    TagReader tag(node, contents);
    ParamDescriptor d;

    // 1. Names.
    tag.Require(aName);
    // The attribute has to exist but may be empty; with a prefix given, the full name is then the
    // prefix alone.
    const std::string rawName = tag.Text(aName);
    std::string fullName = rawName;
    // With prefix Osc1 and name Pitch the result is Osc1_Pitch when useUnderscore is set, and
    // Osc1Pitch otherwise.
    if (!namePrefix.empty())
        fullName = rawName.empty() ? namePrefix : namePrefix + (useUnderscore ? "_" : "") + rawName;
    // Set before any value is parsed, so messages from the readers below carry the full name.
    tag.mName = fullName;
    d.mName = fullName;
    // The fallback is the name without its prefix, because displayNamePrefix is added separately,
    // joined by a space: Osc 1 and Pitch give Osc 1 Pitch.
    std::string display = tag.Has(aDisplayName) ? tag.Indexed(aDisplayName) : rawName;
    if (!displayNamePrefix.empty())
        display = display.empty() ? displayNamePrefix : displayNamePrefix + " " + display;
    d.mDisplayName = display;
    if (tag.Has(aTextDesc))
        d.mTextDescription = tag.Text(aTextDesc);

    // 2. Processor.
    std::string instance;
    if (tag.Has(aProcessorInstance))
        instance = tag.Text(aProcessorInstance);
    else
    {
        // The attribute is known to be absent here, so the call serves to raise the usual
        // missing-attribute error when there is no default to fall back on.
        if (defaultProcessorName.empty())
            tag.Require(aProcessorInstance);
        instance = defaultProcessorName;
    }
    {
        const ProcessorDescriptors* processors = ProcessorDescriptors::GetInstance();
        const ProcessorDescriptor& processor = processors->FindByInstanceName(instance);
        // An attribute that is present but empty also ends here. It skips the log entry, which
        // would have no name to show, and throws all the same.
        if (processor.mProcessorId < 0)
        {
            if (!instance.empty())
                ProcessorDescriptors::LogProcessorNotFound(instance);
            Throw("Processor name not defined " + instance, __LINE__);
        }
        d.mProcessorId = static_cast<uint32_t>(processor.mProcessorId);
    }

    // 3. Engine name and transmission.
    if (tag.Has(aTransmittedToProcessor) && !tag.Bool(aTransmittedToProcessor))
        d.mTransmittedToProcessor = false;
    else
    {
        // Leaving the attribute out means the same as writing SAME_AS_VST_NAME: the engine name is
        // the full name, prefix included.
        const std::string engineName = tag.Has(aProcessorParamName) ? tag.Text(aProcessorParamName)
                                                                    : std::string("SAME_AS_VST_NAME");
        // For a name written out, engineNamePrefix comes first, then namePrefix unless
        // noEngineNamePrefix forbids it, then the name as it stands. Prefix osc and name pitch
        // give osc_pitch with underscores, and an empty name gives the prefix alone.
        const std::string separator = useUnderscore ? "_" : "";
        if (engineName == "SAME_AS_VST_NAME")
            d.mProcessorParamName = fullName;
        else if (engineName == "DONT_TRANSMIT_TO_ENGINE")
        {
            CLog::Log("description", CLog::kWarning,
                      "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param ",
                      fullName);
            // The old keyword still works, so elements that use it pass the later checks that
            // demand an untransmitted parameter.
            d.mTransmittedToProcessor = false;
            d.mProcessorParamName = engineName;
        }
        else if (!engineNamePrefix.empty())
            d.mProcessorParamName = engineName.empty() ? engineNamePrefix : engineNamePrefix + separator + engineName;
        else if (!noEngineNamePrefix && !namePrefix.empty())
            d.mProcessorParamName = engineName.empty() ? namePrefix : namePrefix + separator + engineName;
        else
            d.mProcessorParamName = engineName;
    }

    // 4. Children.
    const bool hasItem = HasChild(node, "item");
    const bool hasItemList = HasChild(node, "item_list");

    // 5. Data parameters.
    const std::string initType = tag.Has(aDataInitType) ? tag.Text(aDataInitType) : std::string("float");
    // The branches below are tried in order: string data, sized data, then lists. An element with
    // datasize is therefore a data parameter even if it has item children, and those are not read.
    bool listParameter = false;
    if (initType == "string")
    {
        if (isVst)
            Throw("Param Data not allowed in vst params " + fullName, __LINE__);
        const std::string text = tag.Text(aDataInitVal);
        // The size is that of the text, without a terminating zero, and datasize is not consulted:
        // abc gives 3 bytes.
        d.mDefaultValue.SetData(text.data(), text.size());
    }
    else if (tag.Has(aDataSize))
    {
        if (isVst)
            Throw("Param Data not allowed in vst params " + fullName, __LINE__);
        // A fraction is dropped, so 16.9 gives 16. The test below is written as a negated
        // comparison so that a NaN from the expression is refused as well, before the cast to
        // size_t.
        const double sizeValue = std::trunc(tag.Expression(aDataSize));
        // A negative size (or one beyond any real data block) is refused.
        if (!(sizeValue >= 0.) || sizeValue > 64. * 1024 * 1024)
            Throw(fullName + ": datasize out of range.", __LINE__);
        const auto size = static_cast<size_t>(sizeValue);
        if (tag.Has(aVariableSize) && tag.Bool(aVariableSize))
        {
            // Transmission was settled in step 3, which is why this check can be made here.
            if (d.mTransmittedToProcessor)
                Throw(fullName + ": variablesize param MUST have transmittedtoprocessor=\"0\"", __LINE__);
            d.SetFlag(kVariableSize, true);
        }
        // Starts as zeros and stays so without datainitval, or with an init type other than byte
        // and float.
        std::vector<uint8_t> block(size, 0);
        if (tag.Has(aDataInitVal))
        {
            if (initType == "byte")
            {
                const int32_t v = Integer(tag[aDataInitVal]);
                // memset would keep only the low byte, so 256 would silently become 0 without this
                // check.
                if (v < 0 || v > 255)
                    Throw(fullName + ": byte datainitval must be between 0 and 255.", __LINE__);
                std::memset(block.data(), v, size);
            }
            else if (initType == "float")
            {
                // The block is filled with whole floats: 16 bytes hold 4 copies, while 18 would
                // leave 2 bytes over.
                if (size % 4 != 0)
                    Throw(fullName + ": When using datainitval, the datasize should be a multiple of " + "4",
                          __LINE__);
                const float v = Real(tag[aDataInitVal]);
                // Copied bytewise because a byte vector is not an array of floats and should not
                // be written through a float pointer.
                for (size_t i = 0; i < size / 4; ++i)
                    std::memcpy(block.data() + i * 4, &v, 4);
            }
        }
        d.mDefaultValue.SetData(block.data(), block.size());
    }
    else if (hasItem || hasItemList)
        listParameter = true;

    // 6. List parameters.
    if (listParameter)
    {
        d.mIsList = true;
        // The first pass only classifies the children, so a mixture is refused before a list is
        // looked up. An item_list without a version counts as plain, as does any other element.
        bool versioned = false, plain = false;
        for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            if (NodeName(child) == "item_list" && child->first_attribute("version"))
                versioned = true;
            else
                plain = true;
        }
        if (versioned && plain)
            Throw(fullName + ": can't have versionned item_list and normal items in the same param.", __LINE__);
        if (versioned)
        {
            // With no plain child left, each element here is an item_list that has a version, so
            // its tag name needs no further test.
            for (xml_tools::Node* child = node->first_node(); child; child = child->next_sibling())
            {
                if (child->type() != rapidxml::node_element)
                    continue;
                const auto* nameAttr = child->first_attribute("name");
                ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
                const std::string listName = AttributeValue(nameAttr);
                // find is used so that an unknown list name leads to the error and does not add an
                // empty entry to the map.
                auto it = contents.mItemLists.find(listName);
                if (it == contents.mItemLists.end())
                    Throw("Item List " + listName + " not existing", __LINE__);
                const auto* versionAttr = child->first_attribute("version");
                ThrowRequiredAttributeMissing(versionAttr, kFile, __LINE__, "version");
                // Constants are replaced before parsing, so a version can be given by a named
                // constant.
                const InstrumentVersion version = InstrumentVersion::FromString(
                    ReplaceConstants(AttributeValue(versionAttr), contents.mStringConstants));
                // Equal versions are accepted; only a step back is refused. Comparing with the
                // last entry is enough because the earlier ones are already in order.
                if (!d.mVersionedMappings.empty() && version < d.mVersionedMappings.back().mVersion)
                    Throw("Versionned item lists must be ordered by version number", __LINE__);
                VersionedMapping entry;
                entry.mVersion = version;
                entry.mItemList = it->second;
                d.mVersionedMappings.push_back(std::move(entry));
            }
            // The newest list is the current one. The vector cannot be empty, since versioned
            // means that at least one child was found.
            d.mItemList = d.mVersionedMappings.back().mItemList;
        }
        else
            d.mItemList = ReadUnversionnedItemList(node, contents, fullName, d.mTransmittedToProcessor);

        // For versioned lists this is the size of the newest one, so default_item refers to that
        // list.
        const size_t count = d.mItemList ? d.mItemList->mItems.size() : 0;
        if (tag.Has(aDefaultItem) && count > 0)
        {
            const int32_t v = Integer(tag[aDefaultItem]);
            if (v < 0 || static_cast<size_t>(v) >= count)
                Throw(fullName + ": default_item " + std::to_string(v) + " invalid. Parameter has " +
                          std::to_string(count) + " discrete values.",
                      __LINE__);
            // Turns the index into a normalized position: item 2 of 5 gives 2 / 4 = 0.5. A single
            // item is handled apart, as count - 1 would divide by zero.
            const float value = count == 1 ? 0.f : static_cast<float>(v) / static_cast<float>(count - 1);
            d.mDefaultValue = value;
            d.mResetValueNorm = value;
        }
        else
            d.mDefaultValue = 0.f;
    }

    // 7. singleid.
    if (tag.Has(aSingleId))
        d.mSingleId = StrictInteger(tag.Indexed(aSingleId, -1));

    // 8. MIDI assignment.
    if (isVst || allowAssignableInternalParam)
        d.SetFlag(kMidiAssignable, tag.Has(aMidiAssignable) ? tag.Bool(aMidiAssignable) : midiAssignableByDefault);
    else
    {
        // The presence of the attribute is the error here, whatever its value, so even an explicit
        // off is refused.
        if (tag.Has(aMidiAssignable))
            Throw("An internal parameter cannot be midiassignable : " + fullName, __LINE__);
        d.SetFlag(kMidiAssignable, false);
    }
    if (tag.Has(aMidiPrefixName))
        d.mMidiPrefixName = tag.Text(aMidiPrefixName);
    if (tag.Has(aSecondName))
        d.mSecondName = tag.Text(aSecondName);
    if (tag.Has(aPartNumber))
    {
        const long part = std::strtol(tag[aPartNumber]->value(), nullptr, 10);
        // The upper bound follows kNbProcessorSlots, so the accepted numbers are those of existing
        // slots, counted from 0.
        if (part < 0 || part >= static_cast<long>(kNbProcessorSlots))
            Throw("part_number must be 0, 1 or 2 : " + fullName, __LINE__);
        d.mPartNumber = static_cast<int32_t>(part);
    }
    if (tag.Has(aEngineTextIndex))
    {
        // Sent to the engine as a float: kept where a float holds it exactly.
        char* end = nullptr;
        const long index = std::strtol(tag[aEngineTextIndex]->value(), &end, 10);
        // The first test catches text without digits, the second trailing characters such as 12x.
        // A number too large for long comes back clamped to its limit and then fails the range
        // test.
        if (end == tag[aEngineTextIndex]->value() || *end != '\0' || index < -1 || index > kMaxEngineTextIndex)
            Throw("enginetextindex must be -1 or a whole number from 0 to 65535 : " + fullName, __LINE__);
        d.mEngineTextIndex = static_cast<int32_t>(index);
    }

    // 9. Macro targets.
    if (tag.Has(aMappable))
    {
        if (tag.Bool(aMappable))
            d.mMappingFlags |= kMappable;
        // Needed as soon as mappable is present, even when it is switched off.
        tag.Require(aMappingParam);
        d.mMappingParamName = tag.Indexed(aMappingParam);
        if (tag.Has(aNbMapping))
            d.mNbMapping = static_cast<uint32_t>(SaturatingCast<int64_t>(tag.Expression(aNbMapping)));
        if (tag.Has(aMappedSlot))
            d.mMappedSlot = StrictInteger(tag.Indexed(aMappedSlot));
        // Assignable unless the attribute says otherwise, so leaving it out has the same effect as
        // switching it on.
        if (!tag.Has(aMapAssignable) || tag.Bool(aMapAssignable))
            d.mMappingFlags |= kMapAssignable;
    }

    // 10. Mapping roles.
    if (tag.Has(aIsMappingParam))
    {
        if (tag.Bool(aIsMappingParam))
        {
            d.mMappingFlags |= kMappingParam;
            // Only a starting value: step 18 runs later, so savedinstate, savedinpreset or
            // notsetmodified can still change it.
            d.SetFlag(kSavedInState, true);
            d.SetFlag(kSavedInPreset, true);
            // Replaces the default from step 5 with a 4-byte integer -1, which also makes this a
            // data parameter.
            const int32_t none = -1;
            d.mDefaultValue.SetData(&none, sizeof(none));
        }
        tag.Require(aMappableParam);
        d.mMappableParamName = tag.Indexed(aMappableParam);
    }
    // Read after is_mapping_param, because the conflict test in the loop relies on kMappingParam
    // having been set by then.
    static constexpr std::array<std::pair<int, uint64_t>, 6> kRoles = {{
        {aIsMappingAmountParam, kMappingAmountParam},
        {aIsMappingAmountEnvParam, kMappingAmountEnvParam},
        {aIsMappingBaseValueParam, kMappingBaseValueParam},
        {aIsMappingTotalValueParam, kMappingTotalValueParam},
        {aIsMappingMinValueParam, kMappingMinValueParam},
        {aIsMappingMaxValueParam, kMappingMaxValueParam},
    }};
    for (const auto& [slot, bit] : kRoles)
    {
        if (!tag.Has(slot))
            continue;
        const bool on = tag.Bool(slot);
        // Each role changes its own bit only, so the other roles and the bits from step 9 survive.
        d.mMappingFlags = on ? (d.mMappingFlags | bit) : (d.mMappingFlags & ~bit);
        if (on && (d.mMappingFlags & kMappingParam))
            Throw("Param " + fullName + " can't have " + "is_mapping_param" + " and " +
                      kAttrNames[static_cast<size_t>(slot)] + " at the same time.",
                  __LINE__);
        // The target and the index are required even for a role that is switched off.
        tag.Require(aMappableParam);
        d.mMappableParamName = tag.Indexed(aMappableParam);
        tag.Require(aMappingIndex);
        // The block index is put into the text first and the result is evaluated afterwards, so an
        // index can be an expression containing the block number. Values outside int32_t are
        // clamped to its limits.
        d.mMappingIndex = SaturatingCast<int32_t>(
            ExpressionEvaluator::evaluate(tag.Indexed(aMappingIndex), contents.mDoubleConstants));
    }

    // 11. Macro names.
    if (tag.Has(aIsMacroNameParam))
    {
        const bool on = tag.Bool(aIsMacroNameParam);
        // Of the roles in step 10, only the mapping parameter and the amount clash with a macro
        // name.
        if (on && (d.mMappingFlags & (kMappingParam | kMappingAmountParam)))
            Throw("Param " + fullName + " can't have " + "is_macro_name_param" + " and " + "is_mapping_param" +
                      " or " + "is_mapping_amount_param" + " at the same time.",
                  __LINE__);
        d.mMappingFlags = on ? (d.mMappingFlags | kMacroNameParam) : (d.mMappingFlags & ~kMacroNameParam);
        // Applies whenever the attribute is present, even if off. It depends on step 5 having
        // replaced the float default with a data block.
        if (d.mDefaultValue.IsFloat())
            Throw(std::string("Parameter with ") + "is_macro_name_param" + " must be a data parameter. " +
                      "(requires attribute " + "datasize" + ")",
                  __LINE__);
    }

    // 12. VST unit.
    if (tag.Has(aVstUnitId))
        d.mVstUnitId = Integer(tag[aVstUnitId]);

    // 13. Mapping.
    MappingAttributes mappingAttributes{tag[aMapping],           tag[aMappingMin],     tag[aMappingMax],
                                        tag[aMappingPrecision],  tag[aMappingPrecisionFinetune],
                                        tag[aMappingFlipped],    tag[aMappingTable]};
    auto mapping = BuildMappingFromAttributes(std::string(NodeName(node)), mappingAttributes, fullName, contents);
    if (mapping)
    {
        // Attributes and child elements are two ways to give the mapping, and using both is
        // refused so that neither silently wins.
        if (HasChild(node, "mapping"))
            Throw(fullName + ": can't have <mapping> child node if the param already has mapping attributes",
                  __LINE__);
        d.mMapping = *mapping;
    }
    else if (HasChild(node, "mapping"))
    {
        // The entries share mVersionedMappings with the versioned item lists, but the two do not
        // mix: a mapping element beside versioned lists counts as plain in step 6 and throws
        // there.
        for (xml_tools::Node* child = node->first_node("mapping"); child; child = child->next_sibling("mapping"))
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const auto* versionAttr = child->first_attribute("version");
            ThrowRequiredAttributeMissing(versionAttr, kFile, __LINE__, "version", fullName);
            const InstrumentVersion version = InstrumentVersion::FromString(
                ReplaceConstants(AttributeValue(versionAttr), contents.mStringConstants));
            auto childMapping = ReadMappingAttributes(child, fullName, contents);
            if (!childMapping)
                Throw(fullName + ": missing mapping info in <mapping> child node.", __LINE__);
            if (!d.mVersionedMappings.empty() && version < d.mVersionedMappings.back().mVersion)
                Throw("Versionned mappings must be ordered by version number", __LINE__);
            VersionedMapping entry;
            entry.mVersion = version;
            entry.mMapping = *childMapping;
            d.mVersionedMappings.push_back(std::move(entry));
        }
        // The newest mapping is the current one, and step 14 uses it for defaultvalmapped.
        // HasChild has already confirmed at least one element, so the vector is not empty.
        d.mMapping = d.mVersionedMappings.back().mMapping;
    }

    // 14. Default value.
    const bool hasNorm = tag.Has(aDefaultValNorm), hasEval = tag.Has(aDefaultValNormEval),
               hasMapped = tag.Has(aDefaultValMapped);
    if (hasNorm && hasEval)
        Throw("Param " + fullName + ": can't have both defaultvalnorm and defaultvalnormeval.", __LINE__);
    if ((hasNorm || hasEval) && hasMapped)
        Throw("Param " + fullName + ": can't have both defaultvalnorm and defaultvalmapped.", __LINE__);
    // A default given here replaces the one from default_item in step 6.
    if (hasNorm || hasEval || hasMapped)
    {
        float value = 0.f;
        if (hasNorm)
            value = Real(tag[aDefaultValNorm]);
        else if (hasEval)
            value = static_cast<float>(tag.Expression(aDefaultValNormEval));
        else
            value = d.mMapping.ValueToPosition(Real(tag[aDefaultValMapped]));
        d.mDefaultValue = value;
        d.mResetValueNorm = value;
    }

    // 15. Reset.
    if (tag.Has(aResetable))
        d.mResetable = tag.Bool(aResetable);
    // Comes after the default, which has just been copied to the reset value, so an explicit
    // resetvalnorm wins over that copy.
    if (tag.Has(aResetValNorm))
        d.mResetValueNorm = Real(tag[aResetValNorm]);

    // 16. Host flags.
    int exclusive = tag.Has(aVstNoFlag) + tag.Has(aBypass) + tag.Has(aMidiCC) + tag.Has(aIsMeterValue) +
                    tag.Has(aIsProgramChange);
    // automatable joins the count only when it evaluates to 1; the other five count by presence,
    // so isprogramchange set to 0 still counts. bypass together with midicc gives 2 and throws.
    int64_t automatable = 0;
    if (tag.Has(aAutomatable))
    {
        automatable = SaturatingCast<int64_t>(tag.Expression(aAutomatable));
        if (automatable == 1)
            ++exclusive;
    }
    if (exclusive >= 2)
        Throw(std::string("Attributes ") + "vstnoflag" + ", " + "bypass" + ", " + "automatable" + ", " + "midicc" +
                  ", and " + "isprogramchange" + " are exclusive.",
              __LINE__);
    // Internal parameters must not carry any of the counted attributes. The flags are cleared here
    // because the descriptor may start with host flags of its own.
    if (!isVst)
    {
        if (exclusive == 1)
            Throw("Internal parameter " + fullName + " can't have vst flags.", __LINE__);
        d.mVstFlags = 0;
    }
    if (tag.Has(aHostVisible) && tag.Bool(aHostVisible))
    {
        if (isVst)
            Throw("Parameter " + fullName + ": host_visible is for internal parameters", __LINE__);
        d.mHostVisible = true;
    }
    if (tag.Has(aVstNoFlag))
    {
        if (tag.Text(aVstNoFlag) != "1")
            Throw("Useless parameters vstnoflag", __LINE__);
        d.mVstFlags = 0;
    }
    if (tag.Has(aBypass))
    {
        if (tag.Text(aBypass) != "1")
            Throw("Useless parameters bypass", __LINE__);
        // Assigned as a whole, like most of the host flags below, so whatever the descriptor held
        // before is dropped.
        d.mVstFlags = kVstCanAutomate | kVstIsBypass;
    }
    // Only 0 changes the flags. On one host type the automation bit is removed and the rest kept,
    // while elsewhere the parameter becomes read-only.
    if (tag.Has(aAutomatable))
    {
        if (automatable != 0)
            CLog::Log("description", CLog::kNotice, "Useless parameters CanAutomate for param ", fullName);
        else if (GetHostApplicationType() == 38)
            d.mVstFlags &= ~kVstCanAutomate;
        else
            d.mVstFlags = kVstIsReadOnly;
    }
    if (tag.Has(aMidiCC))
    {
        if (tag.Text(aMidiCC) == "0")
            Throw("Useless parameters IsMidiCCHelper", __LINE__);
        d.mVstFlags = kVstIsHidden;
    }
    if (tag.Has(aIsMeterValue))
    {
        if (tag.Text(aIsMeterValue) == "0")
            Throw("Useless parameters metervalue", __LINE__);
        d.mVstFlags = 34; // read-only meter
        // A meter is output, so it is left out of state and presets. Step 18 runs later, and
        // explicit storage attributes there can still change this.
        d.SetFlag(kSavedInState, false);
        d.SetFlag(kSavedInPreset, false);
        d.SetFlag(kNotSetModified, true);
    }
    if (tag.Has(aIsProgramChange) && tag.Bool(aIsProgramChange))
        d.mVstFlags = kVstIsProgramChange;

    // 17. Unit.
    if (tag.Has(aUnit))
    {
        const std::string unit = tag.Text(aUnit);
        d.mUnit = unit == "noUnit" ? std::string() : unit;
    }

    // 18. Storage and history flags.
    if (tag.Has(aSavedInPrefFile))
    {
        if (tag.BoolOrConstant(aSavedInPrefFile))
        {
            // Storage in the preference file starts out exclusive: state and preset are cleared
            // first, and the attributes handled further down can add them back.
            d.mFlags &= ~(kSavedInState | kSavedInPreset | kSavedInPrefFile | kNotSetModified);
            d.mFlags |= kSavedInPrefFile | kNotSetModified;
        }
        else
            d.SetFlag(kSavedInPrefFile, false);
    }
    if (tag.Has(aNotSetModified))
    {
        if (tag.BoolOrConstant(aNotSetModified))
        {
            d.mFlags &= ~(kSavedInState | kSavedInPreset | kNotSetModified);
            d.mFlags |= kNotSetModified;
        }
        else
            d.SetFlag(kNotSetModified, false);
    }
    // Applied after the two groups above, so an explicit flag wins. With savedinpreffile and
    // savedinstate both on, the first clears kSavedInState and this loop sets it again, leaving
    // the value in both places.
    static constexpr std::array<std::pair<int, uint64_t>, 5> kStorage = {{
        {aSavedInState, kSavedInState},
        {aSavedInPreset, kSavedInPreset},
        {aSavedInPresetIfUserChangeMacro, kSavedInPresetIfUserChangeMacro},
        {aHistoryIgnoreFromUI, kHistoryIgnoreFromUI},
        {aHistoryIgnoreFromProcessor, kHistoryIgnoreFromProcessor},
    }};
    for (const auto& [slot, bit] : kStorage)
        if (tag.Has(slot))
            d.SetFlag(bit, tag.BoolOrConstant(slot));
    // Must be settled before step 19, which tests this flag.
    if (tag.Has(aIgnoreOnLoad))
        d.SetFlag(kIgnoreOnLoad, tag.Bool(aIgnoreOnLoad));
    if (tag.Has(aResetOnLoad))
        d.SetFlag(kResetOnLoad, tag.Bool(aResetOnLoad));
    if (tag.Has(aEngineListener))
        d.mEngineListener = tag.Bool(aEngineListener);
    if (tag.Has(aCanLoseMessage))
        d.mCanLoseMessageFromProcessor = tag.Bool(aCanLoseMessage);

    // 19. Load and save optimisation.
    const std::string ignoreAndLoad = fullName + ": Can't have " + "optimizeload" + " and " + "ignoreonload" +
                                      " on a parameter.";
    if (tag.Has(aOptimizeSaveLoad))
    {
        // The combined attribute replaces the two single ones, so their presence beside it is
        // refused even when the values agree.
        if (tag.Has(aOptimizeSave) || tag.Has(aOptimizeLoad))
            Throw(fullName + ": Can't have " + (tag.Has(aOptimizeSave) ? "optimizesave" : "optimizeload") + " if " +
                      "optimizesaveload" + " is present.",
                  __LINE__);
        if (d.HasFlag(kIgnoreOnLoad))
            Throw(ignoreAndLoad, __LINE__);
        const bool on = tag.Bool(aOptimizeSaveLoad);
        d.SetFlag(kOptimizeSave, on);
        d.SetFlag(kOptimizeLoad, on);
    }
    else
    {
        if (tag.Has(aOptimizeSave))
            d.SetFlag(kOptimizeSave, tag.Bool(aOptimizeSave));
        if (tag.Has(aOptimizeLoad))
        {
            // The flag is tested and not the attribute, so ignoreonload set to 0 may stand beside
            // optimizeload. With the flag on, optimizeload throws even when it is 0.
            if (d.HasFlag(kIgnoreOnLoad))
                Throw(ignoreAndLoad, __LINE__);
            d.SetFlag(kOptimizeLoad, tag.Bool(aOptimizeLoad));
        }
    }

    // 20. Streams.
    if (tag.Has(aStream))
    {
        d.mIsStream = true;
        // A stream without a readable number throws, whereas Integer would have quietly made it
        // stream 0.
        d.mStreamId = StrictInteger(tag.Text(aStream));
    }
    if (tag.Has(aHideOnMono))
        d.SetFlag(kHideOnMono, tag.Bool(aHideOnMono));

    // 21. Samples and paths.
    if (tag.Has(aIsFileIndexer) && tag.Bool(aIsFileIndexer))
    {
        // 16 is the fallback for a missing count and for one below 1, which includes text that is
        // not a number.
        int32_t capacity = tag.Has(aIndexerMaxPathsCount) ? Integer(tag[aIndexerMaxPathsCount]) : 16;
        if (capacity < 1)
            capacity = 16;
        // Bounded: the value becomes the default data of every preset.
        if (capacity > 4096)
            Throw(fullName + ": indexer_max_paths_count out of range.", __LINE__);
        d.SetFlag(kFileIndexer, true);
        d.SetFlag(kVariableSize, true);
        // A variable-size block cannot be transmitted, the same rule step 5 applies to
        // variablesize.
        if (d.mTransmittedToProcessor)
            Throw(fullName + ": file indexer param MUST have transmittedtoprocessor=\"0\"", __LINE__);
        FilePathIndexer indexer(-1, -1, capacity);
        // The default is a serialized empty indexer, so the data has the right layout from the
        // start. It replaces any default from the steps above.
        const std::string bytes = indexer.Serialize();
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (tag.Has(aIsAudioSampleObject) && tag.Bool(aIsAudioSampleObject))
    {
        // The three kinds form one chain, so an element marked as several of them is treated as
        // the first that is on.
        d.SetFlag(kAudioSampleObject, true);
        d.SetFlag(kVariableSize, true);
        if (d.mTransmittedToProcessor)
            Throw(fullName + ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"",
                  __LINE__);
        // Serialized from an object without a path, for the same reason as the indexer above.
        const std::string bytes = JuceQuarvinLib::ISamplesManager::AudioSample(std::string(), -1, -1).Serialize();
        d.mDefaultValue.SetData(bytes.data(), bytes.size());
    }
    else if (tag.Has(aIsAudioSamplePath) && tag.Bool(aIsAudioSamplePath))
    {
        d.SetFlag(kAudioSamplePath, true);
        d.mDefaultValue.SetData(nullptr, 260);
    }

    // 22. MIDI details.
    if (tag.Has(aRpnScaleFactor))
    {
        const float factor = Real(tag[aRpnScaleFactor]);
        // Zero is ignored and the descriptor keeps its own factor, since scaling by zero would
        // erase the incoming value.
        if (factor != 0.f)
            d.mRpnScaleFactor = factor;
    }
    if (tag.Has(aRealTimeMidi))
        d.SetFlag(kRealTimeMidi, tag.BoolOrConstant(aRealTimeMidi));
    return d;
}

} // namespace Quarvin::WrapperLib
