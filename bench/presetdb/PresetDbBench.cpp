// Goals: indexing 20,000 preset files from scratch under 1 s (files already
// read once), each keystroke's search under 5 ms (BM_BrowserEachKeystroke
// reports them one by one, with the filter lists shown or not), a filter list
// with counts under 10 ms.

#include "PresetDB/Database.h"
#include "PresetDB/FilterFacets.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "PresetDB/PresetQuery.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

constexpr int kPresetCount = 20000;

// One generated folder and one filled database for the whole run.
struct Corpus
{
    Corpus() : mFolder("bench")
    {
        WriteGeneratedPresets(mFolder.Path(), kPresetCount);
        // The files' first read from disk is not what is measured.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Path()))
            if (entry.is_regular_file())
                std::ifstream(entry.path(), std::ios::binary).ignore(1 << 20);
        mRoot = GetCanonicalPath((mFolder.Path() / "Solvane X3").string(), true);
        mDb = std::make_unique<Database>(mFolder.DatabasePath());
        Index(*mDb);
    }

    void Index(Database& db) const
    {
        PrepareSchema(db);
        PresetIndexer indexer(db);
        ExistingPresetRows existing;
        indexer.ProcessPresetsFiles(mRoot, true, existing, {}, true, false);
    }

    ScopedFolder mFolder;
    std::string mRoot;
    std::unique_ptr<Database> mDb;
};

Corpus& GetCorpus()
{
    static Corpus corpus;
    return corpus;
}

BrowserScope Scope()
{
    BrowserScope scope;
    scope.mInstrumentKeys = {"6"};
    return scope;
}

FilterSelection ActiveFilters()
{
    FilterSelection filters;
    filters.mPacks = {"Bank 1", "Bank 3", "Bank 9"};
    filters.mTypes = {"Pad", "Bass", "Keys"};
    filters.mCharacteristics = {"Timbre 1"};
    return filters;
}

void BM_IndexFromScratch(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    const std::string path = (corpus.mFolder.Path() / "scratch.db3").string();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        state.ResumeTiming();
        Database db(path);
        corpus.Index(db);
    }
    state.counters["presets"] = kPresetCount;
}
BENCHMARK(BM_IndexFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each keystroke of "deep pad" with filters active; the shape is the argument.
void KeystrokeSearch(benchmark::State& state, QueryShape shape, bool withFilters)
{
    Corpus& corpus = GetCorpus();
    const std::string typed = "deep pad";
    const FilterSelection filters = withFilters ? ActiveFilters() : FilterSelection();
    size_t rows = 0;
    size_t keystroke = 0;
    // As the browser does it: the result rows are reused.
    std::vector<PresetResultRow> result;
    for (auto _ : state)
    {
        ResultRequest request;
        request.mSearchText = typed.substr(0, keystroke % typed.size() + 1);
        ++keystroke;
        QueryResultRows(*corpus.mDb, request, filters, Scope(), result, shape);
        rows += result.size();
    }
    state.counters["rows/keystroke"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
void BM_KeystrokeSearchWithFilters(benchmark::State& state) { KeystrokeSearch(state, QueryShape::kFast, true); }
BENCHMARK(BM_KeystrokeSearchWithFilters)->Unit(benchmark::kMillisecond);
void BM_KeystrokeSearchNoFilters(benchmark::State& state) { KeystrokeSearch(state, QueryShape::kFast, false); }
BENCHMARK(BM_KeystrokeSearchNoFilters)->Unit(benchmark::kMillisecond);
void BM_KeystrokeSearchPlainShape(benchmark::State& state) { KeystrokeSearch(state, QueryShape::kPlain, true); }
BENCHMARK(BM_KeystrokeSearchPlainShape)->Unit(benchmark::kMillisecond)->Iterations(8);
void BM_KeystrokeSearchPlainShapeNoFilters(benchmark::State& state) { KeystrokeSearch(state, QueryShape::kPlain, false); }
BENCHMARK(BM_KeystrokeSearchPlainShapeNoFilters)->Unit(benchmark::kMillisecond)->Iterations(8);

// What the browser does on a keystroke: the model picks the rows from its
// sorted list of every preset (read once, after each database change).
void BrowserKeystroke(benchmark::State& state, bool withFilters)
{
    Corpus& corpus = GetCorpus();
    PresetBrowserModel model(corpus.mFolder.DatabasePath(), nullptr);
    if (withFilters)
    {
        const FilterSelection filters = ActiveFilters();
        for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics})
            for (const std::string& name : filters.Of(kind))
                model.SetFilterItemSelected(kind, name, true);
    }
    const std::string typed = "deep pad";
    size_t rows = 0;
    size_t keystroke = 0;
    for (auto _ : state)
    {
        model.SetSearchText(typed.substr(0, keystroke % typed.size() + 1));
        ++keystroke;
        rows += model.GetRows().size();
    }
    state.counters["rows/keystroke"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
void BM_BrowserKeystrokeWithFilters(benchmark::State& state) { BrowserKeystroke(state, true); }
BENCHMARK(BM_BrowserKeystrokeWithFilters)->Unit(benchmark::kMillisecond);
void BM_BrowserKeystrokeNoFilters(benchmark::State& state) { BrowserKeystroke(state, false); }
BENCHMARK(BM_BrowserKeystrokeNoFilters)->Unit(benchmark::kMillisecond);

// A filter list on screen: the browser then works out, at each keystroke,
// which of its names still lead to presets.
class ShownFilterList : public IFilterItemView
{
public:
    void Fill(const std::vector<std::string>& names) override { benchmark::DoNotOptimize(names.data()); }
};

// Each keystroke of a typed word on its own, from the list the keystroke
// before left: the first argument is the length typed so far, the second
// whether filters are active, the third whether the filter lists are shown.
// Every one must stay under 5 ms, not only their mean.
void BM_BrowserEachKeystroke(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    PresetBrowserModel model(corpus.mFolder.DatabasePath(), nullptr);
    ShownFilterList shown;
    if (state.range(2) != 0)
        for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kSubtypes,
                                FilterKind::kCharacteristics, FilterKind::kVariations, FilterKind::kDesigners,
                                FilterKind::kTags})
            model.GetFilter(kind).AddView(&shown);
    if (state.range(1) != 0)
    {
        const FilterSelection filters = ActiveFilters();
        for (FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics})
            for (const std::string& name : filters.Of(kind))
                model.SetFilterItemSelected(kind, name, true);
    }
    const std::string typed = "deep pad";
    const auto length = static_cast<size_t>(state.range(0));
    size_t rows = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        model.SetSearchText(typed.substr(0, length - 1));
        state.ResumeTiming();
        model.SetSearchText(typed.substr(0, length));
        rows += model.GetRows().size();
    }
    state.SetLabel("\"" + typed.substr(0, length) + "\"");
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BrowserEachKeystroke)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 8, 1), {0, 1}, {0, 1}})
    ->ArgNames({"typed", "filters", "lists"})
    ->Unit(benchmark::kMillisecond);

// The whole unfiltered list, sorted: what a cleared search shows.
void BM_FullList(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    std::vector<PresetResultRow> rows;
    for (auto _ : state)
        QueryResultRows(*corpus.mDb, ResultRequest(), FilterSelection(), Scope(), rows);
}
BENCHMARK(BM_FullList)->Unit(benchmark::kMillisecond);

// One filter list with its counts under a search and the other filters, as
// the browser counts them (in memory) and as one grouped statement.
void BM_FilterListWithCounts(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    const auto kind = static_cast<FilterKind>(state.range(0));
    const FilterSelection filters = ActiveFilters();
    FilterFacets facets;
    facets.Load(*corpus.mDb, Scope());
    for (auto _ : state)
        benchmark::DoNotOptimize(facets.Count(kind, "pad", filters));
}
BENCHMARK(BM_FilterListWithCounts)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("kind")
    ->DenseRange(static_cast<int>(FilterKind::kPacks), static_cast<int>(FilterKind::kTags));

void BM_FilterListWithCountsStatement(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    const auto kind = static_cast<FilterKind>(state.range(0));
    const FilterSelection filters = ActiveFilters();
    for (auto _ : state)
        benchmark::DoNotOptimize(QueryFilterItems(*corpus.mDb, kind, "pad", filters, Scope()));
}
BENCHMARK(BM_FilterListWithCountsStatement)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("kind")
    ->DenseRange(static_cast<int>(FilterKind::kPacks), static_cast<int>(FilterKind::kTags));

// Reading the filter keys again after the database changed.
void BM_FilterFacetsLoad(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    for (auto _ : state)
    {
        FilterFacets facets;
        facets.Load(*corpus.mDb, Scope());
    }
}
BENCHMARK(BM_FilterFacetsLoad)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
