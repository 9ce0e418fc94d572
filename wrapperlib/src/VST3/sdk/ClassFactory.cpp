/*
 * Keeps a list of class descriptions paired with create functions and serves it to the host by
 * index or by class id. Registration fills the list, the count and info calls read it, and
 * createInstance searches it and builds the object. The factory's lifetime rests on an atomic
 * reference count, but the class list has no lock, so changes to it must not overlap with reads.
 */
#include "VST3/sdk/ClassFactory.h"

#include <cstring>
#include <new>

using namespace Steinberg;

namespace Quarvin::WrapperLib::Sdk
{

// The count starts at 1, so the creator owns the first reference and must release it.
ClassFactory::ClassFactory(const PFactoryInfo& info, void (*onDestroy)(ClassFactory*))
    : mFactoryInfo(info)
    , mOnDestroy(onDestroy)
{
}

ClassFactory::~ClassFactory()
{
    if (mHostContext)
        mHostContext->release();
}

// The info is copied, but context is kept as a bare pointer and must stay valid as long as the
// class can be created.
bool ClassFactory::RegisterClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    if (!create)
        return false;
    try
    {
        // grows by 10 entries when full
        if (mClasses.size() == mClasses.capacity())
            mClasses.reserve(mClasses.size() + 10);
        // Duplicate ids are not refused. createInstance stops at the first match, so a second
        // entry with the same id is listed but never created.
        mClasses.push_back(Entry{info, create, context});
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool ClassFactory::IsClassRegistered(const FUID& cid) const
{
    for (const Entry& entry : mClasses)
        if (FUnknownPrivate::iidEqual(entry.mInfo.cid, cid.toTUID()))
            return true;
    return false;
}

void ClassFactory::RemoveAllClasses()
{
    mClasses.clear();
}

tresult PLUGIN_API ClassFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &mFactoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API ClassFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API ClassFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& source = mClasses[static_cast<size_t>(index)].mInfo;
    *info = PClassInfo(source.cid, source.cardinality, source.category, source.name);
    return kResultOk;
}

tresult PLUGIN_API ClassFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    std::memcpy(info, &mClasses[static_cast<size_t>(index)].mInfo, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API ClassFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = PClassInfoW();
    info->fromAscii(mClasses[static_cast<size_t>(index)].mInfo);
    return kResultOk;
}

tresult PLUGIN_API ClassFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // The output is already null here, so a caller that ignores the error finds no stale pointer.
    if (!cid || !iid)
        return kInvalidArgument;
    for (const Entry& entry : mClasses)
    {
        if (!FUnknownPrivate::iidEqual(entry.mInfo.cid, cid))
            continue;
        FUnknown* instance = entry.mCreate(entry.mContext);
        if (!instance)
            return kOutOfMemory;
        // The create function's reference goes; the interface's stays.
        tresult result = instance->queryInterface(iid, obj);
        // If queryInterface failed, this drops the create function's sole reference, so the
        // unwanted object does not leak.
        instance->release();
        if (result != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API ClassFactory::setHostContext(FUnknown* context)
{
    // The new context gains its reference before the old one loses its own. Setting the same
    // object twice therefore cannot free it in between. Null just drops the stored context.
    if (context)
        context->addRef();
    if (mHostContext)
        mHostContext->release();
    mHostContext = context;
    return kResultOk;
}

tresult PLUGIN_API ClassFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ClassFactory::addRef()
{
    return ++mRefCount;
}

// A plain addRef could raise the count from 0 to 1 while release is already deleting the object.
// Here the increment happens only if the count is still the nonzero value just read. A failed
// exchange reloads count, and the loop tries again or stops at 0.
bool ClassFactory::TryAddRef()
{
    uint32 count = mRefCount.load();
    while (count != 0)
        if (mRefCount.compare_exchange_weak(count, count + 1))
            return true;
    return false;
}

uint32 PLUGIN_API ClassFactory::release()
{
    // The result is kept in a local because the members are gone after the delete.
    uint32 left = --mRefCount;
    if (left == 0)
    {
        // The callback still sees a whole object, but its count is 0, so TryAddRef fails from here
        // on.
        if (mOnDestroy)
            mOnDestroy(this);
        delete this;
    }
    return left;
}

} // namespace Quarvin::WrapperLib::Sdk
