/*
 * Draws a piano keyboard and turns mouse presses into velocities on consecutive parameters. Create
 * parses and checks the XML, then builds the keyboard with one parameter id per handled key; the
 * layout comes later, from UpdateAfterChildrenLoading and UpdateLayout. The mouse handlers find
 * the parameter index with HitParam, send values through SetParam and keep the sounding key of a
 * press in mPlaying. The pressed look takes a separate path: UpdateViewFromModel reads the
 * parameter value and sets mPressed, which PaintSmartComponent draws from.
 */
#include "UIControls/Keyboards/SoftKeyboard.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

// Create loads the images under these names and GetKeyImage looks them up, while UpdateLayout
// takes the key sizes from the two released ones.
constexpr const char* kWhitePressed = "WhitePressed";
constexpr const char* kWhiteReleased = "WhiteReleased";
constexpr const char* kBlackPressed = "BlackPressed";
constexpr const char* kBlackReleased = "BlackReleased";
// Far beyond any piano, small enough that a typo cannot exhaust memory.
constexpr int kMaxKeys = 4096;

int ToIntChecked(double value, const char* name)
{
    // Checked before the cast, because converting a NaN or an out-of-range double to int is
    // undefined. The cast then drops the fraction, so 2.9 becomes 2.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        throw CException(std::string("attribute ") + name + " out of range", __FILE__, __LINE__);
    return static_cast<int>(value);
}

}  // namespace

SoftKeyboard::SoftKeyboard(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, const SAttributes& attributes)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds), mAttributes(attributes)
{
    mWhiteCount = KeyboardModel::CountWhiteKeys(attributes.firstNote, attributes.nbKeys);
    // Needs nbKeys of 0 or more, which Create checks, since a negative count would turn into a
    // huge size_t. The empty spans make painting before the first layout draw no keys.
    mPressed.assign(static_cast<std::size_t>(attributes.nbKeys), false);
    mLayout.spans.assign(static_cast<std::size_t>(attributes.nbKeys), {0, 0});
}

SmartComponent* SoftKeyboard::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // The mandatory reads below are dereferenced without a test, so they rely on
    // ThrowRequiredAttributeMissing not returning for a null attribute.
    const auto text = [&](const char* attributeName, bool mandatory) -> std::optional<std::string> {
        const auto* attribute = Utils::GetAttribute(attributeName, node, style);
        if (mandatory)
            ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, attributeName, name);
        if (!attribute)
            return std::nullopt;
        return Utils::AttributeText(attribute);
    };
    SAttributes attributes;
    attributes.nbKeys = KeyboardModel::ParseDecimal(*text("nb-keys", true));
    if (attributes.nbKeys < 0)
        throw CException("vector::_M_default_append", __FILE__, __LINE__);
    if (attributes.nbKeys > kMaxKeys)
        throw CException("attribute nb-keys too big: " + std::to_string(attributes.nbKeys), __FILE__, __LINE__);
    const int handled = ToIntChecked(
        Utils::GetAttributeDouble("nb-keys-handled", node, style, attributes.nbKeys, shared.numericConstants),
        "nb-keys-handled");
    if (handled < 0)
        throw CException("vector::_M_default_append", __FILE__, __LINE__);
    if (handled > kMaxKeys)
        throw CException("attribute nb-keys-handled too big: " + std::to_string(handled), __FILE__, __LINE__);
    attributes.firstNote = KeyboardModel::ParseDecimal(*text("first-midi-note", true));
    const auto active = text("first-active-midi-note", false);
    // Never below firstNote: with a first note of 36, an active note of 24 becomes 36 and 48 stays
    // 48.
    attributes.firstActiveNote =
        std::max(attributes.firstNote, active ? KeyboardModel::ParseDecimal(*active) : attributes.firstNote);
    attributes.startOffset = ToIntChecked(
        Utils::GetAttributeDouble("start-note-offset", node, style, 0.0, shared.numericConstants), "start-note-offset");
    std::vector<std::string> images;
    for (const char* key : {"white-pressed", "white-released", "black-pressed", "black-released"})
    {
        const std::string image = ReplaceConstants(*text(key, true), shared.stringConstants);
        std::string located;
        // All four files are located before the keyboard is built, so a missing image throws with
        // its name.
        if (!QuarvinImageManager::GetInstance()->FindImageFile(image, located, false, true))
            throw CException("Can't find image " + image + " for soft-keyboard " + name, __FILE__, __LINE__);
        images.push_back(image);
    }
    attributes.whiteMargin = KeyboardModel::ParseDecimal(*text("white-margin", true));

    std::vector<uint32_t> ids;
    ids.reserve(static_cast<std::size_t>(handled));
    // Ids are consecutive from the first, which UpdateViewFromModel relies on to turn an id back
    // into an index: 3 handled keys from id 100 give 100, 101 and 102.
    for (int k = 0; k < handled; ++k)
        ids.push_back(parameters.paramId + static_cast<uint32_t>(k));
    auto keyboard = std::make_unique<SoftKeyboard>(name, shared.generator, ids, attributes);
    // Same order as the attribute names in the loop above, since images[i] is loaded under
    // keys[i].
    const char* keys[] = {kWhitePressed, kWhiteReleased, kBlackPressed, kBlackReleased};
    for (std::size_t i = 0; i < 4; ++i)
        keyboard->LoadImage(keys[i], images[i], true);
    SoftKeyboard* raw = keyboard.get();
    keyboard->RegisterSlot<void(int)>("SetStartNoteOffset", e_void_int,
                                      [raw](int offset) { raw->SetStartNoteOffset(offset); });
    return keyboard.release();
}

void SoftKeyboard::SetStartNoteOffset(int offset)
{
    mAttributes.startOffset = offset;
    repaint();
}

void SoftKeyboard::UpdateAfterChildrenLoading()
{
    // The factor is taken from the width at loading time and kept for later layouts, for example
    // 1/700 for 700 pixels. A width of 0 gives 1 to avoid dividing by zero.
    mWidthScale = getWidth() > 0 ? 1.0f / static_cast<float>(getWidth()) : 1.0f;
    UpdateLayout();
}

void SoftKeyboard::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    KeyboardModel::SoftKeyImages sizes;
    GetImageSize(kWhiteReleased, sizes.whiteWidth, sizes.whiteHeight);
    GetImageSize(kBlackReleased, sizes.blackWidth, sizes.blackHeight);
    mLayout = KeyboardModel::ComputeSoftKeyLayout(FirstDisplayedNote(), mAttributes.nbKeys, getWidth(), getHeight(),
                                                  mAttributes.whiteMargin, mWidthScale, sizes);
}

const juce::Image& SoftKeyboard::GetKeyImage(bool black, bool pressed) const
{
    if (black)
        return GetImage(pressed ? kBlackPressed : kBlackReleased);
    return GetImage(pressed ? kWhitePressed : kWhiteReleased);
}

void SoftKeyboard::PaintSmartComponent(juce::Graphics& g)
{
    FillBackground(g, false, false, juce::Colour(kColourNotSet), false);
    const int height = getHeight();
    const auto drawKeys = [&](bool black, int keyHeight) {
        for (std::size_t i = 0; i < mLayout.spans.size(); ++i)
        {
            if (KeyboardModel::IsBlackKey(FirstDisplayedNote() + static_cast<int>(i)) != black)
                continue;
            const auto [left, right] = mLayout.spans[i];
            const juce::Image& image = GetKeyImage(black, mPressed[i]);
            if (right > left && image.isValid())
                g.drawImage(image, left, 0, right - left, keyHeight, 0, 0, image.getWidth(), image.getHeight());
        }
    };
    // White keys go first, then the shade, then the black keys, which therefore cover both where
    // they overlap.
    drawKeys(false, height);
    if (const auto shade = KeyboardModel::SoftKeyShade(mLayout, mAttributes.firstNote, mAttributes.startOffset,
                                                       mAttributes.firstActiveNote, static_cast<int>(mParamIds.size())))
    {
        // Images take their opacity from the current colour: keep the veil's to itself.
        juce::Graphics::ScopedSaveState keep(g);
        g.setColour(juce::Colour(0x80000000u));
        g.fillRect(shade->first, 0, shade->second - shade->first, height);
    }
    drawKeys(true, mLayout.blackKeyHeight);
}

bool SoftKeyboard::IsKeyPressed(int displayIndex) const
{
    return displayIndex >= 0 && displayIndex < static_cast<int>(mPressed.size()) &&
           mPressed[static_cast<std::size_t>(displayIndex)];
}

bool SoftKeyboard::IsPlayableParam(int k) const
{
    // k counts parameters while SoftKeyPlayable takes a display index, so the offset comes off
    // first: with offset 12, parameter 15 is display key 3.
    return KeyboardModel::SoftKeyPlayable(k - mAttributes.startOffset, mAttributes.firstNote, mAttributes.startOffset,
                                          mAttributes.firstActiveNote, static_cast<int>(mParamIds.size()));
}

std::optional<int> SoftKeyboard::HitParam(int x, int y) const
{
    const auto hit = KeyboardModel::SoftKeyHit(mLayout, FirstDisplayedNote(), getWidth(), getHeight(), x, y);
    if (!hit)
        return std::nullopt;
    return *hit + mAttributes.startOffset;
}

int SoftKeyboard::ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height)
{
    return KeyboardModel::VelocityFromHeight(y, isBlackKey && !plain ? mLayout.blackKeyHeight : height);
}

void SoftKeyboard::SetParam(int k, float value)
{
    // An index without a parameter is ignored rather than read past the ids.
    if (k >= 0 && k < static_cast<int>(mParamIds.size()))
        SetValue(mParamIds[static_cast<std::size_t>(k)], true, value);
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getMouseDownPosition();
    const auto k = HitParam(at.x, at.y);
    if (!k || !IsPlayableParam(*k))
        return;
    // Parameter index plus firstNote is the note, because k already contains the offset.
    bool black = KeyboardModel::IsBlackKey(mAttributes.firstNote + *k);
    bool plain = false;
    int y = at.y;
    int height = getHeight();
    const int velocity = ComputeVelocity(black, plain, y, height);
    // The map is keyed by the parameter under the press and holds the one sounding now, which
    // mouseDrag replaces as the pointer moves.
    mPlaying[*k] = *k;
    SetParam(*k, static_cast<float>(velocity) / 127.0f);
}

void SoftKeyboard::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Point<int> at = event.getPosition();
    const juce::Point<int> down = event.getMouseDownPosition();
    const auto c = HitParam(at.x, at.y);
    // The press position identifies the entry even when the pointer is now on another key.
    const auto d = HitParam(down.x, down.y);
    if (!d)
        return;
    const auto entry = mPlaying.find(*d);
    if (entry == mPlaying.end())
        return;
    const int e = entry->second;
    // The old key is silenced before a new one starts. A press on 5 dragged to 6 and then off the
    // keys takes mPlaying[5] from 5 to 6 to -1, and moving back onto a playable key sounds that
    // key again.
    if (e != -1 && (!c || e != *c))
    {
        SetParam(e, 0.0f);
        entry->second = -1;
    }
    if (c && *c != e && IsPlayableParam(*c))
    {
        const int velocity = KeyboardModel::VelocityFromHeight(at.y, getHeight());
        entry->second = *c;
        SetParam(*c, static_cast<float>(velocity) / 127.0f);
    }
}

void SoftKeyboard::mouseUp(const juce::MouseEvent& event)
{
    const juce::Point<int> down = event.getMouseDownPosition();
    const auto k = HitParam(down.x, down.y);
    if (!k || !IsPlayableParam(*k))
        return;
    const auto entry = mPlaying.find(*k);
    if (entry == mPlaying.end())
        return;
    const int e = entry->second;
    // -1 means the drag has already silenced the key, so nothing is left to switch off.
    if (e == -1 || e >= static_cast<int>(mParamIds.size()))
        return;
    SetParam(e, 0.0f);
    mPlaying.erase(entry);
}

void SoftKeyboard::UpdateViewFromModel(uint32_t paramId)
{
    if (std::find(mParamIds.begin(), mParamIds.end(), paramId) == mParamIds.end())
        return;
    // Signed 64-bit arithmetic lets parameters left of the first displayed key come out negative
    // instead of wrapping. With ids from 100 and offset 12, id 115 gives display index 3.
    const int64_t index =
        static_cast<int64_t>(paramId) - static_cast<int64_t>(mParamIds.front()) - mAttributes.startOffset;
    if (index < 0 || index >= mAttributes.nbKeys)
        return;
    const float value = std::clamp(GetParamValue(paramId), 0.0f, 1.0f);
    const bool pressed = value > 0.0f;
    auto flag = mPressed[static_cast<std::size_t>(index)];
    // Only a change of the pressed state repaints; a new velocity on a held key does not.
    if (flag == pressed)
        return;
    mPressed[static_cast<std::size_t>(index)] = pressed;
    const int left = mLayout.spans[static_cast<std::size_t>(index)].first;
    const bool black = KeyboardModel::IsBlackKey(FirstDisplayedNote() + static_cast<int>(index));
    const int imageWidth = GetKeyImage(black, pressed).getWidth();
    repaint(juce::Rectangle<int>(left, 0, imageWidth + 1, getHeight()).getIntersection(getLocalBounds()));
}

}  // namespace Quarvin::JuceQuarvinLib
