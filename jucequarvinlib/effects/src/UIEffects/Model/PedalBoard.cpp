/*
 * Works out which slots must be emptied, which positions the signal passes and which cables join
 * them. Chain gives the positions in rising order, and CablesFor depends on that order for its
 * link indexes.
 */
#include "UIEffects/Model/PedalBoard.h"

namespace Quarvin::JuceQuarvinLib::Effects::Pedals
{

std::vector<std::size_t> SlotsToClear(const std::vector<int32_t>& slots, std::size_t changed)
{
    std::vector<std::size_t> out;
    if (changed >= slots.size())
        return out;
    // If the changed slot was itself emptied, this lists the other empty slots, and clearing them
    // changes nothing.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (i != changed && slots[i] == slots[changed])
            out.push_back(i);
    return out;
}

std::vector<int32_t> Chain(int32_t pedal, const std::vector<int32_t>& slots)
{
    std::vector<int32_t> chain;
    if (pedal != 0)
        chain.push_back(0);
    for (std::size_t j = 0; j < slots.size(); ++j)
        if (slots[j] != 0)
            chain.push_back(static_cast<int32_t>(j + 1));
    return chain;
}

Cables CablesFor(const std::vector<int32_t>& chain, int32_t routing)
{
    Cables cables;
    if (chain.empty())
    {
        cables.noStomp = routing != 0;
        cables.noStompDirect = routing == 0;
        return cables;
    }
    cables.in = chain.front();
    // The second number counts the positions skipped: a chain of 0, 2, 3 gives the links (0, 1)
    // and (2, 0).
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        cables.links.emplace_back(chain[i], chain[i + 1] - chain[i] - 1);
    if (routing != 0)
        cables.out = chain.back();
    else
        cables.directOut = chain.back();
    return cables;
}

int32_t EffectX(std::size_t slot, float fraction, int32_t width)
{
    return static_cast<int32_t>(static_cast<float>(slot + 1) * fraction * static_cast<float>(width)) + 10;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Pedals
