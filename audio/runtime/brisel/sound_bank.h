// The event runtime's sample banks: a memory bank (a sound-engine bank image already in memory, its
// samples named by the "BATH" hash table in its first patch's user data) and a streamed bank (only a
// table of sample headers; the data streams from the bank's file). Sample numbers count from 1.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/debug_hooks.h"
#include "audio/runtime/brisel/ref_release.h"
#include "foundation/image/byte_order.h"

namespace audio::BriselRT::Bank {

enum SFFormat : std::int32_t {
    eFormatInvalid = 0,
    ePcm = 1,
    eAiff = 2,
    eMpeg = 3,
    eXa = 4,
    eVag = 5,
    eXbadpcm = 6,
    eGcadpcm = 7,
    eQvlayer3 = 8,
    eAtrac3 = 9,
    eAtrac3plus = 10,
    eXma = 11,
};
enum SFChannel : std::int32_t { eChannelInvalid = 0, eMono = 1, eStereo = 2, eMulti4 = 3, eMulti5 = 4, eMulti6 = 5 };
enum SFPlayloc : std::int32_t { eIop = 0, eMain = 1, eDefault = 2, eDsp = 3, eRam = 4 };

struct CSampleFormat {
    std::int32_t mRate = 0;
    SFFormat mFormat = eFormatInvalid;
    SFChannel mChannels = eChannelInvalid;
    SFPlayloc mPlayloc = eIop;

    // The sound engine's codec number; -1 for a format the engine does not play.
    [[nodiscard]] int GetSNDSampleRep() const;
};

// A format's codec number in the sound engine, both ways.
struct CodecPair {
    SFFormat mFormat;
    int mCodec;
};
inline constexpr CodecPair kCodecTable[] = {{ePcm, 8}, {eAiff, 1},     {eMpeg, 15},    {eXa, 10},
                                            {eVag, 5}, {eXbadpcm, 20}, {eGcadpcm, 18}, {eQvlayer3, 23}};

inline constexpr std::uint16_t kNoSample = 0xFFFF;
inline constexpr std::uint32_t kBathMagic = 0x42415448;  // "BATH"

class CBank : public TbRefRelease {
public:
    CBank() = default;
    ~CBank() override;

    virtual void DeInit();
    [[nodiscard]] virtual int GetPatchLengthms(int number) const;
    virtual int Read(void* /*buffer*/, int /*offset*/, int /*size*/, void (* /*done*/)(void*), void* /*user*/) {
        return 0;
    }
    [[nodiscard]] virtual bool IsPatchValid(int number) const;
    virtual int ProcessLoad(const char* name, int offset, int length) = 0;
    [[nodiscard]] virtual bool StartedLoad() const { return false; }
    // The sample number of a name hash, or kNoSample.
    [[nodiscard]] virtual std::uint16_t ResolveSample(unsigned int hash);

    [[nodiscard]] bool GetFormat(int number, CSampleFormat& format) const;
    [[nodiscard]] bool IsLoaded() const { return mLoaded; }
    void RemoveBank();

    [[nodiscard]] const char* GetName() const { return mpName; }
    [[nodiscard]] std::int32_t GetType() const { return mType; }
    [[nodiscard]] std::int32_t GetHandle() const { return mBank; }
    [[nodiscard]] const char* GetData() const { return mpData; }
    // The memory a loader placed the bank in; the bank frees it.
    void SetData(char* data) { mpData = data; }

protected:
    void ClearCommon();

    const char* mpName = nullptr;
    std::int32_t mType = 0;  // 1: plays as a sound-engine voice
    std::int32_t mBank = -1;
    std::int32_t mTemp = 0;
    char* mpData = nullptr;
    bool mLoaded = false;
    bool mExternallyAllocated = false;
};

class CBankData final : public CBank {
public:
    void Init(const char* data, unsigned int size, const char* name, int type);
    // Registers the image given to Init with the sound engine. Fails (reported) for a refused image and
    // also when the engine had no free slot, so that such a bank never counts as loaded.
    bool RegisterData(const char* name, char* data);
    void DeInit() override;
    int ProcessLoad(const char*, int, int) override { return 1; }

private:
    char* mpBankData = nullptr;
    std::int32_t mBankSize = 0;
};

struct CSRMHeader {
    Image::BeI32 mOffs;      // 0x00 position in the bank's stream data
    Image::BeI32 mLength;    // 0x04 milliseconds
    Image::BeU32 mNameHash;  // 0x08
};
static_assert(sizeof(CSRMHeader) == 12);

class CSRMBank final : public CBank {
public:
    void Init(const char* name, int type);
    // The header table: a count (at least 1) and that many records, which must lie in `size` bytes. The
    // bank keeps pointers into the data.
    bool RegisterHeaderData(const char* name, char* data, std::uint32_t size);
    [[nodiscard]] std::uint16_t ResolveSample(unsigned int hash) override;
    [[nodiscard]] int GetPatchLengthms(int number) const override;
    int ProcessLoad(const char* name, int offset, int length) override;
    void DeInit() override;

    // The record of a sample number, or null.
    [[nodiscard]] const CSRMHeader* GetHeader(int number) const;
    [[nodiscard]] std::int32_t GetSampleCount() const { return mSamples; }
    // Added to every sample's offset in the bank file.
    [[nodiscard]] std::int32_t GetRootOffset() const { return mRootOffset; }

private:
    const CSRMHeader* mpHeaders = nullptr;
    std::int32_t mSamples = 0;
    std::int32_t mRootOffset = 0;
};

// A bank read from its file by the sound engine's asynchronous loader, through the shared read buffer,
// one step per ProcessLoad. The buffer and the loader's memory hook are installed by the back end.
class CASyncBank final : public CBank {
public:
    static constexpr int kWorkBytes = 98808;

    CASyncBank() = default;
    ~CASyncBank() override;
    void Init(const char* name, int type);
    // 1 while the load runs, 0 when it finished or failed.
    int ProcessLoad(const char* name, int offset, int length) override;
    [[nodiscard]] bool StartedLoad() const override { return mLoadState == kBufferObtained; }
    void DeInit() override;
    [[nodiscard]] std::int32_t GetLoadState() const { return mLoadState; }

    static inline const ISharedBuffer* mpAsyncSharedBuf = nullptr;
    static inline void* (*mpLocalMalloc)(int size) = nullptr;

private:
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kBufferObtained = 1;
    static constexpr std::int32_t kLoading = 2;
    // The engine loader's destination: the installed hook.
    static void* LocalMalloc(int size, void* header, void* state);
    void GiveBackBuffer();

    std::int32_t mLoadState = kIdle;
    std::int32_t mBnkHandle = -1;
    std::int32_t mLoadAttempts = 0;
};

// A stream file the disc has lost or cut short is named once on standard error, whatever the audio trace says,
// with why: its sounds go unplayed and the game plays on without them.
void NameUnplayableStreamFile(const char* file, const char* why);

}  // namespace audio::BriselRT::Bank
