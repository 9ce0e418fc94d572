/*
 * Draws cables between input and output sockets and turns drags and menu choices into parameter
 * values. The value index of an input's discrete parameter is the position of the output that
 * feeds it; cables and stack counts are worked out from those values, and edits go back through
 * Write. UpdateAfterChildrenLoading has to run after the sockets exist: it finds them by name and
 * makes the cables, and until then view updates return early. A drag passes through DragAt and
 * ends in DropOn, while a timer steps the cable physics through Tick.
 */
#include "UIEffects/Cables/CableManager.h"

#include "UIEffects/Cables/CableInput.h"
#include "UIEffects/Cables/CableOutput.h"
#include "UIEffects/Cables/StackableCableSockets.h"
#include "UIEffects/Model/CableConnections.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIEffects/ParameterList.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/IUndoSystem.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
constexpr const char* kManagerFile = "jucequarvinlib/src/widgets/CableManager";
constexpr const char* kPresetLoading = "PresetLoading";
// A free input's cable in hand when no output stands at its value.
constexpr uint32_t kLooseCableColour = 0xFFB0B4BCu;

// A missing attribute throws, but text without digits reads as 0 through LeadingInt. For nb-inputs
// and nb-outputs Create then refuses the 0; for none-index it is taken as position 0.
int RequiredInt(xml_tools::Node* node, const char* name)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node);
    if (attribute == nullptr)
        throw CException(std::string("Attribute (") + name + ") required not defined", kManagerFile, __LINE__);
    return LeadingInt(UIBuilderUtils::AttributeText(attribute));
}

// Decimal numbers read in single precision, locale-free; text that does
// not begin with a number refuses the manager.
void ReadNumber(xml_tools::Node* node, const std::string& managerName, const char* name, double& field)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node);
    // An absent attribute is no error: the field keeps the default it came with.
    if (attribute == nullptr)
        return;
    const std::string text = UIBuilderUtils::AttributeText(attribute);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    float value = 0.0f;
    const auto result = std::from_chars(first, last, value);
    // from_chars reads "inf" and "nan" without an error, hence the extra test. Text after the
    // number is ignored: "0.5abc" gives 0.5.
    if (result.ec != std::errc() || !std::isfinite(value))
        throw CException("[" + managerName + "] attribute " + name + " is not a number: " + text, kManagerFile,
                         __LINE__);
    field = static_cast<double>(value);
}

// Runs the body of a mouse, menu or timer callback and logs a standard exception instead of
// letting it travel into JUCE's message loop. The rest of the body is skipped, and what it changed
// before the throw stays changed.
void Guarded(const char* where, const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const std::exception& error)
    {
        CLog::Log("ui", CLog::kError, "[CableManager] ", where, ": ", error.what());
    }
}
}  // namespace

CableManager* CableManager::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SParameterAttribute record = ReadParameterList(node, name, shared, true);
    const int nbInputs = RequiredInt(node, "nb-inputs");
    const int nbOutputs = RequiredInt(node, "nb-outputs");
    const int noneIndex = RequiredInt(node, "none-index");
    Physics physics;
    ReadNumber(node, name, "gravity", physics.gravity);
    ReadNumber(node, name, "spring_damping", physics.springDamping);
    ReadNumber(node, name, "air_damping", physics.airDamping);
    ReadNumber(node, name, "spring_strength", physics.springStrength);
    ReadNumber(node, name, "delta_time", physics.timeStep);
    ReadNumber(node, name, "mass", physics.mass);
    if (const auto* finger = UIBuilderUtils::GetAttribute("finger_active", node))
        physics.fingerActive = xml_tools::ParseBool(UIBuilderUtils::AttributeText(finger), "cablemanager", "finger_active");
    ReadNumber(node, name, "finger_size", physics.fingerSize);
    ReadNumber(node, name, "finger_strength", physics.fingerStrength);
    ReadNumber(node, name, "cable_tension", physics.cableTension);
    // Bounded before the manager is built, because its cables work from the manager's copy of
    // these settings through a pointer.
    const Physics stable = StablePhysics(physics);
    if (!(stable == physics))
        CLog::Log("description", CLog::kWarning, "[", name, "] cable physics settings out of the stable range, bounded");
    physics = stable;
    // ReadSubMenus and the menus take the first input's parameter without asking whether there is
    // one, so zero inputs must not get past this point.
    if (nbInputs < 1 || nbOutputs < 1)
        throw CException("[" + name + "] nb-inputs and nb-outputs must be at least 1", kManagerFile, __LINE__);
    // The none index goes in twice: the second one seeds mDragIndex, which holds "no output" until
    // a drag stores a real position.
    auto manager = std::make_unique<CableManager>(name, shared.generator, record.paramIds, record.paramNames, nbInputs,
                                                  nbOutputs, noneIndex, noneIndex, physics);
    // Needs the finished manager, since the item count comes from the parameter of its first
    // input.
    manager->ReadSubMenus(node, shared);
    // Ownership passes to the caller; if ReadSubMenus throws, the unique_ptr still deletes the
    // manager.
    return manager.release();
}

// Splits the ids into the inputs and an optional preset flag. With 4 inputs, 4 ids are all inputs;
// 5 ids need the last one to be named PresetLoading, and it is set aside; any other count throws.
// The order of mInputIds fixes the index k that mInputs and mCables share.
CableManager::CableManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, const std::vector<std::string>& names, int nbInputs,
                           int nbOutputs, int noneIndex, int dragIndex, Physics physics)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      IViewControlled(generator, ids, this),
      mNbInputs(nbInputs),
      mNbOutputs(nbOutputs),
      mNoneIndex(noneIndex),
      mDragIndex(dragIndex),
      mPhysics(physics),
      mCurrentCable("Current Cable", &mPhysics, 0, 0, 0, 0)
{
    // Without the max, a negative count would turn into a huge unsigned number in the cast.
    const auto inputs = static_cast<std::size_t>(std::max(nbInputs, 0));
    if (ids.size() == inputs)
        mInputIds = ids;
    else if (ids.size() == inputs + 1)
    {
        if (names.empty() || names.back() != kPresetLoading)
            throw CException("Cable Manager - If you define an additional parameter, it must be at the end, be "
                             "PresetLoading param and have the title PresetLoading",
                             kManagerFile, __LINE__);
        mPresetLoadingId = ids.back();
        mHasPresetLoading = true;
        mInputIds.assign(ids.begin(), ids.end() - 1);
    }
    else
        throw CException("Cable Manager - The number of cable inputs does not match the number of parameters",
                         kManagerFile, __LINE__);
    for (const uint32_t id : mInputIds)
        CheckDiscreteParameter(id);
    // addChildComponent adds the cable without showing it; DragAt makes it visible once a drag has
    // placed it.
    addChildComponent(&mCurrentCable.Style(), -1);
    mCurrentCable.SetMouseHeld(true);
}

// Ends what could still call back into a manager being destroyed: the timer and the listener
// entries in the sockets it holds.
CableManager::~CableManager()
{
    stopTimer();
    *mAlive = false;
    // Slots may be null, because UpdateAfterChildrenLoading fills the tables with null first and
    // can throw before it has found every socket.
    for (auto* socket : mInputs)
        if (socket)
            socket->RemoveListener(this);
    for (auto* socket : mOutputs)
        if (socket)
            socket->RemoveListener(this);
}

// Reads the submenus in XML order, which is also the order they take in the menus. Input submenus
// appear in the menu of an output, and output submenus in the menu of an input.
void CableManager::ReadSubMenus(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    // The item count of the first input's parameter stands for all inputs.
    const int items = GetParamNbDiscreteValues(mInputIds.front());
    const auto read = [&](const char* element, std::vector<Cables::CableSubMenu>& into, bool inputs) {
        for (xml_tools::Node* child : XmlChildIterator(node, element))
        {
            const auto* title = UIBuilderUtils::GetAttribute("title", child, style);
            const auto* order = UIBuilderUtils::GetAttribute("display-order", child, style);
            // An entry without a title or a display order is skipped without a message.
            if (title == nullptr || order == nullptr)
                continue;
            const std::string titleText = UIBuilderUtils::AttributeText(title);
            const std::string orderText = UIBuilderUtils::AttributeText(order);
            const std::string name = getName().toStdString();
            into.push_back(inputs ? Cables::ReadInputSubMenu(titleText, orderText, items, mNbInputs, name)
                                  : Cables::ReadOutputSubMenu(titleText, orderText, items, mNbInputs, name));
        }
    };
    read("input-submenu", mInputMenus, true);
    read("output-submenu", mOutputMenus, false);
}

// Creates the four menu slots by name; other names go to the base class. The first argument is a
// flat item index for the item slots and a submenu index for the submenu slots, and a non-zero
// second argument enables.
bool CableManager::RegisterSlotImpl(const std::string& name)
{
    using Menus = std::vector<Cables::CableSubMenu> CableManager::*;
    const auto add = [&](Menus menus, bool items) {
        // Captures a pointer to member rather than a copy of the list, so the slot changes the
        // list from which the next menu is built.
        RegisterSlot<void(int, int)>(name, DeclarativeUI::e_void_int_int, [this, menus, items](int index, int on) {
            if (items)
                Cables::SetFlatItemEnabled(this->*menus, index, on != 0);
            else
                Cables::SetSubMenuEnabled(this->*menus, index, on != 0);
        });
        return true;
    };
    if (name == "SetInputMenuItemEnabled")
        return add(&CableManager::mInputMenus, true);
    if (name == "SetInputSubMenuEnabled")
        return add(&CableManager::mInputMenus, false);
    if (name == "SetOutputMenuItemEnabled")
        return add(&CableManager::mOutputMenus, true);
    if (name == "SetOutputSubMenuEnabled")
        return add(&CableManager::mOutputMenus, false);
    return SmartComponent::RegisterSlotImpl(name);
}

bool CableManager::RegisterSignalImpl(const std::string& name)
{
    if (name != "ComponentDraggedY")
        return SmartComponent::RegisterSignalImpl(name);
    // The manager owns the signal and registers a raw pointer to it. Until someone asks for the
    // signal it stays null, which the drag handler tests.
    mDraggedY = std::make_unique<boost::signals2::signal<void(int)>>();
    RegisterSignal<void(int)>(name, DeclarativeUI::e_void_int, mDraggedY.get());
    return true;
}

// Finds the sockets by name and puts them into tables indexed the way the parameters are: inputs
// by the place of their id, outputs by the place of their target in the item list. A socket that
// is missing or cannot be matched throws.
void CableManager::UpdateAfterChildrenLoading()
{
    startTimer(kTimerMs);
    const std::string name = getName().toStdString();
    mInputs.assign(static_cast<std::size_t>(mNbInputs), nullptr);
    mCables.clear();
    mCables.resize(static_cast<std::size_t>(mNbInputs));
    mOutputs.assign(static_cast<std::size_t>(mNbOutputs), nullptr);
    for (int i = 1; i <= mNbInputs; ++i)
    {
        // Numbers start at 1: a manager named "Patch" looks for "Patch In 1", "Patch In 2" and so
        // on.
        const std::string socketName = name + " In " + std::to_string(i);
        auto* socket = dynamic_cast<CableInput*>(FindChild(socketName, true));
        if (socket == nullptr)
            throw CException("Cable Manager - Cable input not found: " + socketName, kManagerFile, __LINE__);
        const auto found = std::find(mInputIds.begin(), mInputIds.end(), static_cast<uint32_t>(socket->parameterId));
        // parameterId is -1 when the socket has no parameter, and the cast above turns that into
        // 0xFFFFFFFF, so the sign is tested as well.
        if (socket->parameterId < 0 || found == mInputIds.end())
            throw CException("Cable Manager - Param id for cable input: " + socketName +
                                 " not found in the cable manager param list",
                             kManagerFile, __LINE__);
        // The slot follows the parameter and not the number in the name: if "In 1" is bound to the
        // third id, it lands at k = 2.
        const auto k = static_cast<std::size_t>(found - mInputIds.begin());
        mInputs[k] = socket;
        socket->AddListener(this);
        const juce::Point<int> corner = socket->getPosition();
        // Two sockets bound to one parameter share a slot; the earlier cable leaves the component
        // tree before the assignment below destroys it.
        if (mCables[k])
            removeChildComponent(&mCables[k]->Style());
        // Both ends start at the socket's corner, so the cable has no length until UpdateCable
        // places it.
        mCables[k] = std::make_unique<CableSimulation>("Cable Input " + std::to_string(i), &mPhysics, corner.x,
                                                       corner.y, corner.x, corner.y);
        addChildComponent(&mCables[k]->Style(), -1);
    }
    // The cable in hand was added in the constructor, before the others, and would otherwise be
    // drawn beneath them.
    mCurrentCable.Style().toFront(false);
    const std::vector<std::string>& items = GetParameterController(mInputIds.front())->GetItemList();
    for (int j = 1; j <= mNbOutputs; ++j)
    {
        const std::string socketName = name + " Out " + std::to_string(j);
        auto* socket = dynamic_cast<CableOutput*>(FindChild(socketName, true));
        if (socket == nullptr)
            throw CException("Cable Manager - Cable output not found: " + socketName, kManagerFile, __LINE__);
        const auto found = std::find(items.begin(), items.end(), socket->target);
        if (found == items.end())
            throw CException("Cable Manager - Target : " + socket->target + ", for cable ouput: " + socketName +
                                 " not found in the cable manager out target list",
                             kManagerFile, __LINE__);
        // The place of the target text in the item list is the value that plugs an input into this
        // socket: a target standing third gives p = 2.
        const auto p = static_cast<std::size_t>(found - items.begin());
        // Positions past the table have no socket to draw to: leave them out.
        if (p < mOutputs.size())
            mOutputs[p] = socket;
        else
            CLog::Log("init", CLog::kError, "Cable Manager - Target ", socket->target, " of ", socketName,
                      " stands past the ", mNbOutputs, " outputs; it is left out");
        socket->AddListener(this);
    }
    // Set after the last lookup that can throw, so UpdateLayout and UpdateViewFromModel do nothing
    // on half-filled tables; it must be set before the UpdateLayout call below.
    mResolved = true;
    Outline(false, false);
    UpdateLayout();
}

void CableManager::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // A layout pass can come before the sockets are resolved; there is nothing to place then.
    if (!mResolved || mInputs.empty() || mInputs.front() == nullptr)
        return;
    // The width of the first input socket sets the thickness of all cables, the one in hand
    // included.
    const int thickness = mInputs.front()->getWidth();
    for (auto& cable : mCables)
        if (cable)
            cable->Style().SetThickness(thickness);
    mCurrentCable.Style().SetThickness(thickness);
    for (std::size_t k = 0; k < mCables.size(); ++k)
        UpdateCable(k);
    CountStacks();
}

// Redraws the inputs bound to the changed parameter, or every input for kNoParam. Stacks are
// counted again only if an input was concerned, so a change of the preset flag costs nothing here.
void CableManager::UpdateViewFromModel(uint32_t paramId)
{
    if (!mResolved || mCables.empty())
        return;
    bool ours = false;
    for (std::size_t k = 0; k < mInputIds.size(); ++k)
        if (paramId == kNoParam || mInputIds[k] == paramId)
        {
            UpdateCable(k);
            ours = true;
        }
    if (ours)
        CountStacks();
}

// Calls f for the sockets that can stack cables, inputs first. A null slot falls out by itself,
// because dynamic_cast of a null pointer gives null.
template <typename F>
void CableManager::ForEachStack(F&& f)
{
    for (auto* socket : mInputs)
        if (auto* stack = dynamic_cast<IStackableCableIO*>(socket))
            f(static_cast<SmartComponent*>(socket), *stack);
    for (auto* socket : mOutputs)
        if (auto* stack = dynamic_cast<IStackableCableIO*>(socket))
            f(static_cast<SmartComponent*>(socket), *stack);
}

// The parameters alone say what is plugged, so the stacking sockets are
// counted again from them: an input holds its one cable, an output one per
// input plugged into it (a preset may plug more than it takes).
void CableManager::CountStacks()
{
    // Counting starts from zero, so running it again for the same values gives the same numbers.
    ForEachStack([](SmartComponent*, IStackableCableIO& stack) {
        while (stack.GetNbConnections() > 0)
            stack.Disconnect();
    });
    for (std::size_t k = 0; k < mInputs.size() && k < mInputIds.size(); ++k)
    {
        // If inputs 0 and 2 both stand at value 1, output 1 is connected twice and each of the two
        // inputs once.
        const int p = ValueIndexOf(k);
        if (!Cables::IsPlugged(p, mNoneIndex))
            continue;
        if (auto* stack = dynamic_cast<IStackableCableIO*>(mInputs[k]))
            stack->Connect();
        if (Cables::IsOutputPosition(p, mNbOutputs))
            if (auto* stack = dynamic_cast<IStackableCableIO*>(mOutputs[static_cast<std::size_t>(p)]))
                stack->Connect();
    }
    // The rings depend on CanConnect, so they can be settled only after the new count.
    Ring();
}

// Whether input k may be plugged into the output at position: always for a
// plain output or the one it is already in, else while the stack has room.
bool CableManager::OutputTakes(int position, std::size_t k)
{
    // A position without an output has no stack that could be full. The second test lets an input
    // be written again to the output it is already in, even when that output has no room left.
    if (!Cables::IsOutputPosition(position, mNbOutputs) || (k < mInputIds.size() && ValueIndexOf(k) == position))
        return true;
    const auto* stack = dynamic_cast<const IStackableCableIO*>(mOutputs[static_cast<std::size_t>(position)]);
    if (stack == nullptr || stack->CanConnect())
        return true;
    CLog::Log("ui", CLog::kInfo, "[CableManager] ", getName().toStdString(), ": output ", position,
              " is full; input ", k + 1, " stays as it is");
    return false;
}

// During a drag the stacking socket under the pointer lights up when it shows.
void CableManager::HighlightUnder(juce::Component* under)
{
    // A null component matches no socket, so moving the pointer off everything puts the light out.
    ForEachStack([under](SmartComponent* socket, IStackableCableIO& stack) {
        const bool lit = stack.shown && socket == under;
        // Runs on each drag movement, so a socket is repainted only when its state changes.
        if (lit != stack.highlighted)
        {
            stack.highlighted = lit;
            socket->repaint();
        }
    });
}

int CableManager::Items(std::size_t k)
{
    auto* controller = GetParameterController(mInputIds[k]);
    return controller ? controller->GetNbDiscreteValues() : 0;
}

// The output position that input k stands at, worked out from the parameter's value and its number
// of steps; 0 if the parameter has no controller.
int CableManager::ValueIndexOf(std::size_t k)
{
    auto* controller = GetParameterController(mInputIds[k]);
    return controller ? Cables::ValueIndex(controller->GetValue(), controller->GetNbDiscreteValues()) : 0;
}

// Menus, drops and hidden sockets all change a connection through here. An index past the inputs
// is ignored, so callers may pass on a menu number unchecked.
void CableManager::Write(std::size_t k, int index)
{
    if (k >= mInputIds.size())
        return;
    SetValue(mInputIds[k], true, Cables::IndexToValue(index, Items(k)));
}

// Sockets are searched for through nested children, so their own position may be relative to
// another parent; getLocalPoint converts it to the manager's coordinates.
juce::Point<int> CableManager::Centre(const juce::Component& socket) const
{
    return getLocalPoint(&socket, juce::Point<int>(0, 0)) + juce::Point<int>(socket.getWidth() / 2, socket.getHeight() / 2);
}

juce::Colour CableManager::OutputColour(int position) const
{
    const CableOutput* output =
        Cables::IsOutputPosition(position, mNbOutputs) ? mOutputs[static_cast<std::size_t>(position)] : nullptr;
    return juce::Colour(output ? output->cableColour : kLooseCableColour);
}

// Brings one cable in line with its parameter: it is hidden, or placed from the input's centre to
// the output's and shown.
void CableManager::UpdateCable(std::size_t k)
{
    CableSimulation* cable = Cable(k);
    if (cable == nullptr)
        return;
    const int p = ValueIndexOf(k);
    const CableInput* input = mInputs[k];
    const CableOutput* output =
        Cables::IsOutputPosition(p, mNbOutputs) ? mOutputs[static_cast<std::size_t>(p)] : nullptr;
    // A value from a preset or the host may name a position without a socket: no cable then.
    if (Cables::IsPlugged(p, mNoneIndex) && output == nullptr)
        CLog::Log("ui", CLog::kWarning, "[CableManager] ", getName().toStdString(), ": input ", k + 1,
                  " plugged into position ", p, ", which has no output socket");
    // A cable needs both ends: a plugged value, an output socket at that position, and both
    // sockets visible.
    if (!Cables::IsPlugged(p, mNoneIndex) || input == nullptr || !input->isVisible() || output == nullptr ||
        !output->isVisible())
    {
        cable->Style().setVisible(false);
        return;
    }
    const juce::Point<int> from = Centre(*input), to = Centre(*output);
    cable->SetColour(juce::Colour(output->cableColour));
    // The ends are placed before the cable is shown, so that it does not appear at its former
    // place first.
    cable->Reset(from.x, from.y, to.x, to.y);
    cable->UpdateIfMoved();
    cable->Style().setVisible(true);
}

// Gives -1 for a socket that is not an input of this manager. Null is tested separately, because
// std::find would match it with an empty slot.
int CableManager::InputPosition(const SmartComponent* socket) const
{
    const auto found = std::find(mInputs.begin(), mInputs.end(), socket);
    return socket != nullptr && found != mInputs.end() ? static_cast<int>(found - mInputs.begin()) : -1;
}

int CableManager::OutputPosition(const SmartComponent* socket) const
{
    const auto found = std::find(mOutputs.begin(), mOutputs.end(), socket);
    return socket != nullptr && found != mOutputs.end() ? static_cast<int>(found - mOutputs.begin()) : -1;
}

// Marks the sockets on which the cable in hand may be dropped, or clears the marks with false for
// both. Ring runs last, as it reads the mBorder flags set here.
void CableManager::Outline(bool inputs, bool outputs)
{
    for (auto* socket : mInputs)
        if (socket)
        {
            socket->mBorder = inputs;
            socket->repaint();
        }
    for (auto* socket : mOutputs)
        if (socket)
        {
            socket->mBorder = outputs;
            socket->repaint();
        }
    Ring();
}

// A stacking socket shows its ring where the cable in hand may go: an
// outlined socket with room left (counted again after every write, so an
// input freed by pulling its cable rings at once).
void CableManager::Ring()
{
    ForEachStack([](SmartComponent* socket, IStackableCableIO& stack) {
        const bool shown = socket->mBorder && stack.CanConnect();
        // The second half catches a socket that is still highlighted although its ring is already
        // gone.
        if (shown != stack.shown || (!shown && stack.highlighted))
        {
            stack.shown = shown;
            stack.highlighted = stack.highlighted && shown;
            socket->repaint();
        }
    });
}

// ---- menus ----

juce::PopupMenu CableManager::BuildOutputMenu(int position)
{
    // The menu of an output lists inputs. An entry's number is kFirstEntryItem plus the input
    // index, which ApplyOutputChoice subtracts again.
    juce::PopupMenu menu;
    const std::vector<std::string>& items = GetParameterController(mInputIds.front())->GetItemList();
    if (position >= 0 && static_cast<std::size_t>(position) < items.size())
        menu.addSectionHeader(juce::String::fromUTF8(items[static_cast<std::size_t>(position)].c_str()));
    for (const auto& sub : mInputMenus)
    {
        juce::PopupMenu entries;
        // The index comes from the XML display order, so one without a parameter is left out of
        // the menu.
        for (const auto& [k, enabled] : sub.items)
            if (k >= 0 && static_cast<std::size_t>(k) < mInputIds.size())
                entries.addItem(Cables::kFirstEntryItem + k,
                                juce::String::fromUTF8(GetParameterController(mInputIds[static_cast<std::size_t>(k)])
                                                           ->GetDisplayName()
                                                           .c_str()),
                                enabled, false);
        menu.addSubMenu(juce::String::fromUTF8(sub.title.c_str()), entries, sub.enabled, nullptr, false);
    }
    // The search stops at the first input plugged in here, since one is enough to offer the
    // removal.
    bool plugged = false;
    for (std::size_t k = 0; k < mInputIds.size() && !plugged; ++k)
        plugged = ValueIndexOf(k) == position;
    if (plugged)
    {
        menu.addSeparator();
        menu.addItem(Cables::kRemoveItem, "Remove Connections");
    }
    return menu;
}

void CableManager::ApplyOutputChoice(int position, int choice)
{
    if (choice == Cables::kRemoveItem)
    {
        // Unplugs every input that stands at this output and leaves the others alone.
        for (std::size_t k = 0; k < mInputIds.size(); ++k)
            if (ValueIndexOf(k) == position)
                Write(k, mNoneIndex);
    }
    else if (choice >= Cables::kFirstEntryItem &&
             OutputTakes(position, static_cast<std::size_t>(choice - Cables::kFirstEntryItem)))
        Write(static_cast<std::size_t>(choice - Cables::kFirstEntryItem), position);
}

// Lists outputs for one input. Numbers are kFirstEntryItem plus the output position, and an index
// outside the inputs gives an empty menu.
juce::PopupMenu CableManager::BuildInputMenu(int input)
{
    juce::PopupMenu menu;
    if (input < 0 || static_cast<std::size_t>(input) >= mInputIds.size())
        return menu;
    const auto k = static_cast<std::size_t>(input);
    auto* controller = GetParameterController(mInputIds[k]);
    menu.addSectionHeader(juce::String::fromUTF8(controller->GetDisplayName().c_str()));
    const int current = ValueIndexOf(k);
    const std::vector<std::string>& items = controller->GetItemList();
    for (const auto& sub : mOutputMenus)
    {
        juce::PopupMenu entries;
        bool ticked = false;
        // A position past the item list keeps its entry with an empty text, where the output menu
        // drops such an entry.
        for (const auto& [p, enabled] : sub.items)
        {
            const std::string text =
                p >= 0 && static_cast<std::size_t>(p) < items.size() ? items[static_cast<std::size_t>(p)] : std::string();
            entries.addItem(Cables::kFirstEntryItem + p, juce::String::fromUTF8(text.c_str()), enabled, p == current);
            // The submenu gets a tick too, so the current output can be found without opening each
            // one.
            ticked = ticked || p == current;
        }
        menu.addSubMenu(juce::String::fromUTF8(sub.title.c_str()), entries, sub.enabled, nullptr, ticked);
    }
    menu.addSeparator();
    const CableInput* socket = mInputs.size() > k ? mInputs[k] : nullptr;
    // The socket's own none index goes before the manager's, and ApplyInputChoice writes the same
    // one.
    const int ownNone = socket ? socket->noneIndex : mNoneIndex;
    if (current != ownNone)
        menu.addItem(Cables::kRemoveItem, "Remove Connection");
    // Offered only while the input stands at the manager's none value and the socket names a
    // bypass index.
    if (socket && socket->bypassIndex != -1 && current == mNoneIndex)
        menu.addItem(Cables::kBypassItem, "Bypass Default Connection");
    return menu;
}

void CableManager::ApplyInputChoice(int input, int choice)
{
    if (input < 0 || static_cast<std::size_t>(input) >= mInputIds.size())
        return;
    const auto k = static_cast<std::size_t>(input);
    const CableInput* socket = mInputs.size() > k ? mInputs[k] : nullptr;
    // Bypass and removal are written without asking OutputTakes; only the choice of an output can
    // be turned down for lack of room.
    if (choice == Cables::kBypassItem && socket)
        Write(k, socket->bypassIndex);
    else if (choice == Cables::kRemoveItem)
        Write(k, socket ? socket->noneIndex : mNoneIndex);
    else if (choice >= Cables::kFirstEntryItem && OutputTakes(choice - Cables::kFirstEntryItem, k))
        Write(k, choice - Cables::kFirstEntryItem);
}

void CableManager::ShowMenu(juce::PopupMenu menu, SmartComponent* socket, std::function<void(int)> apply)
{
    // Asynchronous: the choice is written later, if the manager still exists.
    std::weak_ptr<bool> alive = mAlive;
    // The apply callbacks hold a plain pointer to the manager, so the alive test has to come
    // before the call. They also hold a socket's index instead of the socket itself.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(socket),
                       [alive, apply = std::move(apply)](int result) {
                           if (!alive.expired())
                               Guarded("menu", [&] { apply(result); });
                       });
}

void CableManager::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // Only the popup button opens a menu; plain presses are left to the drag handlers.
    if (!event.mods.isPopupMenu())
        return;
    Guarded("click", [&] {
        if (const int o = OutputPosition(component); o >= 0)
            ShowMenu(BuildOutputMenu(o), component, [this, o](int choice) { ApplyOutputChoice(o, choice); });
        else if (const int k = InputPosition(component); k >= 0)
            ShowMenu(BuildInputMenu(k), component, [this, k](int choice) { ApplyInputChoice(k, choice); });
    });
}

// ---- drag ----

void CableManager::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() || component == nullptr)
        return;
    Guarded("drag", [&] {
        // The event position is relative to the socket, while DragAt and the signal work in the
        // manager's coordinates.
        const juce::Point<int> pointer = getLocalPoint(component, event.getPosition());
        if (mDraggedY)
            (*mDraggedY)(pointer.y);
        DragAt(component, pointer);
    });
}

// The first call of a drag picks the mode; later calls only move the free end. Mode 1 starts at a
// free input and looks for an output. Mode 2 pulls the plug out of an input, keeps the end at the
// output and looks for another input. Mode 3 starts at an output and looks for an input. Mode 0
// means no drag.
void CableManager::DragAt(SmartComponent* socket, juce::Point<int> pointer)
{
    if (mDragMode != 0)
    {
        mCurrentCable.MoveEnd(pointer.x, pointer.y);
        mCurrentCable.UpdateIfMoved();
        HighlightUnder(getComponentAt(pointer));
        return;
    }
    const int k = InputPosition(socket);
    const int q = OutputPosition(socket);
    if (q >= 0)
    {
        // Nothing is written when a drag starts at an output; the parameter changes in DropOn.
        mDragMode = 3;
        Outline(true, false);
        mCurrentCable.SetColour(OutputColour(q));
        const juce::Point<int> from = Centre(*socket);
        mCurrentCable.Reset(from.x, from.y, pointer.x, pointer.y);
        mCurrentCable.UpdateIfMoved();
    }
    else if (k >= 0)
    {
        // Has to be read before the Write below resets the input, because mode 2 needs the old
        // position at the drop. Pulling the plug of input 2 at value 5 stores 5 and frees input 2;
        // dropping it on input 0 then writes 5 there.
        const int c = ValueIndexOf(static_cast<std::size_t>(k));
        mDragIndex = c;
        mCurrentCable.SetColour(OutputColour(c));
        const CableOutput* output =
            Cables::IsOutputPosition(c, mNbOutputs) ? mOutputs[static_cast<std::size_t>(c)] : nullptr;
        // A value that names a position without a socket has no far end to hang the cable from, so
        // the input is treated as free.
        if (Cables::IsPlugged(c, mNoneIndex) && output != nullptr)
        {
            mDragMode = 2;
            const juce::Point<int> from = Centre(*output);
            mCurrentCable.Reset(from.x, from.y, pointer.x, pointer.y);
            Outline(true, false);
        }
        else
        {
            mDragMode = 1;
            const juce::Point<int> from = Centre(*socket);
            mCurrentCable.Reset(from.x, from.y, pointer.x, pointer.y);
            Outline(false, true);
        }
        // The group joins the unplugging here and the plugging in DropOn into one undo step. If
        // someone else is already grouping, mUndoOpen stays false and DropOn leaves that group
        // open.
        if (!mUndoOpen)
            if (IUndoSystem* undo = GetUndoSystem(); undo && !undo->IsGrouping())
            {
                undo->BeginTransaction("", true);
                mUndoOpen = true;
            }
        mCurrentCable.UpdateIfMoved();
        // Comes after BeginTransaction so that the unplugging falls inside the group. Dropping the
        // cable on nothing therefore leaves the input unplugged.
        Write(static_cast<std::size_t>(k), mNoneIndex);
    }
    else
        return;
    mCurrentCable.Style().setVisible(true);
}

void CableManager::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent& event)
{
    startTimer(kTimerMs);
    Guarded("drop", [&] {
        juce::Component* under = nullptr;
        // Looked up only during a drag; after a plain click null goes on, and DropOn just tidies
        // up.
        if (mDragMode != 0 && component != nullptr)
            under = getComponentAt(getLocalPoint(component, event.getPosition()));
        DropOn(component, under);
    });
}

// Ends the drag that DragAt began: writes a connection if the socket under the pointer suits the
// mode, then closes the undo group and resets the drag state, also when nothing was hit.
void CableManager::DropOn(SmartComponent* socket, juce::Component* under)
{
    if (mDragMode != 0 && under != nullptr)
    {
        // A component that is no SmartComponent becomes null here, and both position lookups
        // answer null with -1.
        auto* target = dynamic_cast<SmartComponent*>(under);
        const int kStart = InputPosition(socket);
        const int kUnder = InputPosition(target);
        if (mDragMode == 1)
        {
            if (const int p = OutputPosition(target);
                kStart >= 0 && p >= 0 && OutputTakes(p, static_cast<std::size_t>(kStart)))
                Write(static_cast<std::size_t>(kStart), p);
        }
        else if (mDragMode == 2)
        {
            // No room is asked for, because the pulled cable gave up its place in that output when
            // the drag began. An input that was already plugged has its value replaced.
            if (kUnder >= 0)
                Write(static_cast<std::size_t>(kUnder), mDragIndex);
        }
        else if (mDragMode == 3)
        {
            if (const int p = OutputPosition(socket);
                kUnder >= 0 && p >= 0 && OutputTakes(p, static_cast<std::size_t>(kUnder)))
                Write(static_cast<std::size_t>(kUnder), p);
        }
    }
    // Closes only the group that DragAt opened, and does so after the write above so that it still
    // belongs to it.
    if (mUndoOpen)
    {
        if (IUndoSystem* undo = GetUndoSystem())
            undo->EndTransaction(false);
        mUndoOpen = false;
    }
    Outline(false, false);
    mCurrentCable.Style().setVisible(false);
    mDragMode = 0;
}

// ---- animation and sockets coming and going ----

void CableManager::timerCallback()
{
    // Hidden cables have nothing to animate: the timer waits for the manager
    // to show again instead of asking the X server for the pointer.
    if (!isShowing())
    {
        // OnShowingChanged starts the timer again, and so does releasing the mouse on a socket.
        stopTimer();
        return;
    }
    Guarded("timer", [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        const bool down = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
        // Going through uint32_t keeps the low 32 bits of the clock, so the value turns negative
        // past 2147483647 ms, about 24.8 days on the steady clock. The null source makes
        // getLocalPoint convert from screen coordinates.
        Tick(static_cast<int32_t>(static_cast<uint32_t>(ms)), down,
             getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt()));
    });
}

// Advances the animation by one step. Time, button and pointer come in as arguments, so nothing
// here reads the clock or the mouse.
void CableManager::Tick(int32_t nowMs, bool mouseDown, juce::Point<int> pointer)
{
    // The finger follows the pointer while no button is down and stays where it was once one is
    // pressed. With fingerActive off it also follows during a drag. The cables share mPhysics, so
    // it is moved before they are stepped.
    if (!mouseDown || (!mPhysics.fingerActive && mDragMode != 0))
    {
        mPhysics.fingerX = pointer.x;
        mPhysics.fingerY = pointer.y;
    }
    mCurrentCable.SetMouseHeld(mouseDown);
    mCurrentCable.Step(nowMs);
    mCurrentCable.UpdateIfMoved();
    // Cables that are not showing are left out and do not move until they show again.
    for (auto& cable : mCables)
        if (cable && cable->Style().isShowing())
        {
            cable->Step(nowMs);
            cable->UpdateIfMoved();
        }
}

void CableManager::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    if (showing)
        startTimer(kTimerMs);
    else
        stopTimer();
}

// Unplugs what was connected to a socket that has just been hidden, so that no input keeps a value
// whose socket is out of sight.
void CableManager::onSmartComponentShowingChanged(SmartComponent* component, bool showing)
{
    // When the manager itself is hidden its sockets disappear with it, and the connections must
    // survive that; only a socket hidden on its own counts.
    if (!isVisible() || !isShowing() || component == nullptr || showing)
        return;
    // While a preset loads, sockets may hide as values arrive, and writing the none index then
    // would overwrite connections the preset has just set.
    if (mHasPresetLoading)
        if (auto* loading = GetParameterController(mPresetLoadingId); loading && loading->GetValue() > 0.5f)
            return;
    Guarded("showing", [&] {
        if (const int k = InputPosition(component); k >= 0)
        {
            Write(static_cast<std::size_t>(k), mNoneIndex);
            return;
        }
        auto* output = dynamic_cast<CableOutput*>(component);
        if (output == nullptr || mInputIds.empty())
            return;
        const std::vector<std::string>& items = GetParameterController(mInputIds.front())->GetItemList();
        // Looked up by target text instead of in mOutputs, so an output that was left out of the
        // table is found too. A target standing fourth gives p = 3, and the inputs at value 3 are
        // unplugged.
        const auto found = std::find(items.begin(), items.end(), output->target);
        if (found == items.end())
            return;
        const int p = static_cast<int>(found - items.begin());
        for (std::size_t k = 0; k < mInputIds.size(); ++k)
            if (ValueIndexOf(k) == p)
                Write(k, mNoneIndex);
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
