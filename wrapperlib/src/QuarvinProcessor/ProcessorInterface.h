/*
 * Defines the records and virtual tables through which the shell drives an engine. A
 * GetFactoryFunction yields the factory, the factory creates an IProcessor, and from then on
 * SProcessSetup carries the rate and block size while one SProcessData carries a block's audio,
 * events and output lists. The later interface versions extend the first by inheritance, so the
 * version an engine reports decides which slots may be called. Static assertions pin the layouts,
 * and two helpers copy the info record into and out of the engine object itself.
 */
#pragma once
// Binary interface between the shell and an engine library. Both sides are
// compiled apart: every record below is exchanged by pointer, so sizes,
// offsets and the order of virtual slots are fixed (64-bit little endian,
// natural alignment). Interface classes have no virtual destructor: objects
// are destroyed through their Release slot, and the shell never uses
// dynamic_cast on them (it decides by the interface version instead).

#include <cstddef>
#include <cstdint>

namespace Quarvin::Processor
{

inline constexpr uint32_t kMaxEngineBlockSize = 4096; // block sizes must stay below
// ReadInfoFromObject and WriteInfoToObject also take versions 5 and above, whose info record lies
// at another offset.
inline constexpr uint32_t kCurrentInterfaceVersion = 4;

struct SProcessorInfo
{
    uint32_t mParameterNumber = 0;
    uint32_t mOutputNumber = 0;
    uint32_t mInputNumber = 0;
    uint32_t mFeedbackNumber = 0;
    uint32_t mBlockSize = 0;
    uint32_t mInterfaceVersion = 0;
    uint32_t mSideChainNumber = 0;
    uint8_t mBlockMidiOutput = 0; // version 5 and later
};
// Seven 4-byte words and one byte make 7 * 4 + 1 = 29, while the 4-byte alignment rounds sizeof up
// to 32.
inline constexpr size_t kProcessorInfoBytes = 29; // meaningful bytes; sizeof has tail padding

struct STimeInfo
{
    uint32_t mOffline = 0;
    float mSampleRate = 44100.f;
    float mTempo = 120.f;
    uint8_t mPlaying = 0;
    uint8_t mPad[3] = {0, 0, 0};
};

struct STimeInfoV3
{
    uint32_t mOffline = 0;
    float mSampleRate = 44100.f;
    float mTempo = 120.f;
    uint8_t mPlaying = 0;
    uint8_t mPad[3] = {0, 0, 0};
    float mPosition = 0.f;
};
// Three 4-byte fields and mPlaying: 12 + 1 = 13. The padding after them is left out, and mPosition
// at byte 16 exists only in the longer form.
inline constexpr size_t kTimeInfoSharedBytes = 13; // bytes that both forms share

struct SParameterEvent
{
    uint32_t mId = 0xFFFFFFFFu;
    int32_t mOffset = 0;
    float mValue = 0.f;
};
using ParameterPacket = SParameterEvent;

struct SMidiEvent
{
    uint8_t mBytes[4] = {0, 0, 0, 0};
    int32_t mOffset = 0;
    uint64_t mSize = 0;
};

struct SDataItem
{
    uint32_t mId = 0xFFFFFFFFu;
    // Keeps mSize on an 8-byte boundary: the id ends at byte 4, this word fills 4 to 7, and mSize
    // starts at 8.
    uint32_t mUnused = 0;
    uint64_t mSize = 0;
    void* mData = nullptr;
};

// Lists travel as a count and a pointer to storage that the record does not own; the shell points
// mParamEvents and mDataItems at its own stores. The pad words spell out the gaps the compiler
// would leave before 8-byte pointers: mMidiEventNumber is at 48, mPad1 at 52 and mMidiEvents at
// 56.
struct SProcessData
{
    STimeInfo mTime;
    // A channel entry can be null even when mOutputNumber counts it: the shell stores null when
    // the host gives no 32-bit buffers.
    float** mOutputs = nullptr;
    float** mInputs = nullptr;
    uint32_t mInputNumber = 0;
    uint32_t mOutputNumber = 0;
    // The shell clamps a negative host length to 0, so a block can be empty and still carry
    // events.
    uint32_t mBlockLength = 0;
    uint32_t mPad0 = 0;
    uint32_t mMidiEventNumber = 0;
    uint32_t mPad1 = 0;
    SMidiEvent* mMidiEvents = nullptr;
    uint32_t mParamEventNumber = 0;
    uint32_t mPad2 = 0;
    SParameterEvent* mParamEvents = nullptr;
    // Filled up to the shell's store of 4096 items; what does not fit stays in the queue for a
    // later block. It is reset when the block is torn down, since the count is where the next fill
    // starts.
    uint32_t mDataItemNumber = 0;
    uint32_t mPad3 = 0;
    SDataItem* mDataItems = nullptr;
    uint32_t mOutParamNumber = 0;
    uint32_t mPad4 = 0;
    SParameterEvent* mOutParams = nullptr;
    uint32_t mOutDataNumber = 0;
    uint32_t mPad5 = 0;
    SDataItem* mOutData = nullptr;
    uint32_t mOutMidiEventNumber = 0;
    uint32_t mPad6 = 0;
    SMidiEvent* mOutMidiEvents = nullptr;
    // Null while no display reads a stream of the slot, although mFeedbackNumber keeps the
    // engine's own count. Test the pointer, not the count, before writing.
    float** mFeedback = nullptr;
    uint32_t mFeedbackNumber = 0;
    // Needs no pad word on either side: the count before it ends at 156, and its 20 bytes end at
    // 176, which is already a multiple of 8 for mSideChain.
    STimeInfoV3 mTimeV3;
    float** mSideChain = nullptr;
    uint32_t mSideChainNumber = 0;
    uint32_t mPad7 = 0;
};

struct SParameterInfo
{
    char mName[256] = {};
    float mMinValue = 0.f;  // engine's own; the shell only presets it
    float mMaxValue = 1.f;  // engine's own
    uint32_t mValuesNb = 0; // discrete values of a list parameter, 0 = not a list
    uint32_t mWord0 = 0;
    uint32_t mWord1 = 1;
    // mWord1 ends at byte 276, so these four bytes bring mWord2 to 280.
    uint32_t mPad = 0;
    uint64_t mWord2 = 0;
};

// The flag lets a missing value be told apart from a value of 0.
struct SOptionalBlockSize
{
    uint32_t mValue = 0;
    uint8_t mPresent = 0;
    uint8_t mPad[3] = {0, 0, 0};
};

struct SProcessSetup
{
    float mSampleRate = 44100.f;
    SOptionalBlockSize mFixedBlockSize;
};

// A field added, widened or moved in a record above stops the build here instead of shifting what
// a separately compiled engine reads. These numbers are the contract, so the record has to be
// brought back to them and not the other way round.
static_assert(offsetof(SProcessorInfo, mBlockSize) == 16);
static_assert(offsetof(SProcessorInfo, mInterfaceVersion) == 20);
static_assert(offsetof(SProcessorInfo, mSideChainNumber) == 24);
static_assert(offsetof(SProcessorInfo, mBlockMidiOutput) == 28);
static_assert(sizeof(STimeInfo) == 16 && offsetof(STimeInfo, mPlaying) == 12);
static_assert(sizeof(STimeInfoV3) == 20 && offsetof(STimeInfoV3, mPosition) == 16);
static_assert(sizeof(SParameterEvent) == 12);
static_assert(sizeof(SMidiEvent) == 16 && offsetof(SMidiEvent, mSize) == 8);
static_assert(sizeof(SDataItem) == 24 && offsetof(SDataItem, mData) == 16);
static_assert(offsetof(SProcessData, mOutputs) == 16);
static_assert(offsetof(SProcessData, mInputs) == 24);
static_assert(offsetof(SProcessData, mInputNumber) == 32);
static_assert(offsetof(SProcessData, mOutputNumber) == 36);
static_assert(offsetof(SProcessData, mBlockLength) == 40);
static_assert(offsetof(SProcessData, mMidiEventNumber) == 48);
static_assert(offsetof(SProcessData, mMidiEvents) == 56);
static_assert(offsetof(SProcessData, mParamEventNumber) == 64);
static_assert(offsetof(SProcessData, mParamEvents) == 72);
static_assert(offsetof(SProcessData, mDataItemNumber) == 80);
static_assert(offsetof(SProcessData, mDataItems) == 88);
static_assert(offsetof(SProcessData, mOutParamNumber) == 96);
static_assert(offsetof(SProcessData, mOutParams) == 104);
static_assert(offsetof(SProcessData, mOutDataNumber) == 112);
static_assert(offsetof(SProcessData, mOutData) == 120);
static_assert(offsetof(SProcessData, mOutMidiEventNumber) == 128);
static_assert(offsetof(SProcessData, mOutMidiEvents) == 136);
static_assert(offsetof(SProcessData, mFeedback) == 144);
static_assert(offsetof(SProcessData, mFeedbackNumber) == 152);
static_assert(offsetof(SProcessData, mTimeV3) == 156);
static_assert(offsetof(SProcessData, mSideChain) == 176);
static_assert(offsetof(SProcessData, mSideChainNumber) == 184);
static_assert(sizeof(SProcessData) == 192);
static_assert(offsetof(SParameterInfo, mValuesNb) == 264);
static_assert(offsetof(SParameterInfo, mWord2) == 280);
static_assert(sizeof(SParameterInfo) == 288);
static_assert(sizeof(SOptionalBlockSize) == 8);
static_assert(sizeof(SProcessSetup) == 12 && offsetof(SProcessSetup, mFixedBlockSize) == 4);

// What the engine calls back. Slot 0 Log, slot 1 DumpData.
class IProcessorHandler
{
public:
    virtual void Log(const char* text, int32_t severity) = 0;
    virtual void DumpData(const void* data, uint64_t size) = 0;

protected:
    // Protected and not virtual: deleting through this interface does not compile, and the
    // destructor takes no place in the virtual table, where it would shift the slots.
    ~IProcessorHandler() = default;
};

// Engine processor, version 1 slots 0 to 17. Unused slots are kept so that
// later slots keep their numbers.
class IProcessor
{
public:
    virtual const SProcessorInfo* GetInfo() = 0;                            // 0
    virtual bool Process(SProcessData* data) = 0;                           // 1
    virtual bool SetUpProcessing(const SProcessSetup* setup) = 0;           // 2
    virtual bool Init(IProcessorHandler* handler) = 0;                      // 3
    virtual bool Terminate() = 0;                                           // 4
    // Still takes a slot although it does nothing. Removing it would turn GetParameterValue from
    // slot 7 into slot 6, and the shell would call the wrong engine function.
    virtual void Reserved5() {}                                             // 5
    virtual void Reserved6() {}                                             // 6
    virtual bool GetParameterValue(uint32_t id, float* value) = 0;          // 7
    virtual bool SetParameterValue(uint32_t id, float value) = 0;           // 8
    virtual bool GetData(uint32_t id, void* buffer, uint32_t* size) = 0;    // 9
    virtual bool SetData(uint32_t id, const void* data, uint32_t* size) = 0; // 10
    virtual void Reserved11() {}                                            // 11
    virtual bool GetParameterInfo(uint32_t index, uint32_t* id, SParameterInfo* info) = 0; // 12
    virtual void Reserved13() {}                                            // 13
    virtual void Release() = 0;                                             // 14
    virtual void Reserved15() {}                                            // 15
    virtual void Reserved16() {}                                            // 16
    virtual void Reserved17() {}                                            // 17

protected:
    ~IProcessor() = default;

public:
    // Object layout relied on by the shell (see the offset checks below).
    uint64_t mReservedFields[3] = {0, 0, 0}; // bytes 8..31
    // The virtual table pointer fills bytes 0 to 7 and the three reserved words bytes 8 to 31,
    // which puts this field at 32.
    IProcessorHandler* mHandler = nullptr;   // byte 32: the handler given to Init
};

// Version 2: block-wise event delivery and output lists (slots 18 to 27).
class IProcessor_V2 : public IProcessor
{
public:
    // New virtual functions of a derived class follow those of its base, so numbering goes on at
    // 18 after the base's 0 to 17. Adding a function to IProcessor would move every slot from here
    // on.
    virtual void ProcessMidiEvent(const SMidiEvent* event) = 0;                      // 18
    virtual void Reserved19() {}                                                     // 19
    virtual void Reserved20() {}                                                     // 20
    virtual void Reserved21() {}                                                     // 21
    virtual void BeginBlock() = 0;                                                   // 22
    virtual void EndParameterChanges() = 0;                                          // 23
    virtual bool GetOutputParameterValues(SParameterEvent** list, uint32_t* count) = 0; // 24
    virtual bool GetOutputDataValues(SDataItem** list, uint32_t* count) = 0;         // 25
    virtual bool GetOutputEvents(SMidiEvent** list, uint32_t* count) = 0;            // 26
    virtual uint32_t GetBlockSize(const SProcessSetup* setup) = 0;                   // 27

protected:
    ~IProcessor_V2() = default;
};

// An engine of an older version has no slot 28, and calling it would read beyond its virtual
// table. Check the reported interface version before casting to this class or to IProcessor_V4.
class IProcessor_V3 : public IProcessor_V2
{
public:
    virtual bool ProcessBlock_V3(SProcessData* data) = 0; // 28

protected:
    ~IProcessor_V3() = default;
};

class IProcessor_V4 : public IProcessor_V3
{
public:
    virtual bool ProcessBlock(SProcessData* data) = 0; // 29
    virtual uint32_t GetLatency() = 0;                 // 30

protected:
    ~IProcessor_V4() = default;

public:
    // Version 4 engines keep their info record here (bytes 40..67); the
    // shell rewrites it once the block size is known.
    uint32_t mInfoWords[7] = {0, 0, 0, 0, 0, 0, 0};
    // Version 5 and later keep it at byte 68 (29 bytes).
    uint8_t mInfoV5[32] = {};
};

inline constexpr size_t kHandlerOffset = 32;
inline constexpr size_t kInfoOffsetV4 = 40;
inline constexpr size_t kInfoOffsetV5 = 68;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// These classes have virtual functions and so are not standard-layout, which makes offsetof only
// conditionally supported; hence the silenced warning around the checks.
static_assert(offsetof(IProcessor, mHandler) == kHandlerOffset);
static_assert(offsetof(IProcessor_V4, mInfoWords) == kInfoOffsetV4);
static_assert(offsetof(IProcessor_V4, mInfoV5) == kInfoOffsetV5);
#pragma GCC diagnostic pop

// Reads and writes the info record kept inside a version 4+ processor object.
inline void ReadInfoFromObject(const IProcessor* p, uint32_t version, SProcessorInfo& out)
{
    // The object is addressed as raw bytes by fixed offsets, since the engine's real class is
    // compiled elsewhere and only its layout is agreed on.
    const auto* base = reinterpret_cast<const uint8_t*>(p);
    // Every version below 5 takes the offset of version 4, so the caller must rule out versions
    // below 4, which keep no record there. Version 4 reads bytes 40 to 67, version 5 bytes 68 to
    // 96.
    const size_t off = version >= 5 ? kInfoOffsetV5 : kInfoOffsetV4;
    // With 28 bytes the copy stops just before mBlockMidiOutput, so for version 4 that field of
    // out keeps the value it had, 0 in a fresh record.
    const size_t n = version >= 5 ? 29 : 28;
    __builtin_memcpy(&out, base + off, n);
}

inline void WriteInfoToObject(IProcessor* p, uint32_t version, const SProcessorInfo& in)
{
    auto* base = reinterpret_cast<uint8_t*>(p);
    const size_t off = version >= 5 ? kInfoOffsetV5 : kInfoOffsetV4;
    // For version 4 the 28 bytes end exactly at byte 68, so the write never reaches what follows
    // the record. The size has to match the one used for reading.
    const size_t n = version >= 5 ? 29 : 28;
    __builtin_memcpy(base + off, &in, n);
}

// Slot 1 CreateProcessor, slot 3 Release; then three 256-byte texts.
class IProcessorFactory
{
public:
    virtual void Reserved0() {}                // 0
    virtual IProcessor* CreateProcessor() = 0; // 1
    virtual void Reserved2() {}                // 2
    virtual void Release() = 0;                // 3

protected:
    ~IProcessorFactory() = default;

public:
    // The texts lie in the object itself, right after the 8-byte virtual table pointer, and are
    // read without a call: 8, then 8 + 256 = 264, then 520. Another field before them or a changed
    // length would break the checks below.
    char mVersion[256] = {};
    char mVendor[256] = {};
    char mName[256] = {};
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(IProcessorFactory, mVersion) == 8);
static_assert(offsetof(IProcessorFactory, mVendor) == 264);
static_assert(offsetof(IProcessorFactory, mName) == 520);
#pragma GCC diagnostic pop

using GetFactoryFunction = IProcessorFactory* (*)();

} // namespace Quarvin::Processor
