#pragma once
// A small equaliser's screen: shelf and peak bands, each on parameters of
// its own, drawn as one summed response over a logarithmic grid from 10 Hz
// to 30 kHz, with a draggable point per band. Dragging sets frequency and
// gain, a right or control drag the Q, a double click puts the gain at 0 dB,
// and pressing a point makes its band the edited one.

#include "UIEffects/Model/MultiBandResponse.h"
#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "math/mapping/PotardMapping.h"

#include <array>
#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class MultiBandEQBand : public DeclarativeUI::IViewControlled
{
public:
    enum Role { kFreq, kGain, kQ, kActive, kRoleCount };
    class Owner
    {
    public:
        virtual void OnBandChanged(MultiBandEQBand& band, std::size_t index) = 0;

    protected:
        ~Owner() = default;
    };

    MultiBandEQBand(Owner* owner, MultiBand::BandType type, std::size_t index,
                    DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids,
                    DeclarativeUI::SmartComponent* component);

    void UpdateViewFromModel(uint32_t paramId) override;
    void ComputeResponse(bool notify);
    void SetFreqAndGain(float frequency, float gain);
    // Q's normalized position moved by delta (a Q drag); no Q parameter: nothing.
    void NudgeQ(float delta);
    void SetColumns(const std::vector<float>& frequencies);

    // kNoParam when the role has no parameter.
    uint32_t RoleId(Role role) const { return mRoleIds[role]; }
    void SetRoleId(Role role, uint32_t id) { mRoleIds[role] = id; }
    // Copies the bound parameters' mappings and ranges; reads the first values.
    void TakeMappings();

    MultiBand::BandType Type() const { return mType; }
    float Frequency() const { return mFrequency; }
    float Gain() const { return mGain; }
    float Q() const { return mQ; }
    bool Active() const { return mActive; }
    const std::vector<float>& Magnitudes() const { return mMagnitudes; }

private:
    float RoleValue(Role role, const MappingTools::PotardMappingVariant& mapping);
    float Position(const MappingTools::PotardMappingVariant& mapping, float value) const;

    Owner* mOwner;
    MultiBand::BandType mType;
    std::size_t mIndex;
    float mFreqLow = 0.0f, mFreqHigh = 1.0f;
    MappingTools::PotardMappingVariant mFreqMapping;
    float mFrequency = 1.0f;
    float mGainLow = 0.0f, mGainHigh = 1.0f;
    MappingTools::PotardMappingVariant mGainMapping;
    float mGain = 0.0f;
    MappingTools::PotardMappingVariant mQMapping;
    float mQ = 0.7f;
    bool mActive = true;
    std::array<uint32_t, kRoleCount> mRoleIds{kNoParam, kNoParam, kNoParam, kNoParam};
    std::vector<float> mColumns;
    std::vector<float> mMagnitudes;
};

class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::IViewControlled,
                    public DraggablePoint::Owner,
                    public MultiBandEQBand::Owner
{
public:
    static MultiBandEQ* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // editedBand: the "EditedBand" parameter, kNoParam without one.
    MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& ids, uint32_t editedBand);
    ~MultiBandEQ() override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    bool RegisterSlotImpl(const std::string& name) override;

    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    void OnBandChanged(MultiBandEQBand& band, std::size_t index) override;

    void SetPointsColour(const std::string& text);
    void ComputeTotalResponse();
    void UpdatePointPosition(std::size_t index);

    std::size_t BandCount() const { return mBands.size(); }
    MultiBandEQBand& Band(std::size_t i) { return *mBands.at(i); }
    DraggablePoint& Point(std::size_t i) { return *mPoints.at(i); }
    const std::vector<float>& TotalResponse() const { return mTotal; }
    const MultiBand::Columns& GridColumns() const { return mColumns; }
    uint32_t EditedBandId() const { return mEditedBandId; }

private:
    void AddBand(std::unique_ptr<MultiBandEQBand> band);
    void CircleEdited(int index);

    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    float mLastDragY = 0.0f;
    std::vector<std::unique_ptr<MultiBandEQBand>> mBands;
    MultiBand::Columns mColumns;
    std::vector<float> mTotal;
    uint32_t mGridColour = 0xFF000000u;
    uint32_t mEditedBandId = kNoParam;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
