/*
 * Runs file calls as queued operations. A queueing call takes a record from the pool, builds one
 * kind of operation in it and puts it on a device's pending list, sorted by priority and then
 * serial; the worker runs Exec, moves the record to the finished list and calls the callback.
 * Completing the id runs Complete for the result and gives the record back, so a finished or
 * cancelled operation that nobody completes keeps its record. The queue lock guards a device's
 * lists, the pool lock the free records and the starting of devices. The sync calls queue, wait
 * and complete in one.
 */
#include "assets/file/file_operations.h"

#include <cstring>
#include <new>

#include "assets/file/device_driver.h"
#include "assets/file/file_records.h"
#include "assets/file/file_system.h"
#include "foundation/threads/sync_task.h"
#include "platform/os/os_report.h"

namespace file_operations {

constexpr int kSerialLimit = 65536;
constexpr int kWorkerPriority = 1;  // portable priority of every worker

void DefaultCallback(int, int, void*) {}

// Where an operation is in its device's queue.
enum class Where { Nowhere, Pending, Running, Finished };

// Answers 1 or 0. The worker leaves the answer in first, and Complete frees the copied name on the
// completing thread.
class ExistOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override {
        const int result = FILESYSHANDLE::Open(static_cast<const char*>(pointer), kFileModeExists, Target());
        first = result != -1 ? 1 : 0;
        status = kFileOpDone;
    }
    std::uint64_t Complete() override {
        FileSysFree(pointer);
        pointer = nullptr;
        return first;
    }
};

// On entry first holds the mode and pointer the copied name. Complete returns the handle, or 0
// when the open failed or was cancelled.
class OpenOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override {
        handle = FILESYSHANDLE::Open(static_cast<const char*>(pointer), static_cast<unsigned int>(first), Target());
        status = handle != -1 ? kFileOpDone : kFileOpOpenFailed;
    }
    std::uint64_t Complete() override {
        FileSysFree(pointer);
        pointer = nullptr;
        if (handle == -1) {
            return 0;
        }
        // Cancelled while Exec was opening the file: the caller gets 0 and could not close the
        // handle, so it is closed here.
        if (cancelled != 0) {
            FILESYSHANDLE::Close(handle);
            return 0;
        }
        return static_cast<std::uint32_t>(handle);
    }
};

// The operation waits its turn in the queue, yet the handle closes on the thread that completes
// it; queueing without completing leaves the file open. The empty Cancel means a close cannot be
// called off.
class CloseOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override { status = kFileOpDone; }
    std::uint64_t Complete() override {
        FILESYSHANDLE::Close(handle);
        return 1;
    }
    void Cancel() override {}
};

class SizeOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override {
        const FILESYSHANDLE* record = FILESYSHANDLE::FromHandle(handle);
        first = record != nullptr ? record->size : 0;
        status = kFileOpDone;
    }
    std::uint64_t Complete() override { return first; }
};

// Reads one piece per Exec and queues itself again for the next. first is the offset of the next
// piece, second the bytes left and pointer the next destination. With a slice size of 65536 and no
// smaller driver limit, a sliced read of 150000 bytes takes pieces of 65536, 65536 and 18928, and
// more urgent operations may run between them.
class ReadOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override {
        FILESYSHANDLE* h = FILESYSHANDLE::FromHandle(handle);
        if (h == nullptr) {
            status = kFileOpDone;  // closed meanwhile: nothing more to read
            return;
        }
        FILESYSHANDLE* p = h->parent;
        // Sought for each piece, since operations run in between may have moved the driver's
        // position.
        p->position = h->driver->Seek(h->driverHandle, first, 0, p->driver, p->driverHandle);
        std::uint64_t piece = static_cast<std::uint32_t>(second);
        if (sliced != 0 && gFileSysOpts.LargeReadSliceSize != 0 && piece > gFileSysOpts.LargeReadSliceSize) {
            piece = gFileSysOpts.LargeReadSliceSize;
        }
        const unsigned int optimal = h->driver->GetOptimalReadSize();
        if (optimal != 0 && piece > optimal) {
            piece = optimal;
        }
        const unsigned long n =
            piece == 0 ? 0 : h->driver->Read(h->driverHandle, pointer, static_cast<unsigned long>(piece), p->driver,
                                              p->driverHandle);
        second -= n;
        first += n;
        bytesDone += n;
        pointer = static_cast<std::byte*>(pointer) + n;
        // A piece that comes back short ends the operation as done, not as failed; the caller sees
        // it in a byte count below the size asked for.
        if (second > 0 && n == piece && n != 0) {
            AddToQueue();  // the next piece; status stays 0
            return;
        }
        status = kFileOpDone;
    }
    std::uint64_t Complete() override { return bytesDone; }
};

// second is the size asked for until Exec replaces it with the bytes written, which Complete
// returns; a handle closed in the meantime gives 0.
class WriteOperation final : public FILEOPERATION {
public:
    using FILEOPERATION::FILEOPERATION;
    void Exec() override {
        FILESYSHANDLE* h = FILESYSHANDLE::FromHandle(handle);
        if (h == nullptr) {
            second = 0;
            status = kFileOpDone;
            return;
        }
        FILESYSHANDLE* p = h->parent;
        if (first != p->position) {
            p->position = h->driver->Seek(h->driverHandle, first, 0, nullptr, -1);
        }
        second = h->driver->Write(h->driverHandle, pointer, static_cast<unsigned long>(second), nullptr, -1);
        p->position += second;
        status = kFileOpDone;
    }
    std::uint64_t Complete() override { return second; }
};

// Every kind fits a pool record.
static_assert(sizeof(ExistOperation) == kFileOperationRecordSize && sizeof(OpenOperation) == kFileOperationRecordSize &&
              sizeof(CloseOperation) == kFileOperationRecordSize && sizeof(SizeOperation) == kFileOperationRecordSize &&
              sizeof(ReadOperation) == kFileOperationRecordSize && sizeof(WriteOperation) == kFileOperationRecordSize);

// A free record, or null when the pool is exhausted.
void* TakeRecord() {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr) {
        return nullptr;
    }
    info->poolLock.Lock();
    FILEOPFREE* record = info->freeOps.Pop();
    info->poolLock.Unlock();
    if (record == nullptr) {
        OSReport("FILESYS: no free operation record\n");
    }
    return record;
}

// The worker may run after the caller's string is gone, so operations keep a copy. A null name
// becomes the empty string; a failed allocation gives null, and the callers then free the record.
char* CopyName(const char* name) {
    if (name == nullptr) {
        name = "";
    }
    const std::size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(FileSysAlloc(length + 1, name, 4, 1));
    if (copy != nullptr) {
        std::memcpy(copy, name, length + 1);
    }
    return copy;
}

// The operation of an id and where it is; the device's queue lock must be held.
FILEOPERATION* Find(FILEDEVICE* device, int id, Where& where) {
    where = Where::Nowhere;
    // Looked at first: a read that has queued itself for its next piece is both current and
    // pending until the worker goes round, and counts as running.
    if (device->current != nullptr && device->current->id == id) {
        where = Where::Running;
        return device->current;
    }
    for (FILEOPERATION* op = device->pending.Head(); op != nullptr; op = op->next) {
        if (op->id == id) {
            where = Where::Pending;
            return op;
        }
    }
    for (FILEOPERATION* op = device->finished.Head(); op != nullptr; op = op->next) {
        if (op->id == id) {
            where = Where::Finished;
            return op;
        }
    }
    return nullptr;
}

// The operation of an id and where it is, under its device's queue lock for the life of the object.
class LockedOperation {
public:
    explicit LockedOperation(int id) : mDevice(id != 0 ? FILEOPERATION::GetDevice(id) : nullptr) {
        if (mDevice != nullptr) {
            mDevice->queueLock.Lock();
            mOperation = Find(mDevice, id, mWhere);
        }
    }
    ~LockedOperation() { Unlock(); }
    LockedOperation(const LockedOperation&) = delete;
    LockedOperation& operator=(const LockedOperation&) = delete;

    // May be called ahead of the destructor, which then does nothing. Afterwards another thread
    // may complete and free the operation, unless this caller has unlinked it.
    void Unlock() {
        if (mDevice != nullptr && !mUnlocked) {
            mDevice->queueLock.Unlock();
            mUnlocked = true;
        }
    }
    [[nodiscard]] FILEDEVICE* Device() const { return mDevice; }
    [[nodiscard]] FILEOPERATION* Operation() const { return mOperation; }
    [[nodiscard]] Where Place() const { return mWhere; }
    [[nodiscard]] bool Unfinished() const { return mWhere == Where::Pending || mWhere == Where::Running; }

private:
    FILEDEVICE* mDevice;
    FILEOPERATION* mOperation = nullptr;
    Where mWhere = Where::Nowhere;
    bool mUnlocked = false;
};

template <class Kind>
Kind* MakeOperation(int priority, void* userData, FILEDEVICE* device) {
    void* record = TakeRecord();
    if (record == nullptr) {
        return nullptr;
    }
    // Built in place in the pool record, whose size the assertion above holds the kinds to; a kind
    // that outgrows it stops the build. The constructor also starts the device and draws the id.
    return new (record) Kind(priority, userData, device);
}

// An operation of a kind on an open file's device, its handle set; null when the handle is not open or
// no record is free.
template <class Kind>
Kind* MakeForHandle(int handle, int priority, void* userData) {
    FILESYSHANDLE* record = FILESYSHANDLE::FromHandle(handle);
    if (record == nullptr) {
        return nullptr;
    }
    Kind* op = MakeOperation<Kind>(priority, userData, record->device);
    if (op != nullptr) {
        op->handle = handle;
    }
    return op;
}

void FreeRecord(FILEOPERATION* op) {
    op->~FILEOPERATION();
    FILESYSINFO* info = gpFileSysInfo;
    info->poolLock.Lock();
    info->freeOps.PushTail(new (static_cast<void*>(op)) FILEOPFREE{});
    info->poolLock.Unlock();
}

bool OnMainThread() { return THREAD_iscurrent(nullptr); }

int QueueByHandle(FILEOPERATION* op) {
    op->AddToQueue();
    return op->id;
}

}  // namespace file_operations


// ---- records ----

FILEOPERATION::FILEOPERATION(int priority_, void* userData_, FILEDEVICE* device_)
    : priority(static_cast<std::uint8_t>(priority_)), userData(userData_),
      callback(&file_operations::DefaultCallback) {
    // The target starts first so that its driver is initialized even when another device's worker
    // runs the operation, as happens for a synchronous device.
    device_->Start();
    device = device_->QueueDevice();
    if (device != device_) {
        device->Start();
    }
    // The id carries the target's index, not that of the queue's device, so Target and GetDevice
    // can find both from it.
    id = GetNextOpId(device_->index);
}

FILEOPERATION::~FILEOPERATION() { id = 0; }

// A pending operation moves to the finished list at once and its callback runs on this thread. One
// that the worker is executing gets the flag alone, and the worker reports it as cancelled when
// Exec returns. Its id must still be completed.
void FILEOPERATION::Cancel() {
    cancelled = 1;
    device->queueLock.Lock();
    if (device->pending.Unlink(this)) {
        device->finished.Push(this);
        // Copied under the lock: once that is released, another thread may complete and free this
        // record.
        const int opId = id;
        FILESYSCALLBACK const function = callback;
        void* const data = userData;
        device->queueLock.Unlock();
        function(opId, kFileOpCancelled, data);
        SIGNAL_set(&device->done);
        return;
    }
    device->queueLock.Unlock();
}

// Smaller keys run first: the priority fills the top byte, the serial the next two, and the device
// byte is masked out. Priority 2 with serial 5 on device 3, id 0x503, gives 0x02000500.
std::uint32_t FILEOPERATION::Key() const {
    return (static_cast<std::uint32_t>(priority) << 24) | (static_cast<std::uint32_t>(id) & 0x00FFFF00U);
}

void FILEOPERATION::AddToQueue() {
    device->queueLock.Lock();
    const std::uint32_t key = Key();
    FILEOPERATION* previous = nullptr;
    // Goes behind equal keys. A read queued for its next piece keeps its id, so it stays ahead of
    // higher serials of its priority.
    for (FILEOPERATION* at = device->pending.Head(); at != nullptr && at->Key() <= key; at = at->next) {
        previous = at;
    }
    device->pending.InsertAfter(this, previous);
    device->queueLock.Unlock();
    SIGNAL_set(&device->work);
}

int FILEOPERATION::GetNextOpId(int deviceIndex) {
    FILESYSINFO* info = gpFileSysInfo;
    info->serialLock.Lock();
    const int serial = info->serial;
    // After 65535 comes 1, since serial 0 on device 0 would make id 0, which means failure.
    info->serial = serial + 1 >= file_operations::kSerialLimit ? 1 : serial + 1;
    info->serialLock.Unlock();
    return (serial << 8) | (deviceIndex & 0xFF);
}

FILEDEVICE* FILEOPERATION::Target() const { return OrvikFile::GetDevice(id & 0xFF); }

FILEDEVICE* FILEOPERATION::GetDevice(int id) {
    FILEDEVICE* device = OrvikFile::GetDevice(id & 0xFF);
    return device != nullptr ? device->QueueDevice() : nullptr;
}

// ---- devices ----

FILEDEVICE* FILEDEVICE::QueueDevice() {
    // Synchronous devices have no worker; device 0 queues and runs their operations. Without a
    // device 0 the device itself is returned.
    if (synchronous == 0) {
        return this;
    }
    FILEDEVICE* zero = OrvikFile::GetDevice(0);
    return zero != nullptr ? zero : this;
}

// The pool lock is held to the end, so of two threads one starts the device and the other finds it
// running.
void FILEDEVICE::Start() {
    FILESYSINFO* info = gpFileSysInfo;
    info->poolLock.Lock();
    if (running != 0) {
        info->poolLock.Unlock();
        return;
    }
    if (synchronous != 0) {
        running = 1;
        (void)driver->Init();
        info->poolLock.Unlock();
        return;
    }
    queueLock.Create();
    current = nullptr;
    stop = 0;
    SIGNAL_create(&work);
    SIGNAL_create(&done);
    atomicLock.Create();
    // Priorities are stored in eight bits, so 255 lets every one through.
    threshold = 255;
    (void)driver->Init();
    stack = FileSysAlloc(static_cast<std::size_t>(gFileSysOpts.ThreadStackSize), "File System", 32, 1);
    if (!THREAD_create(&worker, &FILEDEVICE::ThreadProc, this, stack, gFileSysOpts.ThreadStackSize,
                       file_operations::kWorkerPriority)) {
        OSReport("FILE: the worker of '%s' could not start\n", driver->GetName());
    } else {
        // Returns once the worker has set running. If the thread could not start, running stays 0
        // and FILESYS_waitop reports kFileOpUnknown instead of waiting.
        while (running == 0) {
            SIGNAL_wait(&done);
        }
    }
    info->poolLock.Unlock();
}

int FILEDEVICE::ThreadProc(void* argument) {
    auto* device = static_cast<FILEDEVICE*>(argument);
    device->running = 1;
    SIGNAL_set(&device->done);
    while (device->stop == 0) {
        device->queueLock.Lock();
        device->current = nullptr;
        FILEOPERATION* op = device->pending.Head();
        // Testing the head is enough: the list is sorted, so when the head is over the threshold
        // the rest is too.
        if (op != nullptr && op->priority <= device->threshold) {
            device->pending.Pop();
            device->current = op;
        } else {
            op = nullptr;
        }
        device->queueLock.Unlock();
        if (op == nullptr) {
            SIGNAL_wait(&device->work);
            continue;
        }
        if (op->cancelled == 0) {
            op->Exec();
        }
        if (op->status == kFileOpPending && op->cancelled == 0) {
            continue;  // a read queued again for its next piece
        }
        device->queueLock.Lock();
        // Read before the record is visible as finished: a waiting caller may complete and free it.
        const int id = op->id;
        const int status = op->cancelled != 0 ? kFileOpCancelled : op->status;
        FILESYSCALLBACK const callback = op->callback;
        void* const userData = op->userData;
        device->finished.Push(op);
        device->current = nullptr;
        device->queueLock.Unlock();
        // Runs on the worker thread without the queue lock. A callback must not wait for an
        // operation of the same queue, since nothing there can run until it returns.
        callback(id, status, userData);
        SIGNAL_set(&device->done);
    }
    device->running = 0;
    return 0;
}

// ---- queueing calls ----

int FILESYS_exists(const char* name, int priority, void* userData) {
    FILEDEVICE* device = FILE_nametodevice(name);
    if (device == nullptr) {
        return 0;
    }
    auto* op = file_operations::MakeOperation<file_operations::ExistOperation>(priority, userData, device);
    if (op == nullptr) {
        return 0;
    }
    op->pointer = file_operations::CopyName(name);
    if (op->pointer == nullptr) {
        file_operations::FreeRecord(op);
        return 0;
    }
    return file_operations::QueueByHandle(op);
}

int FILESYS_open(const char* name, unsigned int mode, int priority, void* userData) {
    FILEDEVICE* device = FILE_nametodevice(name);
    if (device == nullptr) {
        return 0;
    }
    auto* op = file_operations::MakeOperation<file_operations::OpenOperation>(priority, userData, device);
    if (op == nullptr) {
        return 0;
    }
    op->first = mode;
    op->pointer = file_operations::CopyName(name);
    if (op->pointer == nullptr) {
        file_operations::FreeRecord(op);
        return 0;
    }
    return file_operations::QueueByHandle(op);
}

int FILESYS_close(int handle, int priority, void* userData) {
    auto* op = file_operations::MakeForHandle<file_operations::CloseOperation>(handle, priority, userData);
    return op != nullptr ? file_operations::QueueByHandle(op) : 0;
}

int FILESYS_readlarge(int handle, std::uint64_t offset, void* buffer, std::uint64_t size, int priority,
                      void* userData) {
    if (buffer == nullptr && size != 0) {
        return 0;
    }
    auto* op = file_operations::MakeForHandle<file_operations::ReadOperation>(handle, priority, userData);
    if (op == nullptr) {
        return 0;
    }
    op->sliced = 1;
    op->first = offset;
    op->second = size;
    // The operation keeps the pointer, not a copy: the buffer has to stay valid until the read has
    // finished.
    op->pointer = buffer;
    return file_operations::QueueByHandle(op);
}

int FILESYS_read(int handle, int offset, void* buffer, int size, int priority, void* userData) {
    // Negative offsets and sizes would turn into huge unsigned ones: refused.
    if (offset < 0 || size < 0 || (buffer == nullptr && size != 0)) {
        return 0;
    }
    auto* op = file_operations::MakeForHandle<file_operations::ReadOperation>(handle, priority, userData);
    if (op == nullptr) {
        return 0;
    }
    op->first = static_cast<std::uint64_t>(offset);
    op->second = static_cast<std::uint64_t>(size);
    op->pointer = buffer;
    return file_operations::QueueByHandle(op);
}

int FILESYS_write(int handle, int offset, const void* buffer, int size, int priority, void* userData) {
    if (offset < 0 || size < 0 || (buffer == nullptr && size != 0)) {
        return 0;
    }
    auto* op = file_operations::MakeForHandle<file_operations::WriteOperation>(handle, priority, userData);
    if (op == nullptr) {
        return 0;
    }
    op->first = static_cast<std::uint64_t>(offset);
    op->second = static_cast<std::uint64_t>(size);
    // Not copied either, so the contents must stay in place until the write has finished. The cast
    // fits the shared pointer field; WriteOperation hands the data on as const.
    op->pointer = const_cast<void*>(buffer);
    return file_operations::QueueByHandle(op);
}

int FILESYS_size(int handle, int priority, void* userData) {
    auto* op = file_operations::MakeForHandle<file_operations::SizeOperation>(handle, priority, userData);
    return op != nullptr ? file_operations::QueueByHandle(op) : 0;
}

// ---- control ----

int FILESYS_opstatus(int id) {
    const file_operations::LockedOperation found(id);
    if (found.Unfinished()) {
        return kFileOpPending;
    }
    if (found.Place() == file_operations::Where::Finished) {
        // The flag wins over the status: a read that finished while being cancelled still reports
        // kFileOpCancelled.
        return found.Operation()->cancelled != 0 ? kFileOpCancelled : found.Operation()->status;
    }
    return kFileOpUnknown;
}

int FILESYS_waitop(int id) {
    FILEDEVICE* device = id != 0 ? FILEOPERATION::GetDevice(id) : nullptr;
    if (device == nullptr || device->running == 0) {
        return kFileOpUnknown;
    }
    // The temporary holds the queue lock for this test alone; it is gone before the thread yields,
    // so the worker can move the operation on.
    while (file_operations::LockedOperation(id).Unfinished()) {
        // Every thread polls: the main thread keeps its periodic tasks running meanwhile; a one-slot
        // done signal could be taken by another waiter.
        if (file_operations::OnMainThread()) {
            SYNCTASK_run();
        }
        THREAD_yield(1);
    }
    return FILESYS_opstatus(id);
}

std::uint64_t FILESYS_completeop64(int id) {
    for (;;) {
        file_operations::LockedOperation found(id);
        if (found.Place() == file_operations::Where::Finished) {
            // Unlinking under the lock makes this thread the owner, so two callers completing one
            // id cannot both free it. Complete, which may close a file, then runs without the
            // lock.
            found.Device()->finished.Unlink(found.Operation());
            found.Unlock();
            const std::uint64_t result = found.Operation()->Complete();
            file_operations::FreeRecord(found.Operation());
            return result;
        }
        if (!found.Unfinished() || found.Device()->running == 0) {
            return 0;
        }
        // found lives to the end of the loop body, so without this the wait would hold the lock
        // that the worker needs.
        found.Unlock();
        (void)FILESYS_waitop(id);
    }
}

int FILESYS_completeop(int id) { return static_cast<int>(FILESYS_completeop64(id)); }

// No completion is missed: the worker reads the callback and moves the operation to the finished
// list under one hold of the queue lock. Either it sees the new callback, or the operation is
// found finished here and the callback runs at once, on this thread.
void FILESYS_callbackop(int id, FILESYSCALLBACK callback) {
    file_operations::LockedOperation found(id);
    FILEOPERATION* op = found.Operation();
    if (op == nullptr) {
        return;
    }
    op->callback = callback != nullptr ? callback : &file_operations::DefaultCallback;
    if (found.Place() != file_operations::Where::Finished) {
        return;
    }
    // Called outside the queue lock, as the worker does: a callback may take its caller's own lock,
    // and those callers take that lock before the queue lock.
    FILESYSCALLBACK const function = op->callback;
    const int status = op->cancelled != 0 ? kFileOpCancelled : op->status;
    void* const userData = op->userData;
    found.Unlock();
    function(id, status, userData);
}

void FILESYS_priorityop(int id, int priority) {
    const file_operations::LockedOperation found(id);
    if (found.Place() == file_operations::Where::Pending) {
        // Off the list before the priority changes, as the place in it depends on the priority.
        // AddToQueue takes the queue lock again, so that lock must let its holder lock it twice.
        found.Device()->pending.Unlink(found.Operation());
        found.Operation()->priority = static_cast<std::uint8_t>(priority);
        found.Operation()->AddToQueue();
    }
}

// Runs function on this thread while the worker starts no operation whose priority number is above
// `priority`. One that is already running is not waited for. function has to queue its own
// operations at that number or below, or waiting for them would not end.
int FILESYS_atomic(FILESYSATOMICFN function, FILEDEVICE* device, int priority, void* argument) {
    if (device == nullptr || function == nullptr) {
        return 0;
    }
    device->Start();
    device = device->QueueDevice();
    device->atomicLock.Lock();
    device->queueLock.Lock();
    const int saved = device->threshold;
    device->threshold = priority;
    device->queueLock.Unlock();
    const int result = function(priority, argument);
    device->queueLock.Lock();
    device->threshold = saved;
    device->queueLock.Unlock();
    // The worker may be asleep with operations held back by the threshold, whose own signals it
    // has already used up.
    SIGNAL_set(&device->work);
    device->atomicLock.Unlock();
    return result;
}

// ---- synchronous wrappers ----

namespace file_operations {

// Id 0 means that nothing was queued and gives 0, so callers cannot tell a refused call from a
// result of 0.
std::uint64_t WaitAndComplete(int id) {
    if (id == 0) {
        return 0;
    }
    (void)FILESYS_waitop(id);
    return FILESYS_completeop64(id);
}

int FileSizeAtom(int priority, void* argument) {
    const int handle = FILESYS_opensync(static_cast<const char*>(argument), kFileModeRead, priority);
    if (handle == 0) {
        return 0;
    }
    // One step more urgent than the open, so both pass the threshold. The priority must be 1 or
    // more: 0 - 1 kept in eight bits is 255, which a threshold of 0 holds back.
    const int size = FILESYS_sizesync(handle, priority - 1);
    (void)FILESYS_closesync(handle, priority - 1);
    return size;
}

}  // namespace file_operations

int FILESYS_opensync(const char* name, unsigned int mode, int priority) {
    return static_cast<int>(file_operations::WaitAndComplete(FILESYS_open(name, mode, priority, nullptr)));
}

int FILESYS_readsync(int handle, int offset, void* buffer, int size, int priority) {
    // Tested before the casts, which would make huge numbers of negative values. The sliced read
    // lets more urgent operations in between the pieces.
    if (offset < 0 || size < 0) {
        return 0;
    }
    return static_cast<int>(file_operations::WaitAndComplete(FILESYS_readlarge(
        handle, static_cast<std::uint64_t>(offset), buffer, static_cast<std::uint64_t>(size), priority, nullptr)));
}

int FILESYS_writesync(int handle, int offset, const void* buffer, int size, int priority) {
    return static_cast<int>(
        file_operations::WaitAndComplete(FILESYS_write(handle, offset, buffer, size, priority, nullptr)));
}

bool FILESYS_closesync(int handle, int priority) {
    return file_operations::WaitAndComplete(FILESYS_close(handle, priority, nullptr)) != 0;
}

int FILESYS_sizesync(int handle, int priority) {
    return static_cast<int>(file_operations::WaitAndComplete(FILESYS_size(handle, priority, nullptr)));
}

bool FILESYS_existssync(const char* name, int priority) {
    return file_operations::WaitAndComplete(FILESYS_exists(name, priority, nullptr)) != 0;
}

bool FILE_exists(const char* name) { return FILESYS_existssync(name, kFilePriorityNormal); }

int FILE_size(const char* name) {
    FILEDEVICE* device = FILE_nametodevice(name);
    if (device == nullptr) {
        return 0;
    }
    // Holds back less urgent operations of the queue from the open to the close.
    return FILESYS_atomic(&file_operations::FileSizeAtom, device, kFilePriorityNormal, const_cast<char*>(name));
}
