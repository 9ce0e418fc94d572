#pragma once
// Time rulers counted in musical steps: labels read bar.beat.subdivision.
// The plain one has a fixed resolution; one bound to a parameter list
// switches between steps and plain time; one bound to a single parameter
// takes its resolution from it.

#include "UICurves/Rulers/TimeRuler.h"

#include "DeclarativeUI/IViewControlled.h"

#include <array>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class SyncedTimeRuler : public TimeRuler
{
public:
    using Levels = std::array<bool, 5>;

    SyncedTimeRuler(const std::string& name, int rulerHeight, float defaultZoom, int resolution, int length);

    // Throws CException for a missing or unreadable attribute.
    static TimeRuler* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // 0 bar, 1 beat, 2 step of a 6- or 8-step bar, 3 subdivision, 4 finest step.
    static int StepLevel(int resolution, int step);
    static std::string FormatStepLabel(int resolution, int step);
    // Which levels get labels (a, b: widths of "XX.X" and "X.X.X") and ticks
    // for steps over a width.
    static Levels LabelLevels(int width, int steps, int resolution, int a, int b);
    static Levels TickLevels(int width, int steps, int resolution);
    // The resolution a parameter's discrete index chooses; clamped to the table.
    static int ResolutionOfIndex(int index);

    void ComputeLabelLevels();
    void ComputeTickLevels();
    void SetResolution(int resolution);

    int GetResolution() const { return mResolution; }
    const Levels& GetLabelLevels() const { return mLabelLevels; }
    const Levels& GetTickLevels() const { return mTickLevels; }

    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

protected:
    void PaintSynced(juce::Graphics& g);

    int mResolution;
    int mLength;
    Levels mLabelLevels{};
    Levels mTickLevels{true, false, false, false, false};
};

class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& ids, int rulerHeight, float defaultZoom, int resolution,
                      int length);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    bool IsSyncEnabled() const { return mSyncEnabled; }

private:
    std::vector<uint32_t> mSyncParamIds;
    bool mSyncEnabled = false;
};

class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncedTimeRulerControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                              uint32_t paramId, int rulerHeight, float defaultZoom, int length);

    void UpdateViewFromModel(uint32_t paramId) override;
};

}  // namespace Quarvin::JuceQuarvinLib
