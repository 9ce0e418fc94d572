/*
 * Holds the table of slider features and the list of slider views as macros that take another
 * macro X and apply it to each row, so that any code needing one item per row can generate it.
 * Here the feature table is expanded once, into empty tag types that carry their "type" string.
 * The mixins are only forward-declared, which is enough to name them in a row or as a template
 * argument. A separate flag, kFeatureBuilt, tells at compile time whether a mixin has a class
 * behind it, so a row can be listed before its mixins can be instantiated.
 */
#pragma once
// The feature tags of the composed sliders: one row per tag with its "type"
// string and its mixins in base order. This table is the single source of
// the tags for the tag types, the factory and the tests.

#include <string_view>

// X(Tag, "type", Mixins...)
#define SOLVANE_SLIDER_FEATURE_TAGS(X)                                                                   \
    X(NoFeature, "", WithNoFeature)                                                                      \
    X(Fader, "fader", WithFader)                                                                         \
    X(Double, "double", WithSecondaryParam)                                                              \
    X(Modulation, "modulation", WithModulationDisplay)                                                   \
    X(Feedback, "feedback", WithFeedback)                                                                \
    X(FaderFeedback, "faderfeedback", WithFeedback, WithFader)                                           \
    X(Ghost, "ghost", WithGhost)                                                                         \
    X(GhostFader, "ghostfader", WithGhost, WithFader, WithDiscretization)                                \
    X(Magnetic, "magnetic", WithMagnetism)                                                               \
    X(DoubleMagnetic, "doublemagnetic", WithSecondaryParam, WithMagnetism)                               \
    X(MagneticFader, "magneticfader", WithMagnetism, WithFader)                                          \
    X(MagneticModulation, "magneticmodulation", WithMagnetism, WithModulationDisplay)                    \
    X(HiddenAndVarying, "hiddenandvarying", WithHideOnDefaultValue, WithVaryingColor)                    \
    X(MappedSensitivity, "mapped_sensitivity", WithMappedSensitivity)                                    \
    X(DoubleAndModulation, "doubleandmod", WithModulationDisplay, WithSecondaryParam)                    \
    X(ModulationFader, "modfader", WithModulationDisplay, WithFader)                                     \
    X(DoubleModulationFader, "doublemodfader", WithModulationDisplay, WithFader, WithSecondaryParam)     \
    X(Constrained, "constrained", WithParamConstrainer)                                                  \
    X(CustomReset, "customreset", WithCustomResetValue)                                                  \
    X(Switch, "switch", WithSwitch)                                                                      \
    X(Discretized, "discretized", WithDiscretization)                                                    \
    X(DiscretizedMappedSensitivity, "discretizedmappedsensitivity", WithDiscretization,                  \
      WithMappedSensitivity)                                                                             \
    X(Highlight, "highlight", WithHighlightedRegion)                                                     \
    X(ModulationHighlight, "modulationhighlight", WithModulationDisplay, WithHighlightedRegion)          \
    X(ModulationHighlightDiscretized, "modulationhighlightdiscretized", WithModulationDisplay,           \
      WithHighlightedRegion, WithDiscretization)                                                         \
    X(MagneticModulationHighlightDiscretized, "magneticmodulationhighlightdiscretized", WithMagnetism,   \
      WithModulationDisplay, WithHighlightedRegion, WithDiscretization)                                  \
    X(MagneticModulationHighlight, "magneticmodulationhighlight", WithMagnetism, WithModulationDisplay,  \
      WithHighlightedRegion)                                                                             \
    X(MouseUpNotifier, "mouseupnotifier", WithNotifyOnMouseUp)                                           \
    X(MagneticSwitch, "magneticswitch", WithMagnetism, WithSwitch)                                       \
    X(MagneticFaderSwitch, "magneticfaderswitch", WithMagnetism, WithFader, WithSwitch)                  \
    X(ModulationDiscretized, "modulationdiscretized", WithModulationDisplay, WithDiscretization)         \
    X(MouseDownParam, "mousedownparam", WithMouseDownParam)

// The eight views: X(Class, "xml name").
#define SOLVANE_SLIDER_VIEWS(X)           \
    X(ISlider, "slider")                  \
    X(SoftBar, "softbar")                 \
    X(SoftKnob, "softknob")               \
    X(SoftImageKnob, "softimageknob")     \
    X(SlidingKnob, "slidingknob")         \
    X(ImageSlider, "imageslider")         \
    X(TextSlider, "textslider")           \
    X(ImageTextSlider, "imagetextslider")

namespace Quarvin::JuceQuarvinLib::Sliders
{

// The feature mixins (defined where they are built).
class WithNoFeature;
// Where a row combines this with feedback, ghost, magnetism or the modulation display, this mixin
// comes after them. The order matters because C++ constructs base classes in the order they are
// listed.
class WithFader;
// Its place differs between rows: first in DoubleMagnetic, but last in DoubleAndModulation and
// DoubleModulationFader. Don't assume one fixed order when adding a row.
class WithSecondaryParam;
class WithModulationDisplay;
class WithFeedback;
class WithGhost;
// Comes first in the rows that use it, except DoubleMagnetic, where WithSecondaryParam precedes
// it.
class WithMagnetism;
// This and WithVaryingColor occur only together, in HiddenAndVarying, so neither can be chosen
// alone by a "type" string.
class WithHideOnDefaultValue;
class WithVaryingColor;
// The string is "mapped_sensitivity" with an underscore when this stands alone, but
// "discretizedmappedsensitivity" without one in the combined row. The strings can't be derived
// from the tag names.
class WithMappedSensitivity;
class WithParamConstrainer;
class WithCustomResetValue;
class WithSwitch;
// Also part of GhostFader, although neither that tag nor its string mentions it.
class WithDiscretization;
class WithHighlightedRegion;
class WithNotifyOnMouseUp;
class WithMouseDownParam;

// Mixins whose class exists (each declares itself built next to its class).
template <class Mixin>
inline constexpr bool kFeatureBuilt = false;
// A specialisation must be declared before the first use that would instantiate the general
// template for the same mixin. Otherwise that use would already have settled on false and the
// program would be ill-formed.
template <>
inline constexpr bool kFeatureBuilt<WithNoFeature> = true;
template <>
inline constexpr bool kFeatureBuilt<WithFader> = true;

// The tag types: empty, standing for their "type" string.
#define SOLVANE_DECLARE_TAG(Tag, Type, ...)         \
    struct Tag                                      \
    {                                               \
        static constexpr std::string_view kType = Type; \
    };
// The row for Fader becomes struct Fader with kType equal to "fader". The mixins of a row fall
// into the macro's variable arguments and are dropped here, so a tag type by itself knows nothing
// of its bases.
SOLVANE_SLIDER_FEATURE_TAGS(SOLVANE_DECLARE_TAG)
#undef SOLVANE_DECLARE_TAG

}  // namespace Quarvin::JuceQuarvinLib::Sliders
