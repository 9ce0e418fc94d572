#pragma once
// What the pack information panel shows for the current pack: its price
// and sound count line, the instruments it belongs to and its install
// button. No components: the panel applies these.

#include "Store/StoreTables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

// Empty once installed (pack state 8), "Free" for a free pack or one free
// for an offer, else the price as the catalogue gives it.
std::string PackInfoPriceText(const SoundStorePackInfo& pack, int32_t packState);

// "• 3 Sounds" after a price, "1 Sound" without one.
std::string PackInfoCountText(int32_t presetCount, bool afterPrice);

// The parents' names joined by ", ".
std::string PackInfoInstrumentsText(const std::vector<PackParent>& parents);

// The icons of the instruments the pack belongs to: "<icons folder>/<id>.png"
// for each parent in order, those the test calls this instrument (or one of
// its variants) left out: it is the one being played. No test: none left out.
std::vector<std::string> PackInfoInstrumentIcons(const std::string& iconsFolder,
                                                 const std::vector<PackParent>& parents,
                                                 const std::function<bool(int32_t)>& isOwnInstrument);

struct PackInfoAction
{
    std::string mText;
    bool mEnabled = true;
    bool mTextChanged = false;
};

// The install button for the current pack's tile state: "Install" while
// available, "Installed" (disabled) once installed; other states keep
// the text and leave the button enabled.
PackInfoAction MakePackInfoAction(int32_t tileState);

} // namespace Quarvin::JuceQuarvinLib::SoundStore
