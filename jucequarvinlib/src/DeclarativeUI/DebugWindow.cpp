#include "DeclarativeUI/DebugWindow.h"

namespace Quarvin::JuceQuarvinLib::Debug
{

void ComponentInspector::Inspect(DeclarativeUI::SmartComponent* component)
{
    mInspected = component;
    const auto b = component->getBounds();
    mDescription = component->getName().toStdString() + " (" + std::to_string(b.getX()) + ", " +
                   std::to_string(b.getY()) + ", " + std::to_string(b.getWidth()) + ", " +
                   std::to_string(b.getHeight()) + ")";
    repaint();
}

void ComponentInspector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Inspect(component);
}

void ComponentInspector::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Inspect(component);
}

void ComponentInspector::onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mInspected)
        mInspected = nullptr;
}

void ComponentInspector::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.drawText(juce::String::fromUTF8(mDescription.c_str()), getLocalBounds().reduced(4),
               juce::Justification::topLeft);
}

DebugWindow::DebugWindow(bool constructed)
    : juce::DocumentWindow("GUI Debug", juce::Colours::black, juce::DocumentWindow::closeButton, constructed)
{
    setContentNonOwned(&mInspector, false);
}

DebugWindow::~DebugWindow()
{
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

}  // namespace Quarvin::JuceQuarvinLib::Debug
