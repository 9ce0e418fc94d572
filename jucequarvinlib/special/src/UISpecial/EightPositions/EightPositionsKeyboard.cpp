/*
 * Builds a keyboard from picture keys, each with an upper part and, for white keys that have one,
 * a lower part, and turns mouse presses and glides into parameter values. BuildKeys places the
 * parts in picture pixels inside mLayer, and UpdateTransform scales that layer to the component's
 * width. A changed key comes back through onSmartComponentChanged, which picks its picture again
 * and informs its left neighbour. Mouse handlers go through NoteOnMouse and NoteOffMouse and share
 * mPresses, keyed by the note where the button went down and holding the note now sounding.
 */
#include "UISpecial/EightPositions/EightPositionsKeyboard.h"
#include "UISpecial/Support/Guarded.h"

#include "UISpecial/EightPositions/EightPositionsModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

using namespace DeclarativeUI;
namespace Model = EightPositions;

namespace
{
constexpr const char* kSource = "jucequarvinlib/src/widgets/EightPositionsKeyboard";

// The leading decimal digits of an attribute; 0 without any.
int LeadingInt(const std::string& text)
{
    int value = 0;
    // Parsing stops at the first character that does not fit, so "12px" gives 12. On a leading
    // space, a plus sign or an overflow from_chars leaves the value untouched and the result is 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

float LeadingFloat(const std::string& text)
{
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which would spoil the scale computed from this
    // value, so they become 0.
    return std::isfinite(value) ? value : 0.0f;
}

std::string Text(const xml_tools::Attribute* attribute)
{
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

}  // namespace

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name, const std::string& imagePath, int baseParamId,
                                               int firstNote, int keyCount, float keyScale,
                                               IParameterControllerGenerator* generator, bool transparency)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mGenerator(generator),
      mBaseParamId(baseParamId),
      mFirstNote(firstNote),
      mKeyCount(keyCount),
      mTransparency(transparency),
      mKeyScale(keyScale),
      mLayer(std::make_unique<SmartComponent>(name + "_Transformed"))
{
    // Only the picture records are collected here. The key components are made later by BuildKeys.
    mKeys = KeyFolder::FillMapKeysInfos(imagePath, firstNote, keyCount,
                                        QuarvinImageManager::GetInstance()->GetSizeFolder());
    mPresses.clear();
    SetScaleMode(kScaleGlobal);
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    // The listeners go while the keys are still alive, before the layer that owns them is
    // destroyed.
    for (auto& [note, keys] : mKeyComponents)
    {
        if (keys.lower)
            keys.lower->RemoveListener(this);
        if (keys.upper)
            keys.upper->RemoveListener(this);
    }
    mLayer.reset();
}

EightPositionsKeyboard* EightPositionsKeyboard::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    int base = -1;
    if (parameters.paramId != 0xFFFFFFFFu)
        base = static_cast<int>(parameters.paramId);
    else if (!parameters.paramIds.empty())
        base = static_cast<int>(parameters.paramIds.front());
    // These attributes are read from the node itself; no predefined style is consulted.
    const auto* path = node->first_attribute("img-path");
    ThrowRequiredAttributeMissing(path, kSource, __LINE__, "img-path", name);
    const auto* first = node->first_attribute("midi-first");
    ThrowRequiredAttributeMissing(first, kSource, __LINE__, "midi-first", name);
    const auto* count = node->first_attribute("nb-keys");
    ThrowRequiredAttributeMissing(count, kSource, __LINE__, "nb-keys", name);
    const auto* scaleAttribute = node->first_attribute("scale-keys-pos-x");
    const float scale = scaleAttribute ? LeadingFloat(Text(scaleAttribute)) : 1.0f;
    const bool transparency = LeadingInt(Text(node->first_attribute("transparency"))) > 0;
    auto keyboard = std::make_unique<EightPositionsKeyboard>(
        name, ReplaceConstants(Text(path), shared.stringConstants), base, LeadingInt(Text(first)),
        LeadingInt(Text(count)), scale, shared.generator, transparency);
    if (const auto* height = node->first_attribute("black-key-height"))
    {
        // A height given here marks the ratio as known, so the first click on a black key does not
        // measure the picture.
        keyboard->mBlackKeyHeight = LeadingInt(Text(height));
        keyboard->mBlackKeyRatioKnown = true;
    }
    return keyboard.release();
}

EightPositionsKeyboardKey* EightPositionsKeyboard::GetUpperKey(int note) const
{
    const auto it = mKeyComponents.find(note);
    return it == mKeyComponents.end() ? nullptr : it->second.upper;
}

EightPositionsKeyboardKey* EightPositionsKeyboard::GetLowerKey(int note) const
{
    const auto it = mKeyComponents.find(note);
    return it == mKeyComponents.end() ? nullptr : it->second.lower;
}

void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    // The height is given in pixels at the loading size: 60 in a keyboard 100 high is kept as 0.6,
    // which holds after resizing.
    if (mBlackKeyRatioKnown && getHeight() > 0)
        mBlackKeyRatio = static_cast<float>(mBlackKeyHeight) / static_cast<float>(getHeight());
}

void EightPositionsKeyboard::BuildDynamicChildren()
{
    ClearRelativeChildren();
    // A key on a discrete parameter fails here with the key's error: the
    // builder leaves the keyboard out and shows why.
    BuildKeys();
}

void EightPositionsKeyboard::BuildKeys()
{
    const std::string name = getName().toStdString();
    int total = 0;
    int index = 0;
    // Owned here until every key exists: a key that fails frees the others.
    std::vector<std::pair<std::unique_ptr<EightPositionsKeyboardKey>, std::unique_ptr<EightPositionsKeyboardKey>>> made;
    for (auto& [note, record] : mKeys)
    {
        // Both parts of a key use the same id, so they follow one parameter. With a base of 100
        // the third key gets 102.
        const uint32_t id = static_cast<uint32_t>(mBaseParamId + index);
        std::unique_ptr<EightPositionsKeyboardKey> lower;
        if (Model::IsWhite(note) && !record.lower[0].empty())
            lower = std::make_unique<EightPositionsKeyboardKey>(name + "_" + std::to_string(note) + "_Lower",
                                                                static_cast<uint32_t>(note), mGenerator, id);
        auto upper = std::make_unique<EightPositionsKeyboardKey>(name + "_" + std::to_string(note) + "_Upper",
                                                                 static_cast<uint32_t>(note), mGenerator, id);
        // Reading stops at the first missing upper picture and at eight positions, the size of the
        // record's arrays.
        for (std::size_t k = 0; k < 8 && !record.upper[k].empty(); ++k)
        {
            upper->AddPositionPath(record.upper[k]);
            int32_t w = 0;
            int32_t h = 0;
            // When a size cannot be read, the record keeps the values it already had.
            if (QuarvinImageManager::ReadImageSize(upper->GetKeyPositionImagePath(static_cast<int>(k)), w, h))
            {
                record.width[k] = w;
                record.upperHeight[k] = h;
            }
            // The rightmost picture edge of all keys and positions becomes the layer's width. A
            // picture at x 1350 that is 50 wide makes it at least 1400.
            total = std::max(total, record.x[k] + record.width[k]);
            if (lower && !record.lower[k].empty())
            {
                lower->AddPositionPath(record.lower[k]);
                if (QuarvinImageManager::ReadImageSize(lower->GetKeyPositionImagePath(static_cast<int>(k)), w, h))
                {
                    record.width[k] = w;
                    record.lowerHeight[k] = h;
                }
            }
        }
        // The keys sit in picture pixels: the layer's layout never moves them.
        upper->SetScaleMode(kScaleFixed);
        if (lower)
            lower->SetScaleMode(kScaleFixed);
        made.emplace_back(std::move(upper), std::move(lower));
        ++index;
    }
    index = 0;
    for (auto& [note, record] : mKeys)
    {
        // The pairs were added while walking mKeys, so a second walk in the same order matches
        // each record with its own parts.
        auto& [upper, lower] = made[static_cast<std::size_t>(index++)];
        // The key layer owns them once they are its relative children below.
        mKeyComponents[note] = SKeys{upper.release(), lower.release()};
    }
    mTotalWidth = total;
    mLayer->setVisible(true);
    addChildComponent(mLayer.get(), -1);

    const int n = static_cast<int>(mKeys.size());
    index = 0;
    for (auto& [note, record] : mKeys)
    {
        SKeys& keys = mKeyComponents[note];
        if (keys.lower)
            keys.lower->AddListener(this);
        keys.upper->AddListener(this);
        // With transparency the first half of the keys is added at the front and the rest at the
        // back. The stacking pass at the end then decides the order of the keys it names.
        const int z = mTransparency && index < n / 2 ? -1 : 0;
        mLayer->addAndMakeVisible(keys.upper, z);
        if (keys.lower)
            mLayer->addAndMakeVisible(keys.lower, z);
        UpdateKey(note);
        if (keys.lower)
            mLayer->AddRelativeChild(keys.lower);
        mLayer->AddRelativeChild(keys.upper);
        ++index;
    }
    // The layer's height is the component's height with the global scale taken out: 300 at a scale
    // of 1.5 gives 200. A scale of 0 or less falls back to the plain height.
    const float scale = GetGlobalScale();
    mLayer->setBounds(0, 0, std::max(0, mTotalWidth),
                      scale > 0.0f ? static_cast<int>(static_cast<float>(getHeight()) / scale) : getHeight());
    UpdateTransform();
    // Each key is raised above those before it, so the last step ends on top. This runs after
    // every key has been added, because adding a key also changes the order.
    for (const auto& step : Model::StackingOrder(mFirstNote, n))
        if (auto* key = step.lower ? GetLowerKey(step.note) : GetUpperKey(step.note))
            key->toFront(false);
    SetScaleMode(kScaleResizing);
}

void EightPositionsKeyboard::UpdateKey(int note)
{
    const auto record = mKeys.find(note);
    const auto keys = mKeyComponents.find(note);
    if (record == mKeys.end() || keys == mKeyComponents.end() || !keys->second.upper)
        return;
    auto* upper = keys->second.upper;
    auto* lower = keys->second.lower;
    // The position has to be current before the bounds are set, as it selects which of the eight
    // rectangles applies.
    upper->RecomputePosition();
    if (lower)
        lower->RecomputePosition();
    const auto b = static_cast<std::size_t>(std::clamp(upper->GetPosition(), 0, 7));
    const SKeyPictures& r = record->second;
    // Both parts share the left edge, the width and a top of 0; just their heights differ. A press
    // therefore moves or widens the two together.
    upper->setBounds(r.x[b], 0, r.width[b], r.upperHeight[b]);
    if (lower)
        lower->setBounds(r.x[b], 0, r.width[b], r.lowerHeight[b]);
}

void EightPositionsKeyboard::UpdateTransform()
{
    // Without a measured width there is nothing to scale, and the division below would fail.
    if (mTotalWidth <= 0)
        return;
    for (auto& [note, keys] : mKeyComponents)
    {
        UpdateKey(note);
        // A new size folder takes effect.
        keys.upper->UpdateImage();
        if (keys.lower)
            keys.lower->UpdateImage();
    }
    // A component 700 wide over 1400 picture pixels gives 0.5. The same factor scales the height,
    // so the pictures keep their proportions, and onSmartComponentMouseDrag needs it to find the
    // key under the mouse.
    mXScale = static_cast<float>(getWidth()) / static_cast<float>(mTotalWidth);
    const float s = mXScale * mKeyScale;
    mLayer->setTransform(juce::AffineTransform::scale(s));
    mLayer->repaint();
    repaint();
}

void EightPositionsKeyboard::UpdateLayout()
{
    UpdateTransform();
}

void EightPositionsKeyboard::OnScreenBoundsChanged()
{
    UpdateTransform();
}

void EightPositionsKeyboard::onSmartComponentChanged(SmartComponent* component)
{
    Guarded("EightPositionsKeyboard", getName().toStdString(), "onSmartComponentChanged", [&] {
        auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (!key)
            return;
        const int note = static_cast<int>(key->GetNote());
        key->RecomputePosition();
        UpdateKey(note);
        const bool white = Model::IsWhite(note);
        // The lookup asks which notes really exist here, so the search does not return a key
        // outside this keyboard. A negative result means there is no neighbour to update.
        const int neighbour = Model::LeftNeighbourOf(note, [this](int n) { return mKeyComponents.count(n) > 0; });
        if (neighbour < 0)
            return;
        UpdateNeighbour(neighbour, key->GetToggleState(), white);
    });
}

void EightPositionsKeyboard::UpdateNeighbour(int note, bool pressed, bool fromWhite)
{
    // Upper and lower part each hold their own flags, so both are set; otherwise the two halves
    // could show different positions. White and black sources use separate flags, so the release
    // of one does not clear the other.
    for (auto* key : {GetUpperKey(note), GetLowerKey(note)})
    {
        if (!key)
            continue;
        bool& flag = fromWhite ? key->mWhiteLeftPressed : key->mBlackLeftPressed;
        if (flag == pressed)
            continue;
        flag = pressed;
        key->RecomputePosition();
    }
    // The neighbour's bounds depend on its position, so they are set again after the flags.
    UpdateKey(note);
}

// Finds where the visible part of a black key ends: the first fully transparent row below a row
// with any visible pixel. In a picture 200 high with visible rows down to 119 and a clear row 120,
// the result is 0.6. An invalid picture, or one with no such clear row, gives 1, the full height.
// Rows 0 to 9 are not looked at.
float EightPositionsKeyboard::MeasureBlackKeyRatio(const juce::Image& image)
{
    if (!image.isValid())
        return 1.0f;
    const int height = image.getHeight();
    bool seenOpaque = false;
    for (int y = 10; y < height; ++y)
    {
        bool opaque = false;
        for (int x = 0; x < image.getWidth() && !opaque; ++x)
            opaque = image.getPixelAt(x, y).getAlpha() != 0;
        if (opaque)
            seenOpaque = true;
        else if (seenOpaque)
            return static_cast<float>(y) / static_cast<float>(height);
    }
    return 1.0f;
}

int EightPositionsKeyboard::ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height)
{
    const float h = static_cast<float>(height);
    if (isBlackKey && !plain)
        return Model::Velocity(static_cast<float>(y), h * mBlackKeyRatio);
    return Model::Velocity(static_cast<float>(y), h);
}

void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("EightPositionsKeyboard", getName().toStdString(), "onSmartComponentClicked", [&] {
        auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (!key)
            return;
        const int note = static_cast<int>(key->GetNote());
        const bool black = !Model::IsWhite(note);
        // The picture is scanned pixel by pixel, so the result is kept. The first black key
        // clicked sets the ratio for all of them.
        if (black && !mBlackKeyRatioKnown)
        {
            mBlackKeyRatio = MeasureBlackKeyRatio(key->GetKeyImage());
            mBlackKeyRatioKnown = true;
        }
        // Velocity is judged over the playable length. A black key 200 high with a ratio of 0.6
        // counts as 120.
        const float h = static_cast<float>(key->getHeight()) * (black ? mBlackKeyRatio : 1.0f);
        // At the start of a press the note is its own parent. A glide later changes the sounding
        // note but not this key of mPresses.
        NoteOnMouse(note, Model::Velocity(static_cast<float>(event.y), h), note);
        SPress& press = mPresses[note];
        // The event is relative to the key; adding the key's origin gives layer coordinates, which
        // the drag handler can compare across keys.
        press.lastX = event.x + key->getX();
        press.lastY = event.y + key->getY();
    });
}

void EightPositionsKeyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("EightPositionsKeyboard", getName().toStdString(), "onSmartComponentMouseUp", [&] {
        auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (!key)
            return;
        const int note = static_cast<int>(key->GetNote());
        // The note goes off before the entry is erased, because NoteOffMouse looks up in it which
        // note is sounding.
        NoteOffMouse(note);
        mPresses.erase(note);
    });
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    Guarded("EightPositionsKeyboard", getName().toStdString(), "onSmartComponentMouseDrag", [&] {
        // JUCE keeps sending drags to the component where the button went down, so the source
        // stays the pressed key and the key under the mouse has to be looked up.
        auto* source = dynamic_cast<EightPositionsKeyboardKey*>(component);
        if (!source)
            return;
        const int h = static_cast<int>(source->GetNote());
        const int px = event.x + source->getX();
        const int py = event.y + source->getY();
        // getComponentAt expects the keyboard's own coordinates, so the layer position is scaled
        // as in UpdateTransform: 300 at a factor of 0.5 becomes 150.
        const float q = mKeyScale * mXScale;
        auto* target = dynamic_cast<EightPositionsKeyboardKey*>(
            getComponentAt(static_cast<int>(static_cast<float>(px) * q), static_cast<int>(static_cast<float>(py) * q)));
        // Away from any key the drag is ignored and the current note goes on sounding.
        if (!target)
            return;
        const auto press = mPresses.find(h);
        if (press == mPresses.end())
            return;
        const int tn = static_cast<int>(target->GetNote());
        const int u = press->second.sounding;
        const int ty = py - target->getY();
        if (!Model::GlideChanges(tn, u, px, press->second.lastX, ty, press->second.lastY))
            return;
        press->second.lastX = px;
        press->second.lastY = py;
        CLog::Log("gui_event", CLog::kNotice, "Drag kbd - release note ", u);
        // The old note must stop first, because NoteOnMouse overwrites the sounding note. After a
        // press on 60 and a glide to 62, this stops 60 and the entry for 60 then holds 62, so the
        // mouse-up on key 60 stops 62.
        NoteOffMouse(h);
        const bool black = !Model::IsWhite(tn);
        const int velocity = Model::Velocity(static_cast<float>(ty),
                                             static_cast<float>(target->getHeight()) * (black ? mBlackKeyRatio : 1.0f));
        CLog::Log("gui_event", CLog::kNotice, "Drag event from ", h, " to ", tn, "(velo:", velocity, ")");
        NoteOnMouse(tn, velocity, h);
    });
}

void EightPositionsKeyboard::SendVelocity(EightPositionsKeyboardKey& key, float value)
{
    auto* controller = key.GetParameterController(IViewControlled::kNoParam);
    if (!controller)
        return;
    CLog::Log("gui_event", CLog::kNotice, "EightPositionsKeyboard key clicked, param:", controller->GetName(),
              " velocity:", value);
    // BeginEdit and EndEdit enclose the value, so each velocity or release is an edit of its own.
    // A key without a controller sends nothing.
    controller->BeginEdit();
    key.SetValueOnAll(true, value);
    controller->EndEdit();
}

// Starts a note for the press that began on the parent key. An unknown note is logged and leaves
// mPresses as it was. Only the upper part sends the value, as the lower one is built on the same
// parameter.
void EightPositionsKeyboard::NoteOnMouse(int note, int velocity, int parent)
{
    auto* key = GetUpperKey(note);
    if (!mKeys.count(note) || !key)
    {
        CLog::Log("midi", CLog::kError, "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## inKeyNum = ",
                  static_cast<uint32_t>(note), "\n[LOG] ## inParentKey = ", static_cast<uint32_t>(parent));
        return;
    }
    mPresses[parent].sounding = note;
    SendVelocity(*key, Model::VelocityValue(velocity));
}

void EightPositionsKeyboard::NoteOffMouse(int parent)
{
    const auto press = mPresses.find(parent);
    // A missing press becomes note -1, which ends in the error log below instead of sending a
    // value.
    const int note = press == mPresses.end() ? -1 : press->second.sounding;
    auto* key = GetUpperKey(note);
    if (!mKeys.count(note) || !key)
    {
        CLog::Log("midi", CLog::kError, "Midi Note sent not enabled on EightPositionsKeyboard\n[LOG] ## key = ",
                  static_cast<uint32_t>(note));
        return;
    }
    // A release is sent as velocity 0 on the same parameter. The entry stays in mPresses; the
    // mouse-up handler removes it, while a glide uses it again.
    SendVelocity(*key, 0.0f);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
