#pragma once
// Builds one interface description given as text (in a temporary file) and
// finds a widget of it by name.

#include "Browser/RegisterUIBrowser.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Resources.h"
#include "UIControls/RegisterUIControls.h"
#include "Widgets/MessagePopup.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <memory>
#include <string>

namespace BrowserTests
{

class TextBuilder : public Quarvin::JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    explicit TextBuilder(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* root,
                         Quarvin::JuceQuarvinLib::IPresetManager* presetManager = nullptr)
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

// components: the children of <components>; the build's error when it fails.
// presetManager: the builder's, which the browser's panel and list require.
class BuiltText
{
public:
    explicit BuiltText(const std::string& components,
                       Quarvin::JuceQuarvinLib::IPresetManager* presetManager = nullptr)
        : mBuilder(&mRoot, presetManager)
    {
        // The bundled fonts, which the descriptions name.
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(SOLVANE_PACKAGED_FONTS_DIR);
        Quarvin::JuceQuarvinLib::Controls::RegisterUIControls();
        Quarvin::JuceQuarvinLib::Browser::RegisterUIBrowser();
        // The interface's message popup, which several widgets require.
        auto* popup = new Quarvin::JuceQuarvinLib::MessagePopup("MessagePopup");
        mRoot.addChildComponent(popup);
        mRoot.AddRelativeChild(popup);
        mFolder.createDirectory();
        const juce::File file = mFolder.getChildFile("gui.xml");
        std::ofstream(file.getFullPathName().toStdString())
            << "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" << components << "</components></rootnode>";
        try
        {
            mBuilt = mBuilder.BuildUI(file.getFullPathName().toStdString(), "", true);
        }
        catch (const std::exception& e)
        {
            mError = e.what();
        }
        if (!mBuilt && mError.empty())
            mError = mBuilder.GetLastError();
    }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(mBuilder.FindWidget(name));
    }
    bool IsBuilt() const { return mBuilt; }
    const std::string& GetError() const { return mError; }

    ~BuiltText() { mFolder.deleteRecursively(); }

private:
    juce::File mFolder{juce::File::createTempFile("gui")};
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent mRoot{"View Component"};
    TextBuilder mBuilder;
    bool mBuilt = false;
    std::string mError;
};

} // namespace BrowserTests
