#pragma once
// A curve over the 128 MIDI notes, edited as a chain of bendable points.
// The chain is kept whole in one data parameter; a 128-value table of the
// curve goes to a second one for the engine; notes whose parameters report
// activity light a short glowing marker that fades.

#include "UICurves/Mseg/IMultiPointEnvelopeEditor.h"

#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/IViewControlled.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// The markers fade on the shared frame clock: their ticks wake nothing of their own.
class NoteCurveEditor : public IMultiPointEnvelopeEditor,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::ClockedTimer
{
public:
    static constexpr int kNotes = 128;
    static constexpr int kMaxBlockPoints = 32;
    static constexpr std::size_t kBlockSize = 384;
    static constexpr std::size_t kTableSize = kNotes * sizeof(float);
    static constexpr int kMarkerTicks = 20;
    static constexpr int kMarkerTickMs = 60;

    // The chain as stored: little-endian int32 count, then x[32], y[32], bend[31].
    struct GuiData
    {
        int32_t count = 0;
        std::array<float, kMaxBlockPoints> x{};
        std::array<float, kMaxBlockPoints> y{};
        std::array<float, kMaxBlockPoints - 1> bend{};

        std::vector<uint8_t> ToBytes() const;
        // False for a block of another size; the count is clamped to 2..32.
        bool FromBytes(const std::vector<uint8_t>& bytes);
    };

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids);
    ~NoteCurveEditor() override;

    // Throws CException "Note curve editor - Wrong number of parameters" for a short list.
    static NoteCurveEditor* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    int GetModelPointCount() override;
    float GetModelPointX(int i) override;
    float GetModelPointY(int i) override;
    float GetModelSegmentCurve(int i) override;
    float PixelToModelX(int x, int previousIndex) override;
    float PixelToModelY(int y) override;
    int ModelToPixelX(int i) override;
    int ModelToPixelY(int i) override;
    void SendPointToModel(int i) override;
    void SendPointCountToModel() override {}
    void SendSegmentCurveToModel(int i) override;
    void SendAllPointsToModel(int first) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void EmitPointMoved(int i) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    // The end points sit this far in from the edges, so that they draw whole.
    int EdgeInsetX() override;
    using IMultiPointEnvelopeEditor::SetSpecificAttributes;
    void SetSpecificAttributes(xml_tools::Node* node, SShared& shared) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void BeginModelEdit() override;
    void EndModelEdit() override;

    // The curve's value (1 at the top, 0 at the bottom) at each note, as drawn.
    std::array<float, kNotes> ComputeCurveTable();
    const GuiData& GetGuiData() const { return mGuiData; }
    int GetNoteCounter(int note) const { return mNoteCounters[static_cast<std::size_t>(note)]; }
    int GetNoteMarkerHeight(int note) const { return mNoteMarkerHeights[static_cast<std::size_t>(note)]; }

private:
    DeclarativeUI::IParameterController* ControllerAt(int position);
    int PositionOf(uint32_t paramId) const;
    void WriteData(int position, const std::vector<uint8_t>& bytes);

    GuiData mGuiData;
    std::array<int, kNotes> mNoteCounters{};
    std::array<int, kNotes> mNoteMarkerHeights{};
    int mGuiDataParam = kNotes;
    int mCurveTableParam = kNotes + 1;
    bool mSendToProcessor = true;
    bool mEditOpen = false;
    std::vector<uint32_t> mGesture;
};

}  // namespace Quarvin::JuceQuarvinLib
