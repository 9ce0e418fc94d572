#pragma once
// A plug-in factory (IPluginFactory3) over a list of registered classes,
// each with a create function. Reference counted; deletes itself at 0.

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <vector>

namespace Quarvin::WrapperLib::Sdk
{

// Returns a new object with one reference, or null.
using CreateFunction = Steinberg::FUnknown* (*)(void* context);

class ClassFactory final : public Steinberg::IPluginFactory3
{
public:
    // onDestroy runs when the last reference goes, before the object is freed.
    explicit ClassFactory(const Steinberg::PFactoryInfo& info, void (*onDestroy)(ClassFactory*) = nullptr);

    // False when the class cannot be added (list cannot grow, null function).
    bool RegisterClass(const Steinberg::PClassInfo2& info, CreateFunction create, void* context = nullptr);
    bool IsClassRegistered(const Steinberg::FUID& cid) const;
    void RemoveAllClasses();

    // IPluginFactory
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    // IPluginFactory2
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    // IPluginFactory3
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    // Adds a reference unless the count already reached 0 (the factory is being destroyed).
    bool TryAddRef();

private:
    ~ClassFactory();

    struct Entry
    {
        Steinberg::PClassInfo2 mInfo;
        CreateFunction mCreate = nullptr;
        void* mContext = nullptr;
    };

    Steinberg::PFactoryInfo mFactoryInfo;
    std::vector<Entry> mClasses;
    std::atomic<Steinberg::uint32> mRefCount{1};
    Steinberg::FUnknown* mHostContext = nullptr;
    void (*mOnDestroy)(ClassFactory*) = nullptr;
};

} // namespace Quarvin::WrapperLib::Sdk
