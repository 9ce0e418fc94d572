#pragma once
// Banks as tiles with pictures. A left click chooses a bank like any filter
// item; a popup click on a bank offers to delete it and, for a user bank, to
// rename or export it. Delete asks first in the interface's message popup,
// rename asks for the new name in a dialog and checks it like a preset move.

#include "Browser/SmartFilledWithImage.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class OkCancelDialog;
class PacksController;
class QuarvinDialog;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class SmartFilledBank : public SmartFilledWithImage
{
public:
    enum MenuItem : int
    {
        kMenuDelete = 1,
        kMenuRename = 2,
        kMenuExport = 3,
    };
    static constexpr const char* kRenameField = "packRename";

    SmartFilledBank(const std::string& name, const SmartFilledAttributes& attributes,
                    const ItemImageAttributes& imageAttributes);
    ~SmartFilledBank() override;

    // "smartfilledbank"
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // "Factory" and the host's factory library never get a menu.
    static bool IsProtectedBank(const std::string& name);

    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool RegisterSignalImpl(const std::string& name) override;

    // The menu of a bank (empty for a protected one): ids and texts.
    std::vector<std::pair<int, std::string>> MenuItemsFor(const std::string& bank);
    // What a chosen menu entry does; 0 (dismissed) does nothing.
    void HandleMenuResult(int result, const std::string& bank, const std::string& itemName);
    bool OnDeleteConfirmed();
    bool OnRenameConfirmed(QuarvinDialog& dialog);

    const std::string& GetBankToDelete() const { return mBankToDelete; }
    const std::string& GetBankToRename() const { return mBankToRename; }
    // The preset manager whose current preset and mode a rename is checked against.
    void SetPresetManager(IPresetManager* manager) { mPresetManager = manager; }
    OkCancelDialog* GetRenameDialog() const { return mRenameDialog.get(); }

private:
    PacksController* Packs() const;
    void OpenMenu(EditableButton& item);
    void AskRename(const std::string& bank);
    void AskDelete(const std::string& bank);

    std::string mBankToDelete;
    std::string mBankToRename;
    IPresetManager* mPresetManager = nullptr;
    std::unique_ptr<OkCancelDialog> mRenameDialog;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mExportPack;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Quarvin::JuceQuarvinLib::Browser
