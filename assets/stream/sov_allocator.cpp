/*
 * Turns idle stream buffers into local heaps and takes them back. Activate builds a heap over each
 * free buffer, Alloc and DeAlloc serve blocks from those heaps, and DeActivate tears them down.
 * Reclaim lets a stream have one buffer back earlier; the lock it leaves keeps that zone out of
 * use until the next DeActivate clears it.
 */
#include "assets/stream/sov_allocator.h"

#include <cstdio>

#include "assets/stream/stream.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"
#include "platform/os/os_report.h"

cSovAllocator gSovAllocator;

void cSovAllocator::Activate(bool flag) {
    SOV::Stream& stream = SOV::Stream::It();
    for (int i = 0; i < kZoneAllocators; ++i) {
        cSovZoneAllocator& zone = mZoneAllocator[static_cast<std::size_t>(i)];
        if (zone.mbLocked || zone.mpLocalAllocator != nullptr) {
            continue;
        }
        const auto id = static_cast<SOV::BufferId>(kFirstBuffer + i);
        std::byte* memory = stream.GetpBuffer(id);
        const std::uint32_t size = stream.GetBufferSize(id);
        if (memory == nullptr || size == 0) {
            continue;
        }
        if (stream.Buffer(id).mState != SOV::BUFFERSTATE_UNLOCKED) {
            OSReport("cSovAllocator::Activate - WARNING stream buffer %d is in use, not lent\n", id);
            continue;
        }
        char name[24];
        std::snprintf(name, sizeof name, "SovZoneAlloc%d", i);
        zone.mpLocalAllocator = new ("Visibility::ZoneAllocator")
            KRELL::LocalAllocator(static_cast<std::int32_t>(size), memory, name, 32, flag);
        zone.mpBase = memory;
        zone.mSize = size;
    }
}

void* cSovAllocator::Alloc(std::size_t size) {
    for (cSovZoneAllocator& zone : mZoneAllocator) {
        if (zone.mbLocked || zone.mpLocalAllocator == nullptr) {
            continue;
        }
        std::int32_t total = 0;
        std::int32_t largest = 0;
        zone.mpLocalAllocator->GrabMemInfo(&total, &largest);
        // The comparison is strict: a heap whose largest free block is exactly 256 bytes is passed
        // over for a request of 256.
        if (largest > 0 && static_cast<std::size_t>(largest) > size) {
            return zone.mpLocalAllocator->Alloc(size, "name", 0);
        }
    }
    return nullptr;
}

void cSovAllocator::DeAlloc(void* block) {
    const auto* address = static_cast<const std::byte*>(block);
    for (cSovZoneAllocator& zone : mZoneAllocator) {
        // The range is half open, as the address just past one buffer can be the first byte of the
        // next.
        if (!zone.mbLocked && zone.mpLocalAllocator != nullptr && address >= zone.mpBase &&
            address < zone.mpBase + zone.mSize) {
            zone.mpLocalAllocator->Free(block, 0);
            return;
        }
    }
}

bool cSovAllocator::Lends(const int bufferId) const {
    const int zone = bufferId - kFirstBuffer;
    return zone >= 0 && zone < kZoneAllocators &&
           mZoneAllocator[static_cast<std::size_t>(zone)].mpLocalAllocator != nullptr;
}

namespace {

void ShutDown(cSovZoneAllocator& zone) {
    zone.mpLocalAllocator->DeInit();
    delete zone.mpLocalAllocator;
    // The null pointer is what makes Lends answer false and lets a later Activate build a heap
    // here again.
    zone.mpLocalAllocator = nullptr;
    zone.mpBase = nullptr;
    zone.mSize = 0;
}

}  // namespace

bool cSovAllocator::Reclaim(const int bufferId) {
    if (!Lends(bufferId)) {
        // No lock is set for a buffer that was not lent, so a later Activate judges it by its
        // buffer state alone.
        return true;
    }
    cSovZoneAllocator& zone = mZoneAllocator[static_cast<std::size_t>(bufferId - kFirstBuffer)];
    // Checked before anything is torn down, so a refusal leaves the heap working and its blocks
    // valid.
    if (zone.mpLocalAllocator->GetCurrentMemUsage() != 0) {
        return false;
    }
    ShutDown(zone);
    zone.mbLocked = true;
    return true;
}

void cSovAllocator::DeActivate() {
    for (cSovZoneAllocator& zone : mZoneAllocator) {
        // A locked zone has no heap left to shut down, because Reclaim did that before it set the
        // lock.
        if (zone.mbLocked) {
            zone.mbLocked = false;  // taken back for a stream while the movie played: lent again next time
            continue;
        }
        if (zone.mpLocalAllocator != nullptr) {
            ShutDown(zone);
        }
    }
}
