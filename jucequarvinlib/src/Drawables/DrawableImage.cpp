/*
 * Paints pictures and lines, reads their settings from XML and copies drawables through their base
 * interface. The readers need the owner's bounds to be set already; they leave a located image
 * path, or points and arrow sizes as fractions of the owner, in the object. Painting works from
 * that state: the picture is fetched from the shared image manager by path at each draw, and line
 * fractions are multiplied by the owner's current size, so a line follows a resize.
 */
#include "Drawables/DrawableImage.h"

#include "CException.h"
#include "Drawables/DrawableXml.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

DrawableImage::DrawableImage(const std::string& title) : ADrawable(title) {}
DrawableImage::~DrawableImage() = default;

bool DrawableImage::SetImage(const std::string& name, bool warnIfMissing)
{
    if (name.empty())
    {
        mImagePath.clear();
        return true;
    }
    // The search writes to a local, so a failed one cannot disturb the path in use.
    std::string located;
    if (!QuarvinImageManager::GetInstance()->FindImageFile(name, located, false, warnIfMissing))
        return false;
    mImagePath = located;
    return true;
}

void DrawableImage::Draw(juce::Graphics& g)
{
    FillBackground(g, false, false, kUnsetColour, false);
    if (!mImagePath.empty())
    {
        QuarvinImageManager* images = QuarvinImageManager::GetInstance();
        juce::Image image = images->GetImage(mImagePath);
        // An invalid image gets one reload and a second fetch. If that fails too, the picture is
        // skipped, while foreground, border and text are still painted.
        if (!image.isValid())
        {
            images->ReloadImage(mImagePath);
            image = images->GetImage(mImagePath);
        }
        if (image.isValid())
        {
            const auto area = GetArea();
            const float radius = GetRoundedCornersSize();
            // Ends with this block, so the rounded clip does not affect the foreground, border and
            // text that follow.
            juce::Graphics::ScopedSaveState state(g);
            if (radius > 0.0f)
            {
                juce::Path clip;
                clip.addRoundedRectangle(area.toFloat(), radius);
                g.reduceClipRegion(clip);
            }
            // The whole picture is stretched to the area; its aspect ratio is not kept.
            g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                        image.getHeight(), false);
        }
    }
    // Comes after the picture, so a half-transparent colour tints it.
    if (mForegroundColour != kUnsetColour)
        FillBackground(g, false, false, mForegroundColour, false);
    DrawBorder(g);
    DrawText(g, false);
}

// Mind the order: both x values come first, then both y values. x1 = 50 in an owner 200 wide is
// kept as 0.25 and lands at 75 once the owner is 300 wide.
void DrawableLine::SetRelPoints(int x1, int x2, int y1, int y2)
{
    const int W = mBounds.getWidth(), H = mBounds.getHeight();
    if (W == 0 || H == 0)
        throw CException("Parent Bounds should be defined before parsing the line", "SetRelPoints", 120);
    mRelX1 = float(x1) / float(W);
    mRelX2 = float(x2) / float(W);
    mRelY1 = float(y1) / float(H);
    mRelY2 = float(y2) / float(H);
}

void DrawableLine::Draw(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    const float x1 = GetX1(), x2 = GetX2(), y1 = GetY1(), y2 = GetY2();
    const float t = mThickness;
    // Centres the filled bar on the line: a thickness of 3 gives d = 1, so a vertical line at x =
    // 10 covers pixels 9 to 11.
    const float d = std::floor(t / 2.0f);
    // mStraight matters just for exactly vertical or horizontal lines, which are filled as
    // rectangles and get no arrow head. Others fall through to the arrow or the plain line.
    if (mStraight && x1 == x2)
        g.fillRect(int(x1 - d), int(y1), int(std::round(t)), int(y2 - y1));
    else if (mStraight && y1 == y2)
        g.fillRect(int(x1), int(y1 - d), int(x2 - x1), int(std::round(t)));
    else if (mArrow)
        g.drawArrow({x1, y1, x2, y2}, t, float(mBounds.getWidth()) * mRelArrowWidth,
                    float(mBounds.getHeight()) * mRelArrowLength);
    else
        g.drawLine(x1, y1, x2, y2, t);
}

void GetDrawableImageAttribute(const xml_tools::Node* node, DrawableImage& image, const SStyleContext& context)
{
    using namespace StyleAttributes;
    // The shared settings, geometry included, are read first; this call also checks the owner's
    // bounds.
    GetDrawableAttribute(node, image, context, false);
    const xml_tools::Node* style = GetPredefinedStyle(node, context);
    if (const auto* a = GetAttribute("bg-image", node, style))
        image.SetImage(ReplaceConstants(std::string(AttributeText(a)), context.mTextConstants), true);
    if (const auto* a = GetAttribute("fg-color", node, style))
        image.mForegroundColour = AColour::GetColourFromAttribute(a, context);
}

namespace
{
template <typename T>
T LeadingLineNumber(std::string_view text)
{
    T value{};
    // Text after the number is ignored, so "3px" gives 3. from_chars skips no leading blanks, and
    // text without a number or out of range gives 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : T{};
}
}  // namespace

void GetDrawableLineAttribute(const xml_tools::Node* node, DrawableLine& line, const SStyleContext& context)
{
    using namespace StyleAttributes;
    line.CheckParentBounds();
    const xml_tools::Node* style = GetPredefinedStyle(node, context);
    int points[4] = {};
    // The order must match the parameters of SetRelPoints. All four attributes are required.
    const std::pair<const char*, int> names[4] = {{"x1", 79}, {"x2", 83}, {"y1", 87}, {"y2", 91}};
    for (int i = 0; i < 4; ++i)
    {
        const auto* a = GetAttribute(names[i].first, node, style);
        ThrowRequiredAttributeMissing(a, "GetDrawableLineAttribute", names[i].second, names[i].first);
        // Fractions are cut off: 10.9 becomes 10.
        points[i] = int(EvaluateAttribute(a, context));
    }
    line.SetRelPoints(points[0], points[1], points[2], points[3]);
    if (const auto* a = GetAttribute("line-color", node, style))
        line.mColour = AColour::GetColourFromAttribute(a, context);
    if (const auto* a = GetAttribute("line-thickness", node, style))
        line.mThickness = LeadingLineNumber<float>(AttributeText(a));
    const auto* arrowWidth = GetAttribute("arrow-width", node, style);
    const auto* arrowLength = GetAttribute("arrow-length", node, style);
    // An arrow head needs both sizes; one alone is ignored. Width is kept relative to the owner's
    // width and length to its height: 12 in an owner 240 wide is 0.05, which Draw multiplies back.
    if (arrowWidth && arrowLength)
    {
        line.mArrow = true;
        line.mRelArrowWidth = float(LeadingLineNumber<int>(AttributeText(arrowWidth))) / float(line.GetBounds().getWidth());
        line.mRelArrowLength =
            float(LeadingLineNumber<int>(AttributeText(arrowLength))) / float(line.GetBounds().getHeight());
    }
    const auto* straight = GetAttribute("straight-line", node, style);
    // A missing attribute resets the flag to false, whereas colour and thickness keep their
    // values.
    line.mStraight =
        straight && xml_tools::GetBoolAttributeWithConstants(straight, node->name(), context.NumericConstants());
}

std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* source)
{
    if (source == nullptr)
        return nullptr;
    // Must come before the ADrawable test: an image is an ADrawable too and would otherwise be
    // copied without its path and foreground colour. A new subclass of ADrawable needs its own
    // branch up here for the same reason.
    if (const auto* image = dynamic_cast<const DrawableImage*>(source))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* plain = dynamic_cast<const ADrawable*>(source))
        return std::make_unique<ADrawable>(*plain);
    if (const auto* line = dynamic_cast<const DrawableLine*>(source))
        return std::make_unique<DrawableLine>(*line);
    throw CException("Can't copy drawable " + source->GetTitle() + ": Unknown drawable type.", "CopyDrawable",
                     __LINE__);
}

}  // namespace Quarvin::JuceQuarvinLib
