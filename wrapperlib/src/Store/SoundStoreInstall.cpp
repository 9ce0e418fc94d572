#include "Store/SoundStoreInstall.h"

#include "CLog.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/Database.h"
#include "PresetDB/PresetBrowserFactory.h"
#include "Resources.h"
#include "Samples/PackSamplesFolder.h"
#include "Store/SoundStoreController.h"
#include "Store/StoreCatalogue.h"
#include "Store/StoreDownloadService.h"
#include "Store/StoreReportRelay.h"

#include <Poco/URI.h>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// A catalogue folder's icons are read where it lies, and only from inside
// it: a folder given absolute or leading out of it is refused (no icons).
std::string LocalIconsFolder(const fs::path& catalogue, const SoundStoreItem& item)
{
    const fs::path given(item.icons_folder);
    const fs::path folder = (catalogue / given).lexically_normal();
    const fs::path inside = folder.lexically_relative(catalogue.lexically_normal());
    if (given.is_absolute() || inside.empty() || *inside.begin() == "..")
    {
        CLog::Log("internal", CLog::kError, "[SoundStore] icons folder outside the catalogue refused: ",
                  item.icons_folder);
        return {};
    }
    return folder.string() + (folder.has_filename() ? "/" : "");
}

// The preset manager and the download service as the controller sees them.
class PluginStoreHost final : public ISoundStoreHost
{
public:
    PluginStoreHost(SoundStoreController& store, IPresetManager* manager, const std::string& baseUrl)
        : mStore(store), mManager(manager),
          mService(StoreDownloadOptions{baseUrl.empty() ? GetStoreBaseUrl(manager) : baseUrl})
    {
        mRelay.Attach(
            mService, [this](int32_t id, float fraction) { mStore.OnDownloadProgress(id, fraction); },
            [this](int32_t id, bool success, const std::string& error) {
                if (!success)
                    CLog::Log("internal", CLog::kError, "[SoundStore] pack ", id, ": ", error);
                mStore.OnDownloadFinished(id, success);
            },
            [this](bool success, const std::string& text, const std::string& error) {
                OnCatalogue(success, text, error);
            });
    }
    ~PluginStoreHost() override { mService.CancelAll(); }

    bool RequestStoreDownload(int32_t productId, const fs::path& destination) override
    {
        return mService.RequestDownload(productId, destination);
    }
    void CancelStoreDownload(int32_t productId) override { mService.Cancel(productId); }
    void ReportEvent(const std::string& category, const std::string& action, const std::string& label) override
    {
        CLog::Log("store", CLog::kNotice, category, " ", action, " ", label);
    }
    bool IsPresetModified() override { return mManager != nullptr && mManager->GetState().mModified; }
    // The edited sound the store's auditions replace, kept aside until the
    // store closes.
    std::string SaveStateToTemporaryFile() override
    {
        std::string path;
        return mManager != nullptr && mManager->WriteToTempFile(path) ? path : std::string();
    }
    bool LoadPresetFile(const std::string& path, bool temporary) override
    {
        if (!temporary)
            return mStore.LoadPresetFromPath(path) == PresetLoadResult::kLoaded;
        // The live sound as it was written, edited and possibly unnamed
        // (Init): applied under a stand-in name, then given its own identity
        // back with its modified mark.
        PresetData preset;
        if (mManager == nullptr || !ReadPresetFile(path, preset, 0) || !mManager->LoadKeptSound(preset, 0))
            return false;
        mManager->MarkCurrentPresetModified();
        return true;
    }
    void SetPreferenceValue(const std::string& key, float value) override
    {
        if (mManager != nullptr)
            mManager->SetPreferenceValue(key, false, value);
    }
    fs::path GetSamplesFolder() override { return mStore.GetPresetsFolder() / ".." / "Samples"; }
    std::string GetPlaylistPresetName() override
    {
        if (mManager == nullptr || !mManager->IsPresetBrowserControllerCreated())
            return {};
        return mManager->GetPlaylistSelection().GetCurrentPresetName();
    }
    void SelectPlaylistPreset(const std::string& name) override
    {
        if (mManager != nullptr && mManager->IsPresetBrowserControllerCreated())
            mManager->GetPlaylistSelection().SelectPresetByName(name);
    }
    std::string GetHeldPresetBank() override
    {
        return mManager != nullptr ? mManager->GetState().mPresetData.mId.mPackName : std::string();
    }

    // The catalogue is read once per store, when it first opens.
    void OnStoreOpening() override
    {
        if (!mCatalogueRequested)
            mCatalogueRequested = mService.RequestCatalogue();
    }

private:
    void OnCatalogue(bool success, const std::string& text, const std::string& error)
    {
        std::vector<SoundStoreItem> items;
        std::string parseError;
        if (!success || !ParseStoreCatalogue(text, items, parseError))
        {
            CLog::Log("internal", CLog::kError, "[SoundStore] catalogue not read: ", success ? parseError : error);
            return;
        }
        // A catalogue folder's icons are read where it lies.
        const Poco::URI base(mService.CatalogueUrl());
        const bool local = base.getScheme() == "file";
        std::vector<int32_t> ids;
        // The whole catalogue is one commit.
        TransactionGuard transaction(mStore.GetDatabase());
        for (SoundStoreItem& item : items)
        {
            if (local && !item.icons_folder.empty())
                item.icons_folder = LocalIconsFolder(fs::path(base.getPath()).parent_path(), item);
            mStore.UpdatePurchasablePack(item);
            ids.push_back(item.product_id);
        }
        mStore.DeletePacksNotIn(ids);
        transaction.Commit();
        mStore.RefreshStoreAndCurrentPack();
    }

    SoundStoreController& mStore;
    IPresetManager* mManager;
    StoreDownloadService mService;
    StoreReportRelay mRelay;
    bool mCatalogueRequested = false;
};

} // namespace

std::string GetStoreBaseUrl(IPresetManager* manager)
{
    std::string url;
    if (manager != nullptr && manager->GetPreferenceText(kStoreBaseUrlPreference, url) && !url.empty())
        return url;
    const fs::path resources(Resources::GetInstance()->GetResourcesFolder());
    // Encoded, so that blanks and '%' in the bundle's path stay as they are.
    Poco::URI uri;
    uri.setScheme("file");
    uri.setPath((resources / "store").lexically_normal().string());
    return uri.toString();
}

void InstallSoundStore(const std::string& baseUrl)
{
    SetPresetBrowserFactory([baseUrl](const std::string& databasePath, IPresetLoadTarget* loadTarget,
                               IPresetManager* manager) -> std::unique_ptr<PresetBrowserModel> {
        auto store = std::make_unique<SoundStoreController>(databasePath, loadTarget, nullptr);
        store->SetOwnedHost(std::make_unique<PluginStoreHost>(*store, manager, baseUrl));
        return store;
    });
    // The samples managers also look in the current pack's download folder.
    WrapperLib::SetPackDownloadFolderSource([](PresetBrowserModel* browser) -> std::string {
        auto* store = dynamic_cast<SoundStoreController*>(browser);
        return store != nullptr ? store->GetCurrentPackDownloadFolder().string() : std::string();
    });
}

} // namespace Quarvin::JuceQuarvinLib
