/*
 * Runs widgets against parameters held in plain memory. FakeGenerator keeps one record per id in a
 * map and hands out controllers that refer to it, so a test can preset what a controller reports
 * and later read what the widget did. Writes from a widget go through the controller and are
 * logged; Change() writes the value without logging and notifies the views registered for that id.
 * The generator must outlive its controllers, because they hold references into its map.
 */
#pragma once
// Parameters as widgets see them, without a plug-in: controllers that keep a
// value, count discrete steps and log the edit gestures.

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/IViewControlled.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace WidgetTests
{

// The contrast of two colours as WCAG rates text on a background (4.5 reads well).
inline double ReadingContrast(juce::Colour a, juce::Colour b)
{
    // The three weights add up to 1, so black has luminance 0 and white 1.
    const auto luminance = [](juce::Colour colour) {
        const auto channel = [](juce::uint8 value) {
            const double c = value / 255.0;
            // Near black the curve is a straight line, above that a power: a channel value of 10
            // (c = 0.0392) still takes the linear branch, 11 (0.0431) the power.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) +
               0.0722 * channel(colour.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Controllers refer to this record rather than copy it, so a field changed in the middle of a test
// shows in their next answer.
struct FakeParam
{
    float value = 0.0f;
    float defaultValue = 0.0f;
    int32_t discreteCount = 0;
    int32_t discreteIndex = 0;
    // A continuous parameter that still shows item names.
    bool continuous = false;
    // Any entry here makes the parameter an item list, whatever discreteCount says.
    std::vector<std::string> items;
    bool isData = false;
    std::vector<uint8_t> data;
    // The size a data parameter declares.
    std::size_t dataSize = 8;
    // One entry per call, in call order: a drag to 0.5 leaves "begin", "set 0.500000", "end". A
    // refused write leaves none.
    std::vector<std::string> log;
    // MIDI learn as the controller reports it.
    bool takesClicks = false;
    bool midiAssignable = false;
    bool resetable = true;
    std::string unit;
    bool readOnly = false;
    // The curve, range and display digits the parameter declares.
    Quarvin::MappingTools::PotardMappingVariant mapping;
    int pressesSeen = 0;
    // A host that refuses the value: writes from the interface throw.
    bool failWrites = false;
    // Filled by FakeGenerator and not owned. Entries are not removed here, so each view must be
    // non-null and alive whenever Change() runs for this id.
    std::vector<Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled*> views;
};

class FakeController : public Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController
{
public:
    // The record must outlive the controller. Without a view, a refresh request has no effect.
    FakeController(uint32_t id, FakeParam& param,
                   Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view = nullptr)
        : mId(id), mParam(param), mView(view)
    {
    }
    uint32_t GetParamId() const override { return mId; }
    float GetValue() const override { return mParam.value; }
    float GetDefaultValue() const override { return mParam.defaultValue; }
    const std::string& GetName() const override { return mName; }
    const std::string& GetDisplayName() const override { return mName; }
    // std::to_string gives six decimals, so 0.5 reads "0.500000"; the unit is not part of it.
    std::string GetValueText() const override { return std::to_string(mParam.value); }
    const std::string& GetUnit() const override { return mParam.unit; }
    bool IsItemList() const override { return !mParam.items.empty(); }
    const std::vector<std::string>& GetItemList() const override { return mParam.items; }
    int32_t GetNbDiscreteValues() const override { return mParam.discreteCount; }
    int32_t GetDiscreteIndex() const override { return mParam.discreteIndex; }
    // With a count of 4 and continuous set, this is false while GetNbDiscreteValues() still
    // answers 4.
    bool IsDiscrete() const override { return mParam.discreteCount > 0 && !mParam.continuous; }
    uint32_t GetEngineParamId() const override { return mId; }
    const Quarvin::MappingTools::PotardMappingVariant& GetMapping() const override { return mParam.mapping; }
    bool BeginEdit() override
    {
        mParam.log.push_back("begin");
        return true;
    }
    bool EndEdit() override
    {
        mParam.log.push_back("end");
        return true;
    }
    // As the plug-in's controllers do: a refresh shows the new value at once.
    void SetValueFromGui(bool refresh, float value) override
    {
        // Refused before anything is stored, so the value and the log stay as they were.
        if (mParam.failWrites)
            throw std::runtime_error("write refused");
        mParam.value = value;
        mParam.log.push_back("set " + std::to_string(value));
        // The view is told after the value is stored, so it reads the new one. Other views of the
        // same parameter hear nothing from here; that takes Change().
        if (refresh && mView)
            mView->UpdateViewFromModel(mId);
    }
    void SetValueData(const uint8_t* bytes, std::size_t length, bool) override
    {
        // Replaces the old bytes as a whole; the length is not compared with dataSize.
        mParam.data.assign(bytes, bytes + length);
        mParam.log.push_back("data " + std::to_string(length));
    }
    bool IsDataParameter() const override { return mParam.isData; }
    std::size_t GetDataSize() const override { return mParam.isData ? mParam.dataSize : 0; }
    std::vector<uint8_t> GetValueData() const override { return mParam.data; }
    bool HandleMouseDown(bool, bool) override
    {
        // Counted even when the click is declined, so a test can tell "not asked" from "asked and
        // refused".
        ++mParam.pressesSeen;
        return mParam.takesClicks;
    }
    bool IsMidiAssignable() const override { return mParam.midiAssignable; }
    bool IsResetable() const override { return mParam.resetable; }
    bool IsReadOnly() const override { return mParam.readOnly; }

private:
    uint32_t mId;
    FakeParam& mParam;
    Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* mView;
    std::string mName = "param";
};

class FakeGenerator : public Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        // The first use of an id creates its record with default values; later controllers of that
        // id share it. A std::map keeps its elements in place when others are added, which the
        // controllers' references depend on.
        params[id].views.push_back(view);
        return new FakeController(id, params[id], view);
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}

    // A change from elsewhere: the widgets bound to it are told.
    void Change(uint32_t id, float value)
    {
        // Stored first, since the views read the value back while they update.
        params[id].value = value;
        for (auto* view : params[id].views)
            view->UpdateViewFromModel(id);
    }

    std::map<uint32_t, FakeParam> params;
};

// A mouse event on a component at a local position.
inline juce::MouseEvent MouseAt(juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The press has the same position and time as the event itself and the drag flag is false, so
    // this looks like a click in place.
    return juce::MouseEvent(source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                            position, now, clicks, false);
}

}  // namespace WidgetTests
