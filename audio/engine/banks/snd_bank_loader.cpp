/*
 * Loads one bank at a time in two stages that share gLoader and the state block it points to.
 * SNDBANK_asyncload reserves a bank slot, lays the state and four read buffers into the caller's
 * block and queues the open. Service then waits for the open and the first chunk, works out the
 * bank's size and asks the callback for a destination. From there Server takes over, using the
 * buffers as a ring until the bytes are copied, the file is closed and the slot is filled. A
 * failure sets aborting, and the stage then running calls AbortStep until nothing is in flight.
 */
#include "audio/engine/banks/snd_bank_loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "assets/file/file_operations.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_system.h"
#include "platform/os/os_address_space.h"

// Buffer starts are rounded down to 64 bytes from offset 244, so the first can begin as low as 244
// - 63 = 181; a larger state would be overwritten by the first read.
static_assert(sizeof(SNDBANKLOADSTATE) <= 244 - 63, "the load's fields lie before its first buffer");

namespace snd_bank_loader {

struct Loader {
    SNDBANKLOADSTATE* current = nullptr;
    int priority = 100;
    int result = 0;
};

Loader gLoader;

// A ring slot goes from free to reading to filled and back; a read that brings no bytes goes
// straight from reading to free.
constexpr std::uint8_t kFree = 0;
constexpr std::uint8_t kReading = 1;
constexpr std::uint8_t kFilled = 2;

void Server();

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void End(int result) {
    // Stored before current is cleared, because SNDBANK_asyncdone reads the result as soon as
    // current is null.
    gLoader.result = result;
    gLoader.current = nullptr;
}

// Only marks the load: reads may still be writing into the caller's block, so AbortStep does the
// cleaning up.
void Fail(SNDBANKLOADSTATE& s, int result) {
    gLoader.result = result;
    s.aborting = 1;
}

// Chunks are counted from the start of the load, with transferred <= completed <= issued, and a
// count modulo 4 gives the ring slot.
void IssueReads(SNDBANKLOADSTATE& s) {
    while (s.issued - s.completed < SNDBANK_LOAD_READS) {
        SNDBANKLOADREAD& r = s.reads[s.issued % SNDBANK_LOAD_READS];
        if (r.state != kFree) {
            return;
        }
        std::int64_t length = s.readSize;
        if (s.total != 0) {
            // Once the size is known the last read is cut short: for 100000 bytes in reads of
            // 24576, chunk 4 asks for 100000 - 98304 = 1696, and chunk 5 comes out negative and
            // ends the issuing.
            length = std::min<std::int64_t>(length, static_cast<std::int64_t>(s.total) - static_cast<std::int64_t>(s.issued) * s.readSize);
            if (length <= 0) {
                return;
            }
        }
        const int op = FILESYS_read(s.file, s.fileOffset + s.issued * s.readSize, r.buffer, static_cast<int>(length),
                                    gLoader.priority, nullptr);
        if (op == 0) {
            return;  // the queue is full: next time
        }
        r.operation = op;
        r.state = kReading;
        ++s.issued;
    }
}

// Finishes the reads that have ended, in issue order.
void CompleteReads(SNDBANKLOADSTATE& s) {
    while (s.completed < s.issued) {
        SNDBANKLOADREAD& r = s.reads[s.completed % SNDBANK_LOAD_READS];
        // Stops at the first unfinished read even if later ones have ended, so that completed
        // counts an unbroken run of chunks.
        if (r.state != kReading || FILESYS_opstatus(r.operation) == 0) {
            return;
        }
        r.length = FILESYS_completeop(r.operation);
        r.operation = 0;
        r.state = r.length > 0 ? kFilled : kFree;
        ++s.completed;
    }
}

// Moves the finished chunks, in order, to the destination. A chunk shorter than the bytes it should
// bring (a file shorter than its bank) fails the load rather than leave it waiting for ever.
void Transfer(SNDBANKLOADSTATE& s) {
    while (s.transferred < s.completed) {
        SNDBANKLOADREAD& r = s.reads[s.transferred % SNDBANK_LOAD_READS];
        // Reads issued before the size was known may lie past the bank's end: 30000 bytes in reads
        // of 24576 need 24576, 5424, 0 and 0, and the last two are released whatever they brought.
        const std::uint32_t need = std::min<std::uint32_t>(s.readSize, s.remaining);
        if (need > 0) {
            if (r.state != kFilled || static_cast<std::uint32_t>(r.length) < need) {
                Fail(s, SNDERR_LOADFAILED);
                return;
            }
            std::memcpy(s.destination + static_cast<std::size_t>(s.transferred) * s.readSize, r.buffer, need);
            s.remaining -= need;
            s.lastLength = static_cast<std::int32_t>(need);
        }
        r.state = kFree;
        ++s.transferred;
    }
}

// Queues the file's closing once: true when it has closed.
bool CloseFile(SNDBANKLOADSTATE& s) {
    if (s.closed != 0) {
        return true;
    }
    if (s.closeOperation == 0) {
        // If no operation is given, closeOperation stays 0 and the next call asks again.
        s.closeOperation = FILESYS_close(s.file, gLoader.priority, nullptr);
        return false;
    }
    if (FILESYS_opstatus(s.closeOperation) == 0) {
        return false;
    }
    static_cast<void>(FILESYS_completeop(s.closeOperation));
    s.closeOperation = 0;
    s.closed = 1;
    return true;
}

// Waits for the reads in flight, closes the file, frees the slot: true when the load has ended.
bool AbortStep(SNDBANKLOADSTATE& s) {
    CompleteReads(s);
    for (SNDBANKLOADREAD& r : s.reads) {
        if (r.state == kFilled) {
            r.state = kFree;
        }
    }
    s.transferred = s.completed;
    // The buffers lie in the caller's block, which the caller may reuse once the load ends, so
    // every read has to finish first.
    if (s.completed < s.issued) {
        return false;
    }
    if (s.openOperation != 0) {
        if (FILESYS_opstatus(s.openOperation) == 0) {
            return false;
        }
        // An open that was still pending may deliver a file after the abort began, and that file
        // has to be closed too.
        const int file = FILESYS_completeop(s.openOperation);
        s.openOperation = 0;
        if (file != 0) {
            s.file = file;
            s.fileOpen = 1;
        }
    }
    if (s.fileOpen != 0 && !CloseFile(s)) {
        return false;
    }
    SNDBANKI_unreserve(s.bank);
    // Hands on the result that Fail stored.
    End(gLoader.result);
    return true;
}

void Service() {
    SNDBANKLOADSTATE* current = gLoader.current;
    if (current == nullptr) {
        iSNDserverremoveclient(Service);
        return;
    }
    SNDBANKLOADSTATE& s = *current;
    if (s.aborting == 0 && s.fileOpen == 0) {
        const int status = FILESYS_opstatus(s.openOperation);
        if (status == 0) {
            return;
        }
        const int file = status == 1 ? FILESYS_completeop(s.openOperation) : 0;
        if (status != 1) {
            static_cast<void>(FILESYS_completeop(s.openOperation));
        }
        s.openOperation = 0;
        if (file == 0) {
            Fail(s, SNDERR_LOADFAILED);
        } else {
            s.file = file;
            s.fileOpen = 1;
            IssueReads(s);
        }
    }
    if (s.aborting != 0) {
        if (AbortStep(s)) {
            iSNDserverremoveclient(Service);
            s.serviceRegistered = 0;
        }
        return;
    }
    SNDBANKLOADREAD& first = s.reads[0];
    if (s.completed == 0 && s.issued > 0 && first.state == kReading && FILESYS_opstatus(first.operation) != 0) {
        CompleteReads(s);
    }
    if (s.completed == 0) {
        return;
    }
    if (first.state != kFilled || first.length < 16) {
        Fail(s, SNDERR_LOADFAILED);  // no bank header at the offset
        return;
    }
    // The image's own sizes are kept: the loaded bank answers for the A + B bytes it holds.
    const std::uint64_t total = std::uint64_t{Big32(first.buffer + 8)} + Big32(first.buffer + 12);
    // Summed in 64 bits so that two large sizes cannot wrap to a small one; the upper bound is
    // there because the callback takes the size as an int.
    if (total < 16 || total > 0x7FFFFFFF) {
        Fail(s, SNDERR_LOADFAILED);
        return;
    }
    s.total = static_cast<std::uint32_t>(total);
    s.remaining = s.total;
    // Nothing has been copied yet: the first chunk stays in its buffer, as the callback's header,
    // until Server moves it.
    s.destination = static_cast<std::uint8_t*>(s.callback(static_cast<int>(s.total), first.buffer, &s));
    if (s.destination == nullptr) {
        Fail(s, SNDERR_SPACE);
        return;
    }
    iSNDserverremoveclient(Service);
    s.serviceRegistered = 0;
    SNDSYS_add100hzclient(Server);
    s.serverRegistered = 1;
    // The first pass runs here rather than at the next tick, inside the critical section because
    // the 100 Hz client works on the same state.
    SNDSYS_entercritical();
    Server();
    SNDSYS_leavecritical();
}

void Server() {
    SNDBANKLOADSTATE* current = gLoader.current;
    if (current == nullptr) {
        SNDSYS_remove100hzclient(Server);
        return;
    }
    SNDBANKLOADSTATE& s = *current;
    if (s.aborting != 0) {
        if (AbortStep(s)) {
            SNDSYS_remove100hzclient(Server);
        }
        return;
    }
    CompleteReads(s);
    Transfer(s);
    if (s.aborting != 0) {
        return;
    }
    IssueReads(s);
    // Surplus reads past the bank's end must finish too, since they still use the file and the
    // caller's block.
    if (s.remaining != 0 || s.completed < s.issued) {
        return;
    }
    if (!CloseFile(s)) {
        return;
    }
    SNDSYS_remove100hzclient(Server);
    s.serverRegistered = 0;
    const Image::ImageView image(s.name, reinterpret_cast<std::byte*>(s.destination), s.total,
                                 Host::AddressSpace::ToConsole(s.destination));
    // A refused image has its slot freed by SNDBANKI_fill, so no unreserve follows.
    const bool filled = SNDBANKI_fill(s.bank, image);
    End(filled ? 1 : SNDERR_LOADFAILED);
}

}  // namespace snd_bank_loader

using snd_bank_loader::gLoader;

int SNDBANKI_readsize(int blockSize) {
    // The overhead is 244 plus 64 for each of the three later buffers, 436, so four reads of this
    // size fit the block. The smallest block, 692 bytes, gives reads of 64.
    return std::min((blockSize - SNDBANK_LOAD_OVERHEAD) / SNDBANK_LOAD_READS, SNDBANK_MAX_READ) & ~63;
}

int SNDBANK_asyncload(const char* file, int offset, void* state, int stateSize, SNDBANKDESTFN callback) {
    if (gLoader.current != nullptr) {
        // gLoader.result is left alone here, as it belongs to the load that is running.
        return SNDERR_QUEUEFULL;
    }
    if (state == nullptr || callback == nullptr || stateSize < SNDBANK_MIN_LOAD_BLOCK) {
        gLoader.result = SNDERR_SPACE;
        return SNDERR_SPACE;
    }
    const int bank = SNDBANKI_reserve();
    if (bank < 0) {
        gLoader.result = bank;
        return bank;
    }
    auto* block = static_cast<std::uint8_t*>(state);
    // The state is built in place, so the block must be aligned for SNDBANKLOADSTATE.
    auto* s = new (state) SNDBANKLOADSTATE{};
    gLoader.result = 0;
    gLoader.current = s;
    // Only the pointer is kept, and it is read again when the finished image is built, so the
    // string must last as long as the load.
    s->name = file;
    s->callback = callback;
    s->fileOffset = offset;
    s->readSize = static_cast<std::uint16_t>(SNDBANKI_readsize(stateSize));
    s->bank = static_cast<std::int16_t>(bank);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    for (int i = 0; i < SNDBANK_LOAD_READS; ++i) {
        // The extra 64 bytes per step keep rounded buffers apart: with a 64-byte aligned block and
        // reads of 64, they start at offsets 192, 320, 448 and 576.
        const std::uintptr_t buffer = (at + 244 + static_cast<std::uintptr_t>(i) * (s->readSize + 64u)) & ~std::uintptr_t{63};
        s->reads[i].buffer = block + (buffer - at);
    }
    s->openOperation = FILESYS_open(file, 1, gLoader.priority, nullptr);
    s->serviceRegistered = 1;
    iSNDserveraddclient(snd_bank_loader::Service);
    snd_bank_loader::Service();
    return gLoader.current != nullptr ? bank : gLoader.result;
}

int SNDBANK_asyncdone() {
    if (gLoader.current != nullptr) {
        return 0;
    }
    // Also 0 before any load has been started.
    return gLoader.result;
}

void SNDBANK_asyncpriority(int priority) {
    SNDSYS_entercritical();
    if (SNDBANKLOADSTATE* s = gLoader.current) {
        int ops[2 + SNDBANK_LOAD_READS];
        int n = 0;
        ops[n++] = s->openOperation;
        for (int i = 0; i < SNDBANK_LOAD_READS; ++i) {
            // The slot due for the next issue holds the oldest read: with 6 issued, slots 2, 3, 0,
            // 1 hold chunks 2, 3, 4, 5.
            ops[n++] = s->reads[(s->issued + i) % SNDBANK_LOAD_READS].operation;  // oldest first
        }
        ops[n++] = s->closeOperation;
        // Raised oldest first and lowered newest first, so that a later operation is not put ahead
        // of an earlier one midway through the change.
        const bool rising = priority < gLoader.priority;  // smaller values run sooner
        for (int i = 0; i < n; ++i) {
            const int op = ops[rising ? i : n - 1 - i];
            if (op != 0) {
                FILESYS_priorityop(op, priority);
            }
        }
    }
    // Kept even when no load runs, for the operations queued later.
    gLoader.priority = priority;
    SNDSYS_leavecritical();
}
