/*
 * Lets tests run multi-segment editors without a real plug-in behind them. A test writes parameter
 * values through MsegFixture, builds a gui file through Interface, and then drives the editor with
 * parameter changes and synthetic mouse events. The builder and the stand-alone generator both
 * hand out DiscreteController objects, which work on the same FakeParam entries the test reads and
 * writes, so either side sees the other's values at once. Values that shape the editor, such as
 * discrete counts, belong before the build. RecordingUndo is separate: a test passes it to the
 * object under test and reads the transaction names afterwards.
 */
#pragma once
// Multi-segment editors built from gui files over fake parameters whose
// discrete index follows their value, with mouse helpers and an undo
// history that records transaction names.

#include "CurvesTestSupport.h"

#include "Interfaces/IUndoSystem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace MsegTests
{

// The parameters of mseg_gui.xml, by id.
enum Param : uint32_t
{
    // Time and level ids alternate from 1 to 8. SetPoints steps through them by adding one, so an
    // id inserted among them would shift its writes.
    kP1Time = 1,
    kP1Level,
    kP2Time,
    kP2Level,
    kP3Time,
    kP3Level,
    kP4Time,
    kP4Level,
    kCurve1,
    kCurve2,
    kCurve3,
    kCount,
    kEditedPoint,
    kEditedX,
    kEditedY,
    kSnap,
    kLink,
    kFeedbackPhase,
    kPhasePosition
};

class DiscreteController : public WidgetTests::FakeController
{
public:
    DiscreteController(uint32_t id, WidgetTests::FakeParam& param,
                       Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view)
        : FakeController(id, param, view), mParam(param)
    {
    }
    // Spreads 0..1 evenly over the steps and rounds to the nearest. With four steps, 0.34 gives
    // 1.02 and so index 1. A count of 0 or 1 gives index 0. The value is not clamped, so one above
    // 1 gives an index past the last step.
    int32_t GetDiscreteIndex() const override
    {
        const int32_t n = mParam.discreteCount;
        return n > 1 ? static_cast<int32_t>(std::lround(mParam.value * static_cast<float>(n - 1))) : 0;
    }

private:
    WidgetTests::FakeParam& mParam;
};

class DiscreteGenerator : public WidgetTests::FakeGenerator
{
public:
    // Adds the view to the parameter's list before making the controller, and keeps no pointer to
    // the controller itself.
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        params[id].views.push_back(view);
        return new DiscreteController(id, params[id], view);
    }
};

// Does for components built from a gui file what DiscreteGenerator does for those made by hand,
// using the parameters of the builder's own generator, the ones MsegFixture::Fake returns.
class DiscreteBuilder : public WidgetTests::FakeBuilder
{
public:
    using FakeBuilder::FakeBuilder;
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t id, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override
    {
        generator.params[id].views.push_back(view);
        return new DiscreteController(id, generator.params[id], view);
    }
};

// Reports itself as enabled but undoes nothing: changes handed to it are dropped, and only the
// begin and end of transactions leave a trace.
class RecordingUndo : public Quarvin::JuceQuarvinLib::IUndoSystem
{
public:
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return 0; }
    std::size_t GetTransactionCount() const override { return 0; }
    std::string GetTransactionName(uint32_t) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoToTransaction(uint32_t) override {}
    void BeginTransaction(const std::string& name, bool) override
    {
        names.push_back("begin " + name);
        open = true;
    }
    void EndTransaction(bool) override
    {
        names.push_back("end");
        open = false;
    }
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return open; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return !open; }
    void SetReverseUndo(bool) override {}
    void AddListener(Listener*) override {}
    void RemoveListener(Listener*) override {}

    std::vector<std::string> names;
    // A flag, not a depth: after two begins a single end sets it back to false. Tests may set it
    // directly to imitate a transaction held elsewhere.
    bool open = false;
};

class Interface
{
public:
    Interface()
    {
        JuceTestSupport::UseRepoResources();
        Quarvin::JuceQuarvinLib::Curves::RegisterUICurves();
    }
    // Takes the window off the desktop while root and the builder still exist; without a window
    // this does nothing.
    ~Interface() { root.removeFromDesktop(); }
    // A file of the test data folder, or an absolute path.
    bool Build(const std::string& file)
    {
        // The name must not be empty, since its first character decides. Paths from WithAttributes
        // are absolute and are used as they are.
        return builder.BuildUI(file.front() == '/' ? file : CurvesTests::kData + file, "", false);
    }
    // A widget of another type comes back as null, so callers check the result before using it.
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    // Declared before the builder, which takes its address and is destroyed first.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    DiscreteBuilder builder{&root};
};

class MsegFixture : public ::testing::Test
{
public:
    // Makes the class concrete, so that a plain TEST can create a fixture as a local object, as
    // DrawingWithoutGrid does; TEST_F supplies its own body.
    void TestBody() override {}
    ~MsegFixture() override
    {
        for (const auto& path : copies)
            std::remove(path.c_str());
    }

    // Writing value here bypasses the generator, which suits values set before the build. Use
    // Change for one the built interface should react to.
    WidgetTests::FakeParam& Fake(uint32_t id) { return ui.builder.generator.params[id]; }
    std::vector<std::string>& Log(uint32_t id) { return Fake(id).log; }
    void Change(uint32_t id, float value) { ui.builder.generator.Change(id, value); }
    void ClearLogs()
    {
        for (auto& [id, param] : ui.builder.generator.params)
            param.log.clear();
    }
    // The pixel of time u and the time of pixel x on an editor whose time
    // line lies between its edge insets.
    template <typename Editor>
    static int X(Editor& editor, float u)
    {
        // The cast drops the fraction: at width 400, inset 8 and u 0.3, 384 * 0.3 = 115.2 gives x
        // 123. U(123) is then 115 / 384, about 0.2995, so a round trip may lose up to a pixel.
        const int inset = editor.EdgeInsetX();
        return inset + static_cast<int>(static_cast<float>(editor.getWidth() - 2 * inset) * u);
    }
    template <typename Editor>
    static float U(Editor& editor, int x)
    {
        // The editor must be wider than its two insets, or this divides by zero or a negative
        // width.
        const int inset = editor.EdgeInsetX();
        return static_cast<float>(x - inset) / static_cast<float>(editor.getWidth() - 2 * inset);
    }
    // Times and levels of the first points, in parameter order.
    void SetPoints(const std::vector<std::pair<float, float>>& points)
    {
        // Each pair takes two ids, so four pairs fill 1 to 8; a fifth would write into kCurve1 and
        // kCurve2.
        uint32_t id = kP1Time;
        for (const auto& [time, level] : points)
        {
            Fake(id++).value = time;
            Fake(id++).value = level;
        }
    }
    // Builds and puts the interface on screen, so that it counts as showing.
    void BuildAndShow(const std::string& file)
    {
        // A failed ASSERT leaves only this function. The test goes on with nothing shown, so it
        // should check the widgets it looks up.
        ASSERT_TRUE(ui.Build(file)) << ui.builder.GetLastError();
        ui.root.setVisible(true);
        ui.root.addToDesktop(0);
    }
    // A copy of a data file with texts replaced, in the temporary folder.
    std::string WithAttributes(const std::string& file, const std::vector<std::pair<std::string, std::string>>& edits)
    {
        std::ifstream in(CurvesTests::kData + file);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        // Replaces only the first occurrence of each text and skips a text it cannot find without
        // a word. Later edits work on the result of earlier ones.
        for (const auto& [from, to] : edits)
            if (const auto at = content.find(from); at != std::string::npos)
                content.replace(at, from.size(), to);
        // The process id keeps parallel test runs apart and the counter keeps copies within one
        // run apart. The file name becomes the tail, so it must not contain a folder.
        const auto path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("mseg_" + std::to_string(::getpid()) + "_" + std::to_string(++sCopies) + "_" + file)
                              .getFullPathName()
                              .toStdString();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path) << content;
        copies.push_back(path);
        return path;
    }

    // Positions are relative to c. Drag distances follow from down and at, but the last argument
    // stays false, so the event itself never says that the mouse was dragged.
    static juce::MouseEvent Event(juce::Component& c, juce::Point<float> down, juce::Point<float> at,
                                  juce::ModifierKeys mods)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, at, mods, 1.0f, 0, 0, 0, 0, &c, &c, now, down, now, 1, false);
    }
    // Enter, press in the middle, drag by delta and release, as the mouse would.
    void Drag(juce::Component& c, juce::Point<int> delta,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // On a 100 by 40 component a delta of {10, -5} presses at (50, 20) and ends at (60, 15).
        const juce::Point<float> down(c.getWidth() / 2.0f, c.getHeight() / 2.0f);
        const auto to = down + delta.toFloat();
        c.mouseEnter(Event(c, down, down, {}));
        c.mouseDown(Event(c, down, down, mods));
        c.mouseDrag(Event(c, down, to, mods));
        c.mouseUp(Event(c, down, to, mods));
    }
    void Press(juce::Component& c, juce::Point<int> at,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Kept for Move and Release, so Press has to come first. Offsets in later moves count from
        // this point, not from the previous move.
        mDown = at.toFloat();
        c.mouseDown(Event(c, mDown, mDown, mods));
    }
    void Move(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        c.mouseDrag(Event(c, mDown, at.toFloat(), mods));
    }
    void Release(juce::Component& c, juce::Point<int> at,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        c.mouseUp(Event(c, mDown, at.toFloat(), mods));
    }

    Interface ui;

private:
    juce::Point<float> mDown;
    std::vector<std::string> copies;
    static inline int sCopies = 0;
};

}  // namespace MsegTests
