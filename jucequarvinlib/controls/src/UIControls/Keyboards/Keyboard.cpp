/*
 * Turns a folder of key bitmaps into buttons and mouse gestures into parameter values. Create
 * reads the XML attributes and builds the key table; BuildDynamicChildren then makes one
 * KeyboardKey per entry, and UpdateLayout scales them to the keyboard's height. The listener
 * callbacks send clicks, drags and releases through NoteOnMouse and NoteOffMouse, which write a
 * velocity or 0 to the key's parameter. mPlaying maps the key where a press began to the note it
 * now sounds, so a release after a drag still finds the right note.
 */
#include "UIControls/Keyboards/Keyboard.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "CLog.h"
#include "Resources.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr const char* kNotEnabled = "Midi Note sent not enabled on Keyboard";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not expanded again. The pattern must not be empty, since an empty one matches at the same
    // place forever.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

}  // namespace

KeyboardKey::KeyboardKey(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId, int note)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
}

void KeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    // Names SmartComponent to skip the ButtonControlled handler; the note itself is played by
    // Keyboard's listener methods.
    SmartComponent::mouseDown(event);
}

void KeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

// The table arrives with files and x positions but null key pointers; the buttons come later, in
// BuildDynamicChildren.
Keyboard::Keyboard(const std::string& name, IParameterControllerGenerator* generator, KeyTable keys,
                   const SAttributes& attributes)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mGenerator(generator),
      mKeys(std::move(keys)),
      mAttributes(attributes)
{
}

Keyboard::~Keyboard()
{
    // The keys hold this object as a listener, so it is removed while the table still knows them.
    // Clearing the table deletes no button, as KeyInfo holds plain pointers.
    for (auto& [note, info] : mKeys)
        if (info.key)
            info.key->RemoveListener(this);
    mPlaying.clear();
    mKeys.clear();
}

KeyTable Keyboard::ReadKeyFolder(const std::string& folder, int midiFirst, int nbKeys, float xScale)
{
    std::vector<std::pair<std::string, std::string>> files;
    // juce reports no error for a folder it cannot list: say it the way the
    // file system would, but as the one exception the builder catches.
    const juce::File dir(juce::String::fromUTF8(folder.c_str()));
    if (!dir.isDirectory())
        throw CException("directory_iterator::directory_iterator: No such file or directory [" + folder + "]",
                         __FILE__, __LINE__);
    for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*", juce::File::findFiles))
        files.emplace_back(entry.getFile().getFileName().toStdString(),
                           entry.getFile().getFullPathName().toStdString());
    // Makes the result independent of the listing order. If two bitmaps name the same note and
    // state, ParseKeyFolder keeps the later one, which is now the last by name.
    std::sort(files.begin(), files.end());
    return KeyboardModel::ParseKeyFolder(files, midiFirst, nbKeys, xScale);
}

SmartComponent* Keyboard::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto required = [&](const char* attributeName) {
        const auto* attribute = Utils::GetAttribute(attributeName, node, style);
        ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, attributeName, name);
        return Utils::AttributeText(attribute);
    };
    // True only for a number above 0: "1" turns the option on, while "0", "yes" or a missing
    // attribute leave it off.
    const auto positive = [&](const char* attributeName) {
        const auto* attribute = Utils::GetAttribute(attributeName, node, style);
        return attribute && KeyboardModel::ParseDecimalOrZero(Utils::AttributeText(attribute)) > 0;
    };
    std::string imagePath = ReplaceConstants(required("img-path"), shared.stringConstants);
    // Done after the constants are replaced, so a constant may itself contain the size alias.
    imagePath = ReplaceAll(imagePath, ImageAliases::kSize, QuarvinImageManager::GetInstance()->GetSizeFolder());
    SAttributes attributes;
    attributes.firstParamId = parameters.paramId;
    // The attribute must be present, but text without a leading number reads as 0 and does not
    // throw.
    attributes.midiFirst = KeyboardModel::ParseDecimalOrZero(required("midi-first"));
    attributes.nbKeys = KeyboardModel::ParseDecimalOrZero(required("nb-keys"));
    attributes.xScale = static_cast<float>(Utils::GetAttributeDouble("scale-keys-pos-x", node, style, 1.0,
                                                                    shared.numericConstants));
    attributes.transparency = positive("transparency");
    attributes.adjustSpacing = positive("adjust-spacing");
    attributes.minimalSpacing =
        GetBoundedAttribute<int>("minimal-spacing", node, style, 0, shared.numericConstants, 2147483647);

    std::string infoPath;
    // info.txt serves as a probe: the resource lookup finds files, so the folder to list is taken
    // as the parent of the file found. Its own name has too few parts for ParseKeyFolder, which
    // skips it.
    if (!Resources::GetInstance()->FindFile(imagePath + "/info.txt", infoPath, true))
        throw CException("directory_iterator::directory_iterator: No such file or directory [" + imagePath + "]",
                         __FILE__, __LINE__);
    const std::string folder = juce::File(juce::String::fromUTF8(infoPath.c_str()))
                                   .getParentDirectory()
                                   .getFullPathName()
                                   .toStdString();
    KeyTable keys = ReadKeyFolder(folder, attributes.midiFirst, attributes.nbKeys, attributes.xScale);
    return new Keyboard(name, shared.generator, std::move(keys), attributes);
}

void Keyboard::BuildDynamicChildren()
{
    // Detaches from the buttons of an earlier build before ClearRelativeChildren drops them; on
    // the first build the pointers are null and nothing happens.
    for (auto& [note, info] : mKeys)
        if (info.key)
            info.key->RemoveListener(this);
    ClearRelativeChildren();
    int index = 0;
    for (auto& [note, info] : mKeys)
    {
        info.key = nullptr;
        // Parameter ids run upwards with the notes, because the map is ordered and the parser has
        // checked the key count. With a first id of 100 and a first note of 36, note 38 gets 102.
        auto key = std::make_unique<KeyboardKey>(getName().toStdString() + "_" + std::to_string(info.note), mGenerator,
                                                 mAttributes.firstParamId + static_cast<uint32_t>(index), info.note);
        ++index;
        // Checked while the unique_ptr still owns the key, so the throw frees it.
        if (key->GetParameterController(IViewControlled::kNoParam)->GetNbDiscreteValues() > 0)
            throw CException("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys "
                             "inactive due to a velocity < 0.5",
                             "KeyboardKey", __LINE__);
        SToggleAttributes images;
        // Hover uses the same bitmaps as the plain states, so moving the mouse over a key does not
        // change its look.
        images.imageOn = images.imageHoverOn = info.downFile;
        images.imageOff = images.imageHoverOff = info.upFile;
        images.triggerOnMouseDown = true;
        key->SetToggleAttributes(images);
        key->SetHoverColour(juce::Colour(kColourNotSet));
        key->SetClickOnMouseDown(true);
        key->SetScaleMode(kScaleGlobal);
        info.key = key.release();
    }
    // Shifts the table in place. On a rebuild the first key's smaller x is already 0, so the keys
    // are not moved a second time.
    mKeyXOffset = KeyboardModel::ApplyKeyXOffset(mKeys, mAttributes.midiFirst);
    const int count = static_cast<int>(mKeys.size());
    int i = 0;
    for (auto& [note, info] : mKeys)
    {
        KeyboardKey* key = info.key;
        key->AddListener(this);
        // In JUCE a z-order of -1 puts a child on top and 0 puts it at the back. With four keys
        // and transparency on, the order from back to front becomes 3, 2, 0, 1, so the overlap
        // turns round at the middle. Without transparency lower notes lie over higher ones.
        const bool front = mAttributes.transparency && i < count / 2;
        addChildComponent(key, front ? -1 : 0);
        key->setVisible(true);
        // The natural bitmap size matters even though UpdateLayout replaces it, because that
        // method skips keys whose width is 0.
        key->setBounds(info.upX, 0, key->GetUpImage().getWidth(), key->GetUpImage().getHeight());
        AddRelativeChild(key);
        ++i;
    }
    UpdateLayout();
}

void Keyboard::UpdateLayout()
{
    // The base layout goes first, since the x positions read below are the ones it leaves behind.
    SmartComponent::UpdateLayout();
    const int height = getHeight();
    for (auto& [note, info] : mKeys)
    {
        KeyboardKey* key = info.key;
        if (!key || key->getWidth() <= 0)
            continue;
        info.layoutDownX = info.layoutUpX = key->getX();
        const auto scaled = [height](const juce::Image& image, int& w, int& h) {
            if (!image.isValid() || image.getHeight() <= 0)
                return;
            // Fits the bitmap to the keyboard's height and keeps its proportions: 40 by 100 in a
            // keyboard 200 high becomes 80 by 200. An invalid image leaves the earlier sizes as
            // they were.
            const double factor = static_cast<double>(height) / image.getHeight();
            w = static_cast<int>(image.getWidth() * factor);
            h = static_cast<int>(image.getHeight() * factor);
        };
        scaled(key->GetDownImage(), info.downWidth, info.downHeight);
        scaled(key->GetUpImage(), info.upWidth, info.upHeight);
        ApplyKeyBounds(info.note, key->GetToggleState());
    }
    // Runs only after the loop above, because the gaps are measured between neighbours and both
    // need their final x and width. The callback sets the bounds again for each key whose width
    // changed, in its present up or down state.
    if (mAttributes.adjustSpacing)
        KeyboardModel::AdjustSpacing(mKeys, mAttributes.minimalSpacing, [this](int note) {
            const auto found = mKeys.find(static_cast<uint32_t>(note));
            ApplyKeyBounds(note, found != mKeys.end() && found->second.key && found->second.key->GetToggleState());
        });
}

// The two bitmaps of a key may differ in size, so its bounds must follow its state. Notes without
// a button are ignored.
void Keyboard::ApplyKeyBounds(int note, bool down)
{
    const auto found = mKeys.find(static_cast<uint32_t>(note));
    if (found == mKeys.end() || !found->second.key)
        return;
    const KeyInfo& info = found->second;
    if (down)
        info.key->setBounds(info.layoutDownX, 0, info.downWidth, info.downHeight);
    else
        info.key->setBounds(info.layoutUpX, 0, info.upWidth, info.upHeight);
}

int Keyboard::ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height)
{
    // Doubling y lets a black key reach full velocity at half its height: with a height of 100, y
    // = 50 gives 127 on a black key and 63 on a white one.
    return KeyboardModel::VelocityFromHeight(isBlackKey && !plain ? 2 * y : y, height);
}

void Keyboard::SetKeyValue(KeyInfo& info, float value)
{
    IParameterController* controller = info.key->GetParameterController(IViewControlled::kNoParam);
    CLog::Log("gui_event", CLog::kNotice, "Keyboard key clicked, param:", controller->GetName(), " velocity:", value);
    // BeginEdit and EndEdit bracket the change, so each note on and each note off is an edit of
    // its own.
    controller->BeginEdit();
    info.key->SetValueOnAll(true, value);
    controller->EndEdit();
}

// keyNum is the note to sound and parentKey the key where the press began; they differ only after
// a drag. An unknown note is logged and leaves mPlaying untouched.
void Keyboard::NoteOnMouse(unsigned keyNum, unsigned velocity, unsigned parentKey)
{
    const auto found = mKeys.find(keyNum);
    if (found == mKeys.end() || !found->second.key)
    {
        CLog::Log("midi", CLog::kError, "Keyboard:", __LINE__, " [ NoteOnMouse ] ", kNotEnabled,
                  "\n[LOG] ## inKeyNum = ", keyNum, "\n[LOG] ## inParentKey = ", parentKey);
        return;
    }
    mPlaying[static_cast<int>(parentKey)] = static_cast<int>(keyNum);
    // Maps 1..127 to the parameter's range: 127 gives 1.0 and 63 about 0.496.
    SetKeyValue(found->second, static_cast<float>(velocity) * (1.0f / 127.0f));
}

void Keyboard::NoteOffMouse(unsigned parentKey)
{
    const auto playing = mPlaying.find(static_cast<int>(parentKey));
    // Without an entry the note becomes -1, which the cast below turns into 4294967295, a key no
    // piano note uses, so the call ends in the error branch.
    const int note = playing == mPlaying.end() ? -1 : playing->second;
    const auto found = mKeys.find(static_cast<uint32_t>(note));
    if (found == mKeys.end() || !found->second.key)
    {
        CLog::Log("midi", CLog::kError, "Keyboard:", __LINE__, " [ NoteOffMouse ] ", kNotEnabled,
                  "\n[LOG] ## inParentKey = ", parentKey);
        return;
    }
    SetKeyValue(found->second, 0.0f);
    // Erased only after the value went to 0; a second release for the same press then finds no
    // entry.
    mPlaying.erase(static_cast<int>(parentKey));
}

void Keyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (!key)
        return;
    bool black = KeyboardModel::IsBlackKey(key->GetNote());
    bool plain = false;
    int y = event.getPosition().getY();
    int height = key->getHeight();
    const int velocity = ComputeVelocity(black, plain, y, height);
    // A click sounds the key it lands on, so note and parent are the same.
    NoteOnMouse(static_cast<unsigned>(key->GetNote()), static_cast<unsigned>(velocity),
                static_cast<unsigned>(key->GetNote()));
}

void Keyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        NoteOffMouse(static_cast<unsigned>(key->GetNote()));
}

void Keyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* origin = dynamic_cast<KeyboardKey*>(component);
    if (!origin)
        return;
    // The event position is relative to the key where the drag began; adding that key's position
    // gives keyboard coordinates, which getComponentAt needs.
    const juce::Point<int> point = origin->getPosition() + event.getPosition();
    auto* under = dynamic_cast<KeyboardKey*>(getComponentAt(point));
    // Off the keys nothing changes, and the last note keeps sounding until the mouse returns to a
    // key or is released.
    if (!under)
        return;
    const int a = origin->GetNote();
    const int c = under->GetNote();
    const auto playing = mPlaying.find(a);
    // Nothing to do when this press sounds no note or the mouse is still over the sounding key.
    if (playing == mPlaying.end() || playing->second == c)
        return;
    CLog::Log("gui_event", CLog::kNotice, "Drag kbd - release note ", playing->second);
    // Must come before NoteOnMouse, which overwrites the entry for this press and would leave the
    // old note on. Pressing 60 and dragging to 62 changes the entry from 60:60 to 60:62, so the
    // later release from key 60 stops 62.
    NoteOffMouse(static_cast<unsigned>(a));
    const int y = (point - under->getPosition()).getY();
    const int velocity = KeyboardModel::VelocityFromHeight(y, under->getHeight());
    CLog::Log("gui_event", CLog::kNotice, "Drag event from ", a, " to ", c, "(velo:", velocity, ")");
    NoteOnMouse(static_cast<unsigned>(c), static_cast<unsigned>(velocity), static_cast<unsigned>(a));
}

void Keyboard::onSmartComponentChanged(SmartComponent* component)
{
    // Swaps between the up and down bounds when the button's state changes, whatever caused the
    // change.
    if (auto* key = dynamic_cast<KeyboardKey*>(component))
        ApplyKeyBounds(key->GetNote(), key->GetToggleState());
}

}  // namespace Quarvin::JuceQuarvinLib
