// The attribute table "drawable": the drawable properties that code reads
// and writes by name at run time (copies of item templates, rows found by
// path). Reading a drawable from XML does not go through it.
#include "Drawables/ADrawable.h"

namespace Quarvin::JuceQuarvinLib
{

const DeclarativeUI::AttributesMap& ADrawable::GetAttributesMap() const
{
    return DrawableAttributesMap();
}

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid and later calls rebuild nothing. C++ runs the initialiser of a local
// static once, even when several threads arrive together.
const DeclarativeUI::AttributesMap& ADrawable::DrawableAttributesMap()
{
    using DeclarativeUI::AttributesMap;
    using DeclarativeUI::AttributeValue;
    using D = ADrawable;
    static const AttributesMap map = [] {
        AttributesMap m("drawable");
        // Bound on IDrawable rather than ADrawable, since the title accessors are reached through
        // the base. It is the one entry marked NonCopyable.
        m.DefAccessors<IDrawable>(
            "title", [](const IDrawable& d) -> const std::string& { return d.GetTitle(); },
            [](IDrawable& d, const std::string& v) { d.SetTitle(v); }, std::string(), DeclarativeUI::NonCopyable);
        // 0x00FFFFFF has zero alpha, so this colour and the outline and border colours default to
        // fully transparent; text-color differs, with opaque black.
        m.DefReadWrite<D>("bg-color", &D::mBackgroundColour, juce::Colour(0x00FFFFFFu));
        m.DefReadWrite<D>("grad-down", &D::mGradDown, false);
        m.DefReadWrite<D>("grad-outline-color", &D::mOutlineColour, juce::Colour(0x00FFFFFFu));
        m.DefReadWrite<D>("grad-vertical-outline", &D::mVerticalOutline, false);
        m.DefReadWrite<D>("border", &D::mBorder, false);
        // Unlike the XML reader, a colour alone does not turn the border on.
        m.DefReadWrite<D>("border-color", &D::mBorderColour, juce::Colour(0x00FFFFFFu));
        // The XML reader stores mBorderThickness in pixels or as a fraction of the drawable's
        // width, depending on mBorderResize. The raw number means little alone, so the entry uses
        // accessors instead of binding the field.
        m.DefAccessors<D>("border-thickness", &D::GetBorderThickness, &D::SetBorderThickness, 0.0);
        m.DefAccessors<D>("border-dash-length", &D::GetBorderDashLength, &D::SetBorderDashLength, -1.0);
        m.DefAccessors<D>(
            "rounded-corners", [](const D& d) { return static_cast<unsigned>(d.mRoundedCorners); },
            [](D& d, unsigned v) { d.mRoundedCorners = static_cast<int>(v); }, 0u);
        // Text for this entry names sides, so it goes through the same GetSidesFromAttribute as
        // the XML reader and yields the same kind of mask. Text constants are not replaced here,
        // whereas the XML reader replaces them first.
        m.SetParser("rounded-corners", [](const std::string& text, const std::string& name) {
            return AttributeValue(static_cast<int64_t>(GetSidesFromAttribute(text, name)));
        });
        m.DefAccessors<D>("rounded-corners-size", &D::GetRoundedCornersSize, &D::SetRoundedCornersSize, 0.0);
        m.DefAccessors<D>(
            "border-bottom", [](const D& d) { return d.mBorderBottom; }, [](D& d, bool v) { d.mBorderBottom = v; },
            false);
        m.DefAccessors<D>(
            "border-offset", [](const D& d) { return d.mBorderOffset; }, [](D& d, float v) { d.mBorderOffset = v; },
            0.0);
        m.DefReadWrite<D>("inner-shadow-radius", &D::mInnerShadowRatio, 0.0);
        m.DefAccessors<D>(
            "inner-shadow", [](const D& d) { return static_cast<unsigned>(d.mInnerShadowType); },
            [](D& d, unsigned v) { d.mInnerShadowType = static_cast<EInnerShadowType>(v); }, 0u);
        m.DefAccessors<D>(
            "text", [](const D& d) -> const std::string& { return d.GetText(); },
            [](D& d, const std::string& v) { d.SetText(std::string_view(v)); }, std::string());
        // The XML reader keeps the text box as fractions of the owner's size. The four entries
        // text-x to text-h trade in whole pixels instead and leave the storage form to the pixel
        // accessors.
        m.DefAccessors<D>(
            "text-x", [](const D& d) { return d.GetTextXPixels(); },
            [](D& d, int v) { d.SetTextXPixels(static_cast<float>(v)); }, 0);
        m.DefAccessors<D>(
            "text-y", [](const D& d) { return d.GetTextYPixels(); },
            [](D& d, int v) { d.SetTextYPixels(static_cast<float>(v)); }, 0);
        m.DefAccessors<D>(
            "text-w", [](const D& d) { return d.GetTextWPixels(); },
            [](D& d, int v) { d.SetTextWPixels(static_cast<float>(v)); }, 0);
        m.DefAccessors<D>(
            "text-h", [](const D& d) { return d.GetTextHPixels(); },
            [](D& d, int v) { d.SetTextHPixels(static_cast<float>(v)); }, 0);
        // Stored as it is: the colour name is not re-read.
        m.DefReadWrite<D>("text-color", &D::mTextColour, juce::Colour(0xFF000000u));
        // Binds the name alone: no ApplySkin follows here, as it does in the XML reader, so
        // mTextColour is not changed along with it.
        m.DefReadWrite<D>("text-color-style", &D::mTextColourName, std::string());
        // 36 is juce::Justification::centred (4 horizontal + 32 vertical), the value the XML
        // reader also falls back to.
        m.DefAccessors<D>(
            "text-justify", [](const D& d) { return d.mJustification; }, [](D& d, int v) { d.mJustification = v; }, 36);
        m.SetParser("text-justify", [](const std::string& text, const std::string& name) {
            return AttributeValue(static_cast<int64_t>(GetJustificationFromAttribute(text, name)));
        });
        m.DefReadWrite<D>("text-display", &D::mTextDisplay, true);
        // Radians, because DrawText passes the field straight to AffineTransform::rotation. The
        // XML attribute is in degrees and converted on reading: 90 there is about 1.5708 here.
        m.DefReadWrite<D>("text-rotate", &D::mTextRotation, 0.0);
        m.DefAccessors<D>(
            "text-rotate-style", [](const D& d) { return static_cast<unsigned>(d.mRotationStyle); },
            [](D& d, unsigned v) { d.mRotationStyle = static_cast<ERotationStyle>(v); }, 0u);
        m.DefAccessors<D>(
            "text-multiline", [](const D& d) { return d.mMultiline; }, [](D& d, bool v) { d.SetMultiline(v); }, false);
        // DrawText tests mMultiline before mFitted, so the multiline layout wins if both flags are
        // set.
        m.DefAccessors<D>(
            "text-fitted", [](const D& d) { return d.mFitted; }, [](D& d, bool v) { d.SetFitted(v); }, false);
        m.DefReadWrite<D>("fitted-max-lines", &D::mFittedMaxLines, 1000);
        m.DefReadWrite<D>("fitted-horizontal-squeeze", &D::mFittedSqueeze, 0.0);
        // Takes effect on text that is neither multiline nor fitted and whose colour is not fully
        // transparent.
        m.DefReadWrite<D>("text-glow", &D::mGlow, false);
        m.DefAccessors<D>("fontsize", &D::GetFontSize, &D::SetFontSize, 14.0);
        // "<Sans-Serif>" is JUCE's placeholder for the platform's default sans-serif typeface, not
        // the name of a real font.
        m.DefAccessors<D>(
            "font", [](const D& d) { return d.GetFontName(); }, [](D& d, const std::string& v) { d.SetFontFace(v); },
            std::string("<Sans-Serif>"));
        m.DefAccessors<D>("bold", &D::IsBold, &D::SetBold, false);
        m.DefAccessors<D>("italic", &D::IsItalic, &D::SetItalic, false);
        m.DefAccessors<D>("underline", &D::IsUnderlined, &D::SetUnderline, false);
        m.DefReadWrite<D>("resize-font", &D::mResizeFont, true);
        // The field is an int and Uppercased() tests for exactly 1, so the getter reports any
        // other value as false.
        m.DefAccessors<D>(
            "uppercase", [](const D& d) { return d.mUppercase == 1; }, [](D& d, bool v) { d.mUppercase = v ? 1 : 0; },
            false);
        return m;
    }();
    return map;
}

}  // namespace Quarvin::JuceQuarvinLib
