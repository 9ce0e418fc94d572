/*
 * Keeps two lists of MIDI assignment configurations, one for the user and one for controllers, and
 * reads and writes them as XML. User edits go to a working copy of the current configuration; they
 * reach the user list when that copy is committed, which saving does. Changes to controller rules
 * are turned into a snapshot built from the working copy and the selected controller
 * configuration, and GetAssignedParam answers from that snapshot instead of the lists. RPN and
 * NRPN rules stay out of the snapshot and are looked up in the configurations themselves. A
 * separate table of atomics remembers, per controller and channel, how far a takeover has got, and
 * it is reset when the assignments behind it change.
 */
#include "Midi/MidiConfigManager.h"

#include "CException.h"
#include "CLog.h"
#include "LogAssert.h"
#include "NumberText.h"
#include "SharedXmlFile.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Config = MidiAssignmentConfig;

// Length in bytes up to which an import keeps appending "_1" to a taken name, and the length its
// base is cut to once numbering starts.
constexpr size_t kImportNameLimit = 99;

// The view points into the parsed document and must not outlive it. A missing attribute and one
// with empty text look the same here, so callers that care test the pointer first.
std::string_view Value(const rapidxml::xml_attribute<char>* attribute)
{
    return attribute == nullptr ? std::string_view() : std::string_view(attribute->value(), attribute->value_size());
}

const rapidxml::xml_attribute<char>* Attr(const Node* node, const char* name)
{
    return node->first_attribute(name);
}


// These names get special handling: loading a user file does not overwrite them once listed, and
// editing under one of them moves the working copy to a new user name.
bool IsBuiltInName(const std::string& name)
{
    return name == MidiConfigManager::kDefaultName || name == MidiConfigManager::kEmptyName;
}

const char* kReaderMethod = " [ GetMidiConfigsFromXmlDocument ] ";

} // namespace

// ---------------------------------------------------------------------------
// Construction

MidiConfigManager::MidiConfigManager() : mAssignments(std::unique_ptr<AssignmentSnapshot>(new AssignmentSnapshot))
{
    ResetTakeoverStates();
}

MidiConfigManager::~MidiConfigManager() = default;

// ---------------------------------------------------------------------------
// Lists

int32_t MidiConfigManager::FindMIDIConfig(const std::string& name, const MidiConfigList& list)
{
    // Exact, case-sensitive comparison; with duplicates the first entry wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].GetName() == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool MidiConfigManager::ContainsMIDIConfig(const std::string& name, const MidiConfigList& list)
{
    return FindMIDIConfig(name, list) != -1;
}

void MidiConfigManager::StoreMIDIConfigInList(const std::string& name, const MidiAssignmentConfig& config,
                                              MidiConfigList& list)
{
    // Copied first, so config may itself be an element of list. The flag is cleared because a
    // listed entry counts as stored. The search goes by name while the copy keeps its own name, so
    // the two must agree or later searches will miss the entry.
    MidiAssignmentConfig copy = config;
    copy.mModified = false;
    const int32_t i = FindMIDIConfig(name, list);
    if (i != -1)
        list[static_cast<size_t>(i)] = std::move(copy);
    else
        list.push_back(std::move(copy));
}

// The reference points into the list, or to mEmptyConfig when the name is unknown. Adding to or
// erasing from the list can invalidate it, so copy what has to last.
const MidiAssignmentConfig& MidiConfigManager::GetMIDIConfigInList(const std::string& name,
                                                                   const MidiConfigList& list) const
{
    const int32_t i = FindMIDIConfig(name, list);
    return i == -1 ? mEmptyConfig : list[static_cast<size_t>(i)];
}

void MidiConfigManager::AddMIDIConfig(const std::string& name, const MidiAssignmentConfig& config,
                                      bool controllerList)
{
    StoreMIDIConfigInList(name, config, controllerList ? mControllerConfigs : mUserConfigs);
    // BuildSnapshot takes the selected controller configuration straight from the list, so
    // replacing that entry has to be published. A user entry takes effect when it is loaded into
    // the working copy.
    PublishAssignments();
}

bool MidiConfigManager::HasMIDIConfig(const std::string& name) const
{
    return ContainsMIDIConfig(name, mUserConfigs);
}

const MidiAssignmentConfig& MidiConfigManager::GetMIDIConfig(const std::string& name) const
{
    return GetMIDIConfigInList(name, mUserConfigs);
}

std::vector<std::string> MidiConfigManager::GetMIDIConfigNames() const
{
    std::vector<std::string> names;
    for (const auto& config : mUserConfigs)
        names.push_back(config.GetName());
    return names;
}

bool MidiConfigManager::HasControllerMIDIConfig(const std::string& name) const
{
    return ContainsMIDIConfig(name, mControllerConfigs);
}

void MidiConfigManager::DeleteMIDIConfig(const std::string& name)
{
    const int32_t i = FindMIDIConfig(name, mUserConfigs);
    if (i == -1)
        return;
    mUserConfigs.erase(mUserConfigs.begin() + i);
    // The working copy still holds the deleted rules at this point. Switching to kEmptyName
    // replaces it, provided that name is listed.
    if (name == mCurrentName)
        SetCurrentMIDIConfig(kEmptyName);
}

// ---------------------------------------------------------------------------
// Current configurations

const MidiAssignmentConfig& MidiConfigManager::GetCurrentMIDIConfig(bool controllerConfig) const
{
    // The working copy is returned rather than the list entry, so callers see edits that are not
    // committed yet.
    if (!controllerConfig)
        return mWorkingCopy;
    return GetMIDIConfigInList(mCurrentControllerName, mControllerConfigs);
}

void MidiConfigManager::SetCurrentMIDIConfig(const std::string& name)
{
    // Compared before mCurrentName changes. Takeover positions describe parameters of the old
    // configuration and mean nothing under the new one.
    if (name != mCurrentName)
        ResetTakeoverStates();
    const int32_t i = FindMIDIConfig(name, mUserConfigs);
    mCurrentName = CutUtf8(name, Config::kMaxNameBytes);
    // A listed configuration overwrites the working copy, uncommitted edits included. Selecting
    // the current name again therefore reverts it to the listed version.
    if (i != -1)
        mWorkingCopy = mUserConfigs[static_cast<size_t>(i)];
    else
        mWorkingCopy.SetName(mCurrentName); // same rules, stored later under the new name
    PublishAssignments();
}

void MidiConfigManager::SetCurrentControllerMIDIConfig(const std::string& name)
{
    if (name != mCurrentControllerName)
        ResetTakeoverStates();
    // An unknown name is stored as an empty one, which BuildSnapshot takes to mean that no
    // controller configuration is selected.
    mCurrentControllerName = ContainsMIDIConfig(name, mControllerConfigs) ? name : std::string();
    PublishAssignments();
}

bool MidiConfigManager::IsCurrentMIDIConfigModified(bool controllerConfig) const
{
    // Edits go to the working copy alone, so a controller configuration does not count as
    // modified.
    return !controllerConfig && mWorkingCopy.mModified;
}

void MidiConfigManager::OnCurrentConfigEdited(bool skip)
{
    // Acts on the first edit since the last load or commit. Later edits return here without
    // publishing, which is why the methods that change controller rules also call
    // PublishAssignments themselves.
    if (skip || mWorkingCopy.mModified)
        return;
    // An edit must not end up in a built-in configuration, so the working copy takes the first
    // free user name: with numbers 1 and 2 taken it becomes number 3. The built-in list entry
    // keeps its old rules, and the new name enters the list on commit.
    if (IsBuiltInName(mCurrentName))
    {
        for (int n = 1;; ++n)
        {
            const std::string candidate = kUserPrefix + std::to_string(n);
            if (!ContainsMIDIConfig(candidate, mUserConfigs))
            {
                mCurrentName = candidate;
                mWorkingCopy.SetName(candidate);
                break;
            }
        }
    }
    mWorkingCopy.mModified = true;
    PublishAssignments();
}

void MidiConfigManager::CommitCurrentMIDIConfig()
{
    if (!mWorkingCopy.mModified)
        return;
    const int32_t i = FindMIDIConfig(mCurrentName, mUserConfigs);
    // Cleared before the copy is stored, so that neither the list entry nor the working copy is
    // left marked as modified.
    mWorkingCopy.mModified = false;
    if (i != -1)
        mUserConfigs[static_cast<size_t>(i)] = mWorkingCopy;
    else
    {
        // Reached, for example, after the first edit of a built-in configuration, whose new name
        // is not in the list yet.
        mUserConfigs.push_back(mWorkingCopy);
        CLog::Log("midi", CLog::kWarning, "Cannot find current midi config in list. A new one will be created.");
    }
}

// ---------------------------------------------------------------------------
// Reading and writing XML

void MidiConfigManager::GetMidiConfigsFromXmlDocument(MidiConfigList& out, const Node* first,
                                                      const ParamNameToId& resolver)
{
    // Walks the siblings from first on and skips whatever is not a named midiconfig element, such
    // as the defaultmidiconfig node. A bad assignment row is logged and dropped by itself; the
    // rest of its configuration is still read.
    for (const Node* node = first; node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element || std::string_view(node->name(), node->name_size()) != "midiconfig")
            continue;
        const auto* nameAttribute = Attr(node, "name");
        if (nameAttribute == nullptr)
            continue;
        out.emplace_back();
        // The reference stays valid while the rows are read, because out does not grow again until
        // the next midiconfig node.
        Config& config = out.back();
        config.SetName(Value(nameAttribute));

        // A first pass counts the rows by kind so that Reserve can size the tables before they are
        // filled. The counts are estimates: rows rejected by the second pass are included.
        size_t controllers = 0, rpns = 0, nrpns = 0;
        for (const Node* a = node->first_node("assignment"); a != nullptr; a = a->next_sibling("assignment"))
        {
            if (Attr(a, "controller") != nullptr)
                ++controllers;
            else if (Attr(a, "rpn") != nullptr)
                ++rpns;
            else if (Attr(a, "nrpn") != nullptr)
                ++nrpns;
        }
        config.Reserve(controllers, rpns, nrpns);

        for (const Node* a = node->first_node("assignment"); a != nullptr; a = a->next_sibling("assignment"))
        {
            // Without attributes the rule covers the whole range. A min of -0.5 is raised to 0 and
            // a max of 1.7 is lowered to 1.
            float min = 0.f, max = 1.f;
            if (const auto* at = Attr(a, "min"))
                min = std::max(0.f, ReadFloat(Value(at)));
            if (const auto* at = Attr(a, "max"))
                max = std::min(1.f, ReadFloat(Value(at)));
            // NaN never reaches the rule: it counts as the default end.
            if (std::isnan(min))
                min = 0.f;
            if (std::isnan(max))
                max = 1.f;
            // -1 stands for an absent attribute, and a negative number in the file is treated the
            // same way. The values stay 64 bits wide until the range checks below have passed, so
            // a huge number is rejected instead of wrapping into a valid one.
            const int64_t controller = Attr(a, "controller") ? ReadLeadingInteger(Value(Attr(a, "controller"))) : -1;
            int64_t number = Attr(a, "rpn") ? ReadLeadingInteger(Value(Attr(a, "rpn"))) : -1;
            bool nrpn = false;
            // If a row carries both rpn and nrpn, nrpn wins.
            if (const auto* at = Attr(a, "nrpn"))
            {
                number = ReadLeadingInteger(Value(at));
                nrpn = true;
            }
            const bool sendByAction = Attr(a, "sendrpnbyaction") && ReadLeadingInteger(Value(Attr(a, "sendrpnbyaction"))) != 0;
            const int64_t channel = Attr(a, "channel") ? ReadLeadingInteger(Value(Attr(a, "channel"))) : -1;
            // A row with neither param nor paramid keeps -1, which GetAssignedParam and
            // WriteMidiConfigToXml both treat as unassigned.
            int64_t paramId = Attr(a, "paramid") ? ReadLeadingInteger(Value(Attr(a, "paramid"))) : -1;
            const bool relative = Attr(a, "isrelative") && ReadLeadingInteger(Value(Attr(a, "isrelative"))) == 1;
            int32_t takeover = 0;

            if (const auto* at = Attr(a, "param"))
            {
                if (Attr(a, "paramid") != nullptr)
                {
                    CLog::Log("midi", CLog::kError, kReaderMethod, " Can't have both 'param' and 'paramid' attributes.");
                    continue;
                }
                // Loading a user file and importing both pass no resolver, so rows that name their
                // parameter are accepted from controller files only.
                if (!resolver)
                {
                    CLog::Log("midi", CLog::kError, kReaderMethod,
                              "Can't use a param name in that context. Please use paramid instead.");
                    continue;
                }
                paramId = resolver(std::string(Value(at)));
                if (paramId == -1)
                {
                    CLog::Log("midi", CLog::kError, kReaderMethod, "Can't load param name ", Value(at));
                    continue;
                }
            }
            // An unknown mode drops the whole row, while a missing attribute leaves the mode at 0.
            if (const auto* at = Attr(a, "takeover"); at != nullptr && !TakeoverModeFromName(Value(at), takeover))
            {
                CLog::Log("midi", CLog::kError, kReaderMethod, " Unknown takeover mode : ", Value(at));
                continue;
            }
            if (controller >= 0 && number >= 0)
            {
                CLog::Log("midi", CLog::kError, kReaderMethod,
                          " Error : We cannot have CC and RPN/NRPN assigned to the same param");
                continue;
            }
            // Keys outside the tables would alias other controllers and channels.
            if (channel < 0 || channel >= Config::kNbChannels)
            {
                CLog::Log("midi", CLog::kError, kReaderMethod, " Channel out of range (0..15): ", channel);
                continue;
            }
            if (paramId < INT32_MIN || paramId > INT32_MAX)
            {
                CLog::Log("midi", CLog::kError, kReaderMethod, " Parameter id out of range: ", paramId);
                continue;
            }
            // RPN and NRPN rows end here. StoreRpn receives neither the relative flag nor the
            // takeover mode, so those attributes have no effect on such rows.
            if (number >= 0 && controller < 0)
            {
                if (number >= Config::kNbRpnNumbers)
                {
                    CLog::Log("midi", CLog::kError, kReaderMethod, " RPN/NRPN number out of range (0..16383): ",
                              number);
                    continue;
                }
                config.StoreRpn(static_cast<int32_t>(number), static_cast<int32_t>(channel), nrpn,
                                static_cast<int32_t>(paramId), sendByAction, min, max);
                continue;
            }
            // Also catches rows that have no controller, rpn or nrpn attribute at all, since
            // controller is then -1.
            if (controller < 0 || controller >= Config::kNbControllersPerChannel)
            {
                CLog::Log("midi", CLog::kError, kReaderMethod, " Controller out of range (0..129): ", controller);
                continue;
            }
            const auto cc = static_cast<int32_t>(controller);
            const auto ch = static_cast<int32_t>(channel);
            // The assignment comes first because the range, the relative flag and the takeover
            // mode are then written to the rule under the same key.
            config.AssignController(cc, ch, static_cast<int32_t>(paramId));
            config.SetMinMax(cc, ch, min, max);
            ControllerRule* rule = config.FindController(cc, ch);
            rule->mRelative = relative ? 1 : 0;
            rule->mTakeover = takeover;
        }
    }
}

void MidiConfigManager::WriteMidiConfigToXml(rapidxml::xml_document<char>& document, Node* parent,
                                             const MidiAssignmentConfig& config)
{
    Node* node = xml_tools::AppendNode(document, "midiconfig", parent);
    xml_tools::AppendAttribute(document, node, "name", config.GetName());
    // Going through channels and controllers in a fixed order makes equal rules give equal text,
    // which lets the save step recognise an unchanged file.
    for (int32_t ch = 0; ch < Config::kNbChannels; ++ch)
        for (int32_t cc = 0; cc < Config::kNbControllersPerChannel; ++cc)
        {
            const ControllerRule* rule = config.FindController(cc, ch);
            if (rule == nullptr || rule->mParamId == -1)
                continue;
            Node* a = xml_tools::AppendNode(document, "assignment", node);
            xml_tools::AppendAttribute(document, a, "controller", std::to_string(cc));
            xml_tools::AppendAttribute(document, a, "channel", std::to_string(ch));
            xml_tools::AppendAttribute(document, a, "paramid", std::to_string(rule->mParamId));
            // Limits are held as counts of kControllerStep. Multiplying turns them back into the 0
            // to 1 values that the reader expects.
            xml_tools::AppendAttribute(document, a, "min",
                                       FormatFixed(static_cast<float>(rule->mMin) * Config::kControllerStep, 6));
            xml_tools::AppendAttribute(document, a, "max",
                                       FormatFixed(static_cast<float>(rule->mMax) * Config::kControllerStep, 6));
            xml_tools::AppendAttribute(document, a, "isrelative", rule->mRelative == 1 ? "1" : "0");
        }
    // Learned RPN and NRPN rules, by key; a takeover mode is never written.
    for (const bool nrpn : {false, true})
    {
        std::vector<std::pair<int32_t, const RpnRule*>> rules;
        for (const auto& [key, rule] : config.GetRpnRules(nrpn))
            if (rule.mParamId != -1)
                rules.emplace_back(key, &rule);
        // Sorted so that the output does not depend on the order in which GetRpnRules yields its
        // entries. As the key is built from channel and number, rows come out by channel, then by
        // number.
        std::sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, rule] : rules)
        {
            Node* a = xml_tools::AppendNode(document, "assignment", node);
            // The key is channel times 16384 plus number: 32868 gives number 100 (32868 % 16384)
            // and channel 2 (32868 / 16384).
            xml_tools::AppendAttribute(document, a, nrpn ? "nrpn" : "rpn",
                                       std::to_string(key % Config::kNbRpnNumbers));
            xml_tools::AppendAttribute(document, a, "channel", std::to_string(key / Config::kNbRpnNumbers));
            xml_tools::AppendAttribute(document, a, "paramid", std::to_string(rule->mParamId));
            // Dividing by the highest number rather than the count makes a stored limit of 16383
            // come out as exactly 1.
            const float step = 1.f / static_cast<float>(Config::kNbRpnNumbers - 1);
            xml_tools::AppendAttribute(document, a, "min", FormatFixed(static_cast<float>(rule->mMin) * step, 6));
            xml_tools::AppendAttribute(document, a, "max", FormatFixed(static_cast<float>(rule->mMax) * step, 6));
            if (rule->mSendByAction)
                xml_tools::AppendAttribute(document, a, "sendrpnbyaction", "1");
        }
    }
}

// ---------------------------------------------------------------------------
// Files

bool MidiConfigManager::LoadMIDIConfigs(const std::string& path, bool controllerConfigs,
                                        const ParamNameToId& resolver)
{
    try
    {
        // Every instance shares one reading of a file until it changes (a
        // save replaces the file, which the shared reading notices).
        const auto shared = xml_tools::LoadSharedXmlFile(path);
        // root and the nodes below it belong to the shared document, so shared has to stay in
        // scope until the last attribute has been read.
        const Node* root = shared ? shared->document.first_node("rootnode") : nullptr;
        if (root == nullptr)
        {
            CLog::Log("midi", CLog::kError, " [ LoadMIDIConfigs ] ",
                      " Error on opening XML file : filename_plug_prefmidi = ", path);
            return false;
        }
        MidiConfigList read;
        GetMidiConfigsFromXmlDocument(read, root->first_node(), resolver);
        for (const auto& config : read)
        {
            // A built-in configuration that is already listed survives the loading of a user file.
            // Other names are replaced, so of two equal names in one file the later one wins.
            if (!controllerConfigs && IsBuiltInName(config.GetName()) &&
                ContainsMIDIConfig(config.GetName(), mUserConfigs))
                continue;
            AddMIDIConfig(config.GetName(), config, controllerConfigs);
        }
        // The default is read after the configurations have been added. If this part throws, they
        // remain in the lists, but the current selection is not switched.
        const Node* defaultNode = root->first_node("defaultmidiconfig");
        xml_tools::CheckNodeDefined(defaultNode, __FILE__, __LINE__, "defaultmidiconfig");
        const auto* defaultAttribute = Attr(defaultNode, "name");
        ThrowRequiredAttributeMissing(defaultAttribute, __FILE__, __LINE__, "name");
        std::string defaultName(Value(defaultAttribute));
        // Makes sure the user list has an entry under kEmptyName, which DeleteMIDIConfig falls
        // back to. This happens for controller files as well. An empty default name is replaced
        // only on the load that creates the entry.
        if (!ContainsMIDIConfig(kEmptyName, mUserConfigs))
        {
            MidiAssignmentConfig empty;
            empty.SetName(kEmptyName);
            AddMIDIConfig(kEmptyName, empty, false);
            if (defaultName.empty())
                defaultName = kEmptyName;
        }
        if (controllerConfigs)
            SetCurrentControllerMIDIConfig(defaultName);
        else
            SetCurrentMIDIConfig(defaultName);
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, " [ LoadMIDIConfigs ] ", "[XML] Error on parse midi config file ",
                  path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, " [ LoadMIDIConfigs ] ", "[XML] Error on parse midi config file ",
                  path);
    }
    return false;
}

bool MidiConfigManager::LoadUserMIDIConfigs(const std::string& path)
{
    // No resolver is passed, so rows must identify their parameter by paramid.
    return LoadMIDIConfigs(path, false, {});
}

bool MidiConfigManager::LoadControllerMIDIConfigs(const std::string& path, const ParamNameToId& resolver)
{
    // Unlike the user variant, a failed load is reported by an exception. A normal return is
    // therefore true in every case.
    if (!LoadMIDIConfigs(path, true, resolver))
        throw CException("Failed to load controller MIDI Config on file " + path, __FILE__, __LINE__);
    return true;
}

bool MidiConfigManager::SaveDocument(const std::string& path, const char* method, bool withDefault,
                                     const MidiAssignmentConfig* single, const std::string& singleName)
{
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        Node* root = xml_tools::CreateXmlDocument(document);
        if (root == nullptr)
        {
            CLog::Log("midi", CLog::kError, method, " Error on opening XML document.");
            return false;
        }
        // An exported file gets no default node. ImportMIDIConfigFromFile does not look for one,
        // whereas LoadMIDIConfigs does.
        if (withDefault)
        {
            Node* node = xml_tools::AppendNode(*document, "defaultmidiconfig", root);
            xml_tools::AppendAttribute(*document, node, "name", mCurrentName);
        }
        if (single != nullptr)
        {
            // Renaming a copy leaves the working copy and its current name untouched by an export.
            MidiAssignmentConfig copy = *single;
            copy.SetName(singleName);
            WriteMidiConfigToXml(*document, root, copy);
        }
        else
            for (const auto& config : mUserConfigs)
                WriteMidiConfigToXml(*document, root, config);

        // Closing an instance saves the list: unchanged, it writes nothing.
        if (!xml_tools::SaveXmlFileReplacing(path, document.get()))
        {
            CLog::Log("midi", CLog::kError, method, " Failed to save midi config pref on file ", path);
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, method, "[XML] Error on write midi config file ", path, " : ",
                  e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, method, "[XML] Error on write midi config file ", path);
    }
    return false;
}

bool MidiConfigManager::SaveMIDIConfigs(const std::string& path)
{
    // SaveDocument writes the user list, so pending edits have to be moved there first or they
    // would be missing from the file.
    if (!IsBuiltInName(mCurrentName) && mWorkingCopy.mModified)
        CommitCurrentMIDIConfig();
    return SaveDocument(path, " [ SaveMIDIConfigs ] ", true, nullptr, {});
}

bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& path, const std::string& name)
{
    // Exports the working copy, so uncommitted edits are in the file even though the user list
    // does not have them yet.
    return SaveDocument(path, " [ ExportCurrentMIDIConfigOnFile ] ", false, &mWorkingCopy, name);
}

bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& path)
{
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        // The rapidxml nodes point into the text they were parsed from, so buffer must live as
        // long as root is used.
        const Node* root = xml_tools::LoadXmlFileRootNode(path, document, buffer);
        if (root == nullptr)
        {
            CLog::Log("midi", CLog::kError, " [ ImportMIDIConfigFromFile ] ",
                      " Error on opening XML file : filename_plug_prefmidi = ", path);
            return false;
        }
        MidiConfigList read;
        GetMidiConfigsFromXmlDocument(read, root->first_node(), {});
        for (auto& config : read)
        {
            std::string candidate = config.GetName();
            // If "Live" is taken the import becomes "Live_1", and if that is taken too,
            // "Live_1_1". The loop stops once the candidate is longer than 99 bytes, even if it is
            // still taken.
            while (ContainsMIDIConfig(candidate, mUserConfigs) && candidate.size() <= kImportNameLimit)
                candidate += "_1";
            // A long name is shortened and numbered, so that an import never replaces a configuration.
            if (ContainsMIDIConfig(candidate, mUserConfigs))
            {
                // Numbers are added to the shortened original name, not to the candidate with its
                // run of "_1" endings, so the names tried are base_1, base_2 and so on.
                const std::string base = CutUtf8(config.GetName(), kImportNameLimit);
                for (int n = 1; ContainsMIDIConfig(candidate, mUserConfigs); ++n)
                    candidate = base + "_" + std::to_string(n);
            }
            config.SetName(candidate);
            // Stored under GetName() instead of candidate, so that the search key matches the name
            // the configuration really holds. Nothing is published, because an import changes
            // neither the working copy nor the controller list.
            StoreMIDIConfigInList(config.GetName(), config, mUserConfigs);
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, " [ ImportMIDIConfigFromFile ] ",
                  "[XML] Error on parse midi config file ", path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, " [ ImportMIDIConfigFromFile ] ",
                  "[XML] Error on parse midi config file ", path);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Edits

bool MidiConfigManager::SetMIDICCAssigned(int32_t paramId, int32_t controller, int32_t channel, bool, bool)
{
    CLog::Log("midi", CLog::kInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", controller, ",Ch", channel, "]");
    // A controller of -1 asks for removal of whatever controller rule the parameter has; the
    // channel argument is ignored then. A parameter without a rule, or with an RPN or NRPN rule,
    // gives false and changes nothing.
    if (controller == -1)
    {
        const ParamIndexEntry* entry = mWorkingCopy.FindParam(paramId);
        if (entry == nullptr || entry->mKey == -1 || entry->mKind != RuleKind::Controller)
            return false;
        // Taken out of entry before RemoveController changes the configuration that entry belongs
        // to. With 130 controllers per channel, key 267 is controller 7 (267 % 130) on channel 2
        // (267 / 130).
        const int32_t cc = entry->mKey % Config::kNbControllersPerChannel;
        const int32_t ch = entry->mKey / Config::kNbControllersPerChannel;
        mWorkingCopy.RemoveController(cc, ch);
        OnCurrentConfigEdited(false);
        ResetTakeoverEntry(cc, ch);
        PublishAssignments();
        // Called after publishing, so that a listener that looks the controller up again already
        // finds it unassigned. The parameter id of -1 reports the removal.
        for (IListener* listener : mListeners)
            listener->OnAssignmentChanged(-1, cc, ch, 0.f, 0.f);
        return true;
    }
    if (controller < 0 || controller >= Config::kNbControllersPerChannel || channel < 0 ||
        channel >= Config::kNbChannels)
    {
        CHECK_ASSERT(false);
        return false;
    }
    mWorkingCopy.AssignController(controller, channel, paramId);
    OnCurrentConfigEdited(false);
    // The controller now drives another parameter, so a catch reached with the previous one must
    // not carry over.
    ResetTakeoverEntry(controller, channel);
    PublishAssignments();
    for (IListener* listener : mListeners)
        listener->OnAssignmentChanged(paramId, controller, channel, 0.f, 1.f);
    return true;
}

bool MidiConfigManager::SetRPNAssigned(int32_t paramId, int32_t number, int32_t channel, bool nrpn, bool)
{
    CLog::Log("midi", CLog::kInfo, "MidiConfigManager::SetRPNAssigned [", nrpn ? "NRPN " : "RPN ", number, ",Ch",
              channel, "]");
    // As with controllers, -1 removes the parameter's rule. The entry's own kind decides between
    // RPN and NRPN here, and the nrpn argument plays no part.
    if (number == -1)
    {
        const ParamIndexEntry* entry = mWorkingCopy.FindParam(paramId);
        if (entry == nullptr || entry->mKey == -1 || entry->mKind == RuleKind::Controller)
            return false;
        mWorkingCopy.RemoveRpn(entry->mKey % Config::kNbRpnNumbers, entry->mKey / Config::kNbRpnNumbers,
                               entry->mKind == RuleKind::Nrpn);
        OnCurrentConfigEdited(false);
        // No PublishAssignments call is needed before this, as the snapshot holds controller rules
        // only and GetRpnParam and GetNrpnParam read the configuration directly.
        NotifyMidiConfigChanged();
        return true;
    }
    if (number < 0 || number >= Config::kNbRpnNumbers || channel < 0 || channel >= Config::kNbChannels)
    {
        CLog::Log("midi", CLog::kError, "SetRPNAssigned: number ", number, " or channel ", channel,
                  " out of range");
        return false;
    }
    // The parameter's controller rule, if it had one, goes.
    int32_t cc = -1, ch = -1;
    // Has to be asked before StoreRpn, since the old controller and channel are needed afterwards
    // to reset the takeover entry and to tell listeners that the controller is free.
    const bool hadController = mWorkingCopy.GetControllerForParam(paramId, cc, ch);
    mWorkingCopy.StoreRpn(number, channel, nrpn, paramId, false, 0.f, 1.f);
    OnCurrentConfigEdited(false);
    if (hadController)
        ResetTakeoverEntry(cc, ch);
    PublishAssignments();
    if (hadController)
        for (IListener* listener : mListeners)
            listener->OnAssignmentChanged(-1, cc, ch, 0.f, 0.f);
    NotifyMidiConfigChanged();
    return true;
}

void MidiConfigManager::SetControllerRelative(bool relative, int32_t controller, int32_t channel, bool)
{
    // Only an existing rule is changed; none is created for an unassigned controller. Listeners
    // are not called for this flag.
    if (ControllerRule* rule = mWorkingCopy.FindController(controller, channel))
        rule->mRelative = relative ? 1 : 0;
    OnCurrentConfigEdited(false);
    PublishAssignments();
}

void MidiConfigManager::SetControllerMinMax(int32_t controller, int32_t channel, float min, float max, bool)
{
    mWorkingCopy.SetMinMax(controller, channel, min, max);
    OnCurrentConfigEdited(false);
    PublishAssignments();
    // Listeners receive the limits as passed in, while lookups return them rebuilt from steps of
    // kControllerStep, so the two can differ by rounding.
    for (IListener* listener : mListeners)
        listener->OnMinMaxChanged(controller, channel, min, max);
}

// ---------------------------------------------------------------------------
// Lookups

bool MidiConfigManager::GetAssignedParam(int32_t controller, int32_t channel, int32_t& paramId, float& min,
                                         float& max, bool& relative, int32_t& takeover,
                                         bool controllerPreferred) const noexcept
{
    // The outputs get their defaults before any check, so they are defined even when the result is
    // false.
    paramId = -1;
    min = 0.f;
    max = 1.f;
    relative = false;
    takeover = 0;
    if (controller < 0 || controller >= Config::kNbControllersPerChannel || channel < 0 ||
        channel >= Config::kNbChannels)
        return false;
    // The rules found below point into the snapshot, so reader stays in scope until their fields
    // have been copied out.
    const auto reader = mAssignments.Read();
    const AssignmentSnapshot* snapshot = reader.Get();
    if (snapshot == nullptr)
        return false;
    const auto key = static_cast<size_t>(Config::ControllerKey(controller, channel));
    const ResolvedRule* pc = snapshot->Find(snapshot->mController[key]);
    const ResolvedRule* pu = snapshot->Find(snapshot->mUser[key]);
    // A controller rule wins if the caller prefers it and the configuration is a specific one. A
    // generic one counts only while the user configuration has no name: with a named user
    // configuration the user rule is used, and if there is none the result is false even though
    // the generic one has a rule.
    const bool useController = controllerPreferred && snapshot->mHasController && pc != nullptr &&
                               pc->mParamId != -1 && (!snapshot->mControllerIsGeneric || snapshot->mUserNameEmpty);
    if (useController)
    {
        paramId = pc->mParamId;
        min = pc->mMin;
        max = pc->mMax;
        relative = pc->mRelative;
        takeover = pc->mTakeover;
        return true;
    }
    if (pu != nullptr && pu->mParamId != -1)
    {
        paramId = pu->mParamId;
        min = pu->mMin;
        max = pu->mMax;
        relative = pu->mRelative;
        // User rules follow the global mode; the mode stored in the rule itself is used for
        // controller configurations only.
        takeover = GetGlobalTakeoverMode();
        return true;
    }
    return false;
}

// This and the lookups below read the working copy and the lists directly, not the snapshot. They
// see changes whose publication is still held back, and they must not run while another thread
// edits the configurations.
bool MidiConfigManager::IsControllerRelative(int32_t controller, int32_t channel, bool controllerConfig) const
{
    if (controller == -1)
        return false;
    const ControllerRule* rule = GetCurrentMIDIConfig(controllerConfig).FindController(controller, channel);
    return rule != nullptr && rule->mRelative == 1;
}

bool MidiConfigManager::GetControllerForParam(int32_t paramId, int32_t& controller, int32_t& channel,
                                              bool controllerConfig) const
{
    return GetCurrentMIDIConfig(controllerConfig).GetControllerForParam(paramId, controller, channel);
}

bool MidiConfigManager::GetRpnParam(int32_t number, int32_t channel, int32_t& paramId, bool controllerConfig) const
{
    paramId = -1;
    const MidiAssignmentConfig& config = GetCurrentMIDIConfig(controllerConfig);
    // A configuration without a name counts as not there, and paramId stays -1.
    if (config.GetName().empty())
        return false;
    const RpnRule* rule = config.FindRpn(Config::RpnKey(number, channel), false);
    if (rule == nullptr)
        return false;
    paramId = rule->mParamId;
    return true;
}

bool MidiConfigManager::GetNrpnParam(int32_t number, int32_t channel, int32_t& paramId,
                                     bool controllerConfig) const
{
    paramId = -1;
    const MidiAssignmentConfig& config = GetCurrentMIDIConfig(controllerConfig);
    if (config.GetName().empty())
        return false;
    // The last argument selects the NRPN table; GetRpnParam passes false for the RPN one. Equal
    // numbers can therefore carry different parameters in the two.
    const RpnRule* rule = config.FindRpn(Config::RpnKey(number, channel), true);
    if (rule == nullptr)
        return false;
    paramId = rule->mParamId;
    return true;
}

// The selected controller configuration is asked first and the working copy second. The
// generic-name rule of GetAssignedParam does not apply here. If both miss, paramId ends up as -1.
bool MidiConfigManager::FindRpnOrNrpnParam(int32_t number, int32_t channel, bool nrpn, int32_t& paramId) const
{
    if (nrpn)
        return GetNrpnParam(number, channel, paramId, true) || GetNrpnParam(number, channel, paramId, false);
    return GetRpnParam(number, channel, paramId, true) || GetRpnParam(number, channel, paramId, false);
}

// ---------------------------------------------------------------------------
// Takeover

void MidiConfigManager::TakeoverState::Reset() noexcept
{
    // Real positions lie between 0 and 1, so -1 marks that no value has been seen yet;
    // ApplyTakeover tests for a negative value. Relaxed stores set no order among the fields, so
    // another thread can see a mixture of old and new ones.
    mLastIncoming.store(-1.f, std::memory_order_relaxed);
    mLastApplied.store(-1.f, std::memory_order_relaxed);
    mCaught.store(0, std::memory_order_relaxed);
}

// Returns -1 for a pair outside the tables. The assertions test the upper limits only, so a
// negative value gives -1 without raising one.
int32_t MidiConfigManager::ControllerIndex(int32_t controller, int32_t channel)
{
    if (controller < 0 || controller >= Config::kNbControllersPerChannel)
    {
        CHECK_ASSERT(controller < Config::kNbControllersPerChannel, "out of range CC");
        return -1;
    }
    if (channel < 0 || channel >= Config::kNbChannels)
    {
        CHECK_ASSERT(channel < Config::kNbChannels, "out of range channel");
        return -1;
    }
    return Config::ControllerKey(controller, channel);
}

void MidiConfigManager::ResetTakeoverEntry(int32_t controller, int32_t channel) noexcept
{
    if (controller < 0 || controller >= Config::kNbControllersPerChannel || channel < 0 ||
        channel >= Config::kNbChannels)
        return;
    // The same key indexes both takeover tables, and a changed assignment makes the state in
    // either of them stale.
    const auto index = static_cast<size_t>(Config::ControllerKey(controller, channel));
    mTakeover[0][index].Reset();
    mTakeover[1][index].Reset();
}

void MidiConfigManager::ResetTakeoverStates() noexcept
{
    for (auto& table : mTakeover)
        for (auto& state : table)
            state.Reset();
}

void MidiConfigManager::SetTransportRunning(bool running) noexcept
{
    // exchange returns the previous value, so the reset happens only on the change from stopped to
    // running. Repeated calls with true leave the takeover states alone.
    if (running && !mTransportRunning.exchange(true, std::memory_order_relaxed))
        ResetTakeoverStates();
    else if (!running)
        mTransportRunning.store(false, std::memory_order_relaxed);
}

void MidiConfigManager::SetGlobalTakeoverMode(int32_t mode)
{
    // Global stands for "use the global mode" and would refer to itself here, so it is ignored and
    // the old mode stays.
    if (mode != static_cast<int32_t>(TakeoverMode::Global))
        mGlobalTakeover.store(mode, std::memory_order_relaxed);
}

// Marks the parameter as following the controller. The remembered applied value lets the next
// message detect whether the parameter was moved by something else in between.
void MidiConfigManager::Catch(TakeoverState& state, float& value, float incoming) noexcept
{
    state.mCaught.store(1, std::memory_order_relaxed);
    value = incoming;
    state.mLastIncoming.store(incoming, std::memory_order_relaxed);
    state.mLastApplied.store(incoming, std::memory_order_relaxed);
}

bool MidiConfigManager::ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode,
                                      float& value, float incoming) noexcept
{
    // On entry value holds the parameter's present value, and on return the one to use. True means
    // that value should be applied, false that the message leaves the parameter where it is.
    if (mode == static_cast<int32_t>(TakeoverMode::Global))
        mode = GetGlobalTakeoverMode();
    const float x = incoming;
    if (mode == static_cast<int32_t>(TakeoverMode::LegacyRelative))
    {
        // Sign and magnitude: 0..63 up, 65..127 down, 64 no change.
        const float scaled = std::isfinite(x) ? std::clamp(std::trunc(x * 128.f), 0.f, 127.f) : 0.f;
        // The input is made finite and limited to 0..127 first, because converting NaN or an
        // out-of-range float to an integer is undefined. NaN ends up as 0, which means no
        // movement.
        const auto g = static_cast<int32_t>(scaled);
        // The result is centred on 64: incoming 1 gives 65, 63 gives 127, 65 gives 63 and 127
        // gives 1. It is a movement and not a position, so no takeover state is touched.
        const int32_t step = g <= 63 ? g + 64 : (g == 64 ? 64 : 128 - g);
        value = static_cast<float>(step) * Config::kControllerStep;
        return true;
    }
    // Checked after the relative mode, which needs no table entry. Here the message is dropped and
    // value is left as it was.
    if (table < 0 || table > 1 || controller < 0 || controller >= Config::kNbControllersPerChannel || channel < 0 ||
        channel >= Config::kNbChannels)
        return false;
    TakeoverState& e = mTakeover[static_cast<size_t>(table)][static_cast<size_t>(Config::ControllerKey(controller, channel))];
    const float cur = value;

    if (e.mCaught.load(std::memory_order_relaxed) != 0)
    {
        // An exact comparison: the caller has to hand back the very value applied last. If it
        // differs, even by rounding, the catch is lost and the mode decides again.
        if (cur == e.mLastApplied.load(std::memory_order_relaxed))
        {
            Catch(e, value, x);
            return true;
        }
        e.Reset(); // moved elsewhere since: go through the mode again
    }
    // These modes apply each position directly. It is still recorded, so a later switch to Hook or
    // Scale already knows the previous position.
    if (mode == static_cast<int32_t>(TakeoverMode::None) || mode == static_cast<int32_t>(TakeoverMode::Knob))
    {
        value = x;
        e.mLastIncoming.store(x, std::memory_order_relaxed);
        e.mLastApplied.store(x, std::memory_order_relaxed);
        return true;
    }
    // Keeps the parameter still but remembers the controller position, which the next message
    // needs in order to tell the direction of movement.
    auto leave = [&]() {
        e.mLastApplied.store(cur, std::memory_order_relaxed);
        e.mLastIncoming.store(x, std::memory_order_relaxed);
        value = cur;
        return false;
    };
    if (mode != static_cast<int32_t>(TakeoverMode::Hook) && mode != static_cast<int32_t>(TakeoverMode::Scale))
        return leave();
    const float d = x - cur;
    // Within 1/128 the jump is too small to matter, so the controller takes over: with the
    // parameter at 0.5, an incoming 0.505 catches it.
    if (std::fabs(d) <= 0.0078125f)
    {
        Catch(e, value, x);
        return true;
    }
    const float lastIncoming = e.mLastIncoming.load(std::memory_order_relaxed);
    // A repeated position has no direction, so neither Hook nor Scale can use it.
    if (x == lastIncoming)
        return leave();
    if (mode == static_cast<int32_t>(TakeoverMode::Hook))
    {
        // Catches when the controller reaches or crosses the parameter. With the parameter at 0.5,
        // going from 0.4 to 0.6 gives -0.1 * 0.1, which is negative, and catches; going from 0.2
        // to 0.3 gives -0.3 * -0.2 and does not. The first message has no earlier position and is
        // only recorded.
        if (lastIncoming >= 0.f && (lastIncoming - cur) * d <= 0.f)
        {
            Catch(e, value, x);
            return true;
        }
        return leave();
    }
    // Scale works on the distance moved, so the first message after a reset serves only as the
    // starting point.
    if (lastIncoming < 0.f)
        return leave();
    // g is the distance moved, h the room the parameter has left in that direction and l the room
    // the controller has left. Parameter at 0.2, controller from 0.5 to 0.6: h is 0.8, l is 0.4,
    // and the step is 0.8 * 0.1 / 0.4 = 0.2, giving 0.4. Parameter at 0.8 with the same movement:
    // h is 0.2, and the damped step is 0.8 * 0.1 * 0.2 / 0.4 = 0.04, giving 0.84.
    const float g = x - lastIncoming;
    const float h = g > 0.f ? 1.f - cur : cur;
    const float l = g > 0.f ? 1.f - x : x;
    float step = 0.f;
    // The controller has reached its end, so there is no room to divide by. With a step of 0 the
    // parameter keeps its value, and the result is still true.
    if (l == 0.f)
        step = 0.f;
    else if (h > l)
        step = std::copysign(std::max(h * std::fabs(g) / l, 0.015625f), g);
    else
        step = 0.8f * g * h / l;
    const float next = std::clamp(cur + step, 0.f, 1.f);
    // True while the new value is still on the same side of the controller as before. Otherwise
    // the two have met: parameter 0.58, controller from 0.5 to 0.6, would step to 0.685, past 0.6,
    // so it is caught at 0.6.
    if ((x - next) * d > 0.f)
    {
        value = next;
        e.mLastApplied.store(next, std::memory_order_relaxed);
        e.mLastIncoming.store(x, std::memory_order_relaxed);
        return true;
    }
    Catch(e, value, x);
    return true;
}

// ---------------------------------------------------------------------------
// Listeners and snapshots

void MidiConfigManager::NotifySelectedParamChanged(int32_t paramId)
{
    for (IListener* listener : mListeners)
        listener->OnSelectedParamChanged(paramId);
}

void MidiConfigManager::NotifyMidiConfigChanged()
{
    // SetRPNAssigned reports through this, as OnAssignmentChanged describes a controller and a
    // channel but has no place for an RPN number.
    for (IListener* listener : mListeners)
        listener->OnMidiConfigChanged();
}

std::unique_ptr<MidiConfigManager::AssignmentSnapshot> MidiConfigManager::BuildSnapshot() const
{
    std::unique_ptr<AssignmentSnapshot> snapshot(new AssignmentSnapshot);
    // Both tables hold positions in one shared rule array, counted from 1 so that 0 can mean no
    // rule. The first rule added gets entry 1 and sits at rules[0].
    auto fill = [&rules = snapshot->mRules](auto& table, const MidiAssignmentConfig& config) {
        for (const auto& [key, rule] : config.GetControllerRules())
        {
            if (key < 0 || key >= Config::kNbAssignableControllers)
                continue;
            uint16_t& entry = table[static_cast<size_t>(key)];
            if (entry == 0)
            {
                rules.emplace_back();
                entry = static_cast<uint16_t>(rules.size()); // at most two rules per key
            }
            ResolvedRule& r = rules[entry - 1u];
            r.mParamId = rule.mParamId;
            // Steps are converted to floats here, once per build, so that GetAssignedParam only
            // has to copy them.
            r.mMin = static_cast<float>(rule.mMin) * Config::kControllerStep;
            r.mMax = static_cast<float>(rule.mMax) * Config::kControllerStep;
            r.mRelative = rule.mRelative == 1;
            r.mTakeover = rule.mTakeover;
        }
    };
    // Taken from the working copy and not from the user list, which makes edits effective before
    // they are committed.
    fill(snapshot->mUser, mWorkingCopy);
    snapshot->mUserNameEmpty = mWorkingCopy.GetName().empty();
    const int32_t i = FindMIDIConfig(mCurrentControllerName, mControllerConfigs);
    if (!mCurrentControllerName.empty() && i != -1)
    {
        fill(snapshot->mController, mControllerConfigs[static_cast<size_t>(i)]);
        snapshot->mHasController = true;
        // Remembered as flags so that GetAssignedParam can decide between the two configurations
        // without comparing strings.
        snapshot->mControllerIsGeneric =
            mCurrentControllerName == kDefaultName || mCurrentControllerName == kGenericConfigName;
    }
    return snapshot;
}

void MidiConfigManager::PublishAssignments()
{
    // While a PublishBatch holds, a request is only noted, and however many arrive they lead to a
    // single build when the batch ends.
    if (mPublishHeld)
    {
        mPublishPending = true;
        return;
    }
    mAssignments.Publish(BuildSnapshot());
}

// Only the outermost batch holds; a nested one finds the flag already set and does nothing in its
// destructor. With listeners registered nothing is held, so that each edit is published before
// they are told of it. The manager must outlive the batch.
MidiConfigManager::PublishBatch::PublishBatch(MidiConfigManager& manager)
    : mManager(manager), mHolding(!manager.mPublishHeld && manager.mListeners.empty())
{
    if (mHolding)
        mManager.mPublishHeld = true;
}

MidiConfigManager::PublishBatch::~PublishBatch()
{
    if (!mHolding)
        return;
    // Released before publishing, since PublishAssignments would otherwise just mark the request
    // as pending again.
    mManager.mPublishHeld = false;
    if (!std::exchange(mManager.mPublishPending, false))
        return;
    // An exception leaving a destructor would end the program, so a failed build is logged here
    // and the previously published snapshot stays in use.
    try
    {
        mManager.PublishAssignments();
    }
    catch (const std::exception& e)
    {
        CLog::Log("midi", CLog::kError, "MIDI assignments not published: ", e.what());
    }
}

} // namespace Quarvin::JuceQuarvinLib
