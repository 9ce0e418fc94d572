/*
 * Declares a mouse-playable piano keyboard that keeps three numberings apart: the display index
 * from 0 to nbKeys - 1, the parameter index, which is the display index plus startOffset, and the
 * note, which is firstNote plus the parameter index. With firstNote 36 and startOffset 12, display
 * key 3 is parameter 15 and note 51. Mouse input produces parameter indices through HitParam,
 * while painting and mPressed use display indices.
 */
#pragma once
// A piano keyboard drawn from four stretched key images in a geometry made
// from its size. Each playable key has a parameter; unplayable keys are shaded.

#include "UIControls/Keyboards/IKeyboard.h"
#include "UIControls/Keyboards/KeyboardModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class SoftKeyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public IKeyboard
{
public:
    struct SAttributes
    {
        int nbKeys = 0;
        int firstNote = 0;
        int firstActiveNote = 0;
        int startOffset = 0;
        int whiteMargin = 0;
    };

    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, const SAttributes& attributes);

    // The XML factory of "soft-keyboard".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    int ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void SetStartNoteOffset(int offset);
    const KeyboardModel::SoftKeyLayout& GetLayout() const { return mLayout; }
    const std::map<int, int>& GetPlaying() const { return mPlaying; }
    bool IsKeyPressed(int displayIndex) const;
    int GetWhiteCount() const { return mWhiteCount; }

private:
    int FirstDisplayedNote() const { return mAttributes.firstNote + mAttributes.startOffset; }
    bool IsPlayableParam(int k) const;
    // The parameter index under a point, nullopt for none.
    std::optional<int> HitParam(int x, int y) const;
    void SetParam(int k, float value);
    const juce::Image& GetKeyImage(bool black, bool pressed) const;

    std::vector<uint32_t> mParamIds;
    SAttributes mAttributes;
    // 1 until UpdateAfterChildrenLoading sets it to the reciprocal of the width at that time.
    float mWidthScale = 1.0f;
    int mWhiteCount = 0;
    // One flag per display key, set from parameter values in UpdateViewFromModel and not by the
    // mouse handlers.
    std::vector<bool> mPressed;
    KeyboardModel::SoftKeyLayout mLayout;
    // Parameter index under the press to the index sounding now, or -1 when the drag has left it
    // silent.
    std::map<int, int> mPlaying;
};

}  // namespace Quarvin::JuceQuarvinLib
