/*
 * Test scaffolding that runs a W::SamplesManager against a fake host and files on disk.
 * SamplesFixture writes one factory and one user sample, points the shared Resources folder at the
 * scratch tree and builds the manager from XML, whose parameter names NameToId turns into the ids
 * FakeHost holds. Edits by the manager arrive in FakeHost::PerformEdit, which logs them before
 * storing the value, and status changes land in StatusListener. The fixture owns the host, the
 * listener and the parsed XML, and TearDown destroys the manager before it restores the Resources
 * folder and deletes the tree.
 */
#pragma once
// A samples manager over a few in-memory parameters and a scratch folder
// tree: factory samples under <root>/res/Samples/Solvane, user samples under
// <root>/user/Samples/Solvane.

#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"
#include "Resources.h"
#include "Samples/SamplesManager.h"
#include "VST3/ControllerTables.h"

#include <gtest/gtest.h>

#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace SamplesTest
{
namespace fs = std::filesystem;
namespace W = Quarvin::WrapperLib;
using AudioSample = Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample;

constexpr uint32_t kIndexerParam = 100;
constexpr uint32_t kSampleParam = 101;
constexpr uint32_t kPathParam = 102;

inline void WriteFile(const fs::path& path, const std::string& content)
{
    // An ofstream does not create missing directories, and its state is not checked here, so
    // without this the write would fail silently.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadText(const W::ParamValue& value)
{
    // The explicit size keeps embedded zero bytes; building from the pointer alone would stop at
    // the first one.
    return std::string(reinterpret_cast<const char*>(value.GetData()), size_t(value.GetSize()));
}

class FakeHost final : public W::ISamplesHost
{
public:
    FakeHost()
    {
        Add(kIndexerParam, "Sample Folders", W::FilePathIndexer(-1, -1, 8).Serialize());
        Add(kSampleParam, "Layer Sample", AudioSample().Serialize());
        Add(kPathParam, "Layer Sample Path", std::string(260, '\0'));
    }

    void Add(uint32_t id, const std::string& name, const std::string& bytes)
    {
        auto p = std::make_unique<W::InternalParam>(id, name, false, &W::BaseParameter::EmptyItems(), "", 0.f);
        p->SetValue(W::ParamValue(bytes.data(), bytes.size()), W::kOriginInternal, W::kNotifyNever);
        // Adding an id a second time destroys the earlier parameter, so a reference that
        // GetParameter gave out for it dangles.
        mParams[id] = std::move(p);
    }
    // A write from outside the manager (host, preset, engine).
    void Set(uint32_t id, const std::string& bytes, int32_t origin = W::kOriginExternal)
    {
        // Goes past mEdits, so that list holds only what came through PerformEdit. An id that was
        // not added makes at() throw.
        mParams.at(id)->SetValue(W::ParamValue(bytes.data(), bytes.size()), origin, W::kNotifyAlways);
    }
    std::string Bytes(uint32_t id) { return ReadText(mParams.at(id)->GetValue()); }

    W::BaseParameter& GetParameter(uint32_t id) override
    {
        auto it = mParams.find(id);
        if (it == mParams.end())
            throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
        return *it->second;
    }
    bool GetParameterData(uint32_t id, uint32_t& size, const uint8_t*& data) override
    {
        auto it = mParams.find(id);
        if (it == mParams.end())
            return false;
        // The caller gets a borrowed pointer, not a copy, and should be done with it before the
        // parameter is written again. On an unknown id, size and data stay untouched.
        const W::ParamValue& v = it->second->GetValue();
        size = uint32_t(v.GetSize());
        data = v.GetData();
        return true;
    }
    void PerformEdit(int32_t origin, uint32_t id, const W::ParamValue& value) override
    {
        // Logged before the value is set, so if the notification leads to another edit, the list
        // still shows the order in which the edits began.
        mEdits.push_back({id, origin});
        mParams.at(id)->SetValue(value, origin, W::kNotifyAlways);
    }
    int32_t NewSourceId() override { return 42; }
    Quarvin::JuceQuarvinLib::IPresetManager* GetPresetManager() override
    {
        return mWithPresetManager ? &mPresetManager : nullptr;
    }
    std::string GetParamName(uint32_t id) override { return mParams.at(id)->GetName(); }

    std::map<uint32_t, std::unique_ptr<W::InternalParam>> mParams;
    std::vector<std::pair<uint32_t, int32_t>> mEdits;
    Quarvin::JuceQuarvinLib::IPresetManager mPresetManager;
    bool mWithPresetManager = true;
};

struct StatusListener final : Quarvin::JuceQuarvinLib::ISamplesManager::IListener
{
    void OnSampleStatusChanged(uint32_t id, int32_t status, const std::string& path) override
    {
        mHeard.push_back({id, status, path});
    }
    struct Heard
    {
        uint32_t mId;
        int32_t mStatus;
        std::string mPath;
    };
    std::vector<Heard> mHeard;
};

// The names in param and processor_param must be ones NameToId knows; any other becomes
// 0xFFFFFFFF, an id FakeHost does not register.
inline const char* kManagerXml = R"(<samplesmanager ignore-export-ext=".aif" full-inapp-export="1">
  <indexer param="Sample Folders" extension=".wav;.flac"/>
  <sample param="Layer Sample" processor_param="Layer Sample Path" export-subfolder="Layer"/>
</samplesmanager>)";

inline uint32_t NameToId(const std::string& name)
{
    if (name == "Sample Folders") return kIndexerParam;
    if (name == "Layer Sample") return kSampleParam;
    if (name == "Layer Sample Path") return kPathParam;
    return 0xFFFFFFFFu;
}

// Parses xml and creates a manager; the document lives in the fixture.
class SamplesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id separates test programs running in parallel, the test name separates the
        // tests within one.
        mRoot = fs::temp_directory_path() /
                ("solvane-samples-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The initialiser assigns mRootName and the loop walks that member itself, so the
        // replacement sticks: C:\tmp becomes C:/tmp.
        for (char& c : mRootName = mRoot.string())
            if (c == '\\') c = '/';
        fs::remove_all(mRoot);
        mFactory = (mRoot / "res/Samples/Solvane").string();
        mUserRoot = (mRoot / "user").string();
        mUser = mUserRoot + "/Samples/Solvane";
        WriteFile(fs::path(mFactory) / "Factory/sine.wav", "factory sine");
        WriteFile(fs::path(mUser) / "User/mine.wav", "user sample");
        // The resources folder belongs to a process-wide singleton, so the old value is kept for
        // TearDown to put back for later tests.
        mSavedResources = Quarvin::Resources::GetInstance()->GetResourcesFolder();
        Quarvin::Resources::GetInstance()->SetResourcesFolder((mRoot / "res").string());
    }
    void TearDown() override
    {
        mManager.reset();
        Quarvin::Resources::GetInstance()->SetResourcesFolder(mSavedResources);
        fs::remove_all(mRoot);
    }

    std::unique_ptr<W::SamplesManager> Create(const std::string& xml = kManagerXml,
                                             int32_t instrument = W::kOwnInstrumentId)
    {
        // rapidxml parses in place and its nodes point into the buffer, so mXml must stay alive
        // and unchanged while mDocument is used. A second Create drops the nodes of the first.
        mXml = xml;
        mDocument = std::make_unique<rapidxml::xml_document<>>();
        mDocument->parse<0>(mXml.data());
        return W::SamplesManager::Create(mDocument->first_node(), "SamplesManager", NameToId, &mHost, instrument,
                                         true);
    }
    void CreateWithUserFolder()
    {
        mManager = Create();
        // Registered before the listener is added, so mHeard starts without anything the
        // registration itself may report.
        mManager->RegisterUserSamplesFolder(mUserRoot);
        mManager->AddListener(&mListener);
    }

    fs::path mRoot;
    std::string mRootName;
    std::string mFactory;
    std::string mUserRoot;
    std::string mUser;
    std::string mSavedResources;
    std::string mXml;
    std::unique_ptr<rapidxml::xml_document<>> mDocument;
    FakeHost mHost;
    StatusListener mListener;
    // Declared last and so destroyed first, while the host, listener and document are still alive.
    std::unique_ptr<W::SamplesManager> mManager;
};

} // namespace SamplesTest
