#pragma once
// The editor of a multi-row step sequencer the engine runs: notes, two
// per-note values, per-row track lengths and the playing position all live
// in parameters; the roll mirrors them and writes its edits back as whole
// blocks when the mouse is released.

#include "UISpecial/PianoRoll/PianoRollModel.h"

#include "UIActions/IViewControlledWithParamList.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

struct SPianoRollLook
{
    juce::Colour bgDark{0xff4c4c4cu};
    juce::Colour bgLight{0xff545454u};
    juce::Colour inactive{0xff404040u};
    juce::Colour lines{0xff404040u};
    juce::Colour steps{0xff202020u};
    juce::Colour editedNote{0xffffffffu};
    juce::Colour trackLength{0xffffffffu};
    juce::Colour playbackLine{0xffff4040u};
    bool showParamInStep = false;
    bool showParam1AsNote = false;
    bool showParam2AsVelocity = false;
    bool colourKeyRows = false;
    int colourKeyRowsOffset = 0;
};

class PianoRoll : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : std::size_t
    {
        kIsRunning,
        kCurrentStep,
        kInStep,
        kState,
        kParam1State,
        kParam2State,
        kTrackLength,
        kPolyrhythm,
        kOnOff,
        kRoleCount
    };
    static const std::vector<std::string>& RoleNames();

    // Throws CException when a mandatory role is missing or a block has the wrong size.
    PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<uint32_t>& ids, const std::vector<std::string>& names, uint32_t rows, uint32_t steps,
              bool edit);
    ~PianoRoll() override;

    static PianoRoll* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    virtual void SendGridToParameters();
    virtual void ReportEditedStep();
    virtual int GetMaxNoteIndex() const { return 127; }
    virtual juce::Colour GetNoteColourForVelocity(float velocity) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override {}
    void PaintSmartComponent(juce::Graphics& g) override;
    void OpenComponent(const std::string& text) override;
    void resized() override;

    PianoRollModel& Model() { return mModel; }
    const SPianoRollLook& Look() const { return mLook; }
    // The display value of a parameter-1 cell, rounded; used for its text.
    int DisplayValue(float v);
    static juce::MouseCursor::StandardCursorType CursorOf(HoverZone zone);

private:
    void Initialize();
    void InitGridParameter(Role role);
    bool IsBound(Role role) const { return GetParamIdByName(role) != kNoParam; }
    DeclarativeUI::IParameterController* Controller(Role role);
    bool IsData(Role role);
    void ReadPerRow(Role role, std::vector<float>& target, bool signal);
    void DrawNote(juce::Graphics& g, const std::string& text, juce::Justification justification, float x, float y,
                  float length, float stepW, float rowH, float velocity);
    void Guard(const char* what, const std::function<void()>& action);

    PianoRollModel mModel;
    SPianoRollLook mLook;
    bool mHasSignals = false;
    boost::signals2::signal<void(int)> mNoteOn;
    boost::signals2::signal<void(double)> mLength;
    boost::signals2::signal<void(double)> mParam1;
    boost::signals2::signal<void(double)> mParam2;
    boost::signals2::signal<void(const std::string&)> mStepInfo;
    boost::signals2::signal<void(int)> mStepChanged;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
