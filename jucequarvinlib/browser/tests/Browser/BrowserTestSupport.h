#pragma once
// A preset folder, its database and a browser model for the view tests;
// loads go to a recording target.

#include "PresetDbFixture.h"

#include "Browser/PresetBrowserResultList.h"

#include "PresetDB/IPresetLoadTarget.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace BrowserTests
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

class RecordingLoadTarget : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData& preset, uint32_t) override
    {
        mLoaded.push_back(preset);
        return true;
    }
    std::vector<PresetData> mLoaded;
};

// Alpha exists in two banks: rows are told apart by their file.
struct BrowserCorpus
{
    BrowserCorpus() : mFolder("views")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"), 0.1f);
        WritePreset(mFolder.Path(), MakeId("Beta", "Bank A", true, "Lead", "Saw", "Bo"), 0.2f);
        WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"), 0.3f);
        WritePreset(mFolder.Path(), MakeId("Delta", "Bank B", false, "Bass", "Sub", "Cy"), 0.4f);
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank B", false, "Keys", "EP", "Ada"), 0.5f);
    }

    std::unique_ptr<PresetBrowserModel> MakeModel()
    {
        auto model = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        model->Initialize(false);
        model->WaitForSetup();
        model->ProcessDatabaseChanges();
        return model;
    }

    ScopedFolder mFolder;
    RecordingLoadTarget mTarget;
};

// A preset manager that owns a browser over the model, as the views built
// from an interface description require.
struct ManagerWithBrowser
{
    explicit ManagerWithBrowser(PresetBrowserModel& model) : mBrowser(model)
    {
        mBrowser.SetPresetManager(&mManager);
        mManager.SetPresetBrowser(&mBrowser);
    }
    ~ManagerWithBrowser() { mManager.SetPresetBrowser(nullptr); }

    IPresetManager mManager;
    PresetManagerBrowser mBrowser;
};

// The result list a browser panel requires ("PRL Body"), owned by the panel.
inline Quarvin::JuceQuarvinLib::Browser::PresetBrowserResultList*
AddResultList(DeclarativeUI::SmartComponent& panel, juce::Rectangle<int> bounds = {0, 40, 400, 200})
{
    auto* list = new Quarvin::JuceQuarvinLib::Browser::PresetBrowserResultList(
        "PRL Body", Controls::SResultListInfos(), Quarvin::JuceQuarvinLib::Browser::PresetBrowserResultList::kThreeColumns);
    list->setBounds(bounds);
    panel.addAndMakeVisible(list);
    panel.AddRelativeChild(list);
    return list;
}

inline juce::MouseEvent ClickOn(juce::Component& on, juce::Point<float> at = {3.f, 3.f},
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.f, 0.f, 0.f, 0.f, 0.f, &on,
                            &on, now, at, now, 1, false);
}

} // namespace BrowserTests
