/*
 * Implements a file object, TbFile, that forwards its work to a reference-counted access:
 * synchronous, queued or in memory. TbFile keeps its own position and seeks the access before a
 * read when the two differ. An access starts with one reference held by its creator, and dropping
 * the last one runs OnReleaseObject, which closes any handle and frees the object. For a queued
 * close, that freeing waits until the file system reports completion.
 */
#include "audio/runtime/brisel/file_access.h"

#include <algorithm>
#include <cstring>

#include "assets/file/file_operations.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"

namespace audio::BriselRT {

namespace {

constexpr const char* kTbFile = "TbFile";
constexpr int kFileAccessPriority = 100;
constexpr unsigned int kFileAccessReadMode = 1;

}  // namespace

int TbFileAccess::Release() {
    // Kept in a local because the object may be gone once OnReleaseObject returns.
    const int count = --mRefCount;
    if (count == 0) {
        OnReleaseObject();
    }
    return count;
}

// Synchronous.

int TbOrvikFileAccess::Open(const char* name, unsigned int) {
    // An access that is already open keeps its file, and the new name is ignored.
    if (mHandle != 0) {
        return mHandle;
    }
    mHandle = FILESYS_opensync(name, kFileAccessReadMode, kFileAccessPriority);
    mPos = 0;
    return mHandle;
}

int TbOrvikFileAccess::Read(void* buffer, const int size, bool) {
    if (mHandle == 0) {
        return 0;
    }
    const int got = FILESYS_readsync(mHandle, mPos, buffer, size, kFileAccessPriority);
    // A negative result goes back to the caller but doesn't move the position: at 100, a read that
    // gets 20 bytes leads to 120, and one that returns -1 stays at 100.
    mPos += std::max(got, 0);
    return got;
}

int TbOrvikFileAccess::Seek(const int offset, const int origin) {
    if (origin == kSeekSet) {
        mPos = offset;
    } else if (origin == kSeekEnd) {
        mPos = GetSize() - offset;
    } else {
        AudioAssert("TbOrvikFileAccess", 0, "%s", "");
    }
    return mPos;
}

int TbOrvikFileAccess::GetSize() {
    // A size of 0 counts as not asked, so an empty file is queried on each call.
    if (mHandle != 0 && mSize == 0) {
        mSize = FILESYS_sizesync(mHandle, kFileAccessPriority);
    }
    return mSize;
}

void TbOrvikFileAccess::OnReleaseObject() {
    if (mHandle != 0) {
        (void)FILESYS_closesync(mHandle, kFileAccessPriority);
        mHandle = 0;
    }
    AudioDelete(this);
}

// Asynchronous.

int TbAsyncOrvikFileAccess::Read(void* buffer, const int size, bool) {
    // The position isn't advanced here. TbFile adds the returned size to its own position and, as
    // GetPos answers 0, seeks before the next read: after 4096 bytes queued at 0, the second read
    // is queued at 4096. The buffer and this object must last until the operation completes.
    const int id = FILESYS_read(mHandle, static_cast<int>(mPosition), buffer, size, kFileAccessPriority, this);
    if (id == 0) {
        return 0;
    }
    FILESYS_callbackop(id, &ReadDone);
    return size;
}

void TbAsyncOrvikFileAccess::ReadDone(const int id, int, void* access) {
    auto* self = static_cast<TbAsyncOrvikFileAccess*>(access);
    const int bytes = FILESYS_completeop(id);
    if (self->mpCallback != nullptr) {
        // The first argument is the constant 1, so only the byte count tells the callback how the
        // read went.
        self->mpCallback(1, bytes, self->mpUser);
    }
}

int TbAsyncOrvikFileAccess::Seek(const int offset, int) {
    mPosition = static_cast<std::uint32_t>(offset);
    return offset;
}

int TbAsyncOrvikFileAccess::GetSize() {
    return mHandle != 0 ? FILESYS_sizesync(mHandle, kFileAccessPriority) : 0;
}

void TbAsyncOrvikFileAccess::OnReleaseObject() {
    if (mHandle != 0) {
        // The queued close carries this object to CloseDone, so freeing it here would leave that
        // callback a dangling pointer. An id of 0 means no callback will come, and the object is
        // freed below instead.
        const int id = FILESYS_close(mHandle, kFileAccessPriority, this);
        if (id != 0) {
            FILESYS_callbackop(id, &CloseDone);
            return;
        }
    }
    AudioDelete(this);
}

void TbAsyncOrvikFileAccess::CloseDone(const int id, int, void* access) {
    (void)FILESYS_completeop(id);
    AudioDelete(static_cast<TbAsyncOrvikFileAccess*>(access));
}

// In memory.

int TbMemoryFileAccess::Read(void* buffer, const int size, bool) {
    // The inner min keeps the unsigned subtraction from wrapping. With 100 bytes and position 90,
    // a request for 64 copies 10, and the next one copies none; a negative size counts as 0.
    const std::uint32_t left = mSize - std::min(mPosition, mSize);
    const std::uint32_t count = std::min(static_cast<std::uint32_t>(std::max(size, 0)), left);
    if (count > 0) {
        std::memcpy(buffer, mData + mPosition, count);
    }
    mPosition += count;
    return static_cast<int>(count);
}

int TbMemoryFileAccess::Seek(const int offset, const int origin) {
    // The sum is made in 64 bits so that it can't overflow or wrap before the clamp: in a 100-byte
    // image, 20 past position 90 gives 100, and a negative target gives 0.
    std::int64_t position = offset;
    if (origin == kSeekCurrent) {
        position += mPosition;
    } else if (origin == kSeekEnd) {
        position += mSize;
    }
    mPosition = static_cast<std::uint32_t>(std::clamp<std::int64_t>(position, 0, mSize));
    return static_cast<int>(mPosition);
}

void TbMemoryFileAccess::OnReleaseObject() {
    // Only the access is freed; the image it reads from is borrowed.
    AudioDelete(this);
}

// The file.

TbFile::CreateAccessFn TbFile::mpCreateAccess = nullptr;

bool TbFile::Open(const char* name, const unsigned int flags) {
    if (mpAccess != nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
    }
    TbFileAccess* access = nullptr;
    if (mpCreateAccess != nullptr) {
        access = mpCreateAccess(name, flags);
    } else if (TbOrvikFileAccess* file = NewFileAccess<TbOrvikFileAccess>()) {
        if (file->Open(name, flags) != 0) {
            access = file;
        } else {
            file->Release();
        }
    }
    // A failed open returns before SetAccess, so an access attached earlier stays in place.
    if (access == nullptr) {
        return false;
    }
    SetAccess(access);
    // Drops the creator's reference: the count went from 1 to 2 in SetAccess and returns to 1,
    // held by this file.
    access->Release();
    return true;
}

void TbFile::SetAccess(TbFileAccess* access) {
    if (access != nullptr) {
        // Referenced before Close, so that passing the access already attached doesn't release its
        // last reference and free it.
        access->AddRef();
    }
    Close();
    mpAccess = access;
    // Set after Close, which resets the position to 0.
    mPosition = access != nullptr ? access->GetPos() : 0;
}

void TbFile::Close() {
    if (mpAccess != nullptr) {
        mpAccess->Release();
    }
    mpAccess = nullptr;
    mPosition = 0;
}

int TbFile::Read(void* buffer, const int size, const bool flag) {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return 0;
    }
    // An access can be shared between files, so another one may have moved it since the last read.
    if (mpAccess->GetPos() != mPosition) {
        mpAccess->Seek(mPosition, kSeekSet);
    }
    const int got = mpAccess->Read(buffer, size, flag);
    mPosition += std::max(got, 0);
    return got;
}

int TbFile::Seek(const int offset, const int origin) {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return -1;
    }
    // The position is what the access reports, not what was asked: a seek to 500 in a 100-byte
    // memory image gives 100.
    mPosition = mpAccess->Seek(offset, origin);
    return mPosition;
}

int TbFile::GetSize() {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return 0;
    }
    return mpAccess->GetSize();
}

int TbFile::GetPos() {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return 0;
    }
    return mPosition;
}

void* TbFile::MapFile() {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return nullptr;
    }
    return mpAccess->MapFile();
}

int TbFile::Flush() {
    if (mpAccess == nullptr) {
        AudioAssert(kTbFile, 0, "%s", "");
        return 1;
    }
    return mpAccess->Flush();
}

}  // namespace audio::BriselRT
