#pragma once
// One key of the eight-position keyboard: a toggle bound to its note's
// parameter that shows one of eight pictures and takes the mouse only where
// its picture is opaque, so overlapping key pictures each take their own
// clicks. A click never toggles the key: the keyboard plays the note.

#include "Widgets/ButtonControlled.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    // Pixels at or below this alpha let the mouse through.
    static constexpr int kHitAlpha = 63;

    // Throws CException for a discrete parameter.
    EightPositionsKeyboardKey(const std::string& name, uint32_t note,
                              DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~EightPositionsKeyboardKey() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    // The path of a position with the size folder in place of "__SIZE__";
    // "" (logged) beyond the stored positions.
    std::string GetKeyPositionImagePath(int position) const;
    void AddPositionPath(const std::string& path) { mPositionPaths.push_back(path); }
    std::size_t GetPositionCount() const { return mPositionPaths.size(); }
    void UpdateImage();
    // Works the position out of the flags and the state; loads its picture
    // when it changed or none is loaded. True when it changed.
    bool RecomputePosition();

    uint32_t GetNote() const { return mNote; }
    int GetPosition() const { return mPosition; }
    const juce::Image& GetKeyImage() const { return mImage; }
    void SetKeyImage(const juce::Image& image) { mImage = image; }

    bool mWhiteLeftPressed = false;
    bool mBlackLeftPressed = false;

private:
    struct Picture
    {
        std::string name;
        uint32_t reloads = 0;
        juce::Image image;
    };
    // The picture of the current position, from those shown before.
    juce::Image PositionPicture(const std::string& path);

    uint32_t mNote;
    int mPosition = 0;
    std::vector<std::string> mPositionPaths;
    juce::Image mImage;
    // By position: the pictures shown so far.
    std::vector<Picture> mPictures;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
