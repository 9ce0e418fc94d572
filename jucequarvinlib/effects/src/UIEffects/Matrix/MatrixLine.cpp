/*
 * Runs a row of on/off cells bound to one parameter, and the grid around such rows that marks the
 * cell under the mouse. A click reads the current bits, flips one and writes them back; the row
 * keeps no copy of them, so painting asks the parameter again. The row adds its parent as a
 * listener, and through that link mouse moves reach the grid's HoverAt. Layout has to run first,
 * since painting and hit-testing both use the steps, centres and row tops it computes.
 */
#include "UIEffects/Matrix/MatrixLine.h"

#include "UICurves/Points/DraggablePoint.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/AttributeReads.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "DeclarativeUI/IParamTooltipRegistrar.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
// Column counts come from the interface file: read saturated, never past int.
int ReadColumnCount(const std::string& text)
{
    const int64_t value = ReadLeadingInteger(text);
    return static_cast<int>(std::clamp<int64_t>(value, -1000000, 1000000));
}


// Casting a float outside int's range is undefined, hence the test first; 2147483520 is the
// largest float below 2^31. NaN and infinities give 0 as well, meaning no bits set.
int Truncated(float value)
{
    // Outside values never reach the conversion.
    if (!std::isfinite(value) || value < -2147483648.0f || value > 2147483520.0f)
        return 0;
    return static_cast<int>(value);
}
}  // namespace

// Shifts the wanted bits to the top of a 24-bit window, cuts off what spills over and shifts back.
// With 4 columns and mask 0xFF, s is 20, the cut leaves 0xF00000 and the result is 0xF. The
// unsigned remainder keeps s within 0 to 31, so the 64-bit shifts stay defined.
int MatrixLine::KeepColumns(int64_t mask, int columns)
{
    const unsigned s = static_cast<unsigned>(24 - columns) % 32u;
    const uint64_t kept = (static_cast<uint64_t>(mask) << s) & 0xFFFFFFu;
    return static_cast<int>(kept >> s);
}

// A unique_ptr owns the line until the final release, so the throw for a missing image frees it.
// After that the caller owns the raw pointer.
MatrixLine* MatrixLine::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const auto text = [&](const char* attribute, bool ownOnly = false) -> std::optional<std::string> {
        const auto* found = ownOnly ? node->first_attribute(attribute)
                                    : UIBuilderUtils::GetAttribute(attribute, node, style);
        if (found == nullptr)
            return std::nullopt;
        UIBuilderUtils::NoteAttributeRead(found);
        return UIBuilderUtils::AttributeText(found);
    };
    std::string onImage, offImage;
    if (auto v = text("img-path"))
    {
        // Read before img-on and img-off, so either of them can replace one of the two names set
        // here.
        const std::string path = ReplaceConstants(*v, shared.stringConstants);
        onImage = path + "On.png";
        offImage = path + "Off.png";
    }
    if (auto v = text("img-on"))
        onImage = ReplaceConstants(*v, shared.stringConstants);
    if (auto v = text("img-off"))
        offImage = ReplaceConstants(*v, shared.stringConstants);
    int columns = 24;
    if (auto v = text("nb-column", true))
        columns = ReadColumnCount(*v);
    int64_t mask = 0;
    if (auto v = text("mask"))
    {
        // Base 0 lets the prefix choose the radix: 0x1F is hexadecimal, 037 octal and 31 decimal.
        // A result of 0 is logged but not refused, and the line then has no cells.
        mask = std::strtoll(v->c_str(), nullptr, 0);
        if (mask == 0)
            CLog::Log("description", CLog::kWarning, "unknown mask :" + *v);
    }
    bool mouseToParent = true;
    if (auto v = text("mouse-to-parent"))
        mouseToParent = xml_tools::ParseBool(*v, UIBuilderUtils::NodeName(node), "mouse-to-parent");
    // One column divides by zero in the column step.
    if (columns < 2)
        throw CException("[" + name + "] matrixline needs nb-column of at least 2.", "Create", __LINE__);
    auto line = std::make_unique<MatrixLine>(name, shared.generator, record.paramId, KeepColumns(mask, columns),
                                             columns, mouseToParent);
    for (const auto& [key, file] : {std::pair<const char*, std::string>{"img-on", onImage}, {"img-off", offImage}})
        if (!file.empty() && !line->LoadImage(key, file, true))
            throw CException("Can't find image " + file + " for matrixline " + name, "Create", __LINE__);
    line->InitMidiAssignables(shared.midiAssignmentManager, line.get());
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(line.get(), line.get(), node, shared);
    if (record.tooltipPopup != 2)
        line->SetTooltipPopup(record.tooltipPopup == 1);
    return line.release();
}

MatrixLine::MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId, int mask, int columns, bool mouseToParent)
    : SmartComponent(name),
      IViewControlled(generator, paramId, this),
      mParamId(paramId),
      mMask(mask),
      mColumns(columns),
      mMouseToParent(mouseToParent)
{
}

// Cells are squares as high as the line, spread so that the last one ends at the right edge. At
// 480 by 20 pixels with 24 columns the step is (480 - 20) / 23 = 20. The divisor relies on Create
// having refused fewer than two columns.
void MatrixLine::UpdateLayout()
{
    mCellSize = getHeight();
    mColumnStep = static_cast<float>(getWidth() - 2 * (getHeight() / 2)) / static_cast<float>(mColumns - 1);
    UpdateViewFromModel(mParamId);
}

void MatrixLine::UpdateViewFromModel(uint32_t)
{
    repaint();
}

bool MatrixLine::IsHovered() const
{
    return IsMouseSourceOver();
}

// From two discrete values up, the value index is the mask, with a negative index taken as 0.
// Otherwise the plain value is truncated to it.
int MatrixLine::CurrentBits()
{
    auto* controller = GetParameterController(mParamId);
    if (controller == nullptr)
        return 0;
    if (controller->GetNbDiscreteValues() >= 2)
        return std::max(0, controller->GetDiscreteIndex());
    return Truncated(controller->GetValue());
}

void MatrixLine::WriteBits(int bits)
{
    const int32_t count = GetParameterController(mParamId)->GetNbDiscreteValues();
    if (count < 2)
    {
        // A float holds whole numbers up to 2^24 exactly, so 24 columns of bits survive the
        // conversion.
        SetValueOnAll(true, static_cast<float>(bits));
        return;
    }
    // A mask past the parameter's values has no index to write.
    if (bits < 0 || bits >= count)
    {
        CLog::Log("gui", CLog::kWarning, "matrixline ", getName().toStdString(), ": mask ", bits,
                  " is past the parameter's ", count, " values");
        return;
    }
    SetDiscreteValue(mParamId, bits, true);
}

void MatrixLine::PaintSmartComponent(juce::Graphics& g)
{
    const int v = CurrentBits();
    for (int i = 0; i < mColumns && i < 32; ++i)
    {
        if ((mMask & (1 << i)) == 0)
            continue;
        const int x = static_cast<int>(static_cast<float>(i) * mColumnStep);
        const juce::Image& image = GetImage((v & (1 << i)) != 0 ? "img-on" : "img-off");
        if (!image.isValid())
            continue;
        // An odd height can push the last cell a pixel past the right edge. The image is then
        // squeezed into the width that is left, not cropped.
        const int w = x + mCellSize > getWidth() ? getWidth() - x : mCellSize;
        g.drawImage(image, juce::Rectangle<float>(static_cast<float>(x), 0.0f, static_cast<float>(w),
                                                  static_cast<float>(mCellSize)));
    }
}

void MatrixLine::ClickAt(int x)
{
    if (mColumnStep <= 0.0f)
        return;
    // The added quarter cell moves each column's zone to the left: with a height and step of 20, x
    // from 15 to 34 gives column 1.
    const int c = static_cast<int>(static_cast<float>(mCellSize / 4 + x) / mColumnStep);
    // Wrapping into 0 to 31 keeps the shifts below defined for any column. A c of -1 becomes bit
    // 31, which still has to pass the mask test.
    const int bit = ((c % 32) + 32) % 32;
    if ((mMask & (1 << bit)) == 0)
        return;
    if (GetParameterController(mParamId) == nullptr)
        return;
    WriteBits(CurrentBits() ^ (1 << bit));
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    ClickAt(event.getPosition().x);
    SmartComponent::mouseDown(event);
}

void MatrixLine::mouseMove(const juce::MouseEvent& event)
{
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    SmartComponent::mouseMove(event);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    if (auto* listener = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(getParentComponent()))
        AddListener(listener);
}

MatrixHighlight::MatrixHighlight(const std::string& name, int columns, uint32_t lineColour, uint32_t highlightColour)
    : SmartComponent(name), ISmartComponentListener(name), mColumns(columns), mLineColour(lineColour),
      mHighlightColour(highlightColour)
{
}

// Without a columns attribute the count stays 0, and layout and painting stop early. A missing
// colour is 0, which is fully transparent.
MatrixHighlight* MatrixHighlight::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    int columns = 0;
    if (const auto* attribute = node->first_attribute("columns"))
    {
        UIBuilderUtils::NoteAttributeRead(attribute);
        columns = ReadColumnCount(UIBuilderUtils::AttributeText(attribute));
    }
    const auto colour = [&](const char* attribute) -> uint32_t {
        const auto* found = node->first_attribute(attribute);
        if (found == nullptr)
            return 0u;
        UIBuilderUtils::NoteAttributeRead(found);
        return AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)).getARGB();
    };
    return new MatrixHighlight(name, columns, colour("color"), colour("hl-color"));
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    mInside = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

// JUCE also sends an exit when the pointer moves from a component onto its child, so this clears
// the flag on the way to a row. The row's enter callback sets it again.
void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mInside = false;
    repaint();
    SmartComponent::mouseExit(event);
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mRows = static_cast<int>(GetRelativeChildren().size());
    mRowTops.assign(static_cast<std::size_t>(mRows), 0);
    UpdateLayout();
}

// The first child stands for all rows, so they must share its x, width and height. With x 100,
// width 480, height 20 and 24 columns, the step is 20 and the centres run from 110 to 570.
// Clearing first leaves no stale centres when there are no rows or columns.
void MatrixHighlight::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    mCentres.clear();
    if (GetRelativeChildren().empty() || mColumns < 1)
        return;
    const SmartComponent* first = GetRelativeChild(0);
    mFirstLineX = first->getX();
    mLineHeight = first->getHeight();
    mHalfLineHeight = mLineHeight / 2;
    // One column has no step between centres.
    mColumnStep = mColumns > 1 ? static_cast<float>(first->getWidth() - first->getHeight()) /
                                     static_cast<float>(mColumns - 1)
                               : 0.0f;
    mRowTops.resize(GetRelativeChildren().size());
    for (std::size_t i = 0; i < mRowTops.size(); ++i)
        mRowTops[i] = GetRelativeChild(i)->getY();
    for (int j = 0; j < mColumns; ++j)
        mCentres.push_back(mFirstLineX + mHalfLineHeight + static_cast<int>(static_cast<float>(j) * mColumnStep));
}

void MatrixHighlight::PaintSmartComponent(juce::Graphics& g)
{
    if (mColumns <= 0 || mRows <= 0 || mRowTops.empty())
        return;
    const float H = static_cast<float>(getHeight()), W = static_cast<float>(getWidth());
    const float lastCentre = static_cast<float>(mHalfLineHeight + mRowTops.back());
    const float half = static_cast<float>(mLineHeight) / 2.0f;
    g.setColour(juce::Colour(mLineColour));
    for (int x : mCentres)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), lastCentre, 0.005f * H);
    for (int y : mRowTops)
        g.drawLine(0.0f, static_cast<float>(y) + half, W, static_cast<float>(y) + half, 0.005f * H);
    // Outside, the colour has zero alpha: the highlight lines are still drawn but do not show.
    g.setColour(juce::Colour(mInside ? mHighlightColour : 0x00FFFFFFu));
    if (mHoveredColumn >= 0 && mHoveredColumn < static_cast<int>(mCentres.size()))
    {
        const float x = static_cast<float>(mCentres[static_cast<std::size_t>(mHoveredColumn)]);
        g.drawLine(x, 0.0f, x, lastCentre, 0.01f * H);
    }
    // mHoveredRow is the row's top in pixels, not an index, so half a line height brings it to the
    // middle.
    const float y = static_cast<float>(mHoveredRow) + half;
    g.drawLine(0.0f, y, W, y, 0.01f * H);
}

bool MatrixHighlight::HoverAt(SmartComponent* line, int x)
{
    // Half a step on either side makes neighbouring zones meet. With a step of 20, centres 110 and
    // 130 both reach 120, and the first match gives it to the left column.
    const int reach = static_cast<int>(std::round(0.5f * mColumnStep));
    int column = -1;
    for (int j = 0; j < static_cast<int>(mCentres.size()); ++j)
        if (std::abs(x - mCentres[static_cast<std::size_t>(j)]) <= reach)
        {
            column = j;
            break;
        }
    const int row = line != nullptr ? line->getY() : 0;
    if (column == mHoveredColumn && row == mHoveredRow)
        return false;
    mHoveredColumn = column;
    mHoveredRow = row;
    repaint();
    return true;
}

void MatrixHighlight::onSmartComponentMouseMove(SmartComponent* line, const juce::MouseEvent& event)
{
    HoverAt(line, event.getPosition().x);
    SmartComponent::mouseMove(event);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
