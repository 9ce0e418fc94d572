/*
 * Declares a component that keeps its own copy of the note state next to the pixel rectangles of
 * the keys, so that painting and mouse handling can read both without asking the parameters again.
 * Layout() yields the structure that the free functions in KeyboardSelectorModel take, and
 * KeyRects is what they fill and read. The rectangles have to be current before the root marker is
 * placed, since the marker's position is derived from them.
 */
#pragma once
// An on-screen piano keyboard that selects a note range: its first and last
// note, a root marker and fade widths at both ends live in parameters, and
// the mouse drags the ends, the whole range, the root and the fades. With
// "is-real-kbd" it is a playable keyboard that presses one key parameter
// per key instead.

#include "UISpecial/Keyboard/KeyboardSelectorModel.h"

#include "UIActions/IViewControlledWithParamList.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <bitset>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

// Plain settings, taken as a public base by the selector so they read as its own members. A
// default object is not usable as it stands: nbKeys is 0, and CheckKeys answers any count below 1
// with an error. Colours left at their defaults are fully transparent.
struct KeyboardSelectorAttributes
{
    uint8_t nbKeys = 0;
    uint8_t firstKey = 0;
    // In SKeyboardLayout the field of this name is a fraction of the keyboard's height. A value of
    // 0.5 or less puts the root marker below the black keys, a larger one puts it level with them.
    float blackHeight = 0.5f;
    // In SKeyboardLayout the field of this name is a fraction of one white key's width, cut to
    // whole pixels: 0.7 of a 24 pixel key gives 16.
    float blackWidth = 0.7f;
    int blackHReduc = 1;
    bool fillBlackNotes = true;
    bool blackActiveContour = true;
    juce::Colour whiteInactive{0u};
    juce::Colour whiteActive{0u};
    juce::Colour blackInactive{0u};
    juce::Colour blackActive{0u};
    juce::Colour whitePressedActive{0u};
    juce::Colour whitePressedInactive{0u};
    juce::Colour blackPressedActive{0u};
    juce::Colour blackPressedInactive{0u};
    juce::Colour rootInactive{0u};
    juce::Colour rootActive{0u};
    juce::Colour cBorderColor{0u};
    juce::Colour fadingColor{0x00FFFFFFu};
    juce::Colour fadingBarColor{0x00FFFFFFu};
    bool isRealKbd = false;
    bool dontDisplayIfAllRangeAvailable = false;
    bool selectorMouseInteraction = true;
    bool constantSpacedNotes = false;
};

class KeyboardSelector : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::IViewControlledWithParamList,
                         public KeyboardSelectorAttributes
{
public:
    // The first five values must stay equal to the mouse modes 0 to 4, because a mode's number
    // also names the role it edits. kModeMove is 7, outside this list, as it belongs to no single
    // role.
    enum Role : std::size_t
    {
        kFirstNote,
        kLastNote,
        kRootNote,
        kLowFading,
        kHighFading,
        kNotePressed,
        kRoleCount
    };
    static const std::vector<std::string>& RoleNames();

    // Throws CException for an inconsistent set of roles.
    KeyboardSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                     const KeyboardSelectorAttributes& attributes);
    ~KeyboardSelector() override;

    static KeyboardSelector* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    // Must run before ComputeRootMarkerBounds whenever the size or layout changes, because the
    // model centres the marker on these rectangles.
    virtual void ComputeKeyBounds();
    virtual void ComputeRootMarkerBounds();
    virtual void PaintWhiteKeys(juce::Graphics& g);
    virtual void PaintBlackKeys(juce::Graphics& g);
    virtual void PaintRootMarker(juce::Graphics& g);
    virtual void PaintFading(juce::Graphics& g);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

    // Slots.
    void SetActiveZone(int first, int last);

    int FirstNote() const { return mFirstNote; }
    int LastNote() const { return mLastNote; }
    int RootNote() const { return mRootNote; }
    int LowFadeEnd() const { return mLowFadeEnd; }
    int HighFadeStart() const { return mHighFadeStart; }
    int MouseMode() const { return mMouseMode; }
    int HeldNote() const { return mHeldNote; }
    // The range test comes first because std::bitset::test throws for a position past its end; the
    // 255 that stands for no note therefore reads as not pressed.
    bool IsPressed(int note) const { return note >= 0 && note < 128 && mPressedNotes.test(static_cast<std::size_t>(note)); }
    const KeyRects& KeyBounds() const { return mKeyBounds; }
    const KeyRect& RootMarker() const { return mRootMarkerBounds; }
    float FadingBarRatio() const { return mFadingBarRatio; }

private:
    // A role may be left without a parameter, and kNoParam is how that shows.
    bool IsBound(Role role) const { return GetParamIdByName(role) != kNoParam; }
    int NoteOfRole(Role role);
    void Write(Role role, int note, bool notify);
    SKeyboardLayout Layout() const;
    float KeyboardHeight() const;
    void HandleSelector(const juce::MouseEvent& event, bool drag);
    void PlayKey(int x);
    void ReleaseHeld();
    void PaintBlackKey(juce::Graphics& g, int key, bool active);
    void PaintBlackKeyContour(juce::Graphics& g, int key, bool active, bool cutNext, bool cutPrevious);
    void Guard(const char* what, const std::function<void()>& action);

    uint32_t mUpdatingParamId = kNoParam;
    int mFirstNote = 0;
    int mLastNote = 127;
    int mLowFadeEnd = 0;
    int mHighFadeStart = 127;
    // 255 lies outside 0..127, so RootMarkerBounds returns an empty rectangle for it with whatever
    // layout.
    int mRootNote = 255;
    int mWhiteKeyCount = 0;
    // The initial 0 is also kModeFirst, so this number alone doesn't tell that a drag is under
    // way.
    int mMouseMode = 0;
    bool mMovingRange = false;
    int mLastDragNote = 0;
    float mFadingBarRatio = 0.0f;
    std::bitset<128> mPressedNotes;
    int mHeldNote = 255;
    // Indexed by absolute note number, not by position on the keyboard; notes outside the layout
    // hold empty rectangles.
    KeyRects mKeyBounds{};
    KeyRect mRootMarkerBounds;
    boost::signals2::signal<void(int, int)> mActiveZoneDragged;
    boost::signals2::signal<void(int)> mRootNoteDragged;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
