#pragma once
// The preset save popup as its users see it: the loaders and the toolbar
// fill it before opening it and hear back when the user confirms.

#include "Preset/PresetData.h"

namespace Quarvin::JuceQuarvinLib::Loaders
{

// Told when the user confirms a save popup.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    // The user confirmed; save under this identity.
    virtual void PopupSaveOk(const PresetDataId& id) = 0;
    // The popup closed, whatever the reason.
    virtual void PopupSaveClosed() {}
};

class IPresetSavePopup
{
public:
    virtual ~IPresetSavePopup() = default;
    virtual void Prepare(const PresetDataId& id, SavePopupListener* listener, int partNumber) = 0;
};

} // namespace Quarvin::JuceQuarvinLib::Loaders
