// One frame of a long result list: the view moves by a few rows, then the
// zoomable view with the list inside paints its visible area in software.
#include "UIControls/Layout/ZoomableComponent.h"
#include "UIControls/Lists/ResultList.h"

#include "Resources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib::Controls;

namespace
{

// Measures how long it takes to scroll and paint a 400 by 300 view onto a list of generated rows.
// BenchRows makes the row texts, BenchList lays them out in two columns, and the benchmark puts
// the list inside a ZoomableComponent that paints into an image, so no window is needed. Setup,
// layout and the final pixel count stay outside the timed loop.
struct BenchRow
{
    std::string name;
    std::string detail;
    // Column 0 is the name; any other index gives the detail.
    std::string GetText(int column) const { return column == 0 ? name : detail; }
};

class BenchRows : public SRows<BenchRow>
{
public:
    explicit BenchRows(int count)
    {
        mRows.reserve(static_cast<std::size_t>(count));
        // Row 20, for example, reads "Preset number 20 with a longer name" and "Category 3", since
        // 20 % 17 is 3.
        for (int i = 0; i < count; ++i)
            mRows.push_back({"Preset number " + std::to_string(i) + " with a longer name",
                             "Category " + std::to_string(i % 17)});
    }
    // Nothing to do, as the rows stay as the constructor made them.
    void OnRowsChanged() override {}
};

class BenchList : public ResultList
{
public:
    explicit BenchList(ISRows& rows, const SResultListInfos& style) : ResultList("List", style, rows)
    {
        // The two width ratios add up to 1, so the columns share the full width of the list.
        SResultListColumn name;
        name.widthRatio = 0.65f;
        name.indentRatio = 0.01f;
        SResultListColumn detail;
        detail.widthRatio = 0.35f;
        mColumns = {name, detail};
    }
};

void BM_ResultListScrollFrame(benchmark::State& state)
{
    auto* resources = Quarvin::Resources::GetInstance();
    // Both resource locations are set before the list is built, because its style names the font
    // by file name only.
    resources->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
    resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);

    const int rowCount = static_cast<int>(state.range(0));
    BenchRows rows(rowCount);
    SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 13.0f;
    style.rowHeight = 22.0f;
    style.paddingX = 0.01f;
    style.bgHoverColour = juce::Colour(0xFF2A2F3Au);
    style.bgActiveColour = juce::Colour(0xFF3D6FD0u);
    style.textHoverColour = juce::Colour(0xFFFFFFFFu);
    style.textActiveColour = juce::Colour(0xFFFFFFFFu);
    style.textGreyColour = juce::Colour(0xFF9AA3B5u);

    ZoomableComponent zoom("Zoom", "List", "", false, false, true, true, true);
    zoom.setBounds(0, 0, 400, 300);
    auto* list = new BenchList(rows, style);
    list->setBounds(0, 0, 400, 22);
    zoom.AddRelativeChild(list);
    list->setVisible(true);
    zoom.UpdateAfterChildrenLoading();
    list->UpdateAfterChildrenLoading();
    list->InitAfterAllGUILoaded(nullptr);
    list->RowsChanged();
    zoom.UpdateLayout();
    list->SetSelection({rowCount / 2}, false);

    // Starts fully transparent and is not cleared between frames, so the alpha count at the end
    // covers everything painted during the run.
    juce::Image frame(juce::Image::ARGB, 400, 300, true);
    // Read after RowsChanged and UpdateLayout, so it uses the list's height after layout and not
    // simply the 22 pixels set above. Beyond maxY the view would reach past the end of the list.
    const int maxY = list->getHeight() - 300;
    int y = 0;
    for (auto _ : state)
    {
        // Three rows a frame, wrapping at the end.
        y += 66;
        // The first frame is painted at 66, three rows of 22 pixels; position 0 comes up only
        // after a wrap.
        if (y > maxY)
            y = 0;
        zoom.SetViewPosition(0, y);
        juce::Graphics g(frame);
        zoom.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
    state.counters["rows"] = rowCount;
    // A frame that draws no text would be fast for the wrong reason.
    int inked = 0;
    // Counts pixels that are not fully transparent; background fills count as well as text.
    for (int py = 0; py < frame.getHeight(); ++py)
        for (int px = 0; px < frame.getWidth(); ++px)
            inked += frame.getPixelAt(px, py).getAlpha() > 0 ? 1 : 0;
    state.counters["inked_px"] = inked;
}

}  // namespace

BENCHMARK(BM_ResultListScrollFrame)->Arg(20000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Keeps JUCE's GUI side running for as long as the benchmarks use components, and shuts it
    // down when main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
