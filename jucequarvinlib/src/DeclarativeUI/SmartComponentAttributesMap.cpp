// The attribute map "smartcomponent": the attributes of every component,
// read and written by name at run time.
#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// Keeps the drawable's title and the JUCE component name the same. AddRelativeChild copies that
// name into its record, and ReleaseRelativeChild looks the child up by the copy, so set the title
// before the child is added.
void SmartComponent::SetTitle(const std::string& title)
{
    IDrawable::SetTitle(title);
    // The title's bytes are read as UTF-8, so non-ASCII text survives in the component name.
    setName(juce::String::fromUTF8(title.c_str()));
}

const AttributesMap& SmartComponent::GetAttributesMap() const
{
    using C = SmartComponent;
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
    // map is shared by all components, so accessors get the component as an argument and must not
    // capture one.
    static const AttributesMap map = [] {
        AttributesMap m("smartcomponent", ADrawable::DrawableAttributesMap());
        m.DefNonCopyableAccessors<C>("title", [](const C& c) -> const std::string& { return c.GetTitle(); },
                                     [](C& c, const std::string& v) { c.SetTitle(v); }, std::string());
        // JUCE sets position and size together, so the setter passes the other three values back
        // unchanged. Each write to x or y is therefore a full setBounds call.
        m.DefAccessors<C>("x", [](const C& c) { return c.getX(); },
                          [](C& c, int v) { c.setBounds(v, c.getY(), c.getWidth(), c.getHeight()); }, 0);
        m.DefAccessors<C>("y", [](const C& c) { return c.getY(); },
                          [](C& c, int v) { c.setBounds(c.getX(), v, c.getWidth(), c.getHeight()); }, 0);
        m.DefAccessors<C>("w", [](const C& c) { return c.getWidth(); }, [](C& c, int v) { c.SetWidth(v); }, 0);
        m.DefAccessors<C>("h", [](const C& c) { return c.getHeight(); }, [](C& c, int v) { c.SetHeight(v); }, 0);
        // Both image attributes share one pair of accessors. The key is captured by value because
        // the lambdas outlive the loop; it points to a string literal, which lives as long as the
        // program.
        for (const char* key : {"bg-image", "bg-image-hover"})
            m.DefAccessors<C>(
                key, [key](const C& c) -> const std::string& { return c.GetImageName(key); },
                [key](C& c, const std::string& v) { c.LoadImage(key, v, true); }, std::string(), Image);
        m.DefReadWrite<C>("bg-image-corners", &C::mBgImageCorners, false);
        m.DefReadWrite<C>("fg-color", &C::mForegroundColour, juce::Colour(kColourNotSet));
        m.DefAccessors<C>("hover-color", [](const C& c) { return c.GetHoverBackgroundColour(); },
                          [](C& c, juce::Colour v) { c.SetHoverColour(v); }, juce::Colour(kColourNotSet));
        // The attribute is the inverse of JUCE's enabled flag, so both getter and setter negate.
        m.DefAccessors<C>("disable", [](const C& c) { return !c.isEnabled(); },
                          [](C& c, bool v) { c.setEnabled(!v); }, false);
        // The default is in ARGB order: alpha 0xD4 (212 of 255, about 83%) over a mid grey of 0x55
        // per channel.
        m.DefReadWrite<C>("disable-color", &C::mDisableColour, juce::Colour(0xD4555555u));
        m.DefReadWrite<C>("bg-disable-color", &C::mBackgroundDisableColour, juce::Colour(kColourNotSet));
        m.DefReadWrite<C>("text-disable-color", &C::mTextDisableColour, juce::Colour(kColourNotSet));
        m.DefReadWrite<C>("bg-gradient", &C::mBgGradient, false);
        m.DefReadWrite<C>("fg-gradient", &C::mFgGradient, false);
        m.DefAccessors<C>("url", [](const C& c) -> const std::string& { return c.GetURL(); },
                          [](C& c, const std::string& v) { c.SetURL(v); }, std::string());
        m.DefReadWrite<C>("tooltip", &C::mTooltip, std::string());
        m.DefReadWrite<C>("check-bounds", &C::mCheckBounds, true);
        m.DefAccessors<C>("should-save-bounds", [](const C& c) { return c.ShouldSaveBounds(); },
                          [](C& c, bool v) { c.SetShouldSaveBounds(v); }, true);
        // The field says "ignore" while the attribute says "test", so the value is flipped both
        // ways; the default true matches a field of false.
        m.DefAccessors<C>("alpha-hit-test", [](const C& c) { return !c.mIgnoreAlphaInHitTest; },
                          [](C& c, bool v) { c.mIgnoreAlphaInHitTest = !v; }, true);
        // The threshold is a fraction of full alpha: 64 of 255 is about 0.25.
        m.DefReadWrite<C>("alpha-hit-test-threshold", &C::mAlphaHitTestThreshold, 64.0 / 255.0);
        m.DefAccessors<C>(
            "intercept-mouse",
            [](const C& c) {
                bool self = true;
                bool children = true;
                c.getInterceptsMouseClicks(self, children);
                return self;
            },
            [](C& c, bool v) {
                bool self = true;
                bool children = true;
                // JUCE sets the flags for the component and its children in one call. The current
                // pair is read first so that writing one attribute leaves the other as it was.
                c.getInterceptsMouseClicks(self, children);
                c.setInterceptsMouseClicks(v, children);
            },
            true);
        m.DefAccessors<C>(
            "allow-click-on-children",
            [](const C& c) {
                bool self = true;
                bool children = true;
                c.getInterceptsMouseClicks(self, children);
                return children;
            },
            [](C& c, bool v) {
                bool self = true;
                bool children = true;
                c.getInterceptsMouseClicks(self, children);
                c.setInterceptsMouseClicks(self, v);
            },
            false);
        // Reads the component's own visible flag, so a component inside a hidden parent does not
        // report itself as hidden.
        m.DefAccessors<C>("hide", [](const C& c) { return !c.isVisible(); }, [](C& c, bool v) { c.CloseOrOpen(v ? 1 : 0); },
                          false);
        m.DefAccessors<C>("dropshadow", [](const C& c) { return c.HasDropShadow(); },
                          [](C& c, bool v) { c.SetDropShadow(v); }, false);
        m.DefReadWrite<C>("ellipsize", &C::mEllipsize, false);
        // True for every non-zero mode, including the two scale modes below. Writing true forces
        // mode 1, so it has to be written before "using-scale" or "using-desktop-scale": the other
        // order ends in mode 1 instead of 2 or 3.
        m.DefAccessors<C>("is-resizing", [](const C& c) { return c.mResizeMode != 0; },
                          [](C& c, bool v) { c.mResizeMode = v ? 1 : 0; }, true);
        m.DefAccessors<C>("using-scale", [](const C& c) { return c.mResizeMode == 2; },
                          [](C& c, bool v) {
                              // Writing false is ignored, so that a default or explicit false does
                              // not undo a mode chosen by another attribute. The mode is left by
                              // writing "is-resizing" or the other scale attribute.
                              if (v)
                                  c.mResizeMode = 2;
                          },
                          false);
        m.DefAccessors<C>("using-desktop-scale", [](const C& c) { return c.mResizeMode == 3; },
                          [](C& c, bool v) {
                              if (v)
                                  c.mResizeMode = 3;
                          },
                          false);
        // Any cached image attached to the component reads as true, whoever attached it.
        m.DefAccessors<C>("save-buffer-to-image", [](const C& c) { return c.getCachedComponentImage() != nullptr; },
                          [](C& c, bool v) { c.setBufferedToImage(v); }, false);
        m.DefAccessors<C>("is-opaque", [](const C& c) { return c.isOpaque(); }, [](C& c, bool v) { c.setOpaque(v); },
                          false);
        // Height and width fitting exclude each other when switched on: with width fitting active,
        // writing true here calls SetFitToText(true, false). Writing false keeps the other
        // setting.
        m.DefAccessors<C>("fit-height-to-text", [](const C& c) { return c.mFitHeightToText; },
                          [](C& c, bool v) { c.SetFitToText(v, v ? false : c.mFitWidthToText); }, false);
        m.DefAccessors<C>("fit-width-to-text", [](const C& c) { return c.mFitWidthToText; },
                          [](C& c, bool v) { c.SetFitToText(v ? false : c.mFitHeightToText, v); }, false);
        // Defines an int attribute for one field of mFlexItem. The map is captured by reference
        // because this helper runs only while the map is built; the accessors inside capture the
        // member pointer by value because they stay in the map.
        const auto flexInt = [&m](const char* name, int SFlexItem::*field, int dflt) {
            m.DefAccessors<C>(name, [field](const C& c) { return c.mFlexItem.*field; },
                              [field](C& c, int v) { c.mFlexItem.*field = v; }, dflt);
        };
        flexInt("flex", &SFlexItem::flex, -1);
        flexInt("flex-margin-left", &SFlexItem::marginLeft, 0);
        flexInt("flex-margin-right", &SFlexItem::marginRight, 0);
        flexInt("flex-margin-top", &SFlexItem::marginTop, 0);
        flexInt("flex-margin-bottom", &SFlexItem::marginBottom, 0);
        flexInt("min-width", &SFlexItem::minWidth, 0);
        flexInt("max-width", &SFlexItem::maxWidth, -1);
        flexInt("min-height", &SFlexItem::minHeight, 0);
        flexInt("max-height", &SFlexItem::maxHeight, -1);
        flexInt("align-self", &SFlexItem::alignSelf, 0);
        m.DefAccessors<C>("force-scale-resize", [](const C& c) { return c.mFlexItem.forceScaleResize; },
                          [](C& c, bool v) { c.mFlexItem.forceScaleResize = v; }, true);
        return m;
    }();
    return map;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
