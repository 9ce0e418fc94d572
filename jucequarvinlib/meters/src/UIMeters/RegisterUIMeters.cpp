/*
 * Maps element names to functions that build the matching meter, scope, tracer or spectrum
 * component and hands them to UIBuilder. RegisterUIMeters does this once per process. Each creator
 * receives the XML node, the title and the shared state, and passes them on to a static factory of
 * its component class. Parsing of attributes and bindings is left to those factories, so a new
 * element needs its header included above and one more registration here.
 */
#include "UIMeters/RegisterUIMeters.h"

#include "UIMeters/Bands/CircularBandsViewer.h"
#include "UIMeters/Traces/StreamFeedbackTracer.h"

#include "UIMeters/Scope/OpenGLOscilloscope.h"
#include "UIMeters/Scope/Oscilloscope.h"
#include "UIMeters/Spectrum/Spectrum.h"
#include "UIMeters/Traces/FeedbackTracer.h"
#include "UIMeters/VuMeters/ClipIndicators.h"
#include "UIMeters/VuMeters/FallingVuMeter.h"
#include "UIMeters/VuMeters/ImageVuMeter.h"
#include "UIMeters/VuMeters/SoftVuMeter.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Meters
{

void RegisterUIMeters()
{
    // Function-local, so every call shares it: later calls return without registering again, and a
    // call made while the first is still running waits for it. If a registration throws, the flag
    // stays unset and the next call runs the whole list from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        using DeclarativeUI::SmartComponent;
        using DeclarativeUI::UIBuilder;
        UIBuilder::RegisterComponentCreator(
            "circular-bands-view", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                       -> SmartComponent* { return CircularBandsViewer::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "streamfeedbacktracer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                        -> SmartComponent* { return StreamFeedbackTracer::Create(node, title, shared); });
        // The one creator here that names the bool reference; the others leave it unnamed and so
        // keep whatever value the caller set.
        UIBuilder::RegisterComponentCreator(
            "softvumeter", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                              bool& buildChildren) -> SmartComponent* {
                // Its children are colour steps, not components.
                buildChildren = false;
                return SoftVuMeter::Create(node, title, shared);
            });
        UIBuilder::RegisterComponentCreator(
            "imagevumeter", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> SmartComponent* { return ImageVuMeter::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "vumeter", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                           -> SmartComponent* { return FallingVuMeter::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "vumeterclip", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return VuMeterClip::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "vumeterpeak", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                               -> SmartComponent* { return VuMeterPeakDisplay::Create(node, title, shared); });
        UIBuilder::RegisterComponentCreator(
            "feedbacktracer", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                  -> SmartComponent* { return FeedbackTracer::Create(node, title, shared); });
        // Oscilloscope::Create hands back a raw pointer released from a unique_ptr, so ownership
        // passes out through this creator. It throws CException when the element binds fewer than
        // two parameters.
        UIBuilder::RegisterComponentCreator(
            "oscilloscope", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                -> SmartComponent* { return Oscilloscope::Create(node, title, shared); });
        // Uses the same binding and zoom reading as "oscilloscope"; the two elements differ in how
        // the trace is drawn.
        UIBuilder::RegisterComponentCreator(
            "opengl_oscilloscope", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                                       -> SmartComponent* { return OpenGLOscilloscope::Create(node, title, shared); });
        // Goes through InitStreamMapping where the other elements use a factory called Create.
        UIBuilder::RegisterComponentCreator(
            "spectrum", [](xml_tools::Node* node, const std::string& title, SShared& shared, bool&)
                            -> SmartComponent* { return Spectrum::InitStreamMapping(node, title, shared); });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
