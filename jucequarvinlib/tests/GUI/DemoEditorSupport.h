#pragma once

// What the tests that build the demo's whole interface over the product's
// controller share.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"

#include "GUI/ControllerEditor.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"
#include "Store/SoundStoreInstall.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>

namespace Quarvin::WrapperLib::Testing
{

// The main interface needs the demo's pictures, fonts and local presets beside its files.
inline void CopyResourceFolders()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"images", "fonts", "gui_xml", "Samples", "LocalPresets"})
    {
        const fs::path from = fs::path(SOLVANE_RESOURCES_DIR) / folder;
        const fs::path to = TestRoot() / "resources" / folder;
        if (fs::exists(from) && !fs::exists(to))
            fs::copy(from, to, fs::copy_options::recursive);
    }
    // The maker's shared pictures lie beside the resources, as in the bundle;
    // copied over any earlier copy, so a changed picture is the one tested.
    const fs::path shared = fs::path(SOLVANE_RESOURCES_DIR).parent_path() / "Shared";
    if (fs::exists(shared))
        fs::copy(shared, TestRoot() / "Shared", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The icon and text fonts come from Debian packages, as in the bundle.
    fs::copy(fs::path(SOLVANE_PACKAGED_FONTS_DIR) / "fonts", TestRoot() / "resources" / "fonts",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// The product's controller asks for the store as its preset browser, and the
// demo's store page refuses to be built without one.
struct StoreController : TestController
{
    bool IsSoundStoreEnabled() const override { return true; }
};

inline ControllerPtr MakeStoreController()
{
    Quarvin::JuceQuarvinLib::InstallSoundStore();
    TestRoot();
    ControllerPtr c(new StoreController());
    c->initialize(nullptr);
    return c;
}

// A two-part sound of the host instrument: part 1 plays that instrument,
// part 2 the demo's own.
inline Quarvin::JuceQuarvinLib::PresetData TwoPartSound(int32_t first, const std::string& name)
{
    namespace J = Quarvin::JuceQuarvinLib;
    J::PresetData preset;
    preset.mId.mInstrumentId = J::kHostInstrumentId;
    preset.mId.mMode = 1;
    preset.mId.mName = name;
    preset.mId.mPackName = "Tests";
    for (const int32_t instrument : {first, J::kOwnInstrumentId})
    {
        J::PresetDataId part;
        part.mInstrumentId = instrument;
        part.mName = name;
        preset.mChildren.push_back(part);
    }
    return preset;
}

// The product's editor made by the host's call, released at the end; the
// next tests get the editor factory they had.
struct EditorViewOf
{
    explicit EditorViewOf(BaseController& controller)
    {
        const ControllerEditorFactory previous = GetControllerEditorFactory();
        InstallControllerEditor();
        view = controller.createView(Steinberg::Vst::ViewType::kEditor);
        SetControllerEditorFactory(previous);
    }
    ~EditorViewOf()
    {
        if (view != nullptr)
            view->release();
    }
    EditorViewOf(const EditorViewOf&) = delete;
    EditorViewOf& operator=(const EditorViewOf&) = delete;
    Steinberg::IPlugView* view = nullptr;
};

// Puts the interface back at 100 % however a test ends: the image manager's
// size is the whole process's.
struct ResolutionBackAtEnd
{
    ControllerEditor& editor;
    ~ResolutionBackAtEnd()
    {
        try
        {
            editor.SetGuiResolution("100%");
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "back at 100 %: " << error.what();
        }
    }
};

} // namespace Quarvin::WrapperLib::Testing
