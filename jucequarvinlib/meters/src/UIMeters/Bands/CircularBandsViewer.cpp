/*
 * Shows the bands as a glowing closed curve, painted through juce::Graphics when a render context
 * is found and through OpenGL otherwise. Parameter and layout updates only set a dirty flag and
 * ask for a repaint. The next draw, on either path, calls RebuildIfDirty, which reads the
 * parameters and refreshes the line, strip and level that both paths share. Create builds the
 * viewer from its xml node.
 */
#include "UIMeters/Bands/CircularBandsViewer.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
namespace GLU = OpenGLGraphicalUtility;
using Geometry = CircularBandsGeometry;

namespace
{
std::vector<std::string> BandNames(std::size_t bands)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < bands; ++i)
        names.push_back("Band" + std::to_string(i));
    return names;
}

// Passes a valid count through so that it can sit in the constructor's initialiser list, where a
// count below four stops construction with an exception.
std::size_t CheckedBands(std::size_t bands, const std::string& name)
{
    if (bands < Geometry::kMinBands)
        throw CException(name + ": You must have at least 4 bands", "jucequarvinlib/src/widgets/CircularBandsViewer",
                         __LINE__);
    return bands;
}

// Band i takes the parameter at position i unless its title names a band.
std::vector<std::string> RoleOfEachBinding(std::size_t bands, std::size_t ids, const std::vector<std::string>& given)
{
    const auto roles = BandNames(bands);
    std::vector<std::string> names;
    // Parameters beyond the number of bands get no role. For ids at two positions titled "Band2"
    // and "Gain", the result is Band2 and Band1: the first title is a known role, the second falls
    // back to its position.
    for (std::size_t i = 0; i < std::min(ids, bands); ++i)
    {
        const bool named = i < given.size() && std::find(roles.begin(), roles.end(), given[i]) != roles.end();
        names.push_back(named ? given[i] : roles[i]);
    }
    return names;
}
}  // namespace

// The base classes are initialised before mAngles, so the band count has been checked by the time
// the angles are made. The size of mAngles then serves as the band count.
CircularBandsViewer::CircularBandsViewer(const std::string& name, IParameterControllerGenerator* generator,
                                         std::size_t bands, const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, static_cast<uint32_t>(CheckedBands(bands, name)),
                                   BandNames(bands), ids, RoleOfEachBinding(bands, ids.size(), names)),
      mAngles(Geometry::BandAngles(bands))
{
    SetOpenGLRendered(true);
}

CircularBandsViewer* CircularBandsViewer::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // A missing nb-bands gives 0, which the constructor refuses. A value such as 8.7 becomes 8.
    const double count = Utils::GetAttributeDouble("nb-bands", node, style, 0.0, shared.numericConstants,
                                                   std::numeric_limits<double>::max());
    // Truncated; a count that no interface could show is refused like too few.
    const std::size_t bands = std::isfinite(count) && count >= 0.0 && count < 65536.0 ? std::size_t(count) : 0;
    // A parameter list takes precedence; the single parameter is used only when the list is empty.
    // With neither, the viewer has no bound bands and they read as 0.
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // Held by a unique_ptr until the end, so an exception while the colour is read does not leak
    // the viewer. The release hands ownership to the caller.
    auto viewer = std::make_unique<CircularBandsViewer>(name, shared.generator, bands, ids, record.paramNames);
    viewer->mCurveColour = AColour::GetOptionalColourAttribute("curve-color", node, style,
                                                              juce::Colour(viewer->mCurveColour),
                                                              StyleAttributes::StyleContextOf(shared))
                               .getARGB();
    return viewer.release();
}

std::vector<float> CircularBandsViewer::BandValues()
{
    std::vector<float> values(mAngles.size(), 0.0f);
    // Values are looked up by band, not by the order of the ids, so they line up with mAngles. A
    // band without a parameter stays at 0.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (const uint32_t id = GetParamIdByName(i); id != kNoParam)
            values[i] = GetParamValue(id);
    return values;
}

void CircularBandsViewer::UpdateLayout() { UpdateViewFromModel(kNoParam); }

void CircularBandsViewer::UpdateViewFromModel(uint32_t)
{
    // The changed id is ignored because one band's value alters the shared level as well as the
    // curve, so everything is rebuilt at the next draw.
    mDirty = true;
    // Eight bands change together: one repaint for them all.
    DeclarativeUI::RepaintAtNextFrame(*this);
}

// The component's size and the global scale are read only here. A change to either shows in the
// cached curve only after mDirty is set again, as UpdateLayout does.
void CircularBandsViewer::RebuildIfDirty()
{
    if (!mDirty)
        return;
    const auto values = BandValues();
    const auto segments =
        Geometry::Segments(mAngles, values, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    mLevel = Geometry::Level(values);
    GLU::FlattenCubics(segments, mLine);
    mStrip.clear();
    GLU::TriangulatePath(mLine, mStrip, 2.0f * GetGlobalScale());
    // Cleared last, so an exception during the rebuild leaves the flag set and the next draw tries
    // again.
    mDirty = false;
}

void CircularBandsViewer::PaintSmartComponent(juce::Graphics& g)
{
    // In an editor the software-painted components lie over the OpenGL
    // pass: the glow and the outline are painted with the component there.
    if (!FindRenderContext())
        return;
    RebuildIfDirty();
    // Fewer than two points make no outline, and mLine[0] below needs at least one.
    if (mLine.size() < 2)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The curve was built y-up; the component paints y-down.
    juce::Path curve;
    // In a component 100 high, a curve point at y 10 is painted at y 90.
    curve.startNewSubPath(mLine[0].x, h - mLine[0].y);
    for (std::size_t k = 1; k < mLine.size(); ++k)
        curve.lineTo(mLine[k].x, h - mLine[k].y);
    curve.closeSubPath();
    // The glow uses the eased level, the outline the plain one. A mean of 0.5 gives level 0.875
    // and eased 0.992, so the rim alpha is 202 and the outline alpha 223.
    const float eased = Geometry::Eased(mLevel);
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const float radius = std::min(w, h) / 2.0f;
    // The final true makes the gradient radial, and its second point sets the radius at half the
    // shorter side. Knots reach at most 0.46 of that side, so they stay just inside the full rim
    // colour.
    g.setGradientFill(juce::ColourGradient(Geometry::CentreColour(mCurveColour, eased), centre,
                                           Geometry::RimColour(mCurveColour, eased), centre.translated(radius, 0.0f),
                                           true));
    g.fillPath(curve);
    g.setColour(juce::Colour(mCurveColour).withAlpha(Geometry::AlphaByte(mLevel)));
    g.strokePath(curve, juce::PathStrokeType(2.0f * GetGlobalScale()));
}

void CircularBandsViewer::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    // The reverse of the test in PaintSmartComponent, so the curve is drawn by one path and not by
    // both.
    if (FindRenderContext())
        return;
    RebuildIfDirty();
    const auto w = static_cast<double>(getWidth());
    const auto h = static_cast<double>(getHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This projection has y growing upwards from 0 to h, as the curve was built, so the flip used
    // in PaintSmartComponent is not needed here.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float eased = Geometry::Eased(mLevel);
    const juce::Point<float> centre(static_cast<float>(w / 2.0), static_cast<float>(h / 2.0));
    const float radius = static_cast<float>(std::min(w, h) / 2.0);
    // The callback draws the glow as a full disc with the same colours and radius as the painted
    // gradient. The strip made in RebuildIfDirty is used twice, for this stencil and for the
    // outline drawn after it.
    GLU::FillPolygonStencil(mStrip, [&] {
        GLU::FillArcBand(Geometry::kGlowSegments, Geometry::CentreColour(mCurveColour, eased),
                         Geometry::RimColour(mCurveColour, eased), centre, 0.0f, radius, 0.0f,
                         juce::MathConstants<float>::twoPi);
    });
    GLU::SetColour(juce::Colour(mCurveColour).withAlpha(Geometry::AlphaByte(mLevel)));
    GLU::DrawTriangleStrip(mStrip);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
