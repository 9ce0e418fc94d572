#pragma once
// The demo's browser page built from its interface file, bound to a model.

#include "Browser/PresetBrowser.h"
#include "Browser/PresetSavePopup.h"
#include "Browser/RegisterUIBrowser.h"

#include "DeclarativeUI/UIBuilder.h"
#include "UIActions/RegisterUIActions.h"
#include "UIControls/RegisterUIControls.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Resources.h"
#include "Widgets/MessagePopup.h"

#include <string>

namespace BrowserTests
{

class PageBuilder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    PageBuilder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root,
                Quarvin::JuceQuarvinLib::IPresetManager* presetManager)
        : UIBuilder(presetManager, nullptr, root, 0)
    {
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*
    CreateParameterController(uint32_t, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
                              Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}
};

// resourcesDir holds the page file and fontsDir the bundled fonts; the page
// binds to the model (set up before) while it is built.
class BrowserPage
{
public:
    BrowserPage(const std::string& resourcesDir, const std::string& fontsDir,
                Quarvin::JuceQuarvinLib::PresetBrowserModel& model,
                const std::string& file = "SolvaneX3_browser_page_gui.xml")
        : mBrowser(model)
    {
        mBrowser.SetPresetManager(&mManager);
        mManager.SetPresetBrowser(&mBrowser);
        auto* resources = Quarvin::Resources::GetInstance();
        // A page file given with its folder makes that folder the resources
        // folder while it is built: what it includes is then found here,
        // wherever the build folder is.
        resources->AddNewResourcesPath(resourcesDir);
        resources->AddNewResourcesPath(fontsDir);
        resources->SetResourcesFolder(resourcesDir);
        Quarvin::JuceQuarvinLib::Actions::RegisterUIActions();
        Quarvin::JuceQuarvinLib::Controls::RegisterUIControls();
        Quarvin::JuceQuarvinLib::Browser::RegisterUIBrowser();
        // The editor's message popup and save popup, which the filter views
        // and the main toolbar require.
        auto* popup = new Quarvin::JuceQuarvinLib::MessagePopup("MessagePopup");
        mRoot.addChildComponent(popup);
        mRoot.AddRelativeChild(popup);
        auto* save = new Quarvin::JuceQuarvinLib::Browser::PresetSavePopup("PresetSavePopup", &mManager);
        mRoot.addChildComponent(save);
        mRoot.AddRelativeChild(save);
        // A file given with its folder is taken as it stands.
        mBuilt = mBuilder.BuildUI(file.rfind('/', 0) == 0 ? file : resourcesDir + "/" + file, "", true);
        mPanel = dynamic_cast<Quarvin::JuceQuarvinLib::Browser::PresetBrowser*>(mBuilder.FindWidget("Preset Browser"));
    }
    // The page's views (members below) go before the browser they were built over.
    ~BrowserPage() = default;
    bool IsBuilt() const { return mBuilt && mPanel != nullptr; }
    std::string GetError() const { return mBuilder.GetLastError(); }
    void Bind(Quarvin::JuceQuarvinLib::PresetBrowserModel& model) { mPanel->SetModel(&model); }
    Quarvin::JuceQuarvinLib::Browser::PresetBrowser& Panel() { return *mPanel; }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder.FindWidget(name));
    }
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent& Root() { return mRoot; }

private:
    Quarvin::JuceQuarvinLib::IPresetManager mManager;
    Quarvin::JuceQuarvinLib::PresetManagerBrowser mBrowser;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent mRoot{"View Component"};
    PageBuilder mBuilder{&mRoot, &mManager};
    bool mBuilt = false;
    Quarvin::JuceQuarvinLib::Browser::PresetBrowser* mPanel = nullptr;
};

} // namespace BrowserTests
