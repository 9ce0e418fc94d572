/*
 * Edits a tutorial kept as an XML file. LoadTutoFile turns the screens into steps that keep
 * pointers to their nodes in mDocument; edits change the steps, and some change the nodes at once,
 * until SaveTutoFile rebuilds the signal, body and zone children and writes the file. mCurrent
 * marks the step being edited, whose drawn zones live in the zone widget until StoreZones copies
 * them back, so that call must come before mCurrent changes. UpdateStepComponents finds the
 * components the current step names, RefreshHighlights lights them by edit mode, and Notify tells
 * the observers.
 */
#include "Tutorials/TutoEditorController.h"

#include "Tutorials/TutorialAction.h"
#include "CLog.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetInstruments.h"
#include "Resources.h"
#include "actions/ActionXml.h"
#include "Widgets/Button.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

namespace
{

// Style names as the file spells them, with the numbers paragraphs hold. The numbers are unique,
// which lets NameOf search the table backwards.
const std::unordered_map<std::string, int>& Styles()
{
    static const std::unordered_map<std::string, int> table{
        {"title", 0}, {"header", 1}, {"body", 2},  {"header2", 3}, {"body2", 4},
        {"header3", 5}, {"body3", 6}, {"tips", 7}, {"image", 8},   {"maintitle", 9}};
    return table;
}

const std::unordered_map<std::string, int>& Slots()
{
    static const std::unordered_map<std::string, int> table{{"SwitchOn", 1}, {"SwitchOff", 2}};
    return table;
}

// Searches by value, which is fine for tables this small. The reference points into a static table
// and so stays valid for the whole run; SaveTutoFile relies on that when it puts the name in the
// document without a copy. An unknown number throws.
const std::string& NameOf(const std::unordered_map<std::string, int>& table, int number)
{
    for (const auto& [name, value] : table)
        if (value == number)
            return name;
    throw std::out_of_range("unordered_map::at: key not found");
}

// Converting a float outside the int range is undefined, so both ends are cut off first.
int ClampToInt(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends up here too
    // and becomes the minimum.
    if (!(value >= static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // The largest int, 2147483647, has no exact float; the nearest is 2147483648, which is already
    // too large to convert.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

bool Exists(const std::string& path)
{
    // The error code overload keeps a path that cannot be examined from throwing; it then counts
    // as missing.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// Uses the stored length, because rapidxml values need not end in a null. A missing attribute and
// an empty one both give empty text, so callers that must tell them apart check first_attribute
// themselves.
std::string Value(xml_tools::Node* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The leading decimal integer of a text, 0 when there is none (as the player reads zones).
int LeadingInt(const std::string& text)
{
    // strtol stops at the first character that is not a digit, so "12px" gives 12, and the clamp
    // matters where long is wider than int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A child the player skips is not edited: it stays in the file exactly as it
// was. "hide" is read as the player reads it (constants and expressions
// included): a body or signal is skipped above 0, a zone at any value but 0.
// A value that cannot be read leaves the child alone too.
bool IsHidden(const xml_tools::Node* child, const SShared* shared)
{
    if (child->first_attribute("hide") == nullptr)
        return false;
    try
    {
        const int hide = WrapperLib::ActionXml::GetIntAttributeWithMax<int>(
            "hide", child, nullptr, 0, shared ? *shared : WrapperLib::ActionXml::EmptyContext(),
            std::numeric_limits<int>::max());
        return std::string(child->name(), child->name_size()) == "zone" ? hide != 0 : hide > 0;
    }
    catch (const std::exception&)
    {
        // Counting it as hidden keeps it out of the step and out of the replacement on save.
        return true;
    }
}

// Puts the fresh children in the places of the edited ones, in order: the
// skipped children keep their places; extra ones follow the last edited one.
void ReplaceChildren(xml_tools::Node* node, const char* name, const std::vector<xml_tools::Node*>& fresh,
                     const SShared* shared)
{
    // The edited nodes are collected before anything is inserted, so the fresh ones are not
    // mistaken for old ones. With children A, H (hidden) and B, and fresh X, Y and Z, the result
    // is X, H, Y, Z. With X alone it is X, H, because B is removed without a successor.
    std::vector<xml_tools::Node*> edited;
    for (auto* child = node->first_node(name); child != nullptr; child = child->next_sibling(name))
        if (!IsHidden(child, shared))
            edited.push_back(child);
    // This sibling is not removed below, as it follows the last edited child, so it is a steady
    // mark for the extra nodes. Null makes insert_node append at the end.
    xml_tools::Node* after = edited.empty() ? nullptr : edited.back()->next_sibling();
    for (std::size_t i = 0; i < fresh.size(); ++i)
        node->insert_node(i < edited.size() ? edited[i] : after, fresh[i]);
    for (auto* old : edited)
        node->remove_node(old);
}

// A "set" right before a screen belongs to that screen's step: they move,
// get inserted before and are deleted together.
xml_tools::Node* StepStart(xml_tools::Node* screen)
{
    // The check for an element matters because the previous sibling may be another kind of node,
    // such as a comment.
    auto* previous = screen->previous_sibling();
    if (previous && previous->type() == rapidxml::node_element &&
        std::string(previous->name(), previous->name_size()) == "set")
        return previous;
    return screen;
}

// The "set" node must be found before the screen is unlinked, since it is found through the
// screen's sibling link.
void RemoveStepNodes(xml_tools::Node* root, xml_tools::Node* screen)
{
    if (auto* start = StepStart(screen); start != screen)
        root->remove_node(start);
    root->remove_node(screen);
}

// Moves a step's nodes before another node (null: to the end).
void MoveStepNodes(xml_tools::Node* root, xml_tools::Node* screen, xml_tools::Node* before)
{
    // The start is remembered first: once the nodes are unlinked, StepStart could no longer find
    // the "set". The removed nodes stay alive in the document's memory pool, so they can be
    // inserted again. The node given as before must not belong to the step being moved.
    auto* start = StepStart(screen);
    RemoveStepNodes(root, screen);
    if (start != screen)
        root->insert_node(before, start);
    root->insert_node(before, screen);
}

} // namespace

int StyleNumber(const std::string& name)
{
    const auto found = Styles().find(name);
    if (found == Styles().end())
        throw std::out_of_range("unknown paragraph style \"" + name + "\"");
    return found->second;
}
const std::string& StyleName(int number) { return NameOf(Styles(), number); }
int SlotNumber(const std::string& name)
{
    const auto found = Slots().find(name);
    if (found == Slots().end())
        throw std::out_of_range("unknown signal slot \"" + name + "\"");
    return found->second;
}
const std::string& SlotName(int number) { return NameOf(Slots(), number); }

// Keeps empty parts: "a;;b" gives "a", "" and "b", and empty text gives one empty name. JoinNames
// leaves empty names out, so going through both turns "a;;b" into "a;b".
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start))
    {
        names.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    names.push_back(text.substr(start));
    return names;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        if (!name.empty())
            text += (text.empty() ? "" : ";") + name;
    return text;
}

// Rounds outwards, the near edges down and the far edges up, so the scaled zone covers the whole
// original area. With x 3, w 5 and scale 1.5, the left edge is 4.5 and becomes 4, the right edge
// is 12, and the width is 8.
juce::Rectangle<int> ScaleZone(int x, int y, int w, int h, float scale)
{
    const float fx = static_cast<float>(x) * scale;
    const float fy = static_cast<float>(y) * scale;
    const int left = ClampToInt(std::floor(fx));
    const int top = ClampToInt(std::floor(fy));
    const int right = ClampToInt(std::ceil(fx + static_cast<float>(w) * scale));
    const int bottom = ClampToInt(std::ceil(fy + static_cast<float>(h) * scale));
    // Subtracting in 64 bits avoids an int overflow when the edges were clamped to opposite ends.
    return {left, top, static_cast<int>(static_cast<int64_t>(right) - left),
            static_cast<int>(static_cast<int64_t>(bottom) - top)};
}

juce::Rectangle<int> UnscaleZone(const juce::Rectangle<int>& zone, float scale)
{
    // The scale must not be 0; Scale guarantees that for the save path. Results are cut towards
    // zero, so a width of 8 at scale 1.5 is 5.33 and becomes 5.
    const float f = 1.0f / scale;
    return {ClampToInt(static_cast<float>(zone.getX()) * f), ClampToInt(static_cast<float>(zone.getY()) * f),
            ClampToInt(static_cast<float>(zone.getWidth()) * f), ClampToInt(static_cast<float>(zone.getHeight()) * f)};
}

// mZoneComponent and mZoneView are one object seen through two types. The view is null when the
// component is not a zone view, and the zone code then does nothing. A null presetManager leaves
// the preset folder as the relative part alone.
TutoEditorController::TutoEditorController(IPresetManager* presetManager, TutorialAction* action,
                                           DeclarativeUI::SmartComponent* zoneSelection, SShared* shared,
                                           const std::string& systemDictionaries)
    : DeclarativeUI::ISmartComponentListener("Tuto Editor Listener"),
      DeclarativeUI::SmartComponent("Tuto Editor"),
      mPresetManager(presetManager),
      mTutoAction(action),
      mZoneComponent(zoneSelection),
      mZoneView(dynamic_cast<ITutoZoneView*>(zoneSelection)),
      mShared(shared)
{
    auto* resources = Resources::GetInstance();
    std::string aff;
    std::string dic;
    std::string words;
    // The system's English dictionary serves when the resources bring none.
    if (!resources->FindFile("dictionary/en_US.aff", aff, false))
        aff = systemDictionaries + "en_US.aff";
    if (!resources->FindFile("dictionary/en_US.dic", dic, false))
        dic = systemDictionaries + "en_US.dic";
    resources->FindFile("dictionary/en_US_quarvin.dic", words, false);
    // Hunspell is created when both files are there; otherwise mSpell stays null and spell
    // checking is off. The extra word list is added to a loaded dictionary and is optional.
    if (Exists(aff) && Exists(dic))
    {
        mSpell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        if (Exists(words))
            mSpell->add_dic(words.c_str());
    }
    mTutoPresetRelFolder = "/" + GetInstrumentNameFromId(6) + "/" + "Tutorials";
    mTutoPresetFolder = (presetManager ? presetManager->GetPresetsFolderOfManager() : std::string()) +
                        mTutoPresetRelFolder;
}

TutoEditorController::~TutoEditorController()
{
    // The components outlive the editor, so their highlight must be switched off here. The raw
    // pointers are still good because onSmartComponentBeingDeleted removes those of components
    // that went earlier.
    for (auto* component : mHighlighted)
        SetFlag(component, false);
    for (auto& [n, target] : mSignalTargets)
        if (target && target->component)
            SetFlag(target->component, false);
    if (mZoneView)
        mZoneView->SetZoneViewVisible(false);
}

float TutoEditorController::Scale(const ITutoZoneView* view) const
{
    // A step made after the widget went keeps its zones unscaled.
    if (view == nullptr || view != mZoneView)
        return 1.0f;
    const float scale = mZoneView->GetZoneScale();
    // Zero, negative, infinite and NaN scales all become 1, which keeps UnscaleZone from dividing
    // by zero.
    return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

void TutoEditorController::Notify()
{
    for (auto* observer : mObservers)
        if (observer)
            observer->OnTutoChanged();
}

// Overwrites the current step's zones with those of the widget. Without a widget or a current step
// nothing changes, so zones read from the file are kept.
void TutoEditorController::StoreZones()
{
    // The widget holds what was drawn on the current step until it is stored here.
    if (auto* current = CurrentStep(); current && mZoneView)
    {
        current->zones.clear();
        for (const auto& zone : mZoneView->GetZones())
            current->zones.push_back(zone);
    }
}

void TutoEditorController::ShowZones(const TutoStep* step)
{
    if (!mZoneView)
        return;
    juce::RectangleList<int> zones;
    // A null step leaves the list empty, which clears the widget. Zones are added without merging
    // because a merge could join or split overlapping ones, and StoreZones would then read back
    // different zones.
    if (step)
        for (const auto& zone : step->zones)
            zones.addWithoutMerging(zone);
    mZoneView->SetZones(zones);
}

void TutoEditorController::SetFlag(DeclarativeUI::SmartComponent* component, bool on)
{
    if (component)
        component->SetHighlighted(on);
}

void TutoEditorController::LoadTutoFile(const std::string& path)
{
    mFilePath = path;
    if (!Exists(path))
        return;
    // A file the editor cannot read leaves no half-read tutorial to save.
    try
    {
        // The steps go before the document is replaced, since they point to its nodes.
        mSteps.clear();
        mCurrent = mSteps.end();
        mTutoLoaded = false;
        mDocument = std::make_unique<xml_tools::Document>();
        mFileText.clear();
        mRoot = nullptr;
        if (!xml_tools::LoadXmlFile(path, mDocument, mFileText) ||
            (mRoot = mDocument->first_node("rootnode")) == nullptr)
        {
            CloseTutoFile();
            return;
        }
        const int32_t index = mTutoAction ? mTutoAction->GetTutorialIndexFromPath(path) : -1;
        // A path without an index gives -1, which this cast turns into 255.
        mTutoIndex = static_cast<uint8_t>(index);

        int id = 0;
        for (auto* screen = mRoot->first_node("screen"); screen != nullptr; screen = screen->next_sibling("screen"))
        {
            // The step keeps its screen node, so that saving changes that node in place and leaves
            // the attributes and children the editor does not know as they are.
            auto step = std::make_unique<TutoStep>();
            step->id = id++;
            step->screen = screen;
            step->zoneSelection = mZoneView;
            if (screen->first_attribute("listeners"))
                step->listeners = SplitNames(Value(screen, "listeners"));
            if (screen->first_attribute("components"))
                step->components = SplitNames(Value(screen, "components"));
            // "focus" stands in for one of the two lists and replaces what was read above: with a
            // non-empty "cond" it names the listeners, with no "cond" at all the components.
            if (screen->first_attribute("focus"))
            {
                const auto* cond = screen->first_attribute("cond");
                if (cond && cond->value_size() > 0)
                    step->listeners = SplitNames(Value(screen, "focus"));
                else if (!cond)
                    step->components = SplitNames(Value(screen, "focus"));
            }
            if (auto* text = screen->first_attribute("text"))
            {
                // The text attribute becomes a first paragraph of style 2, "body", and leaves the
                // node. Saving writes it as a body child, so keeping the attribute would store the
                // text twice.
                step->paragraphs.push_back({Value(screen, "text"), 2});
                screen->remove_attribute(text);
            }
            step->title = Value(screen, "title");
            step->preset = Value(screen, "preset");
            TutoStep& added = *step;
            for (auto* body = screen->first_node("body"); body != nullptr; body = body->next_sibling("body"))
            {
                // The same IsHidden test decides in ReplaceChildren what is kept. A hidden child
                // read into the step here would be written a second time on save.
                if (!body->first_attribute("style") || IsHidden(body, mShared))
                    continue;
                const std::string style = Value(body, "style");
                // An unknown style throws, which closes the tutorial through the handler below and
                // passes the error on to the caller.
                const int number = StyleNumber(style);
                const char* field = number == kImageStyle ? "path" : "text";
                if (body->first_attribute(field))
                    added.paragraphs.push_back({Value(body, field), number});
            }
            const float scale = Scale(added.zoneSelection);
            for (auto* zone = screen->first_node("zone"); zone != nullptr; zone = zone->next_sibling("zone"))
            {
                if (!zone->first_attribute("x") || !zone->first_attribute("y") || !zone->first_attribute("w") ||
                    !zone->first_attribute("h") || IsHidden(zone, mShared))
                    continue;
                added.zones.push_back(ScaleZone(LeadingInt(Value(zone, "x")), LeadingInt(Value(zone, "y")),
                                                LeadingInt(Value(zone, "w")), LeadingInt(Value(zone, "h")), scale));
            }
            for (auto* signal = screen->first_node("signal"); signal != nullptr; signal = signal->next_sibling("signal"))
                if (signal->first_attribute("dest") && signal->first_attribute("slot") && !IsHidden(signal, mShared))
                    added.signals[Value(signal, "dest")] = SlotNumber(Value(signal, "slot"));
            mSteps.push_back(std::move(step));
        }
    }
    catch (...)
    {
        CloseTutoFile();
        throw;
    }
    // Set after all screens have been read, because saving and most edits check it. The zones are
    // shown next, since StoreZones would otherwise copy the widget's old content into the first
    // step.
    mTutoLoaded = true;
    mCurrent = mSteps.begin();
    ShowZones(CurrentStep());
    UpdateStepComponents();
    Notify();
}

// Brings the nodes in line with the steps, then writes the document. True also means that there
// was nothing to write; false means that the write failed, after it was logged and passed to
// mShowError. The steps stay loaded either way, so a save can be tried again.
bool TutoEditorController::SaveTutoFile()
{
    // Without its root the document is not the file: writing it would empty the file.
    if (!mTutoLoaded || !mRoot || !Exists(mFilePath) || !mDocument)
        return true;
    StoreZones();
    for (const auto& step : mSteps)
    {
        xml_tools::Node* screen = step->screen;
        if (!screen)
            continue;
        // The names read from "focus" are in one of the two lists by now and are written under
        // that list's own attribute.
        if (auto* focus = screen->first_attribute("focus"))
            screen->remove_attribute(focus);
        for (const auto& [name, list] : {std::pair<const char*, const std::vector<std::string>*>{"components",
                                                                                                 &step->components},
                                         {"listeners", &step->listeners}})
        {
            const std::string joined = JoinNames(*list);
            // The document keeps pointers, not copies, so the text goes into its pool. The extra
            // character brings the terminating null along, which rapidxml needs to measure the
            // value.
            char* value = mDocument->allocate_string(joined.c_str(), joined.size() + 1);
            // An existing attribute is set even to empty text, so that names removed in the editor
            // leave the file; a missing one is not created just to be empty.
            if (auto* attribute = screen->first_attribute(name))
                attribute->value(value);
            else if (!joined.empty())
                screen->insert_attribute(screen->first_attribute("text"), mDocument->allocate_attribute(name, value));
        }
        std::vector<xml_tools::Node*> signals;
        std::vector<xml_tools::Node*> bodies;
        std::vector<xml_tools::Node*> zones;
        for (const auto& [name, slot] : step->signals)
        {
            auto* signal = mDocument->allocate_node(rapidxml::node_element, "signal");
            signal->append_attribute(
                mDocument->allocate_attribute("dest", mDocument->allocate_string(name.c_str(), name.size() + 1)));
            // No pool copy is needed, as the name lives in the static table. A slot other than 1
            // or 2 throws here.
            signal->append_attribute(mDocument->allocate_attribute("slot", SlotName(slot).c_str()));
            signal->append_attribute(mDocument->allocate_attribute("value", "1"));
            signals.push_back(signal);
        }
        for (const auto& paragraph : step->paragraphs)
        {
            auto* body = mDocument->allocate_node(rapidxml::node_element, "body");
            const char* style = StyleName(paragraph.style).c_str();
            body->append_attribute(mDocument->allocate_attribute(
                paragraph.style == kImageStyle ? "path" : "text",
                mDocument->allocate_string(paragraph.text.c_str(), paragraph.text.size() + 1)));
            body->append_attribute(mDocument->allocate_attribute("style", style));
            bodies.push_back(body);
        }
        const float scale = Scale(step->zoneSelection);
        for (const auto& zone : step->zones)
        {
            // Zones are held in widget coordinates and go back to unscaled ones in a copy, so the
            // step can still be shown after saving.
            const auto saved = UnscaleZone(zone, scale);
            auto* node = mDocument->allocate_node(rapidxml::node_element, "zone");
            for (const auto& [name, value] : {std::pair<const char*, int>{"x", saved.getX()},
                                              {"y", saved.getY()},
                                              {"w", saved.getWidth()},
                                              {"h", saved.getHeight()}})
            {
                const std::string text = std::to_string(value);
                node->append_attribute(
                    mDocument->allocate_attribute(name, mDocument->allocate_string(text.c_str(), text.size() + 1)));
            }
            zones.push_back(node);
        }
        // The children found on the next save are these fresh ones, so saving twice does not pile
        // them up.
        ReplaceChildren(screen, "signal", signals, mShared);
        ReplaceChildren(screen, "body", bodies, mShared);
        ReplaceChildren(screen, "zone", zones, mShared);
    }
    // Written beside and renamed over: a failed write leaves the file whole.
    if (xml_tools::SaveXmlFileReplacing(mFilePath, mDocument.get()))
        return true;
    const std::string text = "Cannot save " + std::filesystem::path(mFilePath).filename().string();
    CLog::Log("TutoEditor", CLog::kError, "[SaveTutoFile] ", text, " into ", mFilePath);
    if (mShowError)
        mShowError(text);
    return false;
}

// Drops the steps first, as they point into the document, and puts an empty document in its place,
// so mDocument is not null afterwards. Zones drawn since the last StoreZones are not kept.
void TutoEditorController::CloseTutoFile()
{
    mSteps.clear();
    mCurrent = mSteps.end();
    mSignalTargets.clear();
    mFilePath.clear();
    mTutoIndex = 0;
    mRoot = nullptr;
    mDocument = std::make_unique<xml_tools::Document>();
    mFileText.clear();
    mTutoLoaded = false;
    Notify();
}

// Changes the node alone and not the step's fields. The value is copied into the pool, so the
// caller's string may go away.
void TutoEditorController::SetStepAttribute(TutoStep& step, const char* name, const std::string& value)
{
    if (!step.screen || !mDocument)
        return;
    char* text = mDocument->allocate_string(value.c_str(), value.size() + 1);
    if (auto* attribute = step.screen->first_attribute(name))
        attribute->value(text);
    else
        step.screen->append_attribute(mDocument->allocate_attribute(name, text));
}

// Must run whenever the current step or its names change, because both lists hold raw component
// pointers found by name. Names without a component on screen are passed over here but stay in the
// step, so they are still saved.
void TutoEditorController::UpdateStepComponents()
{
    mHighlighted.clear();
    mSignalTargets.clear();
    const TutoStep* step = CurrentStep();
    if (!step || !mShared)
        return;
    auto find = [this](const std::string& name) -> DeclarativeUI::SmartComponent* {
        const auto found = mShared->namedComponents.find(name);
        return found == mShared->namedComponents.end() ? nullptr : found->second;
    };
    for (const auto* list : {&step->components, &step->listeners})
        for (const auto& name : *list)
            if (auto* component = find(name);
                component && std::find(mHighlighted.begin(), mHighlighted.end(), component) == mHighlighted.end())
                mHighlighted.push_back(component);
    int n = 0;
    for (const auto& [name, slot] : step->signals)
    {
        // Numbers run from 0 to 5. Further signals get no target but stay in the step, and a name
        // that finds no component uses up no number.
        if (n > 5)
            break;
        if (auto* component = find(name))
            mSignalTargets[n++] = std::make_unique<SignalTarget>(SignalTarget{name, slot, component});
    }
}

// Mode 0 turns everything off, 1 lights the step's components, 2 shows the zones and 3 lights the
// target numbered mSignalIndex. Any other mode leaves the lights as they are.
void TutoEditorController::RefreshHighlights()
{
    auto targets = [this](auto&& flagOf) {
        for (auto& [n, target] : mSignalTargets)
            if (target && target->component)
                SetFlag(target->component, flagOf(n));
    };
    auto highlighted = [this](bool on) {
        for (auto* component : mHighlighted)
            SetFlag(component, on);
    };
    auto zones = [this](bool visible) {
        if (mZoneView)
            mZoneView->SetZoneViewVisible(visible);
    };
    switch (mEditMode)
    {
    case 0:
        highlighted(false);
        targets([](int) { return false; });
        zones(false);
        break;
    case 1:
        highlighted(true);
        targets([](int) { return false; });
        zones(false);
        break;
    case 2:
        zones(true);
        highlighted(false);
        targets([](int) { return false; });
        break;
    case 3:
        targets([this](int n) { return n == mSignalIndex; });
        highlighted(false);
        zones(false);
        break;
    default:
        break;
    }
}

void TutoEditorController::SelectStep(int id)
{
    const auto found =
        std::find_if(mSteps.begin(), mSteps.end(), [id](const auto& step) { return step->id == id; });
    if (found == mSteps.end())
        return;
    // The drawn zones must be stored while mCurrent still points to the old step; later they would
    // land in the newly selected one.
    StoreZones();
    mCurrent = found;
    ShowZones(CurrentStep());
    UpdateStepComponents();
    Notify();
}

void TutoEditorController::AddStep()
{
    if (!mTutoLoaded || !mRoot || !mDocument)
        return;
    StoreZones();
    auto step = std::make_unique<TutoStep>();
    step->id = static_cast<int>(mSteps.size());
    step->title = "No Title";
    step->zoneSelection = mZoneView;
    auto* screen = mDocument->allocate_node(rapidxml::node_element, "screen");
    // These are string literals, so the document can point to them without a copy. The title
    // attribute has to exist for SetStepTitle to find it.
    screen->append_attribute(mDocument->allocate_attribute("cond", "next"));
    screen->append_attribute(mDocument->allocate_attribute("components", ""));
    screen->append_attribute(mDocument->allocate_attribute("title", "No Title"));
    step->screen = screen;
    // The new step goes right after the current one, or to the end when there is none. The
    // iterator serves both the node and the list, which keeps the two orders the same.
    const auto at = mCurrent == mSteps.end() ? mSteps.end() : std::next(mCurrent);
    if (at == mSteps.end())
        mRoot->append_node(screen);
    else
        mRoot->insert_node(StepStart((*at)->screen), screen);
    mCurrent = mSteps.insert(at, std::move(step));
    ShowZones(CurrentStep());
    Notify();
    UpdateStepComponents();
}

void TutoEditorController::DeleteStep(int id)
{
    const auto found =
        std::find_if(mSteps.begin(), mSteps.end(), [id](const auto& step) { return step->id == id; });
    if (found == mSteps.end())
        return;
    // ShowZones at the end reloads the widget, so zones drawn on the current step would be lost if
    // they were not stored here, even when another step is deleted.
    StoreZones();
    if (mRoot && (*found)->screen && (*found)->screen->parent() == mRoot)
        RemoveStepNodes(mRoot, (*found)->screen);
    // Moves off the step before the erase makes its iterator invalid. The step before takes over;
    // for the first step it is the next one, which is the end when no other step is left.
    if (found == mCurrent)
    {
        if (found != mSteps.begin())
            mCurrent = std::prev(found);
        else
            mCurrent = std::next(found);
    }
    mSteps.erase(found);
    Notify();
    UpdateStepComponents();
    ShowZones(CurrentStep());
}

void TutoEditorController::MoveStepUp()
{
    if (mCurrent == mSteps.end() || mCurrent == mSteps.begin())
        return;
    const auto previous = std::prev(mCurrent);
    // The target is the start of the previous step, its "set" included, so the moved step does not
    // split that pair.
    if (mRoot && (*previous)->screen && (*mCurrent)->screen)
        MoveStepNodes(mRoot, (*mCurrent)->screen, StepStart((*previous)->screen));
    // The list swaps its entries in place, so mCurrent has to follow to stay on the moved step.
    // The widget needs no update, as the same step remains current.
    std::swap(*previous, *mCurrent);
    mCurrent = previous;
    Notify();
    UpdateStepComponents();
}

void TutoEditorController::MoveStepDown()
{
    if (mCurrent == mSteps.end() || std::next(mCurrent) == mSteps.end())
        return;
    const auto next = std::next(mCurrent);
    // Moving down is done by moving the next step up in front of the current one, which needs no
    // special case at the end of the file.
    if (mRoot && (*next)->screen && (*mCurrent)->screen)
        MoveStepNodes(mRoot, (*next)->screen, StepStart((*mCurrent)->screen));
    std::swap(*next, *mCurrent);
    mCurrent = next;
    Notify();
    UpdateStepComponents();
}

void TutoEditorController::SetStepTitle(const juce::String& title)
{
    TutoStep* step = CurrentStep();
    if (!mTutoLoaded || !step)
        return;
    // Kept in the step and copied into the document's pool, because the attribute would otherwise
    // point into a string that the next title replaces. No observer is notified.
    step->title = title.toStdString();
    if (auto* attribute = step->screen ? step->screen->first_attribute("title") : nullptr)
        attribute->value(mDocument->allocate_string(step->title.c_str(), step->title.size() + 1));
}

// Changes the target record, which the editor shows, and the step, which is saved. The slot must
// be 1 or 2, since SlotName throws for others on save.
void TutoEditorController::SetSignalSlot(const std::string& name, int slot)
{
    for (auto& [n, target] : mSignalTargets)
        if (target && target->name == name)
            target->slot = slot;
    if (TutoStep* step = CurrentStep(); mTutoLoaded && step)
        step->signals[name] = slot;
}

DeclarativeUI::SmartComponent* TutoEditorController::GetSignalComponent(int n) const
{
    // Uses find, because operator[] would add an empty entry for an unused number.
    const auto found = mSignalTargets.find(n);
    return found == mSignalTargets.end() || !found->second ? nullptr : found->second->component;
}

void TutoEditorController::RemoveParagraph(std::size_t index)
{
    TutoStep* step = CurrentStep();
    if (!mTutoLoaded || !step)
        return;
    // An index past the end removes nothing, though the observers are still notified.
    if (index < step->paragraphs.size())
        step->paragraphs.erase(step->paragraphs.begin() + static_cast<std::ptrdiff_t>(index));
    Notify();
    UpdateStepComponents();
}

void TutoEditorController::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    ComponentClicked(component);
}

void TutoEditorController::ComponentClicked(DeclarativeUI::SmartComponent* component)
{
    if (!mTutoLoaded || !component)
        return;
    const std::string name = component->getName().toStdString();
    TutoStep* step = CurrentStep();
    // In mode 1 a click toggles the component: a lit one leaves both name lists, an unlit one
    // joins the components unless a list already names it.
    if (mEditMode == 1 && step)
    {
        const auto at = std::find(mHighlighted.begin(), mHighlighted.end(), component);
        if (at != mHighlighted.end())
        {
            SetFlag(component, false);
            for (auto* list : {&step->components, &step->listeners})
                if (const auto named = std::find(list->begin(), list->end(), name); named != list->end())
                    list->erase(named);
            mHighlighted.erase(at);
        }
        else
        {
            SetFlag(component, true);
            const auto in = [&name](const std::vector<std::string>& list) {
                return std::find(list.begin(), list.end(), name) != list.end();
            };
            if (!in(step->components) && !in(step->listeners))
                step->components.push_back(name);
            mHighlighted.push_back(component);
        }
    }
    else if (mEditMode == 3 && dynamic_cast<Button*>(component) != nullptr)
    {
        const int n = mSignalIndex;
        // operator[] creates a null entry for an unused number, and it can remain when nothing is
        // picked. This is why loops over mSignalTargets test the pointer before using it.
        auto& record = mSignalTargets[n];
        bool pick = true;
        if (record && record->component)
        {
            SetFlag(record->component, false);
            if (record->component == component)
            {
                // This destroys what record refers to, so record must not be used after it.
                mSignalTargets.erase(n);
                if (step)
                    step->RemoveSignal(name);
                pick = false;
            }
        }
        if (pick)
        {
            // A button already held under another number is not taken a second time.
            const bool elsewhere =
                std::any_of(mSignalTargets.begin(), mSignalTargets.end(), [component](const auto& entry) {
                    return entry.second && entry.second->component == component;
                });
            if (!elsewhere)
            {
                // A new target starts with slot 1, "SwitchOn".
                mSignalTargets[n] = std::make_unique<SignalTarget>(SignalTarget{name, 1, component});
                SetSignalSlot(name, 1);
            }
        }
    }
    // Sets all lights again from the lists, which also restores a target unlit above but not
    // replaced.
    RefreshHighlights();
    Notify();
}

// Drops the raw pointers to a component that is going away, so that later highlighting does not
// touch it. The steps keep its name, so the saved tutorial does not change.
void TutoEditorController::onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (!component)
        return;
    if (component == mZoneComponent)
    {
        mZoneComponent = nullptr;
        // The steps are compared with mZoneView, so they must be cleared before it is.
        for (auto& step : mSteps)
            if (step->zoneSelection == mZoneView)
                step->zoneSelection = nullptr;
        mZoneView = nullptr;
    }
    for (auto it = mSignalTargets.begin(); it != mSignalTargets.end();)
        it = it->second && it->second->component == component ? mSignalTargets.erase(it) : std::next(it);
    mHighlighted.erase(std::remove(mHighlighted.begin(), mHighlighted.end(), component), mHighlighted.end());
}

std::string TutoEditorController::GetDateString()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local structure instead of the static one that localtime shares between callers.
    localtime_r(&now, &local);
    char text[64] = {};
    // Day, month name and time, without a year; the month name follows the C locale in force.
    std::strftime(text, sizeof(text), "%d-%B_%H-%M-%S", &local);
    return text;
}

bool TutoEditorController::SpellCheck(const std::string& word)
{
    // Without a dictionary every word passes, so nothing is marked as wrong when there is nothing
    // to suggest.
    return !mSpell || mSpell->spell(word);
}

std::vector<std::string> TutoEditorController::Suggest(const std::string& word)
{
    return mSpell ? mSpell->suggest(word) : std::vector<std::string>();
}

} // namespace Quarvin::JuceQuarvinLib::TutoEditor
