#pragma once
// A triggered trace of an engine display stream. The first bound parameter
// carries the stream, the second the frequencies being played (floats in
// Hz) from which the display period is chosen.

#include "UIMeters/Scope/ScopeModel.h"

#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <memory>

namespace Quarvin::WrapperLib
{
struct SpinLockedFloatBuffer;
}

namespace Quarvin::JuceQuarvinLib::Meters
{

class Oscilloscope : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::ClockedTimer
{
public:
    static constexpr uint32_t kTraceColour = 0xFF21DD98u;

    // Throws CException unless the second id names a data parameter.
    Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);
    ~Oscilloscope() override;

    // Throws CException for fewer than two bound parameters.
    static Oscilloscope* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void OnShowingChanged(bool showing) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    // One refresh at a given steady-clock time; tests drive it directly.
    void Refresh(int64_t nowNs, bool showing);
    static int64_t NowNs();

    const ScopeModel& GetModel() const { return mModel; }
    float GetZoom() const { return mZoom; }
    bool HasStream() const { return mStream != nullptr; }
    bool IsPolling() const { return mInitTimer.isTimerRunning(); }

protected:
    // The element's binding (at least two ids, else CException) and "zoom".
    template <class Scope>
    static Scope* CreateAs(xml_tools::Node* node, const std::string& name, SShared& shared)
    {
        auto scope = std::make_unique<Scope>(name, shared.generator, ReadBinding(node, name, shared));
        scope->mZoom = ReadZoom(node);
        return scope.release();
    }
    static std::vector<uint32_t> ReadBinding(xml_tools::Node* node, const std::string& name, SShared& shared);
    static float ReadZoom(xml_tools::Node* node);

private:
    class InitTimer : public juce::Timer
    {
    public:
        explicit InitTimer(Oscilloscope& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        Oscilloscope& mOwner;
    };
    class StreamSource;

    uint32_t StreamId() const { return GetParamIdFromIdx(0); }
    uint32_t FrequenciesId() const { return GetParamIdFromIdx(1); }
    void BindStream();

    ScopeModel mModel;
    float mZoom = 1.0f;
    WrapperLib::SpinLockedFloatBuffer* mStream = nullptr;
    std::unique_ptr<StreamSource> mSource;
    InitTimer mInitTimer{*this};
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
