#pragma once
// A tutorial action over a folder of tutorial files, the editor's model on it
// and the editor's content window, for the editor's view tests.

#include "Tutorials/TutorialTestSupport.h"

#include "Tutorials/Editor/ContentWindow.h"
#include "Tutorials/Editor/TutoStepItem.h"
#include "Tutorials/TutoEditorController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace EditorTests
{
using namespace TutorialTests;
namespace Ed = Quarvin::JuceQuarvinLib::TutoEditor;

// The second step carries the material for the paragraph tests: three styles and two misspelt
// words. The third has no body, which covers a step without paragraphs.
inline const char* kThreeSteps = R"(<rootnode>
  <screen cond="next" title="One"><body style="body" text="First"/></screen>
  <screen cond="next" title="Two"><body style="body" text="teh wrold,"/><body style="tips" text="tip"/><body style="header" text="head"/></screen>
  <screen cond="next" title="Three"/>
</rootnode>)";

// Takes the place of the zone widget with plain fields: a test assigns zones as if the user had
// drawn them and reads visible to see what the controller asked for. The scale of 1 keeps
// rectangles free of any scaling.
class FakeZones : public UI::SmartComponent, public Ed::ITutoZoneView
{
public:
    FakeZones() : UI::SmartComponent("zones") {}
    void SetZones(const juce::RectangleList<int>& list) override { zones = list; }
    juce::RectangleList<int> GetZones() const override { return zones; }
    float GetZoneScale() override { return 1.0f; }
    void SetZoneViewVisible(bool on) override { visible = on; }

    juce::RectangleList<int> zones;
    bool visible = false;
};

// Reads in binary so that sizes and comparisons are by exact bytes. A file that cannot be opened
// gives an empty string, so check for absence with fs::exists instead.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() : folder("uieditor")
    {
        UseNumberedParams(shared, generator);
        Add(std::make_unique<FakeFocus>("Tutorial_Focus"));
        Add(std::make_unique<UI::SmartComponent>("Tutorial_Main"));
        Add(std::make_unique<FakeList>());
        Add(std::make_unique<FakeText>("Tutorial_TextDisplay"));
        Add(std::make_unique<UI::SmartComponent>("Tutorial_Title"));
        Add(std::make_unique<Quarvin::JuceQuarvinLib::Controls::ZoomableComponent>(
            "Tuto Text Viewport", "", "", false, false, false, false, false));
        shared.resourcesFolder = folder.Path();
        host.presetsFolder = folder.Path();
    }

    void Add(std::unique_ptr<UI::SmartComponent> component)
    {
        // The map keeps a raw pointer, so it is taken before the move; owned keeps the widget
        // alive for the fixture's lifetime.
        shared.namedComponents[component->getName().toStdString()] = component.get();
        owned.push_back(std::move(component));
    }

    std::string Tutorial(const std::string& name, const std::string& text)
    {
        return folder.Write("gui_xml/tutorials/" + name + ".xml", text);
    }
    std::string TutorialsFolder() const { return folder.Path() + "gui_xml/tutorials/"; }

    // The action over the files written so far, then the editor on it.
    void Open(int width = 900, int height = 600)
    {
        node = "<tuto_action/>";
        // The parser works in place and the nodes point into the text, which is why node is a
        // member and not a local string.
        document.parse<0>(node.data());
        action.reset(TutorialAction::Create(document.first_node(), "Tutorial", shared,
                                            std::make_unique<FakeHost>(host), 1));
        action->onAllGUILoaded();
        controller = std::make_unique<Ed::TutoEditorController>(nullptr, action.get(), &zones, &shared, dictionaries);
        content = std::make_unique<Ed::ContentWindow>(controller.get());
        content->setSize(width, height);
    }

    Ed::TutoStepItem* Item(int i)
    {
        // Null when the index is out of range. Do not keep the pointer over a click that rebuilds
        // the list.
        return dynamic_cast<Ed::TutoStepItem*>(content->GetStepList().getChildComponent(i));
    }

    // Members are destroyed from the bottom up: the window goes before its controller, the
    // controller before the action, and these before the zones, widgets and shared state they
    // point to.
    TempFolder folder;
    // Where the system's dictionaries are looked for: none by default.
    std::string dictionaries = "/nowhere/";
    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::vector<std::unique_ptr<UI::SmartComponent>> owned;
    HostState host;
    FakeZones zones;
    std::string node;
    xml_tools::Document document;
    std::unique_ptr<TutorialAction> action;
    std::unique_ptr<Ed::TutoEditorController> controller;
    std::unique_ptr<Ed::ContentWindow> content;
};

}  // namespace EditorTests
