// Reading a processor contents file of 5,000 parameters: blocks, item
// lists, range lists, mapping tables and several mapping kinds.
#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace Quarvin::WrapperLib;
namespace fs = std::filesystem;

namespace
{
// 4 host-visible blocks of 25 x 10 (1,000, plus the two controller
// parameters every main slot needs) and 4,000 internal parameters.
std::string MakeContents()
{
    // The blocks below take their repeat counts and lists by name from here: NB_VOICES, NB_SLOTS,
    // Waves, Dest and Curve. A name changed here must change in the params too, and a new count
    // also changes the fixed total reported at the end.
    std::string xml = R"x(<?xml version="1.0"?>
<rootnode version="1.0.0">
  <processor instance="bench" libname="bench" libpath="."/>
  <constants>
    <double name="NB_VOICES" value="25"/>
    <double name="NB_SLOTS" value="100"/>
  </constants>
  <item_list name="Waves"><item text="Sine"/><item text="Saw"/><item text="Square"/><item text="Noise"/></item_list>
  <item_list name="Dest"><item text="None" processorvalue="0"/><item text="Pitch" processorvalue="4"/><item text="Cutoff" processorvalue="9"/></item_list>
  <mapping-table name="Curve" values="0, 0.1, 0.3, 0.6, 1"/>
  <vst>
)x";
    // Four passes make LayerA to LayerD, each 25 copies of ten params: 250 a layer, 1,000 in all.
    for (int b = 0; b < 4; ++b)
    {
        // 'A' + b is an int, so it is cast back to char: b = 2 gives "LayerC".
        const std::string layer = std::string("Layer") + static_cast<char>('A' + b);
        xml += "    <block name=\"" + layer + "\" nbblock=\"NB_VOICES\" display_name=\"Voice \" block_procname=\"" +
               layer + "\">\n";
        // The literal needs its x delimiter because text such as Exp(6.9)" holds the two
        // characters that would end a plain raw string. It is split at Pan to insert the layer,
        // giving "Pan IDX_LayerA" in the first pass.
        xml += R"x(      <param name="Wave" default_item="1"><item_list name="Waves"/></param>
      <param name="Coarse" default_item="24"><item from="-24" to="24"/></param>
      <param name="Fine" mapping-min="-100" mapping-max="100" defaultvalmapped="0"/>
      <param name="Cutoff" mapping="Exp(6.9)" mapping-min="20" mapping-max="20000" defaultvalmapped="1000"/>
      <param name="Reso" mapping="X(2)" mapping-min="0" mapping-max="1"/>
      <param name="Drive" mapping-table="Curve"/>
      <param name="Attack" mapping="Exp(9.2)" mapping-min="0.001" mapping-max="10" defaultvalmapped="0.01"/>
      <param name="Release" mapping="Exp(9.2)" mapping-min="0.001" mapping-max="10" defaultvalmapped="0.3"/>
      <param name="Pan" mapping-min="-1" mapping-max="1" defaultvalnorm="0.5" display_name="Pan IDX_)x" +
               layer + R"x("/>
      <param name="Level"><mapping version="1.0" mapping-min="0" mapping-max="1"/><mapping version="1.1" mapping="InvX(2)" mapping-min="0" mapping-max="2"/></param>
    </block>
)x";
    }
    // The nested blocks multiply: 100 Mod by 10 Row by 4 params is 4,000.
    xml += R"x(    <param name="VST3_CtrlAllNotesOff" transmittedtoprocessor="0"/>
    <param name="VST3_CtrlAllSoundsOff" transmittedtoprocessor="0"/>
  </vst>
  <internal>
    <block name="Mod" nbblock="NB_SLOTS">
      <block name="Row" nbblock="10">
        <param name="Source" transmittedtoprocessor="0"><item from="0" nb="8" text="Src "/></param>
        <param name="Dest" transmittedtoprocessor="0"><item_list name="Dest"/></param>
        <param name="Amount" transmittedtoprocessor="0" mapping="BipolarX(2)" mapping-min="-1" mapping-max="1"/>
        <param name="Data" transmittedtoprocessor="0" datasize="16" datainittype="float" datainitval="0.5"/>
      </block>
    </block>
  </internal>
</rootnode>
)x";
    return xml;
}

fs::path WriteContents()
{
    // The process id keeps runs at the same time from writing each other's file.
    const fs::path path = fs::temp_directory_path() / ("solvane-bench-contents-" + std::to_string(getpid()) + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone reads it.
    std::ofstream(path) << MakeContents();
    return path;
}

void BM_ReadContents5000(benchmark::State& state)
{
    const fs::path path = WriteContents();
    for (auto _ : state)
    {
        // Dropping the last pass's instances and building the loader stay off the clock; the
        // loader's destructor, at the end of the pass, is on it.
        state.PauseTiming();
        ProcessorDescriptors::DestroyInstance();
        InstrumentParamDescArray::DestroyInstance();
        ContentLoader loader(0, {});
        state.ResumeTiming();
        if (loader.ReadFile(path.string()) != 1)
            throw std::runtime_error("the generated contents file did not load");
        benchmark::DoNotOptimize(InstrumentParamDescArray::GetInstance());
    }
    // Instances are destroyed at the start of a pass, not its end, so the last pass's result is
    // still here to count.
    auto& table = (*InstrumentParamDescArray::GetInstance())[0];
    // Written by hand as 1,000 + 4,000, leaving out the two controller parameters.
    state.counters["declared"] = 5000;
    state.counters["descriptors"] = table.GetNbVstParams() + table.GetNbInternalParams();
    fs::remove(path);
}
BENCHMARK(BM_ReadContents5000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
