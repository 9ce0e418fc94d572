/*
 * Draws a pedal board by showing, hiding and moving child components to match a list of
 * parameters. Create reads the element and passes on an id list whose order is fixed: routing,
 * pedal, then one id per effect slot. UpdateAfterChildrenLoading has to run once before a refresh
 * does anything: it sorts the children into pedals and effects, turns the slot width from pixels
 * into a fraction of the board, and builds the cables. After that, UpdateViewFromModel reads the
 * parameters afresh, clears conflicting slots and picks which of the prebuilt cables to show.
 * Standard exceptions in those two steps are logged, not passed on.
 */
#include "UIEffects/Pedals/EffectPedals.h"

#include "UIEffects/Model/PedalBoard.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace Utils = UIBuilderUtils;

namespace
{
constexpr const char* kPedalsFile = "jucequarvinlib/src/widgets/EffectPedals";
// Far beyond any board: the widths and positions built from these stay well inside int.
constexpr int32_t kMaxSlotWidth = 8192;
// Limit handed to the nb-slots lookup, which sets how many numbered picture names Create builds.
constexpr int32_t kMaxSlots = 64;

// The text, the step and the line of the call, run together.
void LogInit(const std::string& text, int line)
{
    CLog::Log("init", CLog::kError, text, "UpdateAfterChildrenLoading", line);
}
}  // namespace

EffectPedals* EffectPedals::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // Names are not asked for, because the position of an id in the list decides what it drives.
    SParameterAttribute record = ReadParameterList(node, name, shared, false);
    // The routing and the pedal parameters at least.
    if (record.paramIds.size() < 2)
        throw CException(name + ": the pedal board needs a routing and a pedal parameter.", kPedalsFile, __LINE__);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // An absent attribute gives an empty string, so code that appends a suffix tests for the
    // attribute first; otherwise it would build a bare "1.png".
    const auto text = [&](const char* attribute) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? ReplaceConstants(Utils::AttributeText(found), shared.stringConstants) : std::string();
    };
    Pictures pictures;
    if (Utils::GetAttribute("cable-in-img-path", node, style))
        pictures.in = text("cable-in-img-path") + "1.png";
    const int32_t slots =
        Utils::GetMandatoryAttributeInt(name, "nb-slots", node, style, shared.numericConstants, kMaxSlots);
    const int32_t slotWidth =
        Utils::GetMandatoryAttributeInt(name, "slot-width", node, style, shared.numericConstants, kMaxSlotWidth);
    if (slotWidth < 0)
        throw CException(name + ": attribute slot-width must not be negative: " + std::to_string(slotWidth),
                         kPedalsFile, __LINE__);
    // Numbering starts at 1 while the lists start at 0: with the path "out_" and a count of 3,
    // entry 0 is "out_1.png" and entry 2 is "out_3.png". An absent attribute leaves the list
    // empty.
    const auto numbered = [&](const char* attribute, int32_t count, std::vector<std::string>& out) {
        if (!Utils::GetAttribute(attribute, node, style))
            return;
        for (int32_t k = 1; k <= count; ++k)
            out.push_back(text(attribute) + std::to_string(k) + ".png");
    };
    numbered("cable-out-img-path", slots, pictures.out);
    numbered("cable-direct-out-img-path", slots, pictures.directOut);
    // Picture k joins positions that are k + 1 apart, so the longest link needs one picture fewer
    // than there are slots.
    numbered("cable-link-img-path", slots - 1, pictures.link);
    if (Utils::GetAttribute("cable-nostomp-img-path", node, style))
        pictures.noStomp = text("cable-nostomp-img-path") + ".png";
    if (Utils::GetAttribute("cable-nostomp-direct-img-path", node, style))
        pictures.noStompDirect = text("cable-nostomp-direct-img-path") + ".png";
    return new EffectPedals(name, shared.generator, record.paramIds, static_cast<float>(slotWidth),
                            std::move(pictures));
}

// Needs at least two ids; at() throws on a shorter list before begin() + 2 is formed, since the
// members are initialised in declaration order. Positions count the pedal as well as the slots:
// six ids are one routing, one pedal and four slots, so mPositions is 5. The slot width is still
// in pixels here.
EffectPedals::EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, float slotWidth, Pictures pictures)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mSlotWidth(slotWidth),
      mPositions(static_cast<int32_t>(ids.size()) - 1),
      mPictures(std::move(pictures)),
      mRoutingId(ids.at(0)),
      mPedalId(ids.at(1)),
      mSlotIds(ids.begin() + 2, ids.end())
{
}

EffectPedals::~EffectPedals() = default;

// The second index is a distance, not a target: the cable from position 1 to position 4 is
// LinkCable(1, 2).
DeclarativeUI::SmartComponent* EffectPedals::LinkCable(std::size_t from, std::size_t k) const
{
    return from < mLinks.size() && k < mLinks[from].size() ? mLinks[from][k] : nullptr;
}

// A parameter without a controller reads as 0, the same index a cleared slot is given.
int32_t EffectPedals::Index(uint32_t id)
{
    auto* controller = GetParameterController(id);
    return controller ? controller->GetDiscreteIndex() : 0;
}

// Loads the picture first, because place needs its size for the bounds. On failure the unique_ptr
// deletes the unused cable and the caller gets null, which the refresh code accepts. On success
// the cable joins the relative children and is left visible until the next refresh hides it.
template <typename Place>
DeclarativeUI::SmartComponent* EffectPedals::MakeCable(const std::string& name, const std::string& picture,
                                                       const char* what, bool back, Place&& place)
{
    auto cable = std::make_unique<SmartComponent>(name);
    int w = 0, h = 0;
    if (!cable->LoadImage("bg-image", picture, true) || !cable->GetImageSize("bg-image", w, h))
    {
        LogInit(std::string("There is no background image for the ") + what + " " + picture, __LINE__);
        return nullptr;
    }
    place(*cable, w, h);
    SmartComponent* raw = cable.release();
    AddRelativeChild(raw);
    raw->setVisible(true);
    addChildComponent(raw, back ? 0 : -1);
    if (back)
        raw->toBack();
    return raw;
}

void EffectPedals::UpdateAfterChildrenLoading()
{
    try
    {
        // Sorting has to come before any MakeCable call, since cables are added to the same list
        // of children. The order of the children sets their index: the pedal parameter's value 2
        // selects the third pedal found. A name holding both words counts as a pedal. Staying on
        // top keeps these children above the cables.
        for (const auto& record : GetRelativeChildren())
        {
            SmartComponent* child = record.child.get();
            const std::string name = child->getName().toStdString();
            if (name.find("Pedal") != std::string::npos)
                mPedals.push_back(child);
            else if (name.find("Effect") != std::string::npos)
                mEffects.push_back(child);
            child->setVisible(false);
            child->setAlwaysOnTop(true);
        }
        const int W = getWidth();
        // From here mSlotWidth is a fraction: 120 pixels on a board 960 wide become 0.125. A
        // second run would divide the fraction again, so this step must happen only once.
        mSlotWidth = W > 0 ? mSlotWidth / static_cast<float>(W) : 0.0f;
        // The last position has nothing after it to link to, hence one list fewer. mLoaded is set
        // before the cables exist, so pedals and effects still refresh if building the cables
        // fails.
        mLinks.assign(static_cast<std::size_t>(std::max(mPositions - 1, 0)), {});
        mLoaded = true;
        if (mPedals.empty())
        {
            LogInit("The list of pedals is empty ", __LINE__);
            return;
        }
        const float f = mSlotWidth;
        const int d = static_cast<int>(static_cast<float>(W) * f);
        const SmartComponent* pedal = mPedals.front();
        // The cables are placed relative to the first pedal's right edge and top. The examples
        // below take W = 960, d = 120, R = 150 and Y = 200.
        const int R = pedal->getX() + pedal->getWidth();
        const int Y = pedal->getY();
        // Cables of a position stay indexed by position even when one is missing.
        mIn.assign(static_cast<std::size_t>(std::max(mPositions, 0)), nullptr);
        mOut = mIn;
        mDirectOut = mIn;
        for (int o = 0; o < mPositions; ++o)
        {
            const auto at = static_cast<std::size_t>(o);
            mIn[at] = MakeCable("In Cable " + std::to_string(o), mPictures.in, "IN cable", false,
                                [&](SmartComponent& c, int w, int h) {
                                    // Subtracting h fixes the bottom edge at Y + d / 6, whatever
                                    // the picture's height. Position 2 starts at x = 240, with its
                                    // bottom at 220.
                                    c.setBounds(static_cast<int>(f * static_cast<float>(o) * static_cast<float>(W)),
                                                Y + d / 6 - h, w, h);
                                });
            // A position without its input cable also goes without links and output cables; its
            // entries stay null or empty.
            if (!mIn[at])
                continue;
            for (int i = o + 1; i < mPositions; ++i)
            {
                const auto k = static_cast<std::size_t>(i - o - 1);
                const std::string picture = k < mPictures.link.size() ? mPictures.link[k] : std::string();
                // A null result is pushed too, so that k keeps matching the distance between the
                // two positions.
                mLinks[at].push_back(MakeCable(
                    "Link Cable " + std::to_string(o) + " to " + std::to_string(i), picture, "link cable", false,
                    [&](SmartComponent& c, int w, int h) {
                        // For position 2 this gives x = 240 + 150 - 60 = 330 and y = 200 - 30 =
                        // 170. The target position changes only the picture, not the place.
                        c.setBounds(static_cast<int>(f * static_cast<float>(o) * static_cast<float>(W) +
                                                     static_cast<float>(R - d / 2)),
                                    Y - d / 4, w, h);
                    }));
            }
            // The place does not depend on the position, so only the pictures tell these cables
            // apart. With the numbers above it is x = 90, y = 148.
            const auto placeOut = [&](SmartComponent& c, int w, int h) {
                c.setBounds(R - d / 2, Y - d / 3 - 12, w + 20, h + 10);
            };
            const std::string out = at < mPictures.out.size() ? mPictures.out[at] : std::string();
            mOut[at] = MakeCable("Out Cable " + std::to_string(o), out, "out cable", false, placeOut);
            if (!mOut[at])
                continue;
            const std::string direct = at < mPictures.directOut.size() ? mPictures.directOut[at] : std::string();
            mDirectOut[at] = MakeCable("Out Cable " + std::to_string(o), direct, "direct out cable", true, placeOut);
        }
        // Placed from the slot width alone, not from the pedal: x = 40 + 240 + 128 = 408 and y =
        // 48 + 8 = 56. The direct variant is built only if this one loaded.
        mNoStomp = MakeCable("No Stomp Cable", mPictures.noStomp, "no stomp cable", true,
                             [&](SmartComponent& c, int w, int h) {
                                 c.setBounds(static_cast<int>(static_cast<float>(d / 3) +
                                                              2.0f * static_cast<float>(W) * f) +
                                                 128,
                                             (2 * d) / 5 + 8, w + 20, h + 10);
                             });
        if (mNoStomp)
            mNoStompDirect = MakeCable("No Stomp Direct Cable", mPictures.noStompDirect, "no stomp direct cable", true,
                                       [&](SmartComponent& c, int w, int h) {
                                           c.setBounds(static_cast<int>(2.0f * static_cast<float>(W) * f + 30.0f) + 128,
                                                       (2 * d) / 5 + 8, w + 20, h + 10);
                                       });
    }
    catch (const std::exception& e)
    {
        LogInit(e.what(), __LINE__);
    }
}

void EffectPedals::UpdateLayout()
{
    // Effect positions depend on the current width, so a new layout needs a full refresh. kNoParam
    // says that no particular parameter changed.
    SmartComponent::UpdateLayout();
    if (!mPedals.empty() && !mEffects.empty())
        UpdateViewFromModel(kNoParam);
}

void EffectPedals::UpdateViewFromModel(uint32_t paramId)
{
    try
    {
        // Before loading ends, the slot width is still in pixels and the child lists are empty.
        if (!mLoaded)
            return;
        std::vector<int32_t> slots;
        slots.reserve(mSlotIds.size());
        for (uint32_t id : mSlotIds)
            slots.push_back(Index(id));
        // Clearing is tied to a changed slot parameter; a change of pedal or routing leaves the
        // slot parameters alone.
        const auto changed = std::find(mSlotIds.begin(), mSlotIds.end(), paramId);
        if (changed != mSlotIds.end())
            for (std::size_t i : Pedals::SlotsToClear(slots, static_cast<std::size_t>(changed - mSlotIds.begin())))
            {
                // The local copy is set along with the parameter, so the rest of this refresh
                // works on the cleared state.
                SetValue(mSlotIds[i], false, 0.0f);
                slots[i] = 0;
            }
        const int32_t pedal = Index(mPedalId);
        for (auto* p : mPedals)
            p->setVisible(false);
        if (pedal >= 0 && static_cast<std::size_t>(pedal) < mPedals.size())
            mPedals[static_cast<std::size_t>(pedal)]->setVisible(true);
        else if (mMissingLogged.emplace(-1, pedal).second)
            CLog::Log("parameters", CLog::kWarning, "[EffectPedals] ", getName().toStdString(), ": no pedal ", pedal);
        for (auto* e : mEffects)
            e->setVisible(false);
        const int W = getWidth();
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            const int32_t v = slots[i];
            // An index without its effect child is skipped.
            if (v < 0 || static_cast<std::size_t>(v) >= mEffects.size())
            {
                // emplace reports true only for a new pair, so each slot and index is logged once.
                // Pedals use -1 as the slot, which no real slot index can equal.
                if (mMissingLogged.emplace(static_cast<int64_t>(i), v).second)
                    CLog::Log("parameters", CLog::kWarning, "[EffectPedals] ", getName().toStdString(), ": no effect ",
                              v, " for slot ", i + 1);
                continue;
            }
            SmartComponent* effect = mEffects[static_cast<std::size_t>(v)];
            effect->setTopLeftPosition(Pedals::EffectX(i, mSlotWidth, W), effect->getY());
            effect->setVisible(true);
        }
        mChain = Pedals::Chain(pedal, slots);
        // Everything is hidden first, so cables from the previous chain cannot linger. The null
        // test covers cables whose picture was missing.
        const auto hide = [](SmartComponent* c) {
            if (c)
                c->setVisible(false);
        };
        for (auto* c : mIn)
            hide(c);
        for (auto* c : mOut)
            hide(c);
        for (auto* c : mDirectOut)
            hide(c);
        for (auto& list : mLinks)
            for (auto* c : list)
                hide(c);
        hide(mNoStomp);
        hide(mNoStompDirect);
        const auto show = [](SmartComponent* c, bool back) {
            if (!c)
                return;
            c->setVisible(true);
            if (back)
                c->toBack();
        };
        // A negative index means that no cable of that kind is wanted. Links come as a start
        // position and a distance, matching LinkCable.
        const Pedals::Cables cables = Pedals::CablesFor(mChain, Index(mRoutingId));
        show(cables.noStomp ? mNoStomp : nullptr, true);
        show(cables.noStompDirect ? mNoStompDirect : nullptr, true);
        if (cables.in >= 0)
            show(InCable(static_cast<std::size_t>(cables.in)), false);
        for (const auto& [from, k] : cables.links)
            show(LinkCable(static_cast<std::size_t>(from), static_cast<std::size_t>(k)), false);
        if (cables.out >= 0)
            show(OutCable(static_cast<std::size_t>(cables.out)), false);
        if (cables.directOut >= 0)
            show(DirectOutCable(static_cast<std::size_t>(cables.directOut)), false);
        repaint();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "EffectPedals [ UpdateViewFromModel ] ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
