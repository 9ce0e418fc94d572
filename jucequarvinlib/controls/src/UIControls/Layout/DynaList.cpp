/*
 * Fills a list with numbered copies of one hidden template child and arranges them in a column or
 * a wrapping grid. ReadAttributes parses the XML, then UpdateAfterChildrenLoading finds the
 * template and creates the initial copies through Resize. ConnectItemSignals makes one copy: it
 * clones the template, applies assignments, stores the copy, connects its signals and calls
 * ArrangeItems. The Resize and EmplaceBack slots run through wrappers that log an exception and
 * drop the copy that failed to connect.
 */
#include "UIControls/Layout/DynaList.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/SmartComponentMouseGroup.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Drawables/DrawableImage.h"
#include "UIControls/Bars/StatusBars.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

std::vector<SGridPlace> DynaListGridPlaces(int listWidth, int templateWidth, int padding,
                                           const std::vector<int>& heights, const std::vector<bool>& visible)
{
    std::vector<SGridPlace> places(heights.size());
    int x = padding;
    int y = padding;
    int previous = -1;
    for (std::size_t i = 0; i < heights.size(); ++i)
    {
        // A copy wraps when it would pass the list's right edge, unless no visible one precedes
        // it. The new row starts below the last visible copy. With list width 220, template width
        // 100, padding 5 and heights of 30, the places are (5,5), (110,5) and (5,40).
        if (listWidth < templateWidth + x && i > 0 && previous >= 0)
        {
            y = places[static_cast<std::size_t>(previous)].y + padding + heights[static_cast<std::size_t>(previous)];
            x = padding;
        }
        if (!visible[i])
        {
            places[i] = {x, y};
            continue;
        }
        places[i] = {x, y};
        previous = static_cast<int>(i);
        x += padding + templateWidth;
    }
    return places;
}

int DynaListVerticalHeight(int padding, const std::vector<int>& heights, const std::vector<bool>& visible)
{
    // Hidden copies add neither height nor padding: padding 5 with heights 30, 20 hidden and 30
    // gives 5 + 35 + 35 = 75.
    int height = padding;
    for (std::size_t i = 0; i < heights.size(); ++i)
        if (visible[i])
            height += padding + heights[i];
    return std::max(1, height);
}

DynaList::DynaList(const std::string& name, const DynaListAttributes& attributes)
    : Flex(name), DynaListAttributes(attributes)
{
    // Only the vertical list uses the flex layout; in a grid ArrangeItems positions the copies
    // itself.
    if (display == kVertical)
    {
        SetDirection(juce::FlexBox::Direction::column);
        SetAlignContent(juce::FlexBox::AlignContent::stretch);
        SetAlignItems(juce::FlexBox::AlignItems::stretch);
        SetJustifyContent(juce::FlexBox::JustifyContent::spaceAround);
        SetFullWidth(true);
    }
}

DynaList::~DynaList()
{
    // The slot lambdas capture this, so incoming connections end here while the members still
    // exist.
    DisconnectAllIncoming();
}

DynaListAttributes DynaList::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    using namespace UIBuilderUtils;
    const Node* style = GetPredefinedStyle(node, shared);
    DynaListAttributes attributes;
    attributes.display = GetAttributeString("display", node, style, "vertical", shared) == "grid" ? kGrid : kVertical;
    attributes.padding =
        DeclarativeUI::GetBoundedAttribute<int32_t>("padding", node, style, 0, shared.numericConstants, 2147483647);
    attributes.templateName = GetMandatoryAttributeString(NodeName(node), "template-comp", node, style, shared);
    attributes.initialCount = DeclarativeUI::GetBoundedAttribute<uint64_t>("initial-nb-elem", node, style, 0,
                                                                           shared.numericConstants, kMaxCopies);
    // One "signals" child holds the connections; a later one is not read.
    if (auto* child = node->first_node("signals"))
        ProcessChildNodes(child, shared, "connect", [&](Node* connect) {
            const std::string context = NodeName(connect);
            attributes.connections.push_back({GetMandatoryAttributeString(context, "src", connect, nullptr, shared),
                                              GetMandatoryAttributeString(context, "signal", connect, nullptr, shared),
                                              GetMandatoryAttributeString(context, "dest", connect, nullptr, shared),
                                              GetMandatoryAttributeString(context, "slot", connect, nullptr, shared)});
        });
    return attributes;
}

DynaList* DynaList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    return new DynaList(name, ReadAttributes(node, shared));
}

bool DynaList::RegisterSlotImpl(const std::string& name)
{
    // Resize and EmplaceBack go through wrappers that catch exceptions, because adding a copy can
    // throw; DeleteBack only removes. Other names are left to Flex.
    if (name == "Resize")
    {
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int n) { SafeResize(n); });
        return true;
    }
    if (name == "EmplaceBack")
    {
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { SafeEmplaceBack(); });
        return true;
    }
    if (name == "DeleteBack")
    {
        RegisterSlot<void()>(name, DeclarativeUI::e_void_void, [this] { DeleteBack(); });
        return true;
    }
    return Flex::RegisterSlotImpl(name);
}

void DynaList::SafeResize(int count)
{
    const std::size_t before = mCopies.size();
    try
    {
        // Counts above kMaxCopies are cut to it without an error, while a negative one throws and
        // is logged below.
        if (count < 0)
            throw CException("DynaList " + getName().toStdString() + ": negative size " + std::to_string(count),
                             __FILE__, __LINE__);
        Resize(std::min(static_cast<uint64_t>(count), kMaxCopies));
    }
    catch (const std::exception& e)
    {
        // Copies that connected earlier in the call stay: growing from 2 to 5 with the copy at
        // index 3 failing to connect leaves 3.
        CLog::Log("gui", CLog::kError, "DynaList [ Resize ] ", e.what());
        // The copy that failed to connect is the last one added.
        if (mCopies.size() > before)
            DropCopy(mCopies.back());
    }
}

void DynaList::SafeEmplaceBack()
{
    const std::size_t before = mCopies.size();
    try
    {
        if (mCopies.size() >= kMaxCopies)
            throw CException("DynaList " + getName().toStdString() + ": too many copies", __FILE__, __LINE__);
        ConnectItemSignals();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "DynaList [ EmplaceBack ] ", e.what());
        if (mCopies.size() > before)
            DropCopy(mCopies.back());
    }
}

void DynaList::DropCopy(SmartComponent* copy)
{
    // The pointer leaves mCopies before the component is removed, so a layout during the removal
    // cannot reach it.
    mCopies.erase(std::remove(mCopies.begin(), mCopies.end(), copy), mCopies.end());
    RemoveRelativeChild(copy);
    ArrangeItems(mCopies.empty() ? 0 : mCopies.size() - 1);
}

void DynaList::UpdateAfterChildrenLoading()
{
    mTemplate = FindChild(templateName);
    if (!mTemplate)
        throw CException(getName().toStdString() + ": can't find template_comp '" + templateName +
                             "'. Must be a direct child of " + getName().toStdString() + ".",
                         "UpdateAfterChildrenLoading", __LINE__);
    // The template only serves as a model, so it is hidden; ConnectItemSignals shows its copies.
    // Resize must come after mTemplate is set, as both cloning and ArrangeItems need it.
    mTemplate->setVisible(false);
    Resize(static_cast<std::size_t>(initialCount));
}

void DynaList::UpdateLayout()
{
    ArrangeItems(0);
    ResizeDrawables();
    EmitSizeSignals();
}

void DynaList::onSmartComponentResized(SmartComponent* component)
{
    // ArrangeItems changes bounds itself, and this flag keeps such changes from starting another
    // arrangement. Otherwise only the resized copy and those after it can move.
    if (mArranging)
        return;
    const auto it = std::find(mCopies.begin(), mCopies.end(), component);
    if (it != mCopies.end())
        ArrangeItems(static_cast<std::size_t>(it - mCopies.begin()));
}

SmartComponent* DynaList::CreateCustomClone(SmartComponent*, const std::string&)
{
    return nullptr;
}

namespace
{
std::mutex& CloneKindsMutex()
{
    // A function-local static is built on first use, so RegisterCloneKind also works during static
    // initialisation.
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, DynaList::CloneKind>& CloneKinds()
{
    static std::map<std::string, DynaList::CloneKind> kinds;
    return kinds;
}

SmartComponent* CloneOfRegisteredKind(SmartComponent& component, const std::string& newName)
{
    std::map<std::string, DynaList::CloneKind> kinds;
    {
        const std::lock_guard<std::mutex> lock(CloneKindsMutex());
        // The map is copied under the lock and its functions run after release, so one that calls
        // RegisterCloneKind does not deadlock on this non-recursive mutex. They are tried in name
        // order and the first non-null clone wins.
        kinds = CloneKinds();
    }
    for (const auto& entry : kinds)
        if (SmartComponent* clone = entry.second(component, newName))
            return clone;
    return nullptr;
}
}  // namespace

void DynaList::RegisterCloneKind(const std::string& kind, CloneKind clone)
{
    const std::lock_guard<std::mutex> lock(CloneKindsMutex());
    CloneKinds()[kind] = std::move(clone);
}

void DynaList::Resize(std::size_t count, const std::vector<SDynaListAssignment>& assignments)
{
    const std::size_t current = mCopies.size();
    if (count < current)
    {
        // Copies leave from the back, which keeps the numbers used as name prefixes contiguous.
        while (mCopies.size() > count)
        {
            SmartComponent* last = mCopies.back();
            mCopies.pop_back();
            RemoveRelativeChild(last);
        }
        ArrangeItems(mCopies.empty() ? 0 : mCopies.size() - 1);
    }
    else
        for (std::size_t i = current; i < count; ++i)
            ConnectItemSignals(assignments);
}

void DynaList::DeleteBack()
{
    if (!mCopies.empty())
    {
        SmartComponent* last = mCopies.back();
        mCopies.pop_back();
        RemoveRelativeChild(last);
    }
    // The maximum keeps an empty list from wrapping below zero and passes 0, which sets the list's
    // height to the scaled padding alone.
    ArrangeItems(std::max<std::size_t>(1, mCopies.size()) - 1);
}

SmartComponent* DynaList::CloneComponent(SmartComponent* component, const std::string& prefix)
{
    const std::string newName = prefix + component->getName().toStdString();
    SmartComponent* clone = nullptr;
    // The built-in kinds are tested first, so a registered kind cannot take over a component that
    // is one of them, and a class derived from Button becomes a plain Button. Names gain the
    // prefix: "2" and "label" give "2label".
    if (auto* button = dynamic_cast<Button*>(component))
        clone = new Button(newName, button->IsToggleMode());
    else if (auto* bar = dynamic_cast<ProgressBar*>(component))
    {
        auto* copy = new ProgressBar(newName);
        copy->mFullHide = bar->mFullHide;
        copy->mConcatenate = bar->mConcatenate;
        clone = copy;
    }
    else if (dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(component))
        clone = new DeclarativeUI::SmartComponentMouseGroup(newName);
    else if (dynamic_cast<Flex*>(component))
        clone = new Flex(newName);
    else if (!(clone = CloneOfRegisteredKind(*component, newName)) && !(clone = CreateCustomClone(component, newName)))
        clone = new SmartComponent(newName);
    // From here a throw frees the clone; release hands it to the caller at the end.
    std::unique_ptr<SmartComponent> guard(clone);
    clone->setBounds(component->getBounds());
    DeclarativeUI::CopyAttributes(*clone, *component);
    clone->SetText(component->GetText());
    // The template's "graphics" drawables belong to every item; the template
    // gets its own back in their order.
    for (auto& drawable : component->TakeDrawables())
    {
        clone->AddDrawable(CopyDrawable(drawable.get()).release());
        component->AddDrawable(drawable.release());
    }
    for (const auto& record : component->GetRelativeChildren())
    {
        if (!record.child)
            continue;
        SmartComponent* child = CloneComponent(record.child.get(), prefix);
        child->setVisible(record.child->isVisible());
        clone->AddRelativeChild(child);
        // The child is already complete with its own children and attached to the clone, since the
        // recursion finished before this call.
        child->UpdateAfterChildrenLoading();
        child->UpdateRootViewFromParent();
    }
    if (auto* flex = dynamic_cast<Flex*>(clone))
        flex->InitAfterAllGUILoaded(nullptr);
    return guard.release();
}

void DynaList::ConnectItemSignals(const std::vector<SDynaListAssignment>& assignments)
{
    // The current count is the prefix, so the first copy's names start with 0 and the next one's
    // with 1.
    const std::string prefix = std::to_string(mCopies.size());
    SmartComponent* copy = CloneComponent(mTemplate, prefix);
    for (const auto& assignment : assignments)
    {
        // An empty name or the copy's own name means the copy itself. Names here must already
        // carry the prefix, unlike those in connections, and an unknown component or attribute is
        // skipped.
        SmartComponent* target = assignment.component.empty() || assignment.component == copy->getName().toStdString()
                                     ? copy
                                     : copy->FindChild(assignment.component, true);
        if (!target)
            continue;
        const auto& map = target->GetAttributesMap();
        if (!map.Contains(assignment.attribute))
            continue;
        const auto& entry = map.At(assignment.attribute);
        if (entry.parser && entry.setter)
            entry.setter(*target, entry.parser(assignment.value, target->getName().toStdString()));
    }
    copy->setVisible(true);
    addChildComponent(copy);
    // Stored before the connections are made, so that SafeResize and SafeEmplaceBack can tell from
    // the grown size that a failed copy has to go.
    mCopies.push_back(copy);
    AddRelativeChild(copy);
    copy->UpdateAfterChildrenLoading();
    copy->UpdateRootViewFromParent();

    const std::string listName = getName().toStdString();
    for (const auto& connection : connections)
    {
        const auto find = [&](const std::string& name) -> SmartComponent* {
            // Names in the connections are those of the template: in the third copy "button"
            // becomes "2button".
            const std::string full = prefix + name;
            return full == copy->getName().toStdString() ? copy : copy->FindChild(full, true);
        };
        SmartComponent* source = find(connection.src);
        if (!source)
            throw CException(listName + ": can't find signal src " + prefix + connection.src, __FILE__, __LINE__);
        SmartComponent* destination = find(connection.dest);
        if (!destination)
            throw CException(listName + ": can't find signal dest " + prefix + connection.dest, __FILE__, __LINE__);
        DeclarativeUI::SignalConnector(source, destination).Connect(connection.signal, connection.slot);
    }
    ArrangeItems(mCopies.size() - 1);
}

void DynaList::ArrangeItems(std::size_t from)
{
    // Before the template is known the builder is still adding children
    // inside the declared bounds.
    if (!mTemplate)
        return;
    const float scale = GetGlobalScale();
    // The clamp keeps the conversion to int in range; scale 1.5 with padding 5 gives 7.
    const int pad = static_cast<int>(std::trunc(std::clamp(static_cast<double>(scale) * padding, 0.0, 1.0e7)));
    if (mCopies.empty() && from == 0)
    {
        setBounds(getX(), getY(), getWidth(), pad);
        return;
    }
    if (mArranging || from >= mCopies.size())
        return;
    // While this is set, nested calls and onSmartComponentResized return early, so the bounds
    // changes made until it is cleared do not recurse.
    mArranging = true;
    std::vector<int> heights;
    std::vector<bool> visible;
    for (auto* copy : mCopies)
    {
        heights.push_back(copy->getHeight());
        visible.push_back(copy->isVisible());
    }
    if (display == kVertical)
    {
        setBounds(getX(), getY(), getWidth(), DynaListVerticalHeight(pad, heights, visible));
        mArranging = false;
        PerformLayout();
        return;
    }
    const int templateWidth = mTemplate ? mTemplate->getWidth() : 0;
    const auto places = DynaListGridPlaces(getWidth(), templateWidth, pad, heights, visible);
    // Places are computed for the whole list because each depends on those before it, but only
    // visible copies from the given index on are moved.
    for (std::size_t i = from; i < mCopies.size(); ++i)
        if (visible[i] && mCopies[i]->getPosition() != juce::Point<int>(places[i].x, places[i].y))
            mCopies[i]->setTopLeftPosition(places[i].x, places[i].y);
    const auto* last = mCopies.back();
    setBounds(getX(), getY(), getWidth(), std::max(1, pad + last->getY() + last->getHeight()));
    mArranging = false;
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
