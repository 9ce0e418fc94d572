// The declarative interface: building the component tree of a generated
// gui_xml file of 2,000 elements (goal: under 200 ms), building 2,000, 20,000
// and 100,000 sibling labels (goal: linear, 100,000 under 2 s), and the time
// from a parameter change on another thread to its widget's update on the
// message thread.
#include "DeclarativeUI/IViewControlled.h"
#include "GUI/JucedUIBuilder.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace juce
{
// Defined inside JUCE and declared here by hand, so that the parameter benchmark can run the
// message queue itself. With true it returns when nothing is pending instead of waiting.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace Quarvin::WrapperLib;
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

constexpr int kPanels = 20;
constexpr int kWidgetsPerPanel = 99;  // 20 panels + 1980 widgets = 2000 elements
constexpr uint32_t kParamId = 3;

// A parameter that just keeps its value in memory. Applying a value tells nobody; the manager
// notifies the listeners as a separate step.
class BenchParam : public BaseParameter
{
public:
    BenchParam() : BaseParameter(kParamId, "Level", false, nullptr, "", 0.5f) {}
    const ParamValue& GetValue() override { return mValue; }
    void ApplyValue(const ParamValue& value, ParamChangeOrigin) override { mValue = value; }

private:
    ParamValue mValue{0.5f};
};

// The controller's edit path: changes from other threads go to the message thread.
class Manager : public IParamManager
{
public:
    void performEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value) override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            // Posts the same call to the message thread, where it takes the branch below. The
            // value is copied into the message but the manager is held by a bare pointer, so it
            // must outlive every message still queued.
            juce::MessageManager::callAsync([this, origin, id, value] { performEdit(origin, id, value); });
            return;
        }
        // The value is stored before the listeners hear of it, because Meter reads the parameter
        // back when it is told of a change.
        param.ApplyValue(value, origin);
        param.NotifyListeners(origin);
    }
    void BeginEdit(int32_t, uint32_t) override {}
    void EndEdit(int32_t, uint32_t) override {}
    int32_t RegisterParamListener(uint32_t, IParamListener* listener) override
    {
        param.AddParamListener(listener);
        return counter.Next();
    }
    void UnregisterParamListener(uint32_t, IParamListener* listener) override { param.RemoveParamListener(listener); }
    void ChangeRegisteredController(IParamListener*, uint32_t, uint32_t) override {}
    BaseParameter* GetParamInterface(uint32_t id) override { return id == kParamId ? &param : nullptr; }

    BenchParam param;
    SourceNumberCounter counter;
};

// The widget at the end of the measured path: its update publishes the parameter's value in shown,
// which the benchmark polls to learn that the change has arrived.
class Meter : public SmartComponent, public IViewControlled
{
public:
    Meter(const std::string& title, IParameterControllerGenerator* generator)
        : SmartComponent(title), IViewControlled(generator, kParamId, this)
    {
    }
    void UpdateViewFromModel(uint32_t id) override { shown.store(GetParamValue(id)); }
    std::atomic<float> shown{0.0f};
};

class BenchBuilder : public JucedUIBuilder
{
public:
    BenchBuilder(SmartComponent* root, IParamManager* manager) : JucedUIBuilder(nullptr, nullptr, root, 0, manager, nullptr)
    {
    }
    // Every name resolves to the one parameter the manager has; the flag stays as the caller set
    // it.
    uint32_t GetParamIdFromName(const std::string&, const std::string&, bool&) override { return kParamId; }
};

// Writes the file and returns its path. The process id in the name keeps simultaneous runs apart,
// and the stream is closed, hence flushed, before the caller gets the path.
std::string WriteGeneratedGui()
{
    const auto path = std::filesystem::temp_directory_path() / ("solvane-bench-" + std::to_string(::getpid()) + "_gui.xml");
    std::ofstream out(path);
    out << "<rootnode>\n<constants><double name=\"CELL\" value=\"10\"/><string name=\"PREFIX\" value=\"w\"/></constants>\n"
        << "<predefined-styles><predefined-style title=\"cell\" w=\"CELL\" h=\"CELL\"/></predefined-styles>\n"
        << "<components x=\"0\" y=\"0\" w=\"2000\" h=\"1200\">\n";
    for (int p = 0; p < kPanels; ++p)
    {
        // Ten panels to a row, two rows: panel 13 goes to x = 600, y = 600.
        out << "<smartcomponent title=\"panel" << p << "\" x=\"" << (p % 10) * 200 << "\" y=\"" << (p / 10) * 600
            << "\" w=\"200\" h=\"600\">\n";
        // The x position is left as an expression for the builder, while w / 10 is already divided
        // here. Widget 37 gets "(37%10)*CELL*2" and "3*CELL*5", which with CELL = 10 are 140 and
        // 150.
        for (int w = 0; w < kWidgetsPerPanel; ++w)
            out << "  <label title=\"PREFIX_" << p << "_" << w << "\" predefined-style=\"cell\" x=\"(" << w
                << "%10)*CELL*2\" y=\"" << w / 10 << "*CELL*5\"/>\n";
        out << "</smartcomponent>\n";
    }
    out << "</components>\n</rootnode>\n";
    return path.string();
}

// Builds the interface file again and again into a fresh tree, then removes
// the file.
void BenchmarkBuilds(benchmark::State& state, const std::string& path, double elements)
{
    // Declared first so that it is destroyed last: the builder holds a plain pointer to it.
    Manager manager;
    std::unique_ptr<SmartComponent> root;
    std::unique_ptr<BenchBuilder> builder;
    for (auto _ : state)
    {
        // Tearing the previous tree down is not part of the build.
        state.PauseTiming();
        // The builder also points to the old root, so it has to go before the next assignment
        // destroys that root.
        builder.reset();
        root = std::make_unique<SmartComponent>("View Component");
        builder = std::make_unique<BenchBuilder>(root.get(), &manager);
        state.ResumeTiming();
        if (!builder->BuildUI(path, "", false))
        {
            // Leaves the loop rather than the function, so the cleanup below still removes the
            // file.
            state.SkipWithError(builder->GetLastError().c_str());
            break;
        }
        benchmark::DoNotOptimize(root->getNumChildComponents());
    }
    builder.reset();
    root.reset();
    std::filesystem::remove(path);
    state.counters["elements"] = elements;
}

// The file is written anew on each call of this function, since BenchmarkBuilds deletes it at the
// end; all iterations of one call share it.
void BM_BuildGeneratedGui2000(benchmark::State& state)
{
    BenchmarkBuilds(state, WriteGeneratedGui(), kPanels * (kWidgetsPerPanel + 1));
}
BENCHMARK(BM_BuildGeneratedGui2000)->Unit(benchmark::kMillisecond);

// Siblings under one parent: lookups by name or by child were linear per
// added child, so the build was quadratic in siblings.
std::string WriteSiblingsGui(int64_t count)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("solvane-bench-" + std::to_string(::getpid()) + "_siblings_gui.xml");
    std::ofstream out(path);
    out << "<rootnode>\n<components x=\"0\" y=\"0\" w=\"2000\" h=\"1200\">\n";
    // Labels fill rows of 1990 positions, one pixel apart: i = 5000 lands at x = 1020, y = 2. The
    // limits 1990 and 1190 keep a 10 by 10 label inside the 2000 by 1200 area.
    for (int64_t i = 0; i < count; ++i)
        out << "<label title=\"l" << i << "\" x=\"" << i % 1990 << "\" y=\"" << (i / 1990) % 1190
            << "\" w=\"10\" h=\"10\"/>\n";
    out << "</components>\n</rootnode>\n";
    return path.string();
}

void BM_BuildSiblings(benchmark::State& state)
{
    BenchmarkBuilds(state, WriteSiblingsGui(state.range(0)), static_cast<double>(state.range(0)));
}
BENCHMARK(BM_BuildSiblings)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Measures one edit from a foreign thread: performEdit posts it, the loop below dispatches it on
// this thread, and the notification reaches the meter. Starting and joining the thread are part of
// the time.
void BM_ParameterChangeToWidget(benchmark::State& state)
{
    Manager manager;
    SmartComponent root("View Component");
    BenchBuilder builder(&root, &manager);
    Meter meter("meter", &builder);
    float value = 0.0f;
    for (auto _ : state)
    {
        // Goes 0.75, 0.25, 0.75 and so on, so a new target always differs from the last one and
        // the wait cannot end on an old value. Both are exact in a float, which suits the plain
        // comparison.
        value = value > 0.5f ? 0.25f : 0.75f;
        std::thread host([&] { manager.performEdit(kOriginExternal, kParamId, ParamValue(value)); });
        // After the join the message has been posted, so the loop only has to dispatch until the
        // meter shows the value. It has no time limit: a change that never reached the meter would
        // keep it spinning.
        host.join();
        while (meter.shown.load() != value)
            juce::dispatchNextMessageOnSystemQueue(true);
    }
}
BENCHMARK(BM_ParameterChangeToWidget)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Makes this thread JUCE's message thread, which performEdit checks for, and must stay alive
    // until the benchmarks have run.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
