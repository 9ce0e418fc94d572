#pragma once
// A row of the modulation matrix: on/off cells whose states are the bits of
// one parameter's whole value (bit i: column i); a click toggles a bit. A
// discrete parameter carries the mask as its value index instead, since the
// plug-in's values are normalised. The
// highlight around the rows draws the grid and the row and column under the mouse.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static MatrixLine* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The mask's low column-count bits.
    static int KeepColumns(int64_t mask, int columns);
    MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
               int mask, int columns, bool mouseToParent);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    bool IsHovered() const override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // A press at x in the line's coordinates.
    void ClickAt(int x);
    int Mask() const { return mMask; }
    int Columns() const { return mColumns; }
    float ColumnStep() const { return mColumnStep; }
    // The cells' states as the parameter holds them.
    int CurrentBits();

private:
    void WriteBits(int bits);

    uint32_t mParamId;
    int mMask = 0;
    int mColumns = 24;
    bool mMouseToParent = true;
    int mCellSize = 0;
    float mColumnStep = 0.0f;
};

class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    MatrixHighlight(const std::string& name, int columns, uint32_t lineColour, uint32_t highlightColour);
    static MatrixHighlight* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) override { mInside = true; }
    void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) override { mInside = false; }
    void onSmartComponentMouseMove(SmartComponent* line, const juce::MouseEvent& event) override;

    // The hover step without an event: the mouse at x over line; true when it moved to another cell.
    bool HoverAt(SmartComponent* line, int x);
    int HoveredColumn() const { return mHoveredColumn; }
    int HoveredRow() const { return mHoveredRow; }
    bool MouseInside() const { return mInside; }
    const std::vector<int>& ColumnCentres() const { return mCentres; }

private:
    int mColumns = 0;
    int mRows = 0;
    int mHoveredColumn = 0;
    int mHoveredRow = 0;
    bool mInside = false;
    float mColumnStep = 0.0f;
    int mLineHeight = 0, mHalfLineHeight = 0, mFirstLineX = 0;
    std::vector<int> mCentres;
    std::vector<int> mRowTops;
    uint32_t mLineColour = 0;
    uint32_t mHighlightColour = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
