// One software repaint of the demo's main page, built from its GUI file with
// every parameter a list of six values at its middle value (the mix mode, whose
// custom list has a button per value, three; the part tabs' parameter, two; the
// editor size, one per resolution, five; the keyboard's keys, continuous).

#include "Browser/RegisterUIBrowser.h"
#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/UIBuilder.h"
#include "GUI/JucedViewComp.h"
#include "UIActions/RegisterUIActions.h"
#include "UIControls/RegisterUIControls.h"
#include "UISliders/RegisterUISliders.h"

#include "Resources.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

namespace
{

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

class FixedController : public IParameterController
{
public:
    FixedController(uint32_t id, std::size_t values) : mId(id) { mItems.resize(values); }
    FixedController(uint32_t id, std::vector<std::string> items) : mId(id), mItems(std::move(items)) {}
    uint32_t GetParamId() const override { return mId; }
    float GetValue() const override { return 0.5f; }
    float GetDefaultValue() const override { return 0.5f; }
    const std::string& GetName() const override { return mName; }
    const std::string& GetDisplayName() const override { return mName; }
    std::string GetValueText() const override { return "0.5"; }
    // Every parameter the same list of six values, with the texts the
    // comboboxes of the page name.
    bool IsItemList() const override { return !mItems.empty(); }
    const std::vector<std::string>& GetItemList() const override { return mItems; }
    int32_t GetNbDiscreteValues() const override { return static_cast<int32_t>(mItems.size()); }
    int32_t GetDiscreteIndex() const override { return 0; }
    uint32_t GetEngineParamId() const override { return mId; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    void SetValueFromGui(bool, float) override {}
    void SetValueData(const uint8_t*, std::size_t, bool) override {}

private:
    uint32_t mId;
    std::string mName = "p";
    std::vector<std::string> mItems{"Soft", "Linear", "Hard", "Custom", "Up", "Down"};
};

class Builder : public UIBuilder
{
public:
    explicit Builder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool&) override
    {
        // The keyboard binds its keys from the first key's id on: keys get ids
        // of their own, above every other.
        if (name.rfind("KeyboardNote", 0) == 0)
            return kFirstKeyId + static_cast<uint32_t>(std::strtoul(name.c_str() + 12, nullptr, 10));
        const uint32_t id = mIds.emplace(name, static_cast<uint32_t>(mIds.size())).first->second;
        if (name == "Mix Mode")
            mThreeValues = id;
        if (name == "Edit Part")
            mTwoValues = id;
        if (name == "GUI Size")
            mSizeParam = id;
        return id;
    }
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled*) override
    {
        // The size parameter names the resolutions of the page.
        if (id == mSizeParam)
            return new FixedController(id, {"75%", "100%", "125%", "150%", "200%"});
        // Keys take any velocity: a continuous value.
        if (id >= kFirstKeyId)
            return new FixedController(id, std::size_t{0});
        // The part tabs have a button per part.
        if (id == mTwoValues)
            return new FixedController(id, std::size_t{2});
        return new FixedController(id, id == mThreeValues ? 3 : 6);
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}

private:
    static constexpr uint32_t kFirstKeyId = 0x80000000u;
    std::map<std::string, uint32_t> mIds;
    uint32_t mThreeValues = UINT32_MAX;
    uint32_t mTwoValues = UINT32_MAX;
    uint32_t mSizeParam = UINT32_MAX;
};

// The plug-in's root with the slot the editor adds to it: the page sends
// samples it is given to the shown part through it.
class PageRoot : public Quarvin::WrapperLib::JucedViewComp
{
public:
    PageRoot()
    {
        RegisterSlot<void(const std::string&)>("LoadSampleInShownPart", e_void_string, [](const std::string&) {});
    }
};

void RepaintMainPage(benchmark::State& state)
{
    auto* resources = Quarvin::Resources::GetInstance();
    resources->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
    resources->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
    // The page's actions node uses the action elements.
    Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
    Quarvin::JuceQuarvinLib::Controls::RegisterUIControls();
    Quarvin::JuceQuarvinLib::Sliders::RegisterUISliders();
    Quarvin::JuceQuarvinLib::Browser::RegisterUIBrowser();
    // The plug-in's root: the page connects to its signals.
    PageRoot root;
    Builder builder(&root);
    if (!builder.BuildUI(std::string(SOLVANE_RESOURCES_DIR) + "/Solvane X3_gui.xml", "", true))
    {
        state.SkipWithError(builder.GetLastError().c_str());
        return;
    }
    juce::Image target(juce::Image::ARGB, root.getWidth(), root.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g(target);
        root.paintEntireComponent(g, false);
    }
    state.counters["width"] = root.getWidth();
    state.counters["height"] = root.getHeight();
}
BENCHMARK(RepaintMainPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
