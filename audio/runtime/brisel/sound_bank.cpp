/*
 * Registers, loads and looks up sample banks in three ways: an image already in memory is handed
 * to the sound engine, a header table is checked and kept by pointer, and a bank file is read by
 * the engine one step per call. Name hashes resolve to sample numbers, and a number then selects a
 * format, a length or a header. The engine knows a bank by mBank, so teardown has to remove it
 * before ClearCommon forgets the handle. Who frees mpData follows mExternallyAllocated: when it is
 * set, the bank leaves the memory alone.
 */
#include "audio/runtime/brisel/sound_bank.h"

#include <algorithm>
#include <cstdio>

#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/banks/snd_bank_loader.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "foundation/image/image_view.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

namespace audio::BriselRT::Bank {

namespace {

constexpr const char* kFile = "CBank";

// The engine counts patches from 0, so sample 1 asks for patch 0. The range tests come first, so
// an unregistered bank (-1) or sample 0 fails without a call into the engine.
bool PatchInfo(int bank, int number, SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc) {
    return bank >= 0 && number >= 1 && SNDBANK_patchinfo(bank, number - 1, format, attr, desc) >= 0;
}

// Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more shifted as int
// would reach the sign bit. Bytes 42 41 54 48 give 0x42415448.
std::uint32_t BigWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

void NameUnplayableStreamFile(const char* file, const char* why) {
    if (Host::FirstReportOf(file)) {
        OSReport("audio: the stream file %s cannot be played (%s); its sounds are left out\n", file, why);
    }
}

// eGcadpcm gives 18; formats without a row in the table, such as eXma or eAtrac3, end at -1.
int CSampleFormat::GetSNDSampleRep() const {
    for (const CodecPair& pair : kCodecTable) {
        if (pair.mFormat == mFormat) {
            return pair.mCodec;
        }
    }
    return -1;
}

CBank::~CBank() {
    RemoveBank();
    // RemoveBank has already released and cleared the memory of a registered bank; this covers
    // memory given through SetData to a bank that never got a handle.
    if (mpData != nullptr && !mExternallyAllocated) {
        AudioFree(mpData);
    }
}

// Only forgets: it neither frees mpData nor removes the bank from the engine, so anything still to
// be released must be released before the call.
void CBank::ClearCommon() {
    mpName = nullptr;
    mType = 0;
    mTemp = 0;
    mpData = nullptr;
    mLoaded = false;
    mExternallyAllocated = false;
    mBank = -1;
}

void CBank::DeInit() {
    ClearCommon();
}

int CBank::GetPatchLengthms(const int number) const {
    SNDSAMPLEFORMAT format{};
    SNDSAMPLEATTR attr{};
    SNDSAMPLEDESC desc{};
    if (number == 0 || !PatchInfo(mBank, number, &format, &attr, &desc) || format.channels == 0 ||
        format.samplerate == 0) {
        return 0;
    }
    // totalframes is divided by the channel count as well as the rate: 96000 with 2 channels at
    // 48000 Hz is 1 second, returned as 1000.
    const float seconds = static_cast<float>(desc.totalframes) / static_cast<float>(format.channels) /
                          static_cast<float>(format.samplerate);
    return static_cast<int>(1000.0f * seconds);
}

bool CBank::IsPatchValid(const int number) const {
    return mBank >= 0 && SNDbankpatpresent(mBank, number - 1) == 1;
}

std::uint16_t CBank::ResolveSample(const unsigned int hash) {
    SNDSAMPLEFORMAT format{};
    SNDSAMPLEATTR attr{};
    SNDSAMPLEDESC desc{};
    if (!PatchInfo(mBank, 1, &format, &attr, &desc)) {
        AudioAssert(kFile, 0, "CBank::ResolveSample - invalid bank format");
        return kNoSample;
    }
    const std::uint8_t* table = attr.puserdata[0];
    const std::int32_t size = attr.userdatasize[0];
    if (table == nullptr || size < 4) {
        AudioAssert(kFile, 0, "CBank::ResolveSample - couldn't find hash table in bank in first wav's userdata");
        AudioAssert(kFile, 0, "CBank::ResolveSample - invalid bank format");
        return kNoSample;
    }
    if (BigWord(table) != kBathMagic) {
        AudioAssert(kFile, 0, "CBank::ResolveSample - first wav's userdata didn't contain hash table magic number");
        AudioAssert(kFile, 0, "CBank::ResolveSample - invalid bank format");
        return kNoSample;
    }
    // The count comes from the bank: it must fit the user data and leave every number below kNoSample.
    const auto count = size >= 8 ? static_cast<std::int32_t>(BigWord(table + 4)) : -1;
    // User data of 20 bytes has room for (20 - 8) / 4 = 3 hashes. The largest count, 65533, makes
    // the last number 65532 + 2 = 65534, one below kNoSample.
    if (count < 0 || count > (size - 8) / 4 || count > kNoSample - 2) {
        AudioAssert(kFile, 0, "CBank::ResolveSample - hash table longer than its userdata");
        AudioAssert(kFile, 0, "CBank::ResolveSample - invalid bank format");
        return kNoSample;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        if (BigWord(table + 8 + 4 * k) == hash) {
            // The first hash gives sample 2, since sample 1 is the patch that carries the table.
            return static_cast<std::uint16_t>(k + 2);
        }
    }
    AudioAssert(kFile, 0, "CBank::ResolveSample - couldn't find sample in bank");
    return kNoSample;
}

// A field whose engine value has no counterpart here keeps what the caller put in format: three
// channels leave mChannels alone, an unlisted codec leaves mFormat. On false nothing is written.
bool CBank::GetFormat(const int number, CSampleFormat& format) const {
    SNDSAMPLEFORMAT info{};
    SNDSAMPLEATTR attr{};
    SNDSAMPLEDESC desc{};
    if (!PatchInfo(mBank, number, &info, &attr, &desc)) {
        return false;
    }
    if (info.channels == 1) {
        format.mChannels = eMono;
    } else if (info.channels == 2) {
        format.mChannels = eStereo;
    }
    // A rate of 96000 is reported as 48000, and one of 100 as 500.
    format.mRate = std::clamp(static_cast<std::int32_t>(info.samplerate), 500, 48000);
    for (const CodecPair& pair : kCodecTable) {
        if (pair.mCodec == info.samplerep) {
            format.mFormat = pair.mFormat;
        }
    }
    switch (attr.rendermode) {
        case 0:
        case 8:
            format.mPlayloc = eDefault;
            break;
        case 4:
            format.mPlayloc = eMain;
            break;
        case 0x100:
            format.mPlayloc = eIop;
            break;
        case 0x200:
            format.mPlayloc = eDsp;
            break;
        default:
            break;
    }
    return true;
}

void CBank::RemoveBank() {
    if (mBank < 0) {
        return;
    }
    DefaultAudioTraceFn("CBankData::RemoveBank (%d)\n", mBank);
    // The engine drops the bank before its memory is freed, so it holds no registered bank whose
    // data is gone.
    const int status = SNDbankremove(mBank);
    if (mpData != nullptr && !mExternallyAllocated) {
        AudioFree(mpData);
    }
    // Cleared so that the destructor, which runs the same test after this call, does not free the
    // memory twice.
    mpData = nullptr;
    if (status < 0) {
        AudioAssert(kFile, 0, "%s", "");
    }
}

void CBankData::Init(const char* data, const unsigned int size, const char* name, const int type) {
    mpBankData = const_cast<char*>(data);
    mBankSize = static_cast<std::int32_t>(size);
    mpName = name;
    mType = type;
}

bool CBankData::RegisterData(const char* name, char* data) {
    if (data == nullptr) {
        AudioAssert(kFile, 0, "CBankData::RegisterData - invalid data\n");
        return false;
    }
    int handle = -1;
    // The size is known only for the pointer given to Init; other data gets a view of size 0.
    const std::uint32_t size = data == mpBankData ? static_cast<std::uint32_t>(mBankSize) : 0;
    const Image::ImageView view = Image::ImageView::InConsoleMemory(name != nullptr ? name : "bank", data, size);
    const int status = SNDbankadd(&handle, view);
    DefaultAudioTraceFn("CBankData::RegisterData (%d)\n", handle);
    if (status < 0 || handle < 0) {
        DefaultAudioTraceFn("CBankData::RegisterData - (%s) failed to register \n", name);
        AudioAssert(kFile, 0, "CBankData::RegisterData - (%s) failed to register \n", name);
        mpData = nullptr;
        return false;
    }
    mBank = handle;
    mpData = data;
    mLoaded = true;
    // The image belongs to whoever supplied it: with this set, neither RemoveBank nor the
    // destructor frees it.
    mExternallyAllocated = true;
    return true;
}

void CBankData::DeInit() {
    if (mLoaded) {
        // Must precede ClearCommon, which sets mBank to -1; RemoveBank would then return early and
        // leave the image registered.
        RemoveBank();
        mLoaded = false;
    }
    ClearCommon();
    mpBankData = nullptr;
    mBankSize = 0;
}

void CSRMBank::Init(const char* name, const int type) {
    mpName = name;
    mType = type;
}

bool CSRMBank::RegisterHeaderData(const char* name, char* data, const std::uint32_t size) {
    // A second registration is reported but counts as success, and the first table stays in use.
    if (mpHeaders != nullptr) {
        AudioAssert(kFile, 0, "CSRMBank::RegisterHeaderData - already registered header data '%s'\n", name);
        return true;
    }
    if (data == nullptr || size < 4) {
        AudioAssert(kFile, 0, "CSRMBank::RegisterHeaderData - invalid bank header data '%s'\n", name);
        return false;
    }
    const auto count = static_cast<std::int32_t>(BigWord(reinterpret_cast<const std::uint8_t*>(data)));
    // size is at least 4 here, so the subtraction cannot wrap. With 28 bytes the limit is 24 / 12
    // = 2 records.
    if (count < 1 || static_cast<std::uint32_t>(count) > (size - 4) / sizeof(CSRMHeader) || count >= kNoSample) {
        AudioAssert(kFile, 0, "CSRMBank::RegisterHeaderData - invalid samples data '%s'\n", name);
        return false;
    }
    const auto* const headers = reinterpret_cast<const CSRMHeader*>(data + 4);
    // A stream file cut short would play its lost samples as silence: the bank is refused, named once. A
    // missing one is named now, though its sounds may never be asked for; each fails as it is played.
    const bool disc = name != nullptr && FILE_isinitialised();
    const int fileSize = disc ? FILE_size(name) : 0;
    if (disc && fileSize <= 0 && !FILE_exists(name)) {
        NameUnplayableStreamFile(name, "it cannot be opened");
    }
    // Without a file size there is nothing to compare with, so the loop is skipped and the table
    // is accepted.
    for (std::int32_t i = 0; i < count && fileSize > 0; ++i) {
        // Summed in 64 bits so that two large offsets cannot overflow. In a file of 4096 bytes a
        // sample starting at 4095 passes and one at 4096 is refused.
        const std::int64_t start = std::int64_t{mRootOffset} + headers[i].mOffs.Get();
        if (start >= fileSize) {
            char why[96];
            std::snprintf(why, sizeof why, "it is cut short: %d bytes, its sample %d starts at byte %lld", fileSize,
                          i + 1, static_cast<long long>(start));
            NameUnplayableStreamFile(name, why);
            return false;
        }
    }
    // Members are set only after the checks, so a refused table leaves the bank unloaded and open
    // to another attempt.
    mpHeaders = headers;
    mpData = data + 4;
    mExternallyAllocated = true;  // the registry keeps the header data
    mSamples = count;
    mLoaded = true;
    return true;
}

std::uint16_t CSRMBank::ResolveSample(const unsigned int hash) {
    for (std::int32_t i = 0; i < mSamples; ++i) {
        if (mpHeaders[i].mNameHash.Get() == hash) {
            return static_cast<std::uint16_t>(i + 1);
        }
    }
    return kNoSample;
}

const CSRMHeader* CSRMBank::GetHeader(const int number) const {
    return number >= 1 && number <= mSamples ? &mpHeaders[number - 1] : nullptr;
}

int CSRMBank::GetPatchLengthms(const int number) const {
    if (mSamples == 0) {
        return 0;
    }
    if (number < 1 || number > mSamples) {
        AudioAssert(kFile, 0, "%s", "");
        // A bad number is reported and answered with the first sample's length; the early return
        // above guarantees that record exists.
        return mpHeaders[0].mLength.Get();
    }
    return mpHeaders[number - 1].mLength.Get();
}

// Nothing is read here, as the table comes from RegisterHeaderData. Both outcomes return 0, so
// only IsLoaded tells them apart.
int CSRMBank::ProcessLoad(const char* name, int, int) {
    if (mpHeaders != nullptr) {
        mLoaded = true;
        return 0;
    }
    AudioAssert(kFile, 0, "CSRMBank::ProcessLoad - Failed to load bank '%s'\n", name);
    return 0;
}

// No RemoveBank is needed: this bank never takes an engine handle, and the header data is not its
// own to free.
void CSRMBank::DeInit() {
    mpHeaders = nullptr;
    mSamples = 0;
    ClearCommon();
}

CASyncBank::~CASyncBank() {
    GiveBackBuffer();
}

void CASyncBank::GiveBackBuffer() {
    // The buffer is shared by all banks of this class, so an idle bank must not unlock it: the
    // lock could be another bank's.
    if (mLoadState != kIdle && mpAsyncSharedBuf != nullptr) {
        mpAsyncSharedBuf->UnLock();  // a load cut short still gives the buffer back
    }
    mLoadState = kIdle;
}

void CASyncBank::Init(const char* name, const int type) {
    mpName = name;
    mType = type;
}

void* CASyncBank::LocalMalloc(const int size, void*, void*) {
    return mpLocalMalloc != nullptr ? mpLocalMalloc(size) : nullptr;
}

// The first call that gets the lock also starts the load and returns 1; later calls poll until the
// engine reports a result. A return of 0 covers success and failure alike, and IsLoaded separates
// them.
int CASyncBank::ProcessLoad(const char* name, const int offset, int) {
    const ISharedBuffer* const buffer = mpAsyncSharedBuf;
    if (buffer == nullptr) {
        AudioAssert(kFile, 0, "CASyncBank::ProcessLoad - (%s) failed - invalid async load buffer\n", name);
        return 0;
    }
    if (mLoadState == kIdle) {
        if (!buffer->Lock()) {
            return 1;  // another load holds it: try again next time
        }
        mLoadState = kBufferObtained;
    }
    if (mLoadState == kBufferObtained) {
        mLoadState = kLoading;
        ++mLoadAttempts;
        // A buffer smaller than the loader's work block would be overrun: the load is refused instead.
        mBnkHandle = buffer->GetSize() >= kWorkBytes
                         ? SNDBANK_asyncload(name, offset, buffer->GetBuffer(), kWorkBytes, &LocalMalloc)
                         : SNDERR_SPACE;
        if (mBnkHandle < 0) {
            AudioAssert(kFile, 0, "%s", "");
        }
        return 1;
    }
    // A start that failed is not polled: its negative handle becomes the result, so the failure is
    // handled on the call after the start.
    const int done = mBnkHandle < 0 ? mBnkHandle : SNDBANK_asyncdone();
    if (done == 0) {
        return 1;
    }
    // Done before the result is examined, so both outcomes free the buffer for the next bank and
    // return this one to idle.
    GiveBackBuffer();
    if (done > 0) {
        // The handle becomes mBank only now, so lookups and RemoveBank do not touch a bank that is
        // still loading.
        mBank = mBnkHandle;
        mLoaded = true;
        return 0;
    }
    DefaultAudioTraceFn("CASyncBank::ProcessLoad() - Failed to load bank '%s'\n", name);
    AudioAssert(kFile, 0, "CASyncBank::ProcessLoad() - Failed to load bank '%s'\n", name);
    return 0;
}

void CASyncBank::DeInit() {
    RemoveBank();
    GiveBackBuffer();
    mBnkHandle = -1;
    mLoadAttempts = 0;
    ClearCommon();
}

}  // namespace audio::BriselRT::Bank
