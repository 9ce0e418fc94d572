/*
 * Edits one value per voice for whichever parameter the selector shows. A model update reads that
 * parameter's data block into the sliders, and a slider change sends all the slider values back as
 * one block. The mUpdating flag separates the two directions, so filling the sliders does not
 * send. The constructor resolves the bound ids, checks their number and builds the widgets;
 * UpdateAfterChildrenLoading then attaches them, and the destructor detaches them.
 */
#include "UIEffects/Dispersion/DispersionPanel.h"

#include "UIControls/Indicators/Led.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kVoiceX = 320, kVoiceStep = 90;
// Far above any voice count the engines have; one slider and light each.
constexpr int kMaxVoices = 128;

std::string SixDecimals(float value)
{
    // The longest finite float takes a sign, 39 digits, the point and six decimals, 47 characters,
    // so 64 bytes hold it with its terminator.
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    // snprintf follows the C locale's decimal point; the panel always shows a dot.
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}
}  // namespace

DispersionSlider::DispersionSlider(const std::string& name, DispersionPanel* panel)
    : IUncontrolledSlider(name), mPanel(panel)
{
}

void DispersionSlider::SetValue(float value)
{
    // A block from a preset may hold anything: NaN shows as the middle, and
    // the value keeps to the range a drag keeps to.
    mValue = std::clamp(std::isnan(value) ? 0.0f : value, mBipolar ? -1.0f : 0.0f, 1.0f);
    SetText(SixDecimals(mValue));
    repaint();
    // While LoadSelectedBlock fills the sliders nothing is sent; otherwise the first slider set
    // would write a block still holding the old values of the later ones.
    if (mPanel == nullptr || mPanel->IsUpdating())
        return;
    // A failed send is logged and goes no further; the slider keeps its new value and text.
    try
    {
        mPanel->SendValues();
    }
    catch (const std::exception& error)
    {
        CLog::Log("ui", CLog::kError, "[DispersionPanel] ", getName().toStdString(), ": ", error.what());
    }
}

DispersionPanel* DispersionPanel::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const int voices =
        UIBuilderUtils::GetMandatoryAttributeInt("dispersion_panel", "nb-voices", node, style, shared.numericConstants);
    // Only the upper end is checked here. With zero voices the constructor's loops make no sliders
    // and no lights.
    if (voices > kMaxVoices)
        throw CException("[DispersionPanel] nb-voices must be at most " + std::to_string(kMaxVoices) + ", " +
                             std::to_string(voices) + " given",
                         __FILE__, __LINE__);
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    return new DispersionPanel(name, shared.generator, record.paramIds, record.paramNames, voices);
}

// SelectionId runs while mSelector is being initialised and fills mBoundIds and mNames. Both must
// therefore stay declared before mSelector in the class, or their own initialisation would come
// later and wipe or corrupt what it stored.
DispersionPanel::DispersionPanel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int voices)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mSelector(name + "_ParameterSelection", generator, SelectionId(ids, names))
{
    // The id of the first bound parameter of each name.
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        // A repeated name takes the id of its first entry, yet still fills its own place: names A,
        // B, A with ids 10, 11, 12 give 10, 11, 10. Positions in mIds so match those in the
        // binding list. Entries without a name keep their own id.
        uint32_t id = ids[i];
        for (std::size_t j = 0; j < i; ++j)
            if (BindingName(j) == BindingName(i) && !BindingName(i).empty())
            {
                id = ids[j];
                break;
            }
        mIds.push_back(id);
    }
    auto* selection = GetParameterController(mSelector.GetParamIdFromIdx(0));
    // mIds holds one leading entry, then a data parameter for each of the n selector values, then
    // optionally one light per voice. With n = 3 and 8 voices, 4 or 12 entries are accepted.
    const std::size_t n = static_cast<std::size_t>(selection->GetNbDiscreteValues());
    const std::size_t count = mIds.size();
    // The voices > 0 test comes first so that a negative count is not cast to a huge unsigned
    // number.
    const bool lights = voices > 0 && count == n + 1 + static_cast<std::size_t>(voices);
    if (count != n + 1 && !lights)
        throw CException("[DispersionPanel] Dispersion panel must define as many parameter as the number of discrete "
                         "value of Dispersion_ParameterSelection + 1. It can also defines nb-voices extra parameters "
                         "for voice led feedbacks",
                         __FILE__, __LINE__);
    for (int k = 0; lights && k < voices; ++k)
    {
        auto led = std::make_unique<Led>(name + "_VoiceLed_" + std::to_string(k), generator,
                                         mIds[n + 1 + static_cast<std::size_t>(k)]);
        // Each light shares its slider's column, below it: voice 2 has both at x = 320 + 2 * 90 =
        // 500, the slider ending at y = 100 and the light starting at 120.
        led->setBounds(kVoiceX + kVoiceStep * k, 120, 70, 70);
        led->mBackgroundColour = juce::Colour(kBlack);
        led->setVisible(true);
        mLights.push_back(std::move(led));
    }
    mSelector.setBounds(0, 0, 300, 75);
    mSelector.SetFontSize(30.0f);
    mSelector.SetTextColour(juce::Colours::white);
    mSelector.setVisible(true);
    for (int k = 0; k < voices; ++k)
    {
        auto slider = std::make_unique<DispersionSlider>("Dispersion_Voice_" + std::to_string(k), this);
        slider->mBackgroundColour = juce::Colour(kBlack);
        slider->mBarColour = juce::Colour(0xFF555555u);
        slider->setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        slider->mBorder = true;
        slider->SetTextColour(juce::Colours::white);
        slider->SetFontSize(25.0f);
        slider->setBounds(kVoiceX + kVoiceStep * k, 0, 70, 100);
        // Widens the range SetValue clamps to from 0 .. 1 to -1 .. 1.
        slider->mBipolar = true;
        slider->mOrientation = 1;
        slider->setVisible(true);
        mSliders.push_back(std::move(slider));
    }
}

DispersionPanel::~DispersionPanel()
{
    // The relative children are raw pointers to members, which are destroyed before the base
    // classes, so they are detached while they still exist.
    DetachRelativeChild(&mSelector);
    for (auto& slider : mSliders)
        DetachRelativeChild(slider.get());
    for (auto& light : mLights)
        DetachRelativeChild(light.get());
}

void DispersionPanel::UpdateAfterChildrenLoading()
{
    addAndMakeVisible(mSelector);
    AddRelativeChild(&mSelector);
    for (auto& slider : mSliders)
    {
        addAndMakeVisible(slider.get());
        AddRelativeChild(slider.get());
    }
    for (auto& light : mLights)
    {
        addAndMakeVisible(light.get());
        AddRelativeChild(light.get());
    }
}

std::string DispersionPanel::BindingName(std::size_t index)
{
    // Names count only when there is one for each bound id; otherwise every name comes from the
    // controllers, and an entry without a controller gives an empty string.
    if (mNames.size() == mBoundIds.size())
        return mNames.at(index);
    auto* controller = mBoundIds.at(index) != kNoParam ? GetParameterController(mBoundIds[index]) : nullptr;
    return controller != nullptr ? controller->GetName() : std::string();
}

uint32_t DispersionPanel::SelectionId(const std::vector<uint32_t>& ids, const std::vector<std::string>& names)
{
    // Stored first because BindingName reads both members.
    mBoundIds = ids;
    mNames = names;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (BindingName(i) == kSelectionName)
        {
            auto* controller = ids[i] != kNoParam ? GetParameterController(ids[i]) : nullptr;
            if (controller != nullptr && controller->GetNbDiscreteValues() > 0)
                return ids[i];
            // Only the first entry of that name is considered; if it has no controller or no
            // discrete values, the panel is refused even when a later entry would do.
            break;
        }
    throw CException("[DispersionPanel] Dispersion panel must define a discrete parameter named "
                     "Dispersion_ParameterSelection",
                     __FILE__, __LINE__);
}

uint32_t DispersionPanel::SelectedDataId() const
{
    const int k = mSelector.GetParamIdxDisplayed();
    // Skips the leading entry, so selector value 0 edits mIds[1]. A negative index, or one past
    // the list, gives kNoParam, which callers treat as nothing to load or send.
    const std::size_t position = static_cast<std::size_t>(k) + 1;
    if (k < 0 || position >= mIds.size())
        return kNoParam;
    return mIds[position];
}

// The id is ignored: a change of the selector and a change of a data block both reload the block
// now selected.
void DispersionPanel::UpdateViewFromModel(uint32_t)
{
    try
    {
        LoadSelectedBlock();
    }
    catch (const std::exception& error)
    {
        CLog::Log("ui", CLog::kError, "[DispersionPanel] ", getName().toStdString(), ": ", error.what());
    }
}

void DispersionPanel::LoadSelectedBlock()
{
    const uint32_t id = SelectedDataId();
    auto* controller = id != kNoParam ? GetParameterController(id) : nullptr;
    if (controller == nullptr)
        return;
    const std::vector<uint8_t> data = controller->GetValueData();
    // Cleared again on every way out, a thrown error included.
    const juce::ScopedValueSetter<bool> updating(mUpdating, true);
    // One float per voice; extra floats have no slider and are left out.
    for (std::size_t i = 0; i < data.size() / sizeof(float) && i < mSliders.size(); ++i)
    {
        // The bytes are copied because a byte buffer need not be aligned for float. Ten bytes hold
        // two whole floats and the last two bytes are ignored; sliders past the end of the block
        // keep their values.
        float value = 0.0f;
        std::memcpy(&value, data.data() + i * sizeof(float), sizeof(float));
        mSliders[i]->SetValue(value);
    }
}

void DispersionPanel::SendValues()
{
    const uint32_t id = SelectedDataId();
    if (id == kNoParam)
        return;
    // The block is rebuilt from all the sliders even if one moved, in the voice order
    // LoadSelectedBlock reads; 8 voices make 32 bytes.
    std::vector<float> values;
    values.reserve(mSliders.size());
    for (auto& slider : mSliders)
        values.push_back(slider->GetValue());
    SetValueData(id, reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(float), true);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
