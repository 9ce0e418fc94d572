#include "SoundDesign/InfoFeatured.h"

#include "Preset/PresetTables.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

InfoFeatured::InfoFeatured(SoundDesignerModeController& controller) : mController(controller)
{
    Reset();
    mTypesLabel.setJustificationType(juce::Justification::top);
    for (juce::Label* label : {&mTypesLabel, &mDesignersLabel})
    {
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(label);
    }
    mTypesHeight = static_cast<int>(mTypeCounts.size()) * static_cast<int>(mTypesLabel.getFont().getHeight());
    UpdateTypesLabel();
}

void InfoFeatured::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), 1);
}

void InfoFeatured::resized()
{
    mTypesLabel.setBounds(0, 0, getWidth(), mTypesHeight);
    mDesignersLabel.setBounds(0, mTypesHeight, getWidth(),
                              static_cast<int>(mDesignerCounts.size()) *
                                  static_cast<int>(mDesignersLabel.getFont().getHeight()));
}

void InfoFeatured::Reset()
{
    mTypeCounts.clear();
    mDesignerCounts.clear();
    for (const auto& [type, subtypes] : InstrumentTypeTable())
        mTypeCounts[type] = 0;
}

void InfoFeatured::UpdateTypesLabel()
{
    juce::String text;
    for (const auto& [type, count] : mTypeCounts)
        text << count << " " << juce::String::fromUTF8(type.c_str()) << "\n";
    mTypesLabel.setText(text, juce::dontSendNotification);
    resized();
}

void InfoFeatured::UpdateDesignersLabel()
{
    juce::String text;
    for (const auto& [designer, count] : mDesignerCounts)
        text = juce::String(count) + " " + juce::String::fromUTF8(designer.c_str()) + "\n" + text;
    mDesignersLabel.setText(text, juce::dontSendNotification);
    resized();
    mController.NotifyStateChanged();
}

void InfoFeatured::Count(const PresetDataId& id, int change)
{
    mTypeCounts[id.mType] += change;
    auto& designer = mDesignerCounts[id.mSoundDesigner];
    designer += change;
    if (designer <= 0)
        mDesignerCounts.erase(id.mSoundDesigner);
    UpdateTypesLabel();
    UpdateDesignersLabel();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
