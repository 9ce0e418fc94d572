// Loading a slot's macros and mappings from its parameters, the slot
// selection, and the control parameters of the mapping interface.
#include "Macros/ParamMappingMgr.h"
#include "Macros/MacroNameWriter.h"

#include "CLog.h"
#include "CTiming.h"
#include "Interfaces/IParamManager.h"
#include "Midi/MidiConfigManager.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

namespace Quarvin::WrapperLib
{

namespace
{
constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
constexpr int32_t kLegacyIdsPerSlot = 60000;
// The last id of three slots of 60000, counted from 0: 3 * 60000 - 1. Anything above it cannot be
// an id in the old numbering and is left alone.
constexpr uint32_t kLegacyLimit = 179999;

// Moves an id from 60000 ids per slot to kParamIdsPerSlot, keeping its offset inside the slot and
// its internal flag. With the flag stripped, 130000 / 60000 gives slot 2 and offset 10000, so the
// result is 2 * kParamIdsPerSlot + 10000; ids of slot 0 stay the same. It cannot tell the two
// numberings apart, so call it once, and only for data known to use the old one.
int32_t ConvertLegacyId(int32_t d)
{
    const uint32_t raw = static_cast<uint32_t>(d);
    const uint32_t plain = raw & ~kInternalParamFlag;
    if (plain > kLegacyLimit)
        return d;
    const uint32_t converted = raw + (plain / kLegacyIdsPerSlot) * (kParamIdsPerSlot - kLegacyIdsPerSlot);
    return static_cast<int32_t>(converted);
}

// "major.minor.patch", each part from its leading digits (0 without any),
// compared part by part.
bool IsVersionLower(const std::string& a, const std::string& b)
{
    const auto parts = [](const std::string& text) {
        std::array<uint64_t, 3> out{};
        std::size_t at = 0;
        for (auto& part : out)
        {
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            {
                // Saturates: a run of digits longer than any version stays the largest.
                part = part > 100000000000ull ? part : part * 10 + static_cast<uint64_t>(text[at] - '0');
                ++at;
            }
            // Whatever follows the digits is skipped up to the next dot, so "5.2b.1" reads as 5,
            // 2, 1. Parts that are absent stay 0, which makes "5.2" equal to "5.2.0" and an empty
            // text lower than both.
            at = text.find('.', at);
            if (at == std::string::npos)
                break;
            ++at;
        }
        return out;
    };
    // Arrays compare from the first element on and as numbers, so 5.2.0 is lower than 5.10.0,
    // where a comparison of the texts would say the opposite.
    return parts(a) < parts(b);
}

// Mappings stored before 5.2.0 count 60000 ids to a slot; the preset of two
// parts that is loaded on the main slot still holds them.
constexpr const char* kSlotIdsVersion = "5.2.0";
// SelectSlot asks for the stored macro destinations of a part to be moved only when that part
// holds this instrument.
constexpr int32_t kPartMacrosInstrument = 22;
} // namespace

// ---------------------------------------------------------------------------
// Loading a slot

void ParamMappingMgr::LoadDefaultMacroMapping(SSlotMappings& S, SMappingGroup& G, const SMappingFamily& F, size_t k,
                                              int32_t& d, std::vector<SMappingLink>& links)
{
    // Works on row k of one macro. On entry d is the full id stored so far; it leaves as the
    // default destination, or as -1 when the row has none or it was refused, and the caller builds
    // its link from it.
    const int32_t m = G.mMappingParamIds[k];
    // The default macros are those of the instrument the preset names for
    // the slot. A part it does not list (the host's states list none) keeps
    // the slot's own instrument: instrument 0 has no defaults, and the part
    // would lose its macros.
    int32_t instrument = 0;
    const SPresetFacts facts = mHost ? mHost->GetPresetFacts() : SPresetFacts();
    if (mCurrentSlot == 0)
        instrument = facts.instrument;
    else if (facts.partInstruments.size() >= mCurrentSlot)
    {
        // The list begins with slot 1, so slot 2 reads entry 1 and needs at least two entries,
        // which the size test above ensures.
        instrument = facts.partInstruments[mCurrentSlot - 1];
        // The part the preset names is the one the slot holds: its macros
        // are those of the description it plays.
        if (mHost && instrument == mHost->GetPresetInstrument(mCurrentSlot))
            instrument = 0;
    }
    else if (facts.known)
        CLog::Log("preset", CLog::kInfo, "Cannot get instrument on slot ", mCurrentSlot, " - only ",
                  facts.partInstruments.size(), " slots availables");
    // 0 means here that nothing else was named, whether the preset said nothing or named what the
    // slot already holds. These cases all fall back to the slot's own instrument.
    if (instrument == 0)
        instrument = S.mInstrument;
    if (instrument < 0 || instrument >= kNbInstruments)
    {
        // Preset data from elsewhere may name an instrument this table lacks.
        CLog::Log("macro", CLog::kError, "Instrument id ", instrument, " out of range in slot ", mCurrentSlot,
                  ": default macros skipped");
        return;
    }
    const auto& macros = mConfig->mInstrumentMacros[static_cast<size_t>(instrument)];
    // An instrument may define fewer macros than the slot has. D is then null, the resolved name
    // stays empty, the mapping is cleared further down and the macro gets an empty name.
    const SDefaultMacro* D = F.mIndex >= 0 && static_cast<size_t>(F.mIndex) < macros.size()
                                 ? &macros[static_cast<size_t>(F.mIndex)]
                                 : nullptr;
    SResolvedDestination resolved;
    if (D && k < D->mDestinations.size())
        ResolveDestinationConditions(resolved, D->mDestinations[k], static_cast<int32_t>(mCurrentSlot));

    if (!resolved.mName.empty())
    {
        uint32_t index = 0;
        // -1 when the slot has no parameter for this macro; the loop test below is then skipped
        // because there is no source to test.
        const int32_t macro = F.mIndex >= 0 && static_cast<size_t>(F.mIndex) < S.mMacroParamIds.size()
                                  ? S.mMacroParamIds[static_cast<size_t>(F.mIndex)]
                                  : -1;
        const bool found = mDescProxy->FindParamIndex(mCurrentSlot, resolved.mName, index);
        if (found)
            d = static_cast<int32_t>(mCurrentSlot * kParamIdsPerSlot + index);
        // Files are outside input: a macro that would end up driving itself is refused as an assignment is.
        if (found && macro != -1 && WouldMakeCycle(static_cast<uint32_t>(macro), d))
        {
            CLog::Log("macro", CLog::kError, "Mapping file ", D->mFile, ": default macro ", F.mIndex + 1, " '",
                      D->mDefaultName, "' refused destination '", resolved.mName, "': it drives the macro");
            // The holder and d are cleared together: the holder is what later reads see, and d is
            // what the caller puts in its link.
            SetInt(2, m, -1);
            d = -1;
        }
        else if (found)
        {
            // A destination is driven by one macro mapping only.
            BaseParameter* edited = Internal(kRoleMacroEdited);
            const uint32_t count = edited ? ItemCountOf(edited) : 0;
            // The rows are scanned, in their order, only when one of them may hold it.
            if (MacroRowMayHold(count, d, G, k, F.mIndex))
            {
                // Each macro's group name once, not once per slot.
                std::vector<std::string> groupNames;
                groupNames.reserve(count);
                for (uint32_t n = 1; n <= count; ++n)
                    groupNames.push_back(MacroGroupName(n));
                for (SSlotMappings& R : mSlots)
                    for (uint32_t n = 1; n <= count; ++n)
                    {
                        // operator[] adds an empty group where a slot lacks the name, and the loop
                        // over its rows then does nothing. LoadCurrentSlot is walking the groups
                        // of one of these slots at this moment, so mGroups has to be a container
                        // whose iterators and references survive an insertion.
                        SMappingGroup& other = R.mGroups[groupNames[n - 1]];
                        for (size_t j = 0; j < other.mMappingParamIds.size(); ++j)
                        {
                            if (&other == &G && j == k)
                                continue;
                            // The same row of the macro with the same number is passed over in
                            // every slot. Row 0 of macro 3 on the main slot and row 0 of macro 3
                            // on slot 1 can thus both hold d without one clearing the other.
                            if (static_cast<int32_t>(n - 1) == F.mIndex && j == k)
                                continue;
                            const int32_t held = IntOf(other.mMappingParamIds[j]);
                            if (held == -1)
                                continue;
                            // Holders keep ids relative to their slot, except those of
                            // kFamilySlotAny, which keep full ids. Both have to be brought to full
                            // ids before they can be compared with d.
                            const int32_t full =
                                R.mSlot == kFamilySlotAny
                                    ? held
                                    : static_cast<int32_t>(static_cast<uint32_t>(held) +
                                                           static_cast<uint32_t>(R.mSlot) * kParamIdsPerSlot);
                            if (full != d)
                                continue;
                            CLog::Log("macro", CLog::kError,
                                      "Safety handling of parameters shared between multiple macros - should never happen");
                            const int32_t source = j < other.mSourceIds.size() ? other.mSourceIds[j] : -1;
                            if (source != -1)
                                SetMappedParameterModel(static_cast<uint32_t>(source), -1, static_cast<int32_t>(j));
                            // Links gathered earlier in the same load are emptied too.
                            // LoadCurrentSlot applies them after all groups are read and would
                            // otherwise connect the source again to the destination it has just
                            // lost.
                            for (SMappingLink& link : links)
                                if (link.mSourceId == source)
                                    link.mDestinationId = link.mSecondDestinationId = -1;
                        }
                    }
            }
            // Stored only after the other holders of d have been cleared, so that the scan above
            // never meets a half-made change of this row.
            SetMapping(static_cast<uint32_t>(m), F.mSlot == kFamilySlotCurrent ? static_cast<int32_t>(mCurrentSlot)
                                                                                 : F.mSlot,
                       d);
        }
        else
            CLog::Log("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", resolved.mName,
                      "' in slot ", mCurrentSlot);
    }
    else
    {
        // No default exists for this row, so a stored destination is removed as well. The macro's
        // value goes back to 0 on the first row only, once for all its rows.
        SetInt(2, m, -1);
        d = -1;
        if (k == 0)
            SetFloat(kOriginMappingUpdate, S.mMacroParamIds.at(static_cast<size_t>(F.mIndex)), 0.f);
    }

    if (k == 0 && F.mIndex >= 0 && static_cast<size_t>(F.mIndex) < S.mMacroNameParamIds.size())
    {
        // The name belongs to the macro and not to a row, hence the test for k == 0 above. The
        // default name stands unless the definition points to a parameter that holds data; that
        // text then replaces it, even when it is empty.
        std::string name = D ? D->mDefaultName : std::string();
        if (D && !D->mNameParam.empty())
        {
            uint32_t holder = 0;
            if (mDescProxy->FindParamId(mCurrentSlot, D->mNameParam, holder))
                if (BaseParameter* p = Param(static_cast<int32_t>(holder)); p && p->GetValue().IsData())
                    name.assign(reinterpret_cast<const char*>(p->GetValue().GetData()), p->GetValue().GetSize());
        }
        const int32_t nameId = S.mMacroNameParamIds[static_cast<size_t>(F.mIndex)];
        if (nameId != -1 && mParamManager)
            WriteMacroName(*mParamManager, *mDescProxy, static_cast<uint32_t>(nameId), name.c_str());
    }

    // The envelope and the limits below describe a destination, so a row without one ends here,
    // after its name has been handled.
    if (d == -1)
        return;
    // The destination's current value is the starting point: formulas can refer to it as _CUR_,
    // and the limits are widened further down so that they contain it. The total value list and
    // the envelope list must have an entry for row k, since at() throws otherwise; the minimum and
    // maximum lists may be shorter.
    const float v = FloatOf(d);
    SetFloat(kOriginMappingUpdate, G.mTotalValueIds.at(k), v);
    const std::map<std::string, double> constants{{"_CUR_", v}};
    const SMappingEnvelope& e = G.mEnvelopes.at(k);
    if (e.mXIds.size() >= 2 && e.mYIds.size() >= 2)
    {
        // The selector holds the number of segments in use divided by the number of points
        // available. A straight line from x = 0 to x = 1 is one segment, so an envelope of 8
        // points gets 1/8.
        SetFloat(kOriginMappingUpdate, e.mSelectorId, 1.f / static_cast<float>(e.mXIds.size()));
        SetFloat(kOriginMappingUpdate, e.mXIds[0], 0.f);
        SetFloat(kOriginMappingUpdate, e.mYIds[0], EvaluateMappingFormula(resolved.mRange.mEnvYMin, constants, 0.f));
        SetFloat(kOriginMappingUpdate, e.mXIds[1], 1.f);
        SetFloat(kOriginMappingUpdate, e.mYIds[1], EvaluateMappingFormula(resolved.mRange.mEnvYMax, constants, 1.f));
        if (!resolved.mRange.mEnvYMid.empty())
            FitEnvelopeThroughPoint(e, EvaluateMappingFormula(resolved.mRange.mEnvXMid, constants, 0.5f),
                                    EvaluateMappingFormula(resolved.mRange.mEnvYMid, constants, 0.5f));
        else if (!resolved.mRange.mSteps.empty())
        {
            std::vector<std::string> steps = resolved.mRange.mSteps;
            // The last step is doubled so that it gets a stretch of its own instead of ending as a
            // single point. Steps a, b, c become the points a at 0, b at 1/3, c at 2/3 and c at 1,
            // and with 8 points available the selector becomes 3/8.
            steps.push_back(steps.back());
            const size_t n = steps.size();
            for (size_t i = 0; i < n && i < e.mXIds.size() && i < e.mYIds.size(); ++i)
            {
                SetFloat(kOriginMappingUpdate, e.mXIds[i], static_cast<float>(i) / static_cast<float>(n - 1));
                SetFloat(kOriginMappingUpdate, e.mYIds[i], EvaluateMappingFormula(steps[i], constants, 0.f));
            }
            SetFloat(kOriginMappingUpdate, e.mSelectorId,
                     static_cast<float>(n - 1) / static_cast<float>(e.mXIds.size()));
        }
    }
    // Both limits are stretched to take in the current value v, so that mapping a parameter does
    // not force it to move. With limits 0.2 and 0.6 and v = 0.8 the result is 0.2 to 0.8.
    const float mn = EvaluateMappingFormula(resolved.mRange.mMin, constants, 0.f);
    const float mx = EvaluateMappingFormula(resolved.mRange.mMax, constants, 1.f);
    float lo = 0.f, hi = 0.f;
    if (mn < mx)
    {
        lo = std::min(mn, v);
        hi = v < mx ? mx : v;
    }
    else
    {
        // An inverted range keeps its direction and lo is the larger end. Limits 0.9 and 0.4 with
        // v = 0.3 become 0.9 and 0.3. Equal limits come here too: 0.5 and 0.5 with v = 0.7 give
        // 0.7 and 0.5.
        lo = std::max(mn, v);
        hi = mx < v ? mx : v;
    }
    if (k < G.mMinValueIds.size())
        SetFloat(kOriginMappingUpdate, G.mMinValueIds[k], lo);
    if (k < G.mMaxValueIds.size())
        SetFloat(kOriginMappingUpdate, G.mMaxValueIds[k], hi);
    // Comes last because the macro is brought in line with a destination whose envelope and limits
    // must already be the new ones.
    UpdateMacroFromDestination(F.mIndex, static_cast<int64_t>(k));
}

// Brings base values and amounts in line with the stored limits, for the macro rows of every slot
// and not just the current one. LoadCurrentSlot calls it for presets only, after the groups are
// read and before the links are applied.
void ParamMappingMgr::RepairAmounts()
{
    for (SSlotMappings& R : mSlots)
        for (size_t n = 1; n <= R.mMacroParamIds.size(); ++n)
        {
            auto it = R.mGroups.find(MacroGroupName(static_cast<int64_t>(n)));
            if (it == R.mGroups.end())
                continue;
            const SMappingGroup& g = it->second;
            for (size_t i = 0; i < g.mMappingParamIds.size(); ++i)
            {
                int32_t t = IntOf(g.mMappingParamIds[i]);
                if (t == -1)
                    continue;
                // A holder of a part has a relative id and gets the slot's offset. For slot 0 the
                // relative and the full id are the same, and negative slot values add nothing.
                if (R.mSlot > 0)
                    t = static_cast<int32_t>(static_cast<uint32_t>(t) +
                                             static_cast<uint32_t>(R.mSlot) * kParamIdsPerSlot);
                if (t == -1)
                    continue;
                // The lists of a group can differ in length. A missing entry reads as -1, the same
                // as an entry without a parameter.
                const auto at = [&](const std::vector<int32_t>& list) { return i < list.size() ? list[i] : -1; };
                if (at(g.mBaseValueIds) != -1)
                    SetBaseValue(t, mBaseValues, FloatOf(at(g.mMinValueIds)));
                const int32_t amount = at(g.mAmountIds);
                if (amount == -1)
                    continue;
                // Only amounts of exactly 0.5 or 1 are computed again; any other value is kept.
                // The signed span max - min, from -1 to 1, is laid onto 0 to 1: limits 0.2 and 0.8
                // give (0.8 + 1 - 0.2) / 2 = 0.8, the full range gives 1, equal limits give 0.5
                // and a fully inverted range gives 0.
                const float a = FloatOf(amount);
                if (a == 0.5f || a == 1.f)
                    SetFloat(kOriginMappingUpdate, amount,
                             (FloatOf(at(g.mMaxValueIds)) + 1.f - FloatOf(at(g.mMinValueIds))) * 0.5f);
            }
        }
}

// S must be the slot that mCurrentSlot names, because the links are collected from mCurrentSlot
// while the widgets are looked up in S. LoadCurrentSlot therefore calls this before it puts the
// previous slot back.
void ParamMappingMgr::RefreshSelectorStates(SSlotMappings& S)
{
    const std::vector<SMappingLink> links = CollectSlotAssignments();
    const auto widgetsOf = [&](const SMappingLink& link) -> const std::vector<IMappedWidget*>* {
        auto it = S.mMappableWidgets.find(static_cast<uint32_t>(link.mSourceId));
        return it == S.mMappableWidgets.end() ? nullptr : &it->second;
    };
    // Every selector is reset first, then told what its destination is.
    for (const SMappingLink& link : links)
        if (const auto* widgets = widgetsOf(link))
            for (IMappedWidget* widget : *widgets)
            {
                widget->EmitInt("SetNbDiscretizationSteps", 0);
                widget->EmitBool("SetBipolar", false);
            }
    // A hardware control that a MIDI controller moves shows what the control
    // it drives acts on: bipolar, two steps, and it takes clicks.
    for (const SMappingLink& link : links)
    {
        // A second destination exists only for a hardware control whose own destination leads on
        // to another parameter. The instrument is tested for its bounds here because it serves as
        // an index into the instrument data below.
        const auto* widgets = widgetsOf(link);
        if (widgets == nullptr || link.mSecondDestinationId == -1 || S.mInstrument < 0 ||
            S.mInstrument >= kNbInstruments || mMidiConfigManager == nullptr)
            continue;
        int32_t controller = -1, channel = -1;
        mMidiConfigManager->GetControllerForParam(link.mSourceId, controller, channel, true);
        // The control is left in its reset state only when neither a controller nor a channel was
        // found for it; one of the two is enough to go on.
        if (controller == -1 && channel == -1)
            continue;
        const ParamDescriptor* desc = Descriptor(link.mSecondDestinationId);
        if (desc == nullptr)
            continue;
        const auto& names = mConfig->mInstrumentData[static_cast<size_t>(S.mInstrument)].mBipolarParamNames;
        const bool bipolar = std::find(names.begin(), names.end(), desc->mName) != names.end();
        // The number of items of the final destination decides, not that of the control in
        // between, since the final one is what the user hears or sees switching.
        const bool twoSteps = ItemCountOf(Param(link.mSecondDestinationId)) == 2;
        for (IMappedWidget* widget : *widgets)
        {
            if (bipolar)
                widget->EmitBool("SetBipolar", true);
            if (twoSteps)
                widget->EmitInt("SetNbDiscretizationSteps", 2);
            if (widget->mClickEnabled)
                widget->EnableClicks(true);
        }
    }
}

// Reads the slot's groups in two passes. The first settles each row's destination from stored
// data, mapping pages or default macros and notes a link; the second pushes values and refreshes
// widgets. The passes are separate because a default macro can still take a destination away from
// a link noted earlier.
void ParamMappingMgr::LoadCurrentSlot(int32_t origin, bool loadMappings, bool loadMacros, uint32_t slot,
                                      bool convertLegacyIds, std::optional<uint64_t> onlyFamilyIndex,
                                      bool remapPartMacros, bool includePart1, bool includePart2)
{
    CTiming timing("LoadCurrentSlot " + std::to_string(slot) + " Mappings (" + (loadMappings ? "1" : "0") +
                   ") and macros (" + (loadMacros ? "1" : "0") + ")",
                   CLog::kDebug, true);
    // The slot argument selects the slot only together with onlyFamilyIndex. Without it the
    // argument merely appears in the timing text, and the slot loaded is mCurrentSlot, which the
    // caller has to set first.
    const uint32_t previous = mCurrentSlot;
    if (onlyFamilyIndex)
        mCurrentSlot = slot;
    if (mCurrentSlot > 2)
        return;
    // Covers the whole load, so that the many single edits below are followed by one publication
    // at the end.
    PublishHold hold(*this);
    SSlotMappings& S = mSlots[mCurrentSlot];
    std::vector<SMappingLink> links;
    // Groups may have changed since the last load.
    mMacroRowsListed = false;

    // All texts are wiped first because only sources with a link are refreshed later. A control
    // that lost its mapping would otherwise keep its old label.
    for (auto& [id, widgets] : S.mMappableWidgets)
        for (IMappedWidget* widget : widgets)
        {
            widget->SetMappingText({});
            widget->RepaintMapping();
        }

    for (auto& [N, G] : S.mGroups)
    {
        const SMappingFamily* F = mConfig->FindFamily(N);
        if (F == nullptr)
        {
            CLog::Log("parameters", CLog::kNotice, "ParamMappingMgr [ LoadCurrentSlot ] ", "Can't find mapping family ",
                      N);
            continue;
        }
        // A family of kind kFamilySlotCurrent follows the slot being loaded; the others name a
        // fixed slot or kFamilySlotAny. f decides how stored ids turn into full ids below.
        const int32_t f = F->mSlot == kFamilySlotCurrent ? static_cast<int32_t>(mCurrentSlot) : F->mSlot;
        const uint32_t page = GetCurrentMappingPage(F->mType);
        if (page >= F->mPages.size())
        {
            std::string where;
            if (F->mType == MappingPageType::kPerSlot)
                where = " in slot " + std::to_string(page);
            else if (F->mType == MappingPageType::kPerInstrument)
                where = " in instrument " + (mInstrumentNames.mNameFromIndex
                                                 ? mInstrumentNames.mNameFromIndex(static_cast<int32_t>(page))
                                                 : std::string());
            CLog::Log("parameters", CLog::kError, "ParamMappingMgr [ LoadCurrentSlot ] ", "No mapping for param ", N,
                      where);
            continue;
        }
        const auto& definitions = F->mPages[page];
        // Position of the row among neighbouring rows with the same source. Sources 10, 10, 12 get
        // 0, 1, 0, and a row without a source gets 0. GetMappingRecord needs it later to tell
        // apart the several mappings of one source.
        int32_t p = 0;
        for (size_t k = 0; k < G.mMappingParamIds.size(); ++k)
        {
            const int32_t m = G.mMappingParamIds[k];
            const int32_t s = k < G.mSourceIds.size() ? G.mSourceIds[k] : -1;
            if (k > 0)
                p = (s != -1 && s == G.mSourceIds[k - 1]) ? p + 1 : 0;
            int32_t d = IntOf(m);
            // The holder's id is relative to its slot, and from here on d is a full id. A stored 7
            // with f = 2 becomes 2 * kParamIdsPerSlot + 7. The value -1 means no destination and
            // must not be shifted.
            if (f != kFamilySlotAny && d != -1)
                d = static_cast<int32_t>(static_cast<uint32_t>(d) + static_cast<uint32_t>(f) * kParamIdsPerSlot);
            if (f == 0 && convertLegacyIds && d != -1)
            {
                // Restricted to f == 0, where relative and full ids are equal, so the converted id
                // can be written back to the holder without taking off an offset. It has to come
                // before the part macros are moved, since that step already counts with
                // kParamIdsPerSlot.
                const int32_t converted = ConvertLegacyId(d);
                if (converted != d)
                {
                    SetInt(2, m, converted);
                    d = converted;
                }
            }
            if (d != -1 && remapPartMacros && mCurrentSlot == 0)
            {
                const int32_t dSlot = SlotOf(d);
                // A negative slot takes off nothing here, and such an id fails the slot test that
                // follows.
                const uint32_t index = static_cast<uint32_t>(d) - static_cast<uint32_t>(std::max(dSlot, 0)) * kParamIdsPerSlot;
                uint32_t macro1 = 0;
                if (((dSlot == 1 && includePart1) || (dSlot == 2 && includePart2)) && index >= 1180 && index <= 1183 &&
                    mDescProxy->FindParamIndex(static_cast<uint32_t>(dSlot), "__Macro1", macro1))
                {
                    // Offsets 1180 to 1183 inside a part are carried over to the parameter named
                    // __Macro1 and the three behind it. Offset 1182 becomes the index of __Macro1
                    // plus 2, which requires that these four parameters have consecutive indices.
                    const int32_t moved = static_cast<int32_t>(static_cast<uint32_t>(dSlot) * kParamIdsPerSlot +
                                                               macro1 + (index - 1180));
                    if (moved != d)
                    {
                        d = moved;
                        SetMapping(static_cast<uint32_t>(m), f, d);
                    }
                }
            }

            // A reload of one family bypasses the branches of both named groups. With loadMacros
            // false it then applies default macros just to the family with the given index; the
            // rest keeps its stored destinations and is only linked again.
            bool linkIt = true;
            if (!onlyFamilyIndex && N == kHardwareMappedGroup)
            {
                // Even when the stored mapping is kept it is written again, because d may have
                // been converted or moved above.
                if (!loadMappings)
                    SetMapping(static_cast<uint32_t>(m), f, d);
                else
                {
                    std::string name = k < definitions.size() ? definitions[k].mName : std::string();
                    if (k < definitions.size())
                    {
                        BaseParameter* controller = Controller(kControllerMidiController);
                        const uint32_t n = ItemCountOf(controller);
                        if (controller && n >= 1)
                        {
                            // Turns the normalised value into an item number. With 4 items 0.5
                            // gives 2, while 1.0 gives 4 and is clamped to 3, the last item. The
                            // saturating cast keeps values beyond the integer range defined before
                            // the clamp.
                            const int32_t item = std::clamp(
                                SaturatingCast<int32_t>(controller->GetValue().GetFloat() * static_cast<float>(n)), 0,
                                static_cast<int32_t>(n) - 1);
                            const std::string current = controller->GetItems().at(static_cast<size_t>(item));
                            // A layout for the selected controller replaces the general name. The
                            // search does not stop at a match, so the last of several equal names
                            // counts.
                            for (const auto& [controllerName, parameter] : definitions[k].mLayouts)
                                if (controllerName == current)
                                    name = parameter;
                        }
                    }
                    uint32_t index = 0;
                    if (f >= 0 && f <= 2 && mDescProxy->FindParamIndex(static_cast<uint32_t>(f), name, index))
                    {
                        d = static_cast<int32_t>(static_cast<uint32_t>(f) * kParamIdsPerSlot + index);
                        SetMapping(static_cast<uint32_t>(m), f, d);
                    }
                    else if (!name.empty())
                        CLog::Log("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", name,
                                  "' in slot ", mCurrentSlot);
                }
            }
            else if (!onlyFamilyIndex && N == kMappedGroup)
            {
                if (!loadMappings)
                {
                    // The stored destination stays, but if the page does not define it, its name
                    // is remembered in the group.
                    if (const ParamDescriptor* dd = Descriptor(d))
                        if (std::none_of(definitions.begin(), definitions.end(),
                                         [&](const auto& def) { return def.mName == dd->mName; }))
                            G.mUnlistedDestinationNames.insert(dd->mName);
                }
                else if (F->mUseInstrumentData && k < definitions.size())
                {
                    // The stored destination is dropped before the lookup, so a definition that
                    // resolves to nothing, or to a parameter the slot lacks, yields no link to the
                    // old one.
                    d = -1;
                    SResolvedDestination resolved;
                    ResolveDestinationConditions(resolved, definitions[k], static_cast<int32_t>(mCurrentSlot));
                    uint32_t index = 0;
                    if (resolved.mName.empty())
                        SetInt(2, m, -1);
                    else if (f >= 0 && f <= 2 &&
                             mDescProxy->FindParamIndex(static_cast<uint32_t>(f), resolved.mName, index))
                    {
                        d = static_cast<int32_t>(static_cast<uint32_t>(f) * kParamIdsPerSlot + index);
                        SetMapping(static_cast<uint32_t>(m), f, d);
                    }
                    else
                        CLog::Log("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '",
                                  resolved.mName, "' in slot ", mCurrentSlot);
                }
                else
                {
                    // Mappings are to be loaded but this page offers no instrument data for the
                    // row: its control shows a dash, and no link is made, so the second pass does
                    // not overwrite the dash through this row.
                    linkIt = false;
                    if (s != -1)
                        if (auto it = S.mMappableWidgets.find(static_cast<uint32_t>(s)); it != S.mMappableWidgets.end())
                            for (IMappedWidget* widget : it->second)
                            {
                                widget->SetMappingText("-");
                                widget->RepaintMapping();
                            }
                }
            }
            else if (loadMacros || (onlyFamilyIndex && static_cast<int64_t>(*onlyFamilyIndex) == F->mIndex))
                LoadDefaultMacroMapping(S, G, *F, k, d, links);

            // Saved states and presets are outside input: a loop among them is broken as an assignment is refused.
            if (d != -1 && s != -1 && WouldMakeCycle(static_cast<uint32_t>(s), d))
            {
                CLog::Log("macro", CLog::kError, "Refused loaded mapping of ", s, " onto ", d,
                          ": the destination drives its source");
                SetInt(2, m, -1);
                d = -1;
            }

            if (!linkIt)
                continue;
            try
            {
                // Throws std::out_of_range for an id that is unknown. The row is then cleared and
                // gets no link, and the remaining rows still load.
                ListenToDestination(d);
            }
            catch (const std::out_of_range&)
            {
                CLog::Log("common", CLog::kError, "Mapped Param Id not found ", d);
                SetInt(2, m, -1);
                continue;
            }
            links.push_back({s, d, -1, p});
        }
    }
    MarkChanged();

    // RepairAmounts sets base values that the link pass below asks for with GetOrAddBaseValue, so
    // it has to run first.
    if (origin == kOriginPreset)
        RepairAmounts();

    std::set<int32_t> sources;
    for (const SMappingLink& L : links)
    {
        if (L.mSourceId == -1)
            continue;
        int32_t u = -1;
        SMappingRecord record;
        // The record is emptied when nothing was found, so that the tests for -1 below do not act
        // on leftovers of a lookup that failed halfway.
        const bool found = GetMappingRecord(static_cast<uint32_t>(L.mSourceId), L.mPosition, u, record);
        if (!found)
            record = SMappingRecord{};
        // The row has an amount but its holder is empty, so what remains in its other parameters
        // belongs to a mapping that is gone.
        if (found && record.mAmountId != -1 && IntOf(u) == -1)
            ResetMappingRecord(record);
        const int32_t t = L.mDestinationId;
        if (t != -1)
        {
            // Read before anything is applied, because the steps below write to this same
            // destination. The base value stored earlier is preferred; the current one is entered
            // only if there is none.
            const float current = FloatOf(t);
            const float base = GetOrAddBaseValue(t, mBaseValues, current);
            if (record.mMinValueId != -1 && record.mMaxValueId != -1)
            {
                const float lo = FloatOf(record.mMinValueId), hi = FloatOf(record.mMaxValueId);
                // Limits outside 0 to 1 get the lower limit applied as modulation. With both
                // limits inside, the destination's current value becomes its base value, so
                // loading does not shift it.
                if (hi > 1.f || lo < 0.f || lo > 1.f || hi < 0.f)
                    ApplyModulation(origin, t, ParamValue(lo), 0);
                else
                    UpdateDestinationBaseValue(origin, t, ParamValue(current));
            }
            else if (const ParamDescriptor* td = Descriptor(t); td && td->mNbMapping >= 2)
            {
                // The destination drives two or more parameters itself. The record's source and
                // the parameters found for that source are set to the base value first, and then
                // the destination passes its own current value on.
                if (record.mSourceId != -1)
                {
                    SetFloat(kOriginMappingUpdate, record.mSourceId, base);
                    for (uint32_t q : GetMappedParamsForDestination(static_cast<uint32_t>(record.mSourceId)))
                        SetFloat(kOriginMappingUpdate, static_cast<int32_t>(q), base);
                }
                ApplyMacroValueAt(static_cast<uint32_t>(t), ParamValue(current), 0);
            }
            else
                UpdateDestinationBaseValue(origin, t, ParamValue(current));
        }
        // Follows the value updates so that the widgets are refreshed with the values that hold
        // after them.
        RefreshMappedParamWidgets(L.mSourceId, L.mDestinationId, L.mPosition);
        sources.insert(L.mSourceId);
    }
    // The set holds each source once, so a control with several mappings gets its name refreshed
    // once, after all its links are in place.
    for (int32_t source : sources)
        RefreshMappedDisplayName(source);

    // Runs over a copy of the list, so the iteration stays valid even if the handler changes the
    // list.
    if (mCurrentSlot == 0)
        for (int32_t id : std::vector<int32_t>(S.mMacroNameParamIds))
            if (id != -1)
                OnMacroNameChanged(static_cast<uint32_t>(id));

    // A hardware control with a unique destination takes over that destination's value, so that
    // both agree after the load.
    if (auto hw = S.mGroups.find(kHardwareMappedGroup); hw != S.mGroups.end())
        for (int32_t s : hw->second.mSourceIds)
        {
            int32_t u = -1;
            if (s != -1 && GetUniqueMappedDestination(static_cast<uint32_t>(s), u) && mParamManager)
                if (BaseParameter* p = Param(u))
                    mParamManager->performEdit(kOriginMacro, static_cast<uint32_t>(s), ParamValue(p->GetValue()));
        }
    RefreshSelectorStates(S);
    // Needed by the next load only if its groups are these: not kept.
    mMacroRows = {};
    mMacroRowsListed = false;

    if (onlyFamilyIndex)
        mCurrentSlot = previous;
    // Ends the hold by hand instead of at the end of the scope, because the publication that
    // follows must happen after it.
    hold.Release();
    PublishIfDirty();
}

// ---------------------------------------------------------------------------
// Slot selection

void ParamMappingMgr::SelectSlot(uint32_t hint)
{
    // Decides which slots to load and with what, loads them one after another through
    // mCurrentSlot, and settles the selected slot at the end. Requests are dropped until the
    // manager is ready and while a state is being applied. A hint of 0 means no particular part.
    if (!mReady || mApplyingState)
        return;
    const int32_t instrument = mHost ? mHost->GetPresetInstrument(0) : mSlots[0].mInstrument;
    const bool multi = mHost && mHost->IsMultiPreset();
    const SPresetFacts facts = mHost ? mHost->GetPresetFacts() : SPresetFacts{};
    const int32_t part1 = mHost ? mHost->GetPresetInstrument(1) : 0;
    const int32_t part2 = mHost ? mHost->GetPresetInstrument(2) : 0;
    const bool partEmpty = (hint == 1 && part1 == 0) || (hint == 2 && part2 == 0);
    std::vector<uint32_t> visit;
    // Instruments 1 and 60 take the branch where parts can be selected; with every other
    // instrument the main slot stays selected.
    const bool ownParts = instrument != 1 && instrument != 60;
    if (ownParts)
    {
        // The instrument's own parts that carry macros load them with its
        // own, parts first as in a two-part sound; the main slot stays selected.
        mSelectedSlot = 0;
        for (uint32_t part = 1; part < kNbProcessorSlots; ++part)
            if (mSlots[part].mInstrument != 0 && !mSlots[part].mMacroParamIds.empty())
                visit.push_back(part);
        visit.push_back(0);
    }
    else
    {
        const bool bothParts = multi && part1 != 0 && part2 != 0;
        if (hint == 0 && !bothParts)
        {
            // Exactly one slot is loaded when no part was hinted and the sound does not consist of
            // two filled parts: part 1 if it has an instrument, otherwise part 2.
            mSelectedSlot = part1 != 0 ? 1 : 2;
            visit = {mSelectedSlot};
        }
        else
        {
            visit = {1, 2, 0};
            if (hint == 2 && partEmpty)
                mSelectedSlot = 1;
            else if (hint == 1 && partEmpty)
                mSelectedSlot = 2;
            else if (bothParts)
                mSelectedSlot = 0;
        }
    }
    // A part chosen in a preset made from a single one takes the default
    // macros again, unless the destination selector chose it.
    const bool resetMacros =
        hint != 0 && !partEmpty && (!multi || (facts.convertedFromSingle && !mSelectedFromParamSelector));
    if (!facts.convertedFromSingle)
        mSelectedFromParamSelector = false;

    bool anyMacroUsed = false;
    for (uint32_t d : visit)
    {
        // LoadCurrentSlot works on mCurrentSlot, so it has to be set before the call; passing d as
        // an argument is not enough.
        mCurrentSlot = d;
        const SSlotMappings& S = mSlots[d];
        bool macroUsed = false;
        // Tells whether any macro of the slot has a stored destination. It must be read before the
        // load, which may fill the same holders with defaults.
        for (size_t i = 1; i <= S.mMacroParamIds.size() && !macroUsed; ++i)
            if (auto it = S.mGroups.find(MacroGroupName(static_cast<int64_t>(i))); it != S.mGroups.end())
                for (int32_t holder : it->second.mMappingParamIds)
                    macroUsed = macroUsed || IntOf(holder) != -1;
        BaseParameter* changed = mHost ? mHost->GetControllerParameter(kControllerHardwareMappingChanged, d) : nullptr;
        const bool hwChanged = changed && changed->GetValue().GetFloat() > 0.f;
        // The holders are looked at for parts only. For the main slot this stays true, so its
        // mappings are loaded from the mapping pages at first, and the rule for a user's own
        // hardware mappings below never applies to it.
        bool noHwMapping = true;
        if (d != 0)
            if (auto it = S.mGroups.find(kHardwareMappedGroup); it != S.mGroups.end())
                for (int32_t holder : it->second.mMappingParamIds)
                    noHwMapping = noHwMapping && IntOf(holder) == -1;
        // Mapping pages are used when nothing is stored, or for a factory preset whose hardware
        // mapping was not changed. Otherwise the stored assignments win.
        bool loadMappings = (facts.factory && !hwChanged) || noHwMapping;
        // The instrument's own parts take only their macros: the controls
        // that a mapping file points are the main slot's.
        if (ownParts && d != 0)
            loadMappings = false;
        bool loadMacros = !macroUsed;
        // In a preset of several parts, choosing one reloads only that one. With hint 1, slots 2
        // and 0 are still visited but keep what they hold and are merely linked again.
        if (multi && hint != 0 && hint != d)
            loadMappings = loadMacros = false;
        // A user's single preset with its own hardware mappings takes the
        // default macros only when a version of the product saved it.
        if (!multi && !noHwMapping && !macroUsed && (!facts.factory || facts.playlistPreset != 0))
            loadMacros = loadMacros && !facts.versionFirst.empty();
        anyMacroUsed = anyMacroUsed || macroUsed;
        bool convertLegacyIds = false, remapPartMacros = false, includePart1 = false, includePart2 = false;
        if (d == 0 && facts.multi && !facts.convertedFromSingle &&
            (facts.versionLast.empty() || IsVersionLower(facts.versionLast, kSlotIdsVersion)))
        {
            // Reached for the main slot when the last saving version is missing or lower than
            // 5.2.0: 5.1.9 qualifies, 5.10.0 does not. Converting newer data would move its ids
            // wrongly.
            convertLegacyIds = true;
            includePart1 = facts.part1 == kPartMacrosInstrument;
            includePart2 = facts.part2 == kPartMacrosInstrument;
            remapPartMacros = includePart1 || includePart2;
        }
        LoadCurrentSlot(kOriginPreset, loadMappings, loadMacros, d, convertLegacyIds, std::nullopt, remapPartMacros,
                        includePart1, includePart2);
    }
    // Comes after all the loads, since they would otherwise write the stored destinations over the
    // reset ones.
    if (resetMacros)
        ResetMacros(multi ? static_cast<int32_t>(hint) : 0, 0, false);

    mCurrentSlot = mSelectedSlot;
    // The reset changed the main slot's macros: the selected slot is linked
    // again and stays selected.
    if (resetMacros && visit.size() >= 2)
        LoadCurrentSlot(kOriginPreset, false, false, 0, false);
    else if (!visit.empty())
        mSelectedSlot = mCurrentSlot = visit.back();
    // Skipped while the browser is being asked to switch parts, because the call would come back
    // to it in the middle of its own work.
    if (BaseParameter* tab = Internal(kRoleMapControllerTab); tab && !mAskingBrowser && mParamManager)
    {
        // Slots 0, 1, 2 become 0, 0.333 and 0.667, which OnParamChanged turns back by multiplying
        // by 3 and truncating; the factor is just above a third so that the product does not fall
        // below the whole number. The origin kOriginMappingUpdate makes OnParamChanged ignore this
        // edit.
        mParamManager->performEdit(kOriginMappingUpdate, tab->GetId(),
                                   ParamValue(static_cast<float>(mSelectedSlot) * 0.33333334f));
        if (JuceQuarvinLib::IPresetBrowser* browser = MadeBrowser())
            browser->OnSelectedPartChanged(mSelectedSlot);
    }
    // Reflects the mappings as they were stored, before defaults were filled in.
    mMappingModified = anyMacroUsed;
    PublishIfDirty();
    RefreshMacroPanelButtons();
}

// ---------------------------------------------------------------------------
// Control parameters

JuceQuarvinLib::IPresetBrowser* ParamMappingMgr::Browser() const
{
    if (mPresetManager == nullptr)
        return nullptr;
    JuceQuarvinLib::IPresetBrowser* browser = mPresetManager->GetPresetBrowser();
    // Without one the part switch goes on alone, where it used to throw out
    // of a parameter listener.
    if (browser == nullptr)
        CLog::Log("gui", CLog::kError, kNoBrowser);
    return browser;
}

// The quiet counterpart of Browser: a null result is normal for its callers, who only pass on a
// notice, and nothing is logged.
JuceQuarvinLib::IPresetBrowser* ParamMappingMgr::MadeBrowser() const
{
    return mPresetManager != nullptr ? mPresetManager->GetMadePresetBrowser() : nullptr;
}

// Handles the control parameters of the mapping interface one by one, each ending with a return,
// so a parameter reaches the base value update at the bottom only if none of them claimed it.
// Edits made by this class with kOriginMappingUpdate are dropped at once, or they would feed back
// into it.
void ParamMappingMgr::OnParamChanged(uint32_t id, const ParamValue& value, ParamChangeOrigin origin)
{
    if (origin == kOriginGhost || origin == kOriginMappingUpdate)
        return;
    const float v = value.GetFloat();
    const auto is = [&](BaseParameter* p) { return p != nullptr && p->GetId() == id; };

    BaseParameter* controllerName = Controller(kControllerMidiControllerName);
    if (is(controllerName))
    {
        if (origin != kOriginPreset && !mGuiRefreshPending)
        {
            mReloadingForController = true;
            SelectSlot(0);
            mReloadingForController = false;
        }
        return;
    }
    BaseParameter* assignMode = Internal(kRoleMapAssignModeOn);
    if (is(assignMode))
    {
        if (v > 0.f)
        {
            // Mapping and MIDI assignment exclude each other, so entering one switches off the
            // other. The MIDI branch below does the reverse; it reacts only to values above 0, so
            // the 0 written here does not bounce back.
            SetFloat(2, Controller(kControllerMidiAssign) ? static_cast<int32_t>(Controller(kControllerMidiAssign)->GetId()) : -1,
                     0.f);
            if (BaseParameter* selected = Controller(kControllerParamIdSelected))
                SetFloat(2, static_cast<int32_t>(selected->GetId()), -1.f);
            SetCurrentMappedParam(-1);
        }
        mMappingInProgress = v > 0.f;
        // The links come from mCurrentSlot and the widgets from mSelectedSlot, so both have to
        // name the same slot here. During assignment every linked control is shown as defined;
        // afterwards each returns to its own state.
        for (const SMappingLink& link : CollectSlotAssignments())
        {
            auto it = mSlots[mSelectedSlot].mMappableWidgets.find(static_cast<uint32_t>(link.mSourceId));
            if (it == mSlots[mSelectedSlot].mMappableWidgets.end())
                continue;
            for (IMappedWidget* widget : it->second)
                widget->EmitBool("SetParamDefined", mMappingInProgress ? true : widget->mDefined);
        }
        return;
    }
    if (is(Internal(kRoleMacroEdited)))
    {
        // Other origins may change the edited macro without touching the selected destination.
        if (origin >= kFirstSourceId)
        {
            if (mPresetManager)
                mPresetManager->PostEvent("Macro", "Edit", 1);
            SelectDestination(-1);
            RefreshMacroPanel();
        }
        return;
    }
    if (is(Controller(kControllerMidiAssign)))
    {
        if (v > 0.f)
        {
            SetMappingInProgress(false);
            RefreshMacroPanelButtons();
        }
        return;
    }
    BaseParameter* tab = Internal(kRoleMapControllerTab);
    if (is(tab))
    {
        if (origin != kOriginPreset && !mGuiRefreshPending)
        {
            // Inverse of both ways in which the tab is written: 0.667 * 3 gives 2, and for the
            // hardware buttons 0.5 * 3 = 1.5 gives 1 and 1.0 * 3 = 3 is clamped to 2.
            const int32_t n = std::clamp(SaturatingCast<int32_t>(v * 3.f), 0, 2);
            if (static_cast<uint32_t>(n) != mSelectedSlot)
            {
                // Set before the load, which reads mCurrentSlot. Both flags of the call are false,
                // so the part keeps its stored assignments and is only linked again.
                mSelectedSlot = mCurrentSlot = static_cast<uint32_t>(n);
                LoadCurrentSlot(2, false, false, 0, false);
                if (JuceQuarvinLib::IPresetBrowser* browser = MadeBrowser())
                    browser->OnCurrentPartChanged(static_cast<uint32_t>(n));
                RefreshMacroPanel();
                SetMappingInProgress(false);
            }
        }
        return;
    }
    BaseParameter* select1 = Internal(kRoleControllerTabSelect1);
    if (tab && select1 && value.IsFloat() && id >= select1->GetId() && id <= select1->GetId() + 2)
    {
        // The three select parameters have consecutive ids, one for each slot, so the distance
        // from the first is the slot.
        const uint32_t k = id - select1->GetId();
        bool rewrite = true;
        if (mMappingInProgress)
            CLog::Log("gui", CLog::kNotice, "Cannot process hw event to select slot : mapping in progress");
        else if (v == 1.f)
        {
            mSlots[k].mSelectHeld = true;
            mPartSelected[k] = true;
            if (mSlots[1].mSelectHeld && mSlots[2].mSelectHeld)
                mAllPartsHeld = true;
        }
        else if (v == 0.f)
        {
            // A release without a press on record is ignored, for example when the press came
            // while a mapping was in progress.
            if (!mSlots[k].mSelectHeld)
                return;
            mSlots[k].mSelectHeld = false;
            mPartSelected[k] = false;
            mHeldSelectIds.clear();
            const bool anyHeld = mSlots[0].mSelectHeld || mSlots[1].mSelectHeld || mSlots[2].mSelectHeld;
            // After both parts were held together, no release switches parts until all buttons are
            // up. Holding 1 and 2, then letting go of 1 keeps the flag; letting go of 2 clears it,
            // and only the next single press and release asks the browser.
            if (mAllPartsHeld)
                mAllPartsHeld = anyHeld;
            else if (mPartsHeldHandled)
                mPartsHeldHandled = anyHeld;
            else if (JuceQuarvinLib::IPresetBrowser* browser = Browser())
            {
                // A single release: the browser may switch parts.
                std::string text;
                // Keeps SelectSlot from writing the tab and calling the browser while the browser
                // is still handling this request.
                mAskingBrowser = true;
                const bool switched = browser->SelectPartFromHardware(mSelectedSlot, k, text);
                mAskingBrowser = false;
                if (switched)
                {
                    CLog::Log("gui", CLog::kInfo, "Process hw event to select slot - idx = ", k);
                    // Slots 0, 1, 2 are written as 0, 0.5 and 1. The origin is not
                    // kOriginMappingUpdate, so the tab branch above accepts the edit and can load
                    // the part.
                    if (mParamManager)
                        mParamManager->performEdit(kOriginInternal, tab->GetId(),
                                                   ParamValue(static_cast<float>(k) * 0.5f));
                    if (!text.empty())
                        mPresetManager->SendHardwareDisplayText(text);
                    return;
                }
            }
        }
        mHardwareSelect.store(mSlots[0].mSelectHeld || mSlots[1].mSelectHeld || mSlots[2].mSelectHeld);
        mMainSelect.store(mSlots[0].mSelectHeld);
        if (rewrite && mParamManager)
            mParamManager->performEdit(kOriginInternal, tab->GetId(), ParamValue(tab->GetValue()));
        return;
    }
    if (origin == kOriginExternal || origin == kOriginMidiAssignment || origin >= kFirstSourceId)
    {
        // Only a change from one of these origins counts as a new base value for the destination.
        // Changes from the others leave the base as it is.
        UpdateDestinationBaseValue(origin, static_cast<int32_t>(id), value);
        PublishIfDirty();
    }
}

// Finds the assignable control that stands for the given parameter and publishes what that control
// drives. An id of -1, or one that is not in the slot's mappables, clears the target.
int32_t ParamMappingMgr::SetCurrentMappedParam(int32_t id)
{
    const int32_t slot = id == -1 ? 0 : SlotOf(id);
    const SMappableParam* entry = nullptr;
    if (slot >= 0)
        if (auto it = mSlots[static_cast<size_t>(slot)].mMappables.find(static_cast<uint32_t>(id));
            it != mSlots[static_cast<size_t>(slot)].mMappables.end())
            entry = &it->second;
    if (entry == nullptr)
        mMapAssignTargetId = -1;
    else
    {
        // The cases go from plain to involved: a parameter that cannot be mapped has no target, an
        // assignable one is its own target, one without exactly one mapping has none, and one that
        // already has a destination passes on to it.
        const ParamDescriptor* d = Descriptor(id);
        int32_t first = -1;
        if (d == nullptr || (d->mMappingFlags & kMappable) == 0)
            mMapAssignTargetId = -1;
        else if (d->mMappingFlags & kMapAssignable)
            mMapAssignTargetId = id;
        else if (entry->mNbMapping != 1)
            mMapAssignTargetId = -1;
        else if (GetMappedDestination(static_cast<uint32_t>(id), first, 0))
            mMapAssignTargetId = first;
        else
            for (const auto& [key, other] : mSlots[static_cast<size_t>(slot)].mMappables)
            {
                // Looks for a control that can be assigned, belongs to the selected slot and
                // drives nothing yet. The first match is taken and linked to the parameter, and
                // the loop ends right there, so the walk over the map does not continue after that
                // change.
                const ParamDescriptor* od = Descriptor(static_cast<int32_t>(key));
                int32_t none = -1;
                if (od && (od->mMappingFlags & kMappable) && (od->mMappingFlags & kMapAssignable) &&
                    od->mMappedSlot == static_cast<int32_t>(mSelectedSlot) && !GetMappedDestination(key, none, 0))
                {
                    mMapAssignTargetId = static_cast<int32_t>(key);
                    SetMappedParameterModel(static_cast<uint32_t>(id), static_cast<int32_t>(key), 0);
                    break;
                }
            }
    }
    if (BaseParameter* published = Internal(kRoleCurrentMapAssignTarget))
    {
        int32_t destination = -1;
        // A destination is shown only when it is unambiguous; with more than one mapping, or with
        // none set, -1 is published.
        const bool show = mMapAssignTargetId != -1 && entry && entry->mNbMapping <= 1 &&
                          GetMappedDestination(static_cast<uint32_t>(mMapAssignTargetId), destination, 0);
        SetFloat(2, static_cast<int32_t>(published->GetId()), show ? static_cast<float>(destination) : -1.f);
    }
    return mMapAssignTargetId;
}

void ParamMappingMgr::SelectDestination(int32_t id)
{
    if (BaseParameter* published = Internal(kRoleCurrentMapAssignTarget))
        SetFloat(2, static_cast<int32_t>(published->GetId()), static_cast<float>(id));
}

// Sets the flag itself besides writing the parameter, so the state is right even when the
// parameter does not exist.
void ParamMappingMgr::SetMappingInProgress(bool on)
{
    if (BaseParameter* mode = Internal(kRoleMapAssignModeOn))
        SetFloat(2, static_cast<int32_t>(mode->GetId()), on ? 1.f : 0.f);
    mMappingInProgress = on;
    if (PanelOpen())
        mPanel->RepaintMappingMode();
}

// Lists the links of the slot named by mCurrentSlot, in the order of its groups, and changes
// nothing. Rows of the group kMappedGroup are left out.
std::vector<SMappingLink> ParamMappingMgr::CollectSlotAssignments()
{
    std::vector<SMappingLink> links;
    if (mCurrentSlot > 2)
        return links;
    for (const auto& [name, group] : mSlots[mCurrentSlot].mGroups)
    {
        if (name == kMappedGroup)
            continue;
        if (name == kHardwareMappedGroup)
        {
            int32_t previous = -1, position = 0;
            for (size_t i = 0; i < group.mSourceIds.size(); ++i)
            {
                const int32_t s = group.mSourceIds[i];
                // Counts neighbouring rows of one source the way LoadCurrentSlot does: sources 10,
                // 10, 12 give 0, 1, 0, and a row without a source always gets 0.
                position = (s == -1 || s != previous || i == 0) ? 0 : position + 1;
                previous = s;
                // Follows the chain for two steps. If hardware control 900 drives control 40 and
                // that one drives parameter 12, the link is 900, 40, 12; if either step has no
                // unique destination, -1 stands in its place.
                int32_t g = -1, g2 = -1;
                if (s == -1 || !GetUniqueMappedDestination(static_cast<uint32_t>(s), g))
                    links.push_back({s, -1, -1, position});
                else
                    links.push_back({s, g, GetUniqueMappedDestination(static_cast<uint32_t>(g), g2) ? g2 : -1,
                                     position});
            }
            continue;
        }
        // The destination is the holder's value as stored, without the slot offset that
        // LoadCurrentSlot adds, and the position is the row in the group. Use it as a full id only
        // after adding the offset.
        for (size_t i = 0; i < group.mSourceIds.size() && i < group.mMappingParamIds.size(); ++i)
            links.push_back({group.mSourceIds[i], IntOf(group.mMappingParamIds[i]), -1, static_cast<int32_t>(i)});
    }
    return links;
}

} // namespace Quarvin::WrapperLib
