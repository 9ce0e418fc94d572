/*
 * Builds, drives and paints an on-screen keyboard that either edits a note range, with optional
 * fades and a root note, or plays notes when isRealKbd is set. Create reads the attributes and the
 * constructor checks which parameters are bound together. Mouse handlers write parameters, and
 * UpdateViewFromModel turns parameter values into the cached notes that painting and hit testing
 * read. Those two also share mKeyBounds, which depends on the component's size and must be
 * computed before the root marker. Painting relies on the clip region: what is drawn first is cut
 * out, so later steps cannot cover it.
 */
#include "UISpecial/Keyboard/KeyboardSelector.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
namespace KeyModel = KeyboardSelectorModel;
using namespace DeclarativeUI;

namespace
{
constexpr const char* kKeyboardSource = "jucequarvinlib/src/widgets/KeyboardSelector";

std::string KeyboardPrefix(const std::string& name)
{
    return name.empty() ? std::string() : name + ": ";
}

// Reads hexadecimal ARGB, so "FF00FF00" is opaque green while six digits leave alpha at 0 and give
// a fully transparent colour. Characters after the number are ignored.
juce::Colour KeyboardColourFromText(const std::string& text)
{
    try
    {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 16);
        return juce::Colour(static_cast<uint32_t>(value));
    }
    catch (const std::exception&)
    {
        // std::stoul throws both for text without a number and for one too large; either way the
        // result is white with alpha 0.
        return juce::Colour(0x00FFFFFFu);
    }
}

// Restores the id being handled when the update ends, however it ends.
struct KeyboardUpdatingGuard
{
    // A reference to the component's own field; kNoParam in it means that no update is running.
    uint32_t& id;
    ~KeyboardUpdatingGuard() { id = IViewControlled::kNoParam; }
};
}  // namespace

const std::vector<std::string>& KeyboardSelector::RoleNames()
{
    // The constructor passes these names together with kRoleCount, so a new role needs an entry
    // here as well.
    static const std::vector<std::string> names = {"FirstNote",  "LastNote",    "RootNote",
                                                   "LowFading",  "HighFading", "NotePressed"};
    return names;
}

// Registers the signals and slots first, then checks that the bound parameters fit together. A
// combination that does not fit throws CException, so no half-configured keyboard comes into
// being.
KeyboardSelector::KeyboardSelector(const std::string& name, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                                   const KeyboardSelectorAttributes& attributes)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, RoleNames(), ids, titles),
      KeyboardSelectorAttributes(attributes)
{
    // PaintWhiteKeys divides the width by this count unless the notes are evenly spaced.
    mWhiteKeyCount = KeyModel::WhiteCount(firstKey, nbKeys);
    RegisterSignal("ActiveZoneDragged", e_void_int_int, &mActiveZoneDragged);
    RegisterSignal("RootNoteDragged", e_void_int, &mRootNoteDragged);
    RegisterSlot<void(int, int)>("SetActiveZone", e_void_int_int, [this](int first, int last) {
        // Guard logs an exception from the action here instead of letting it reach whoever raised
        // the signal.
        Guard("SetActiveZone", [&] { SetActiveZone(first, last); });
    });
    // A single note is a zone whose two ends are equal.
    RegisterSlot<void(int)>("SetActiveNote", e_void_int,
                            [this](int note) { Guard("SetActiveNote", [&] { SetActiveZone(note, note); }); });
    RegisterSlot<void(const std::string&)>("SetBlackActiveColor", e_void_string, [this](const std::string& text) {
        blackActive = KeyboardColourFromText(text);
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetWhiteActiveColor", e_void_string, [this](const std::string& text) {
        whiteActive = KeyboardColourFromText(text);
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetAllPressedColor", e_void_string, [this](const std::string& text) {
        const juce::Colour colour = KeyboardColourFromText(text);
        // One colour for all four pressed states, so a pressed key looks the same inside and
        // outside the range.
        whitePressedActive = whitePressedInactive = blackPressedActive = blackPressedInactive = colour;
        repaint();
    });

    // PlayKey derives the parameter of each key from the NotePressed id and has nothing to write
    // to without it.
    if (isRealKbd && !IsBound(kNotePressed))
        throw CException(name + ": Can't be real kbd if no note linked", kKeyboardSource, __LINE__);
    if (IsBound(kLowFading) != IsBound(kHighFading))
        throw CException(name + ": You need to provide both 2 fading parameters or none", kKeyboardSource, __LINE__);
    // With fades, the top fifth of the height becomes the fading bar: of 100 pixels, 20 go to the
    // bar and 80 to the keys.
    if (IsBound(kLowFading))
        mFadingBarRatio = 0.2f;
    if (IsBound(kNotePressed))
    {
        if (GetControllerIdxByName(kNotePressed) + 1 != ids.size())
            throw CException(name + ": NotePressed must be the last parameter.", kKeyboardSource, __LINE__);
        const uint32_t first = GetParamIdByName(kNotePressed);
        std::vector<uint32_t> more;
        // Key k has the NotePressed id plus k, so 25 keys from id 40 use 40 to 64. The loop starts
        // at 1 because the id list already holds the first.
        for (uint32_t k = 1; k < nbKeys; ++k)
            more.push_back(first + k);
        if (!more.empty())
            Init(more);
    }
    // When the ends cross, UpdateViewFromModel writes the other end too, which needs both
    // parameters.
    if (IsBound(kFirstNote) != IsBound(kLastNote))
        throw CException(name + ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.",
                         kKeyboardSource, __LINE__);
}

KeyboardSelector::~KeyboardSelector()
{
    mActiveZoneDragged.disconnect_all_slots();
    mRootNoteDragged.disconnect_all_slots();
}

// Fills the attributes from the node and its predefined style, then builds the component. Some
// defaults are taken from attributes read earlier, so the order of the reads matters. The caller
// receives a raw pointer and owns the object.
KeyboardSelector* KeyboardSelector::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    KeyboardSelectorAttributes a;

    const auto* nbKeysAttribute = Utils::GetAttribute("nb-keys", node, style);
    if (nbKeysAttribute == nullptr)
        throw CException(KeyboardPrefix(name) + "Attribute (nb-keys) required not defined", kKeyboardSource, __LINE__);
    // Fractions are dropped, so 25.9 means 25 keys. NaN would slip through both range comparisons
    // and is therefore tested by itself.
    const double keys = std::trunc(Utils::EvaluateAttribute(nbKeysAttribute, constants));
    if (!std::isfinite(keys) || keys < 0.0)
        throw CException(name + ": nb-keys must be at least 1", kKeyboardSource, __LINE__);
    // The cap at 1.0e15 is for the message: a huge double would not fit into long long when cast.
    if (keys > 128.0)
        throw CException(name + ": attribute nb-keys too big: " + std::to_string(static_cast<long long>(std::min(keys, 1.0e15))) +
                             " (max 128)", kKeyboardSource,
                         __LINE__);
    const int32_t first = GetBoundedAttribute<int32_t>("first-key", node, style, 0, constants, 127);
    const int32_t reduc = GetBoundedAttribute<int32_t>("black-h-reduc", node, style, 1, constants, 255);
    if (first < 0 || reduc < 0)
        throw CException(name + ": first-key and black-h-reduc cannot be negative", kKeyboardSource, __LINE__);
    // An empty string from CheckKeys means that the combination of first key and count is
    // accepted; other text becomes the error message.
    if (const std::string fault = KeyModel::CheckKeys(first, static_cast<int>(keys)); !fault.empty())
        throw CException(name + ": " + fault, kKeyboardSource, __LINE__);
    // The count lies between 0 and 128 after the checks above, so nothing is lost in 8 bits.
    a.nbKeys = static_cast<uint8_t>(keys);
    a.firstKey = static_cast<uint8_t>(first);
    a.blackHReduc = reduc;

    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    // For the four basic colours, which have no fallback: a missing one stops the whole build.
    const auto required = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        if (found == nullptr)
            throw CException(KeyboardPrefix(name) + "Attribute (" + attribute + ") required not defined", "jucequarvinlib/src/AColour",
                             __LINE__);
        return AColour::GetColourFromAttribute(found, context);
    };
    // The fallback argument is evaluated before the call even if the attribute exists, so the
    // colours it mixes must have been read already.
    const auto optional = [&](const char* attribute, juce::Colour fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, context) : fallback;
    };
    a.whiteInactive = required("white-inactive");
    a.whiteActive = required("white-active");
    a.blackInactive = required("black-inactive");
    a.blackActive = required("black-active");
    // ARGB 0 serves as "not set": PaintWhiteKeys then draws the line at each C like any other
    // separator.
    a.cBorderColor = optional("c-border-color", juce::Colour(0u));
    // A pressed key defaults to a mix of its two normal colours, 70 percent towards active inside
    // the range and 30 percent outside it.
    a.whitePressedActive = optional("white-pressed-active", a.whiteInactive.interpolatedWith(a.whiteActive, 0.7f));
    a.whitePressedInactive = optional("white-pressed-inactive", a.whiteInactive.interpolatedWith(a.whiteActive, 0.3f));
    a.blackPressedActive = optional("black-pressed-active", a.blackInactive.interpolatedWith(a.blackActive, 0.7f));
    a.blackPressedInactive = optional("black-pressed-inactive", a.blackInactive.interpolatedWith(a.blackActive, 0.3f));
    a.fadingColor = optional("fading-color", juce::Colour(0x00FFFFFFu));
    a.fadingBarColor = optional("fading-bar-color", a.fadingColor);
    // The defaults are crossed over, so that the marker stands out from the white key it lies on.
    a.rootInactive = optional("root-inactive", a.whiteActive);
    a.rootActive = optional("root-active", a.whiteInactive);
    // Reads a fraction of the key size: negative values become 0, and a non-finite result gives
    // the fallback.
    const auto share = [&](const char* attribute, float fallback) {
        const float value = GetBoundedAttribute<float>(attribute, node, style, fallback, constants, 1.0f);
        return std::isfinite(value) ? std::max(value, 0.0f) : fallback;
    };
    a.blackHeight = share("black-height", 0.5f);
    a.blackWidth = share("black-width", 0.7f);
    const auto flag = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), constants) : fallback;
    };
    a.fillBlackNotes = flag("fill-black-notes", true);
    a.blackActiveContour = flag("black-active-contour", true);
    a.isRealKbd = flag("is-real-kbd", false);
    // Follows isRealKbd by default, so it has to be read after that flag.
    a.dontDisplayIfAllRangeAvailable = flag("dontDisplayIfAllRangeAvailable", a.isRealKbd);
    a.selectorMouseInteraction = flag("selector-mouse-interaction", true);
    a.constantSpacedNotes = flag("constant-spaced-notes", false);

    // A list of ids takes precedence; the single id is used when the list is empty.
    std::vector<uint32_t> ids = record.paramIds;
    if (record.paramId != kNoParam && ids.empty())
        ids.push_back(record.paramId);
    // The unique_ptr destroys the keyboard if one of the next two calls throws; release hands it
    // over once they have succeeded.
    auto keyboard = std::make_unique<KeyboardSelector>(name, shared.generator, ids, record.paramNames, a);
    keyboard->ReadAttributes(node, name, shared, record, false);
    keyboard->RefreshAllParameters();
    return keyboard.release();
}

// Runs an action and logs a std::exception with the component's name and the given label. What the
// action changed before it threw stays changed, and exceptions of other types pass through.
void KeyboardSelector::Guard(const char* what, const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "KeyboardSelector ", getName().toStdString(), " ", what, ": ", e.what());
    }
}

// Gathers the fields that the KeyModel functions need. It is built anew for each call, so there is
// no second copy to keep in step.
SKeyboardLayout KeyboardSelector::Layout() const
{
    SKeyboardLayout layout;
    layout.nbKeys = nbKeys;
    layout.firstKey = firstKey;
    layout.blackHeight = blackHeight;
    layout.blackWidth = blackWidth;
    layout.constantSpaced = constantSpacedNotes;
    return layout;
}

// The height left for the keys below the fading bar. Key bounds are computed for this height, with
// their top at the bar's lower edge.
float KeyboardSelector::KeyboardHeight() const
{
    return static_cast<float>(getHeight()) * (1.0f - mFadingBarRatio);
}

int KeyboardSelector::NoteOfRole(Role role)
{
    IParameterController* controller = IsBound(role) ? GetParameterController(GetParamIdByName(role)) : nullptr;
    // Without a parameter the last note is 127 and the others are 0, so an unbound range spans all
    // notes and an unbound fade has no width.
    if (controller == nullptr)
        return role == kLastNote ? 127 : 0;
    return KeyModel::NoteOf(controller->GetValue());
}

// Does nothing for an unbound role, so SetActiveZone can write both ends without asking first.
void KeyboardSelector::Write(Role role, int note, bool notify)
{
    if (IsBound(role))
        SetValue(GetParamIdByName(role), notify, KeyModel::ValueOf(note));
}

// Takes over the value of one parameter and repairs what depends on it: the first note may not
// pass the last, and the two fades may not overlap. The fade parameters hold widths, whereas
// mLowFadeEnd and mHighFadeStart are notes.
void KeyboardSelector::UpdateViewFromModel(uint32_t paramId)
{
    // A SetValue below may report back to this method; the id already being handled is ignored so
    // that this does not recurse.
    if (paramId == kNoParam || paramId == mUpdatingParamId)
        return;
    mUpdatingParamId = paramId;
    KeyboardUpdatingGuard guard{mUpdatingParamId};
    IParameterController* controller = GetParameterController(paramId);
    // A missing controller or a non-finite value counts as 0.
    const float v = controller != nullptr && std::isfinite(controller->GetValue()) ? controller->GetValue() : 0.0f;
    const int first = NoteOfRole(kFirstNote);
    const int last = NoteOfRole(kLastNote);
    const int low = IsBound(kLowFading) ? NoteOfRole(kLowFading) : 0;
    const int high = IsBound(kHighFading) ? NoteOfRole(kHighFading) : 0;
    const auto refresh = [this](Role role) {
        if (IsBound(role))
            UpdateViewFromModel(GetParamIdByName(role));
    };
    if (paramId == GetParamIdByName(kFirstNote))
    {
        mFirstNote = first;
        // The end that was moved wins: with the last note at 60, setting the first to 70 writes 70
        // to the last as well.
        if (first > last)
            SetValue(GetParamIdByName(kLastNote), true, v);
        // The fade notes are measured from the ends of the range, so they change even when the
        // widths do not. The fade at the moved end is refreshed first and is thus the first to be
        // shortened.
        refresh(kLowFading);
        refresh(kHighFading);
    }
    else if (paramId == GetParamIdByName(kLastNote))
    {
        mLastNote = last;
        if (first > last)
            SetValue(GetParamIdByName(kFirstNote), true, v);
        refresh(kHighFading);
        refresh(kLowFading);
    }
    else if (paramId == GetParamIdByName(kRootNote))
    {
        mRootNote = KeyModel::NoteOf(v);
        // The marker sits on the root key, so its rectangle has to follow.
        ComputeRootMarkerBounds();
    }
    else if (paramId == GetParamIdByName(kLowFading))
    {
        // Whole numbers within the keys: sums past 127 would wrap in 8 bits.
        mLowFadeEnd = std::clamp(first + low, 0, 127);
        // With range 40 to 60, a high fade of 5 and a low fade of 20, the low fade would end at 60
        // but the high one starts at 55. The end becomes 55 and the width is written back as 15,
        // without notification.
        if (first + low > last - high)
        {
            mLowFadeEnd = std::clamp(last - high, 0, 127);
            SetValue(paramId, false, KeyModel::ValueOf(std::max(last - high - first, 0)));
        }
    }
    else if (paramId == GetParamIdByName(kHighFading))
    {
        mHighFadeStart = std::clamp(last - high, 0, 127);
        // The same rule from the other side: with range 40 to 60, a low fade of 15 and a high fade
        // of 10, the start moves from 50 to 55 and the width becomes 5.
        if (last - high < first + low)
        {
            mHighFadeStart = std::clamp(first + low, 0, 127);
            SetValue(paramId, false, KeyModel::ValueOf(std::max(last - (first + low), 0)));
        }
    }
    else if (IsBound(kNotePressed))
    {
        const uint32_t pressed = GetParamIdByName(kNotePressed);
        // Key parameters have consecutive ids, so the distance from the first is the key's offset:
        // offset 3 with first key 36 is note 39. The first test keeps the unsigned subtraction
        // from wrapping.
        if (paramId >= pressed && paramId - pressed < nbKeys)
            mPressedNotes.set(static_cast<std::size_t>(firstKey + (paramId - pressed)), v > 0.0f);
    }
    repaint();
}

void KeyboardSelector::SetActiveZone(int first, int last)
{
    // Only the low 8 bits count. Beyond 127 the first note becomes 127 and the last 0, so (255,
    // 255) yields 127 and 0, a range that contains no key.
    mFirstNote = (first & 0xFF) < 127 ? (first & 0xFF) : 127;
    mLastNote = (last & 0xFF) < 128 ? (last & 0xFF) : 0;
    // The fields are already set at this point, so a keyboard without range parameters shows the
    // zone too.
    Write(kFirstNote, mFirstNote, true);
    Write(kLastNote, mLastNote, true);
    repaint();
}

void KeyboardSelector::ComputeKeyBounds()
{
    KeyModel::ComputeKeyBounds(Layout(), static_cast<float>(getWidth()), KeyboardHeight(), mKeyBounds);
}

void KeyboardSelector::ComputeRootMarkerBounds()
{
    // Without a root parameter the rectangle is reset to its default. Otherwise it is derived from
    // mKeyBounds, which must be up to date.
    mRootMarkerBounds = IsBound(kRootNote) ? KeyModel::RootMarkerBounds(Layout(), mKeyBounds, mRootNote,
                                                                      static_cast<float>(getWidth()),
                                                                      KeyboardHeight(), mFadingBarRatio)
                                           : KeyRect{};
}

// To be called when the size changes: the key bounds come first because the marker is computed
// from them.
void KeyboardSelector::UpdateLayout()
{
    ComputeKeyBounds();
    ComputeRootMarkerBounds();
    repaint();
}

void KeyboardSelector::InitAfterAllGUILoaded(SmartComponent*)
{
    // The reversed pair 127 and 0 is also what mouseUp sends after a range drag, so listeners
    // start out in the state they have when nothing is being dragged.
    mActiveZoneDragged(127, 0);
}

// ---- mouse ------------------------------------------------------------------------

void KeyboardSelector::HandleSelector(const juce::MouseEvent& event, bool drag)
{
    // Serves hovering, pressing and dragging. Hovering stops after choosing the mode and cursor,
    // since no button is down; a press chooses the mode and may write at once.
    if (!selectorMouseInteraction)
        return;
    const SKeyboardLayout layout = Layout();
    const int x = juce::roundToInt(event.position.x);
    const int y = juce::roundToInt(event.position.y);
    const int n = KeyModel::KeyAt(layout, mKeyBounds, x);
    const int previous = mMouseMode;
    // A drag keeps the mode chosen at the press, so passing over another handle does not change
    // what is being moved.
    if (!drag)
    {
        KeyModel::SModeInput input;
        input.x = x;
        input.y = y;
        input.key = n;
        // The full height, fading bar included, unlike the height used for the key bounds.
        input.height = static_cast<float>(getHeight());
        input.fadingBarRatio = mFadingBarRatio;
        input.rootBound = IsBound(kRootNote);
        input.fadesBound = IsBound(kLowFading) && IsBound(kHighFading);
        input.rootMarker = mRootMarkerBounds;
        mMouseMode = KeyModel::ChooseMode(layout, mKeyBounds, {mFirstNote, mLastNote, mLowFadeEnd, mHighFadeStart}, input);
    }
    switch (mMouseMode)
    {
        case kModeFirst:
        case kModeLowFade: setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor); break;
        case kModeLast:
        case kModeHighFade: setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor); break;
        case kModeRoot: setMouseCursor(juce::MouseCursor::DraggingHandCursor); break;
        case kModeMove: setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor); break;
        default: setMouseCursor(juce::MouseCursor::NormalCursor); break;
    }
    if (event.mods.isAnyMouseButtonDown())
    {
        const auto current = [this](Role role) {
            IParameterController* controller = GetParameterController(GetParamIdByName(role));
            return controller != nullptr ? controller->GetValue() : -1.0f;
        };
        if (mMouseMode == kModeMove)
        {
            if (mMovingRange)
            {
                const int d = n - mLastDragNote;
                // The pointer is still on the same key, so there is nothing to write or report.
                if (d == 0)
                    return;
                // Both ends move by the same amount: the range keeps its width.
                const int m = KeyModel::LimitedMove(d, mFirstNote, mLastNote);
                // Both targets are fixed before the loop, because a write can change mFirstNote
                // and mLastNote through UpdateViewFromModel.
                const int newFirst = mFirstNote + m;
                const int newLast = mLastNote + m;
                bool changed = false;
                // The end it moves towards first: the first never passes the last.
                const std::array<Role, 2> order =
                    m > 0 ? std::array<Role, 2>{kLastNote, kFirstNote} : std::array<Role, 2>{kFirstNote, kLastNote};
                // Moving 40 to 50 up by 12 writes 62 to the last note first. Starting with 52 for
                // the first note would push the last to 52 on the way.
                for (Role role : order)
                {
                    const int note = role == kFirstNote ? newFirst : newLast;
                    if (IsBound(role) && KeyModel::ValueOf(note) != current(role))
                    {
                        Write(role, note, true);
                        changed = true;
                    }
                }
                if (changed || !drag)
                    mActiveZoneDragged(mFirstNote, mLastNote);
            }
            // Stored even if LimitedMove cut the step short, so at the edge of the notes the range
            // follows again as soon as the pointer turns back.
            mLastDragNote = n;
        }
        else if (mMouseMode == kModeFirst || mMouseMode == kModeLast || mMouseMode == kModeRoot)
        {
            // The cast needs kModeFirst, kModeLast and kModeRoot to have the same numbers as their
            // roles.
            const Role role = static_cast<Role>(mMouseMode);
            if (IsBound(role))
            {
                const bool changed = KeyModel::ValueOf(n) != current(role);
                if (changed)
                    Write(role, n, true);
                // A press is reported even when the value stays the same, so listeners learn that
                // a drag has begun.
                if (changed || !drag)
                {
                    if (mMouseMode == kModeRoot)
                        mRootNoteDragged(mRootNote);
                    else
                        mActiveZoneDragged(mFirstNote, mLastNote);
                }
            }
        }
        else if (mMouseMode == kModeLowFade && IsBound(kLowFading))
        {
            // The width counts from the first note: key 45 with first note 40 gives 5, and a
            // pointer to the left of it gives 0.
            const int width = std::max(n - mFirstNote, 0);
            if (KeyModel::ValueOf(width) != current(kLowFading))
                Write(kLowFading, width, true);
        }
        else if (mMouseMode == kModeHighFade && IsBound(kHighFading))
        {
            const int width = std::max(mLastNote - n, 0);
            if (KeyModel::ValueOf(width) != current(kHighFading))
                Write(kHighFading, width, true);
        }
    }
    const auto fade = [](int mode) { return mode == kModeLowFade || mode == kModeHighFade; };
    // The fading bar is lighter in the fade modes, so a change to or from one of them needs a
    // repaint even if no parameter changed.
    if (previous != mMouseMode && (fade(previous) || fade(mMouseMode)))
        repaint();
}

// Presses the key under x. Moving within the held key does not trigger it again, positions beyond
// the last key count as the last key, and a result below the first key leaves the held note as it
// is.
void KeyboardSelector::PlayKey(int x)
{
    const int n = std::min(KeyModel::KeyAt(Layout(), mKeyBounds, x), static_cast<int>(firstKey) + nbKeys - 1);
    if (n == mHeldNote || n < firstKey)
        return;
    const uint32_t pressed = GetParamIdByName(kNotePressed);
    // The old key gets its 0 before the new one gets its 1, so one key at most is held by the
    // mouse.
    ReleaseHeld();
    mHeldNote = n;
    SetValue(pressed + static_cast<uint32_t>(n - firstKey), true, 1.0f);
}

void KeyboardSelector::ReleaseHeld()
{
    // 255 is outside the note range and means that no key is held.
    if (mHeldNote == 255)
        return;
    const uint32_t pressed = GetParamIdByName(kNotePressed);
    const int held = mHeldNote;
    // Cleared before the write, so a call that comes back here during SetValue finds nothing to
    // release.
    mHeldNote = 255;
    SetValue(pressed + static_cast<uint32_t>(held - firstKey), true, 0.0f);
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& event)
{
    // A playing keyboard has no handles to hover over.
    if (!isRealKbd)
        Guard("mouseMove", [&] { HandleSelector(event, false); });
    SmartComponent::mouseMove(event);
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& event)
{
    // Leaving the component gives up a hovered fade mode, and the repaint removes the highlight
    // from the bar.
    mMouseMode = kModeMove;
    repaint();
    SmartComponent::mouseExit(event);
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& event)
{
    Guard("mouseDown", [&] {
        if (isRealKbd)
            PlayKey(juce::roundToInt(event.position.x));
        else
        {
            HandleSelector(event, false);
            // Set after HandleSelector, so the press itself just stores mLastDragNote and the
            // range starts to move when a drag reaches another key.
            mMovingRange = mMouseMode == kModeMove;
        }
    });
    SmartComponent::mouseDown(event);
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& event)
{
    Guard("mouseDrag", [&] {
        // Sliding across the keys plays them one after another, as PlayKey releases the previous
        // key.
        if (isRealKbd)
            PlayKey(juce::roundToInt(event.position.x));
        else
            HandleSelector(event, true);
    });
    SmartComponent::mouseDrag(event);
}

void KeyboardSelector::mouseUp(const juce::MouseEvent&)
{
    Guard("mouseUp", [&] {
        if (isRealKbd)
        {
            // The release does not depend on the pointer position, so a key is also let go when
            // the button comes up elsewhere.
            ReleaseHeld();
            return;
        }
        switch (mMouseMode)
        {
            case kModeFirst:
            // 127 and 0 tell listeners that the range drag is over; for the root note the same
            // role falls to 255. Fade drags have no closing signal.
            case kModeLast: mActiveZoneDragged(127, 0); break;
            case kModeMove:
                mMovingRange = false;
                mActiveZoneDragged(127, 0);
                break;
            case kModeRoot: mRootNoteDragged(255); break;
            default: break;
        }
    });
}

// ---- painting ---------------------------------------------------------------------

namespace
{
juce::Rectangle<int> KeyboardRect(const KeyRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// From a black note, the next black note above it.
int NextBlackKey(int note)
{
    // After pitches 3 and 10 two white keys follow in a row, so the step is 3: 39 leads to 42,
    // while 37 leads to 39.
    const int pitch = note % 12;
    return note + (pitch == 3 || pitch == 10 ? 3 : 2);
}

int FirstBlackKeyAbove(int firstKey)
{
    // Expects a white first key. From pitch 4 or 11 the next key is white as well, so 40 leads to
    // 42 and 36 to 37.
    const int pitch = firstKey % 12;
    return firstKey + (pitch == 4 || pitch == 11 ? 2 : 1);
}
}  // namespace

void KeyboardSelector::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    if (mFirstNote <= firstKey && dontDisplayIfAllRangeAvailable && mLastNote >= firstKey + nbKeys)
        return;
    g.saveState();
    // Key bounds start at y 0, so the origin moves to the lower edge of the fading bar.
    g.addTransform(juce::AffineTransform::translation(0.0f, static_cast<float>(getHeight()) * mFadingBarRatio));
    // The contour of a black key reaches one pixel above it; blocking these two rows keeps it out
    // of the fading bar.
    g.excludeClipRegion({0, -2, getWidth(), 2});
    // Black keys come first and cut themselves out of the clip, so the white keys can be filled as
    // plain rectangles around them.
    PaintBlackKeys(g);
    PaintWhiteKeys(g);
    g.restoreState();
    // Drawn after restoreState, in component coordinates and without the cut-outs of the keys.
    PaintFading(g);
    PaintRootMarker(g);
}

void KeyboardSelector::PaintBlackKey(juce::Graphics& g, int key, bool active)
{
    const KeyRect& r = mKeyBounds[static_cast<std::size_t>(key)];
    const bool pressed = mPressedNotes.test(static_cast<std::size_t>(key));
    const juce::Colour colour = pressed ? (active ? blackPressedActive : blackPressedInactive)
                                        : (active ? blackActive : blackInactive);
    if (fillBlackNotes)
    {
        g.setColour(colour);
        g.fillRect(KeyboardRect(r));
    }
    else
    {
        // The unfilled style has a frame in the black colours and an inside in the white ones; the
        // inside shows the pressed colour.
        g.setColour(active ? blackActive : blackInactive);
        g.drawRect(KeyboardRect(r).toFloat(), 1.0f);
        g.setColour(pressed ? colour : (active ? whiteActive : whiteInactive));
        // The inside leaves one pixel at the left and right and blackHReduc at the top and bottom.
        // The std::max calls keep very small keys from getting negative sizes.
        g.fillRect(juce::Rectangle<int>(r.x + 1, r.y + blackHReduc, std::max(r.width, 2) - 2,
                                        std::max(r.height - 2 * blackHReduc, 0)));
    }
    // One more row above and below is blocked as well, so the white keys painted next leave a gap
    // there.
    g.excludeClipRegion({r.x, r.y - 1, std::max(r.width, 0), std::max(r.height, -2) + 2});
}

// Draws a one-pixel ring around a black key at an end of the range. cutNext and cutPrevious remove
// the part over that neighbour, so the ring remains on the side where the range starts or stops.
void KeyboardSelector::PaintBlackKeyContour(juce::Graphics& g, int key, bool active, bool cutNext, bool cutPrevious)
{
    if (!blackActiveContour)
        return;
    const juce::Rectangle<int> r = KeyboardRect(mKeyBounds[static_cast<std::size_t>(key)]);
    juce::RectangleList<int> ring(r.expanded(1));
    ring.subtract(r);
    const int lastKey = firstKey + nbKeys - 1;
    if (cutNext && key < lastKey)
    {
        const KeyRect& next = mKeyBounds[static_cast<std::size_t>(key + 1)];
        ring.subtract({next.x + 1, next.y, next.width, next.height});
    }
    if (cutPrevious && key > firstKey)
        ring.subtract(KeyboardRect(mKeyBounds[static_cast<std::size_t>(key - 1)]));
    // The ring takes the white colour belonging to the state of its own key, not to that of the
    // neighbour.
    g.setColour(active ? whiteActive : whiteInactive);
    for (const auto& part : ring)
    {
        g.fillRect(part);
        // Blocked so that PaintWhiteKeys does not fill over the ring.
        g.excludeClipRegion(part);
    }
}

void KeyboardSelector::PaintBlackKeys(juce::Graphics& g)
{
    // Notes end at 127, so the loop stops there whatever the key count.
    const int end = std::min(static_cast<int>(firstKey) + nbKeys, 128);
    for (int b = FirstBlackKeyAbove(firstKey); b < end; b = NextBlackKey(b))
    {
        // A reversed pair such as 127 and 0 means no range: the keys are inactive and have no
        // contour.
        if (mLastNote < mFirstNote)
            PaintBlackKey(g, b, false);
        else if (b < mFirstNote)
        {
            PaintBlackKey(g, b, false);
            if (b == mFirstNote - 1)
                PaintBlackKeyContour(g, b, false, false, true);
        }
        else if (b <= std::min(mLastNote, static_cast<int>(firstKey) + nbKeys))
        {
            PaintBlackKey(g, b, true);
            // A range of one black note passes both tests, and the two calls together draw the
            // ring on both sides.
            if (b == mFirstNote)
                PaintBlackKeyContour(g, b, true, true, false);
            if (b == mLastNote)
                PaintBlackKeyContour(g, b, true, false, true);
        }
        else
        {
            PaintBlackKey(g, b, false);
            if (b == mLastNote + 1)
                PaintBlackKeyContour(g, b, false, true, false);
        }
    }
}

void KeyboardSelector::PaintWhiteKeys(juce::Graphics& g)
{
    const int width = getWidth();
    const int kh = static_cast<int>(KeyboardHeight());
    const int lastKey = firstKey + nbKeys - 1;
    const int count = constantSpacedNotes ? nbKeys : mWhiteKeyCount;
    // The range frame.
    if (count > 0 && mFirstNote >= firstKey && mLastNote >= firstKey)
    {
        // First and last column of the frame; c below b means that there is nothing to draw.
        int b = 0;
        int c = -1;
        if (constantSpacedNotes)
        {
            // Each key has its own column here, so the offset from the first key is enough. An end
            // on a black key moves inwards to the next white one.
            b = mFirstNote + (KeyModel::IsWhite(mFirstNote) ? 0 : 1) - firstKey;
            c = std::min(mLastNote, lastKey) - (KeyModel::IsWhite(std::min(mLastNote, lastKey)) ? 0 : 1) - firstKey;
        }
        else
        {
            const int from = mFirstNote + (KeyModel::IsWhite(mFirstNote) ? 0 : 1);
            const int to = std::min(mLastNote, lastKey) - (KeyModel::IsWhite(std::min(mLastNote, lastKey)) ? 0 : 1);
            // Counting white keys gives the column: with first key 36 and range 37 to 49 the ends
            // become 38 and 48, so b is 1 and c is 7.
            b = KeyModel::WhiteCount(firstKey, from - firstKey);
            c = KeyModel::WhiteCount(firstKey, to - firstKey + 1) - 1;
        }
        // Fails when the range holds no white key, as with a single black note.
        if (c >= b)
        {
            const float x0 = static_cast<float>(b) * static_cast<float>(width) / static_cast<float>(count);
            const float x1 = x0 + static_cast<float>(c - b + 1) * static_cast<float>(width) / static_cast<float>(count);
            // Rounding outwards makes the lines cover columns that the range fills in part.
            const int left = static_cast<int>(std::floor(x0));
            const int span = static_cast<int>(std::ceil(x1)) - left;
            g.setColour(blackActive);
            for (const juce::Rectangle<int> line : {juce::Rectangle<int>(left, 0, span, 1),
                                                    juce::Rectangle<int>(left, kh - 1, span, 1)})
            {
                g.fillRect(line);
                // Keeps the key fills and the inactive lines at the end of this method from
                // covering the frame.
                g.excludeClipRegion(line);
            }
        }
    }
    bool previousActive = false;
    bool firstWhite = true;
    bool lastActive = false;
    for (int k = firstKey; k <= lastKey && k < 128; ++k)
    {
        if (!KeyModel::IsWhite(k))
            continue;
        const KeyRect& r = mKeyBounds[static_cast<std::size_t>(k)];
        const bool active = mFirstNote <= k && k <= mLastNote;
        const bool pressed = mPressedNotes.test(static_cast<std::size_t>(k));
        g.setColour(pressed ? (active ? whitePressedActive : whitePressedInactive)
                            : (active ? whiteActive : whiteInactive));
        // Leaves out the leftmost pixel, which holds the separator drawn below.
        g.fillRect(juce::Rectangle<int>(r.x + 1, r.y, std::max(r.width - 1, 0), r.height));
        // The first white key has no left neighbour, so its own state stands in for it.
        if (firstWhite)
            previousActive = active;
        if (cBorderColor.getARGB() != 0 && k % 12 == 0)
            g.setColour(cBorderColor);
        else
            g.setColour(active || previousActive ? blackActive : blackInactive);
        g.fillRect(juce::Rectangle<int>(r.x, r.y, 1, r.height));
        previousActive = active;
        lastActive = active;
        firstWhite = false;
    }
    // No further key draws the right edge, so the last white key decides its colour.
    g.setColour(lastActive ? blackActive : blackInactive);
    g.fillRect(juce::Rectangle<int>(width - 1, 0, 1, kh));
    // These lines run across the full width, but the clip leaves the frame of the range visible.
    g.setColour(blackInactive);
    g.fillRect(juce::Rectangle<int>(0, 0, width, 1));
    g.fillRect(juce::Rectangle<int>(0, kh - 1, width, 1));
}

void KeyboardSelector::PaintFading(juce::Graphics& g)
{
    // The constructor accepts both fades or neither, so testing one is enough.
    if (!IsBound(kLowFading))
        return;
    const float height = static_cast<float>(getHeight());
    const float hb = height * mFadingBarRatio;
    // The clamp keeps every lookup within notes 0 to 127.
    const auto rect = [this](int note) { return mKeyBounds[static_cast<std::size_t>(std::clamp(note, 0, 127))]; };
    const auto blackBelow = [](int note) { return note > 0 && KeyModel::IsWhite(note) && !KeyModel::IsWhite(note - 1); };
    const auto blackAbove = [](int note) { return note <= 126 && KeyModel::IsWhite(note) && !KeyModel::IsWhite(note + 1); };

    // xa to xd are the start of the range, the end of the low fade, the start of the high fade and
    // the end of the range. Where a black key covers the side of a white one, the black key's edge
    // is used instead.
    float xa = static_cast<float>(rect(mFirstNote).x - (KeyModel::IsWhite(mFirstNote) ? 0 : 1));
    if (blackBelow(mFirstNote))
        xa = static_cast<float>(rect(mFirstNote - 1).Right() + 1);
    float xb = static_cast<float>(rect(mLowFadeEnd).x);
    if (blackBelow(mLowFadeEnd))
        xb = static_cast<float>(rect(mLowFadeEnd - 1).Right());
    float xc = static_cast<float>(rect(mHighFadeStart).Right());
    if (blackAbove(mHighFadeStart))
        xc = static_cast<float>(rect(mHighFadeStart + 1).x);
    float xd = static_cast<float>(rect(mLastNote).Right() + 1);
    if (blackAbove(mLastNote))
        xd = static_cast<float>(rect(mLastNote + 1).x - 1);

    g.setColour(fadingColor);
    // A fade without width has no ramp.
    if (mLowFadeEnd != mFirstNote)
    {
        juce::Path ramp;
        // The triangle has its full height at the start of the range and narrows to a point at the
        // end of the fade; the high fade mirrors it.
        ramp.addTriangle(xa, std::trunc(hb), xb, std::trunc(hb), xa, height);
        g.fillPath(ramp);
    }
    if (mHighFadeStart != mLastNote)
    {
        juce::Path ramp;
        ramp.addTriangle(xc, hb, xd, hb, xd, height);
        g.fillPath(ramp);
    }
    const bool hovered = mMouseMode == kModeLowFade || mMouseMode == kModeHighFade;
    g.setColour(hovered ? fadingBarColor.interpolatedWith(juce::Colours::white, 0.2f) : fadingBarColor);
    // The bar spans the part between the fades and stops one pixel above the ramps.
    g.fillRect(juce::Rectangle<float>(xb, 0.0f, xc - xb, std::trunc(hb) - 1.0f));
}

void KeyboardSelector::PaintRootMarker(juce::Graphics& g)
{
    if (!IsBound(kRootNote) || mRootMarkerBounds.Empty())
        return;
    const int lastKey = firstKey + nbKeys - 1;
    const int from = (mRootNote - 1) & 0xFF;
    const int to = std::min(mRootNote + 1, lastKey);
    const auto inside = [this](int k) { return mFirstNote <= k && k <= mLastNote; };
    const juce::Rectangle<int> marker = KeyboardRect(mRootMarkerBounds);
    // The marker can reach over neighbouring keys, so it is painted twice: once where the keys are
    // in the range and once where they are not. Each pass blocks the keys of the other state.
    for (const bool activePass : {true, false})
    {
        juce::RectangleList<int> hidden;
        for (int k = from; k <= to && k < 128; ++k)
            if (inside(k) != activePass)
                hidden.add(KeyboardRect(mKeyBounds[static_cast<std::size_t>(k)]));
        // Black keys overlap the rectangles of white ones, so those that belong to this pass are
        // opened again.
        for (int k = from; k <= to && k < 128; ++k)
            if (!KeyModel::IsWhite(k) && inside(k) == activePass)
                hidden.subtract(KeyboardRect(mKeyBounds[static_cast<std::size_t>(k)]));
        g.saveState();
        g.setColour(activePass ? rootActive : rootInactive);
        for (const auto& part : hidden)
            g.excludeClipRegion(part);
        g.fillRect(marker);
        // Drops the blocked keys, so the second pass starts from the full clip.
        g.restoreState();
    }
    g.excludeClipRegion(marker);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
