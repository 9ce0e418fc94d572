// Goal: with 20,000 presets, a click on a type filter until the browser
// panel is repainted under 20 ms (the query, every filter's matching names
// and counts, the active filters, the result list and the paint).

#include "BrowserPageSupport.h"
#include "PresetDbFixture.h"

#include "Browser/SmartFilledComponent.h"
#include "Browser/SmartSearchBar.h"
#include "PresetDB/IPresetLoadTarget.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

constexpr int kPresetCount = 20000;

class NoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

juce::MouseEvent PressOn(juce::Component& on)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {3.f, 3.f},
                            juce::ModifierKeys::leftButtonModifier, 1.f, 0.f, 0.f, 0.f, 0.f, &on, &on, now,
                            {3.f, 3.f}, now, 1, false);
}

// A generated corpus indexed by the browser model and the demo's browser
// page bound to it.
struct BoundPage
{
    explicit BoundPage(const char* folderName) : folder(folderName)
    {
        if (page.IsBuilt())
            page.Bind(model);
    }
    // The page binds to the model while it is built: the corpus is indexed first.
    bool SetUpModel()
    {
        WriteGeneratedPresets(folder.Path(), kPresetCount);
        model.Initialize(false);
        model.WaitForSetup();
        model.ProcessDatabaseChanges();
        return true;
    }
    ScopedFolder folder;
    NoLoads target;
    PresetBrowserModel model{folder.DatabasePath(), &target};
    bool modelReady = SetUpModel();
    BrowserTests::BrowserPage page{SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, model};
};

void FilterClickToRepaintedPanel(benchmark::State& state)
{
    BoundPage bound("browser-bench");
    if (!bound.page.IsBuilt())
    {
        state.SkipWithError(bound.page.GetError().c_str());
        return;
    }
    PresetBrowserModel& model = bound.model;
    BrowserTests::BrowserPage& page = bound.page;
    auto* types = page.Find<SmartFilledComponent>("Types Filter");
    PresetBrowser& panel = page.Panel();
    if (types == nullptr || model.GetRows().size() != kPresetCount)
    {
        state.SkipWithError("page or corpus not as expected");
        return;
    }
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    const char* kinds[] = {"Bass", "Pad", "Keys", "Lead"};
    size_t click = 0;
    for (auto _ : state)
    {
        const int index = types->IndexOfName(kinds[click++ % 4]);
        EditableButton& item = types->GetItem(static_cast<size_t>(index));
        item.mouseDown(PressOn(item));
        juce::Graphics g(image);
        panel.paintEntireComponent(g, true);
    }
    state.counters["rows"] = static_cast<double>(panel.GetRows().size());
}
BENCHMARK(FilterClickToRepaintedPanel)->Unit(benchmark::kMillisecond)->Iterations(40);

// Goal: one keystroke in the search field until the result list is repainted
// under 16 ms (one frame), the pause before the search left out: the typed
// text, the query, the chips under the field and the paint.
void KeystrokeToRepaintedList(benchmark::State& state)
{
    BoundPage bound("browser-bench-search");
    if (!bound.page.IsBuilt())
    {
        state.SkipWithError(bound.page.GetError().c_str());
        return;
    }
    PresetBrowserModel& model = bound.model;
    BrowserTests::BrowserPage& page = bound.page;
    auto* bar = page.Find<SmartSearchBarPresetBrowser>("searchbar");
    PresetBrowser& panel = page.Panel();
    if (bar == nullptr || model.GetRows().size() != kPresetCount)
    {
        state.SkipWithError("page or corpus not as expected");
        return;
    }
    bar->SetModel(&model);
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    const char* typed[] = {"b", "ba", "bas", "ba"};
    size_t key = 0;
    for (auto _ : state)
    {
        bar->SetText(std::string(typed[key++ % 4]));
        bar->timerCallback();
        juce::Graphics g(image);
        panel.paintEntireComponent(g, true);
    }
    state.counters["rows"] = static_cast<double>(panel.GetRows().size());
}
BENCHMARK(KeystrokeToRepaintedList)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
