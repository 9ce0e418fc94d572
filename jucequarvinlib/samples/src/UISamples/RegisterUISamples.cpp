/*
 * Ties element names of the interface description to the sample views that implement them.
 * RegisterUISamples hands the builder one creator per name; when the builder runs a creator, it
 * passes the node, title and shared build state to the static Create of the matching class and
 * returns the new component.
 */
#include "UISamples/RegisterUISamples.h"

#include "UISamples/Browser/SampleBankList.h"
#include "UISamples/Browser/SampleBrowser.h"
#include "UISamples/Browser/SampleList.h"
#include "UISamples/Display/WaveformDisplay.h"
#include "UISamples/Loader/SampleLoader.h"
#include "UISamples/Markers/SampleMarker.h"
#include "UISamples/Ruler/ZoomRuler.h"
#include "UISamples/Viewer/SampleViewer.h"
#include "UISamples/Waveform/SampleWaveformViewer.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Samples
{

// The creators capture nothing, so they depend on no state from this call and can run long after
// it returns. Their last parameter, a bool reference, is left unnamed because none of them reads
// or sets it. A new view needs its own entry here, with a name not used by another entry.
void RegisterUISamples()
{
    using DeclarativeUI::UIBuilder;
    using DeclarativeUI::SmartComponent;
    UIBuilder::RegisterComponentCreator(
        "samplewaveformviewer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                    -> SmartComponent* { return SampleWaveformViewer::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "sampleloader", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return SampleLoader::Create(node, title, shared); });
    // SampleMarker::Create throws when the element has no parameters or sets both shortest-loop
    // attributes, and the creator lets that exception pass on to its caller.
    UIBuilder::RegisterComponentCreator(
        "samplemarker", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return SampleMarker::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "sampleviewer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return SampleViewer::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "zoomruler", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                         -> SmartComponent* { return ZoomRuler::Create(node, title, shared); });
    // The browser and its two lists are registered separately, so each can also be named as an
    // element by itself.
    UIBuilder::RegisterComponentCreator(
        "samplebrowser", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                             -> SmartComponent* { return SampleBrowser::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "samplebanklist", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                              -> SmartComponent* { return SampleBankList::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "samplelist", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                          -> SmartComponent* { return SampleList::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator(
        "waveformdisplay", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return WaveformDisplay::Create(node, title, shared); });
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
