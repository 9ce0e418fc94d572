/*
 * Shows a preset's name as clickable text and turns a menu answer into a new selection. A mouse
 * press reports the popup opening, then shows the menu asynchronously; the answer comes back
 * through OnMenuResult, which passes an accepted choice to SetSelectedPreset, and from there the
 * change signal carries the component's name to listeners. The selection itself lives in the menu
 * object, so the text is a copy that SetSelectedPreset and RefreshPresetName keep up to date.
 * Signals are created when they are first registered, so a null signal pointer means that nobody
 * has asked for it.
 */
#include "Loaders/PresetLoaderComponent.h"

#include "Playlists/PlaylistLook.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Preset/PresetParts.h"
#include "xml_tools.h"

namespace Quarvin::JuceQuarvinLib::Loaders
{

namespace
{
constexpr const char* kModifiedMarker = "*";

int ModeFromText(const std::string& text)
{
    if (text == "single")
        return PresetPopupMenu::kSingle;
    if (text == "multi")
        return PresetPopupMenu::kMulti;
    return PresetPopupMenu::kAll;
}
} // namespace

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager* manager, int mode,
                                             bool displayMultiChild, bool displayPresetName)
    : SmartComponent(name), mManager(manager), mDisplayPresetName(displayPresetName),
      mMenu(manager, mode, displayMultiChild)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    SetDisableColour(juce::Colour(DeclarativeUI::kColourNotSet));
}

DeclarativeUI::SmartComponent* PresetLoaderComponent::Create(xml_tools::Node* node, const std::string& name,
                                                             SShared& shared)
{
    // The generator may be of another type, in which case the cast gives null and the loader is
    // built without a manager.
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const std::string mode = UIBuilderUtils::GetAttributeString("mode", node, style, "all", shared);
    const auto flag = [&](const char* attribute) {
        const std::string text = UIBuilderUtils::GetAttributeString(attribute, node, style, "1", shared);
        return xml_tools::ParseBool(text, node->name(), attribute);
    };
    const bool multiChild = flag("display-multi-child");
    const bool presetName = flag("display-preset-name");
    return new PresetLoaderComponent(name, builder != nullptr ? builder->GetPresetManager() : nullptr,
                                     ModeFromText(mode), multiChild, presetName);
}

// The child chosen in the menu is kept; only the preset id changes. Pass notify as false when the
// caller handles the load itself, because the change signal makes listeners act on the choice.
void PresetLoaderComponent::SetSelectedPreset(const PresetDataId& id, bool notify)
{
    mMenu.SetSelected(id, mMenu.GetSelectedChild());
    if (mDisplayPresetName)
        SetText(id.mName);
    repaint();
    if (notify && mChanged)
        (*mChanged)(getName().toStdString());
}

// Repeated calls add one marker at most: "Bass" becomes "Bass*", and the next call sees the ending
// and leaves it. An unmodified state gives an empty marker and leaves existing text alone; it is
// SetSelectedPreset that writes the plain name back.
void PresetLoaderComponent::RefreshPresetName()
{
    if (!mDisplayPresetName)
        return;
    const std::string marker = mManager != nullptr && mManager->GetState().mModified ? kModifiedMarker : "";
    const std::string text = GetText();
    if (text.empty())
        SetText(mMenu.GetSelected().mName + marker);
    else if (!marker.empty() && (text.size() < marker.size() || text.compare(text.size() - marker.size(), marker.size(), marker) != 0))
        SetText(text + marker);
    repaint();
}

bool PresetLoaderComponent::IsEnabledWithParents() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

void PresetLoaderComponent::OnMenuResult(int itemId)
{
    // A result below 1 leaves the shown preset as it was and announces nothing.
    if (mMenu.Choose(itemId) >= 1)
        SetSelectedPreset(mMenu.GetSelected(), true);
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    if (!IsEnabledWithParents())
        return;
    if (mOpenPopup)
        (*mOpenPopup)(getName().toStdString());
    SmartComponent::mouseDown(event);
    // The menu answers later, when this component may already be deleted; the safe pointer then
    // gives null and the answer is dropped.
    juce::Component::SafePointer<PresetLoaderComponent> safe(this);
    Playlists::Guarded("preset loader menu", [&] {
        mMenu.ShowAsync(PresetPopupMenu::kPackMenu, [safe](int result) {
            if (auto* loader = safe.getComponent())
                Playlists::Guarded("preset loader choice", [&] { loader->OnMenuResult(result); });
        });
    });
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent&)
{
    if (!mHovered)
        return;
    const PresetDataId& selected = mMenu.GetSelected();
    std::string text = selected.mName;
    // For a preset of mode 1 the part's name follows the preset's. A selected child of -1 is
    // raised to 0 before the unsigned cast, so it reads as the first part.
    if (selected.mMode == 1)
        text += " " + GetPartName(static_cast<uint32_t>(std::max(0, mMenu.GetSelectedChild())),
                                  static_cast<uint32_t>(selected.mInstrumentId))
                          .second;
    (*mHovered)(text);
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent&)
{
    if (mHovered)
        (*mHovered)(std::string());
}

void PresetLoaderComponent::enablementChanged()
{
    // The colour set's disabled colours while disabled; nothing over it otherwise.
    const bool disabled = !IsEnabledWithParents();
    SetDisableColour(disabled ? GetBackgroundDisableColour() : juce::Colour(DeclarativeUI::kColourNotSet));
    mTextColour = disabled ? GetTextDisableColour() : GetEnabledTextColour();
    repaint();
}

bool PresetLoaderComponent::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    const auto make = [&](auto& signal) {
        // Registering the same name again reuses the existing signal, so earlier connections to it
        // stay valid.
        if (!signal)
            signal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
        RegisterSignal(name, e_void_string, signal.get());
        return true;
    };
    // The choice is announced through the loader's own change signal.
    if (name == "ComponentChanged")
        return make(mChanged);
    if (name == "PresetLoader_OpenPopup")
        return make(mOpenPopup);
    if (name == "CurrentPresetNameHovered")
        return make(mHovered);
    return SmartComponent::RegisterSignalImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib::Loaders
