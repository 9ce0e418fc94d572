/*
 * Reads the button looks from XML and hands them on to buttons. ReadAttributes passes each current
 * value as the default, so it can be called on fields that are already set. ApplyToButton copies
 * the fields into a LiveItemLook, so a later change reaches a button only when it is applied
 * again.
 */
#include "Playlists/PlaylistLiveItemAttributes.h"

#include "Playlists/PlaylistLiveItem.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "actions/ActionXml.h"

#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Playlists
{

void PlaylistLiveItemAttributes::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        target = AColour::GetOptionalColourAttribute(attribute, node, style, target, context);
    };
    colour("item-text-color-active", mActiveTextColour);
    colour("item-text-color-inactive", mInactiveTextColour);
    colour("item-bg-color-active", mActiveBackgroundColour);
    colour("item-hover-color", mHoverColour);
    constexpr int kMax = std::numeric_limits<int>::max();
    mItemHeight = WrapperLib::ActionXml::GetIntAttributeWithMax<int>("item-height", node, style, mItemHeight, shared,
                                                                     kMax);
    mTextX = WrapperLib::ActionXml::GetIntAttributeWithMax<int>("item-text-x-pos", node, style, mTextX, shared, kMax);
}

void PlaylistLiveItemAttributes::ApplyToButton(LiveButton& button, float scale) const
{
    LiveItemLook look;
    look.mTextOff = mInactiveTextColour;
    look.mTextOn = mActiveTextColour;
    look.mHover = mHoverColour;
    look.mBackgroundOn = mActiveBackgroundColour;
    // A scale that is not finite or not above 0 counts as 1: position 10 gives 15 at scale 1.5 and
    // 10 at scale 0. Results of a million or more either way become 0, which keeps the cast to int
    // defined.
    const float x = static_cast<float>(mTextX) * (std::isfinite(scale) && scale > 0.f ? scale : 1.f);
    look.mTextX = std::isfinite(x) && std::fabs(x) < 1e6f ? static_cast<int>(x) : 0;
    // A transparent hover colour means none is set, so the button keeps the one it has.
    if (mHoverColour.getAlpha() != 0)
        button.SetHoverColour(mHoverColour);
    button.SetLook(look);
}

} // namespace Quarvin::JuceQuarvinLib::Playlists
