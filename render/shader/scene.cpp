/*
 * Runs the life of a frame: Begin prepares a slot of memory, callers fill it with frame data, and
 * End records the GPU commands behind that data and queues them. Each frame has two command
 * streams, the drawing itself and a short copy stream that brings the picture to the display
 * buffer. Draw-sync tokens and the draw-done interrupt tell the callbacks which stream has ended;
 * a retrace starts the copy, and the copy's end frees the slot. The counters scenes_submitted,
 * scenes_started and scenes_finished, taken modulo the slot count, say which slot each stage works
 * on.
 */
#include "render/shader/scene.h"

#include <cstring>

#include "platform/gx/gx.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_time.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene_stats.h"
#include "render/shader/screen.h"
#include "render/shader/simple_rectangle_manager.h"

namespace {

// Begin writes these at the very end of the slot and End compares them before any drawing, so a
// write that ran through the slot's end is noticed.
constexpr std::uint32_t kGuardWords[2] = {0x01234567u, 0x89ABCDEFu};
constexpr std::uint32_t kTailBytes = 64;  // the guard and what the FIFO never reaches
// End leaves this distance between the last frame data and the start of the command FIFO.
constexpr std::uint32_t kGapBytes = 512;
constexpr std::uint32_t kAbortRetraces = 10;

// The copy streams have memory of their own, outside the slots, so recording them takes nothing
// from the room for frame data and drawing commands.
alignas(32) std::uint8_t gCopyFifoMemory[Scene::kMaxSlots][Scene::kCopyFifoSize];

// Keeps interrupts off for a scope. The destructor restores the earlier level instead of switching
// interrupts on, so scopes may nest; a copy would restore twice, hence the deleted operations.
struct InterruptsOff {
    InterruptsOff() : level(OSDisableInterrupts()) {}
    ~InterruptsOff() { OSRestoreInterrupts(level); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;
    bool level;
};

// The time is cut to 32 bits, so only differences between two readings mean anything; unsigned
// subtraction keeps them right across one wrap.
std::uint32_t Now() {
    return static_cast<std::uint32_t>(OSGetTime() * 12);
}

// The alignment must be a power of two, because the mask relies on it. Address 130 with alignment
// 128 gives (130 + 127) & ~127 = 256, so the pointer moves on by 126; an aligned pointer stays
// where it is.
std::uint8_t* RoundUp(std::uint8_t* p, std::uintptr_t alignment) {
    const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
    return p + (((v + alignment - 1) & ~(alignment - 1)) - v);
}

// Writes byte by byte, so the guard has the same layout in memory whatever the byte order of the
// processor.
void StoreBigEndian(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// The last 8 bytes of the slot that PrimDmaDataBase points to, so Begin must have chosen the slot
// first. PrimBufferSize is a multiple of 128, which makes the offset exactly PrimBufferSize - 8.
std::uint8_t* GuardAt() {
    return Scene::PrimDmaDataBase + (Scene::PrimBufferSize / 8 - 1) * 8;
}

bool GuardIntact() {
    std::uint8_t expected[8];
    StoreBigEndian(expected, kGuardWords[0]);
    StoreBigEndian(expected + 4, kGuardWords[1]);
    return std::memcmp(GuardAt(), expected, sizeof expected) == 0;
}

// 3 x 4 float matrices, row-major, as the matrix library lays them out.
using Mtx34 = float[3][4];

void StoreMatrix(std::uint8_t* at, const float* values, std::size_t count) {
    std::memcpy(at, values, count * sizeof(float));
}

// Starts the copy stream of the oldest unshown frame once enough retraces have passed since the
// last copy. With a rate of 2 and a copy at retrace 100, the next one starts at 102 at the
// earliest. Several callbacks may call this for the same drawn frame: recording vbl_count here
// makes the later calls in that retrace fail the test.
void FlipCheck() {
    const std::uint32_t rate = Scene::MaxDisplayRate_Enable ? static_cast<std::uint32_t>(Scene::MaxDisplayRate) : 1u;
    if (Scene::vbl_count >= Scene::last_copy_vbl_count + rate) {
        GXFifoObj* copy = &Scene::RenderTargetCopyFifo[Scene::scenes_finished % Scene::PrimNumDmaBuffers];
        GXSetGPFifo(copy);
        Scene::last_copy_vbl_count = Scene::vbl_count;
        Scene::save_gpu_fifo = copy;
    }
}

// On the host the GPU and the retrace run only when waited for: the GPU first, then, when it had
// nothing to do, one retrace.
void Idle() {
    if (Host::GXRunGpu() == 0) {
        Screen::WaitVSync();
    }
}

// A slot stays busy from End, which sets its render_fifo entry, until the copy-done interrupt
// clears it. Indexing by scenes_started means that a frame queued but not yet started also counts
// as busy, so a successful wait leaves no frame in the queue.
bool SlotOfNextFrameBusy() {
    return Scene::render_fifo[Scene::scenes_started % Scene::PrimNumDmaBuffers] != nullptr;
}

// Waits while the slot the next frame uses is busy; false when it gave up (rendering disabled or
// aborted after ten retraces without progress).
bool WaitSlot(std::uint32_t start) {
    while (SlotOfNextFrameBusy()) {
        if (!Scene::rendering_enabled) {
            return false;
        }
        // The unsigned difference stays right when vbl_count wraps.
        if (Scene::vbl_count - start > kAbortRetraces) {
            GXAbortFrame();
            return false;
        }
        Idle();
    }
    return true;
}

}  // namespace

bool Scene::Init(QV::Allocator::ITaggedAllocator* management, QV::Allocator::ITaggedAllocator* mem,
                 std::uint32_t displaylistsize, std::uint32_t buffers) {
    ISceneManagementMem = management;
    if (mem == nullptr) {
        PlatformTrace("WARNING WARNING! Scene::Init() - FAILED!\n");
        return false;
    }
    ISceneMem = mem;
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>("ShaderCore::Scene::Init")};
    const QV::TagValuePair file{5, reinterpret_cast<std::uintptr_t>(__FILE__), &name};
    const QV::TagValuePair line{6, static_cast<std::uintptr_t>(__LINE__), &file};
    // The 127 extra bytes cover the worst case of rounding the block up to 128. The original
    // pointer is kept in displaylist_mem, since Free needs that one and not the rounded one.
    void* block = mem->Alloc(static_cast<std::size_t>(displaylistsize) + 127, &line);
    if (block == nullptr) {
        PlatformTrace("WARNING WARNING! Scene::Init() - FAILED!\n");
        return false;
    }
    displaylist_mem = block;
    displaylist_mem_size = displaylistsize + 127;
    if (!Init(RoundUp(static_cast<std::uint8_t*>(block), 128), displaylistsize, buffers)) {
        mem->Free(block, displaylist_mem_size);
        displaylist_mem = nullptr;
        return false;
    }
    return true;
}

bool Scene::Init(std::uint8_t* displaylist_memory, std::uint32_t displaylistsize, std::uint32_t buffers) {
    if (init) {
        return false;
    }
    // Too little memory would leave slots that cannot hold their own head and FIFO: refused.
    const std::uint64_t copies = 2ull * kTextureCopyBufferSize + 128;
    // The test against copies comes before the division so that the unsigned subtraction cannot
    // wrap. One slot needs at least 2703488 + 4 * 65536 = 2965632 bytes.
    if (displaylist_memory == nullptr || buffers == 0 || buffers > kMaxSlots || displaylistsize <= copies ||
        (displaylistsize - copies) / buffers < 4 * kCopyFifoSize) {
        PlatformTrace("WARNING WARNING! Scene::Init() - FAILED!\n");
        return false;
    }
    Screen::WaitVSync();
    renderdone = true;
    EngineMaterialManager::GlobalMipmapBias = -1.0f;
    PrimNumDmaBuffers = buffers;
    // Rounding down to 128 keeps every slot as aligned as the first. With 8388608 bytes and two
    // slots, (8388608 - 2703488) / 2 = 2842560 becomes 2842496; the two texture copy buffers
    // follow the last slot.
    PrimBufferSize = static_cast<std::uint32_t>((displaylistsize - copies) / buffers) & ~127u;
    std::uint8_t* next = displaylist_memory;
    for (std::uint32_t i = 0; i < buffers; ++i) {
        PrimDmaData[i] = next;
        DisplayListUsed[i] = 0;
        std::memset(next, 0, PrimBufferSize);
        render_fifo[i] = nullptr;
        TextureInUse[i] = nullptr;
        TextureInUseSize[i] = 0;
        RenderTargetCopyFifo_memory[i] = gCopyFifoMemory[i];
        next += PrimBufferSize;
    }
    PrimDmaDataBase = PrimDmaDataPtr = PrimDmaData[0];
    PrimDmaDataEnd = PrimDmaDataBase + PrimBufferSize;
    TextureCopyBuffer = next;
    ZTextureCopyBuffer = TextureCopyBuffer + kTextureCopyBufferSize;
    mCurrFrameTempTexturePtr = TextureCopyBuffer;
    RenderRegionManager::Reset();
    for (std::uint32_t i = 0; i < kMaxSlots; ++i) {
        cpu_fifo[i] = GXFifoObj{};
        RenderTargetCopyFifo[i] = GXFifoObj{};
    }
    GXSetDrawDoneCallback(DrawDoneCallBack);
    VISetPreRetraceCallback(PreReTraceCallback);
    VISetPostRetraceCallback(PostReTraceCallback);
    GXSetDrawSyncCallback(int_drawsync_callback);
    scenes_submitted = scenes_started = scenes_finished = 0;
    last_copy_vbl_count = vbl_count;
    MaxDisplayRate_Enable = false;
    Screen::WaitVSync();
    // Set last, because Begin, End and WaitRender use the slots as soon as they see it.
    init = true;
    return true;
}

void Scene::Close() {
    if (!init) {
        return;
    }
    // The GPU and the callbacks both work on the slots, so the wait and the removal of the
    // callbacks come before the memory is freed.
    WaitRender(true);
    VISetPreRetraceCallback(nullptr);
    VISetPostRetraceCallback(nullptr);
    GXSetBreakPtCallback(nullptr);
    GXSetDrawSyncCallback(nullptr);
    GXSetDrawDoneCallback(nullptr);
    // displaylist_mem is set only by the Init that allocates; memory handed in by the caller
    // remains the caller's to free.
    if (ISceneMem != nullptr && displaylist_mem != nullptr) {
        ISceneMem->Free(displaylist_mem, displaylist_mem_size);
    }
    displaylist_mem = nullptr;
    RenderSurfaceManager::DestroySurfaceList();
    TextureCopyBuffer = ZTextureCopyBuffer = nullptr;
    PrimDmaDataBase = PrimDmaDataPtr = PrimDmaDataEnd = nullptr;
    for (std::uint32_t i = 0; i < kMaxSlots; ++i) {
        PrimDmaData[i] = nullptr;
        render_fifo[i] = nullptr;
    }
    // Cleared only after the surface list is destroyed, because render surfaces are allocated from
    // this memory.
    ISceneMem = nullptr;
    init = false;
}

bool Scene::Begin() {
    if (in_scene) {
        return false;
    }
    in_scene = true;
    mCurrFrameTempTexturePtr = TextureCopyBuffer;
    if (init) {
        WaitNextRender();
    }
    // Tested after the wait, since the wait also returns early when another thread disables
    // rendering.
    if (!rendering_enabled) {
        in_scene = false;
        return false;
    }
    ++s_Counters.begun;
    s_Counters.inFrame = true;
    if (!init) {
        return true;
    }
    const std::uint32_t slot = scenes_submitted % PrimNumDmaBuffers;
    PrimDmaDataBase = PrimDmaDataPtr = PrimDmaData[slot];
    PrimDmaDataEnd = PrimDmaDataBase + PrimBufferSize;
    StoreBigEndian(GuardAt(), kGuardWords[0]);
    StoreBigEndian(GuardAt() + 4, kGuardWords[1]);
    frame_data_dropped = 0;

    const std::uint32_t hwm = EngineTextureManager::TextureList_HWM;
    MipMapsUsedMask = PrimDmaDataPtr;
    std::memset(MipMapsUsedMask, 0, hwm + 1);
    // Rounds the hwm + 1 mask bytes up to 64: a mark of 63 takes 64 bytes, a mark of 64 takes 128.
    // The blocks after it rely on this to stay on 64-byte boundaries.
    PrimDmaDataPtr += (hwm + 64) & ~63u;
    TextureInUse[slot] = MipMapsUsedMask;
    // The size is kept per slot because the high-water mark may differ when a later frame is
    // built.
    TextureInUseSize[slot] = hwm + 1;

    ident_ref = PrimDmaDataPtr;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    StoreMatrix(ident_ref, identity, 16);
    PrimDmaDataPtr += 64;

    // Translation (0.5, 0.5, 1.0) after a zero scale: every normal maps to the centre of the map.
    nrmtexmtx_ref = PrimDmaDataPtr;
    const Mtx34 normalTexture = {{0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 0, 1.0f}};
    StoreMatrix(nrmtexmtx_ref, &normalTexture[0][0], 12);
    PrimDmaDataPtr += 64;

    auto* light = reinterpret_cast<GXLightObj*>(PrimDmaDataPtr);
    std::memset(light, 0, sizeof(GXLightObj));
    GXInitLightColor(light, GXColor{128, 128, 128, 255});
    // The light is named by its index in 64-byte units from the slot's base. With a high-water
    // mark of 100 the mask takes 128 bytes and the two matrices 64 each, so the light lies at 256
    // and gets index 4.
    modulatergba_lightind = static_cast<std::int32_t>((PrimDmaDataPtr - PrimDmaDataBase) / 64);
    PrimDmaDataPtr += 64;

    RenderSurfaceManager::AgeEntries();
    SimpleRectangleManager::Reset();
    RenderRegionManager::BeginFrame();
    std::memset(RenderRegionManager::RenderRegionList_MaterialMask, 0,
                sizeof RenderRegionManager::RenderRegionList_MaterialMask);
    EngineMaterialManager::pMaterialList = EngineMaterialManager::MaterialList;
    // The old list entries belong to earlier frame memory and are forgotten. The remap goes back
    // to identity each frame, so a table set before Begin has no effect on the frame.
    for (std::uint32_t i = 0; i < kLayers; ++i) {
        m_UnsortedPrim_Start[i] = m_UnsortedPrim_Curr[i] = nullptr;
        LayerRemap[i] = static_cast<std::int8_t>(i);
    }
    return true;
}

std::uint8_t* Scene::FrameDataLimit() {
    if (!in_scene || !init) {
        return nullptr;
    }
    // Reserves what End needs behind the data: 64 + 512 + 32 + 28672 = 29280 bytes. The 32 covers
    // rounding the FIFO's start, so data that ends exactly at the limit still leaves the FIFO its
    // minimum.
    return PrimDmaDataBase + (PrimBufferSize - kTailBytes - kGapBytes - 32 - kMinCommandFifo);
}

std::uint8_t* Scene::AllocFrameData(std::uint32_t size, std::uint32_t alignment) {
    std::uint8_t* const end = FrameDataLimit();
    if (end == nullptr) {
        return nullptr;
    }
    std::uint8_t* at = RoundUp(PrimDmaDataPtr, alignment);
    // The pointer is compared first, because a negative distance would turn into a huge unsigned
    // number. A refused request leaves PrimDmaDataPtr alone, so a smaller one may still succeed.
    // Requests belong before End, which places the command FIFO at this pointer.
    if (at > end || static_cast<std::uint64_t>(end - at) < size) {
        ++frame_data_dropped;
        return nullptr;
    }
    PrimDmaDataPtr = at + size;
    return at;
}

void Scene::End(bool wait) {
    if (!in_scene) {
        PlatformTrace("Scene::End - called without a preceeding Scene::Begin\n");
    }
    ++s_Counters.ended;
    s_Counters.inFrame = false;
    if (!init) {
        in_scene = false;
        return;
    }
    const std::uint32_t slot = scenes_submitted % PrimNumDmaBuffers;
    // A damaged guard means something wrote past the frame: drawing from that memory is refused.
    if (!GuardIntact()) {
        PlatformTrace("Scene::End - frame data overran its buffer, frame dropped\n");
        ++frames_dropped;
        // scenes_submitted does not advance, so the next Begin builds in the same slot again.
        PrimDmaDataPtr = PrimDmaData[0];
        in_scene = false;
        return;
    }
    if (frame_data_dropped != 0) {
        PlatformTrace("Scene::End WARNING %u frame data requests dropped for lack of space\n", frame_data_dropped);
    }
    SceneStats::ClearFrame();
    // The FIFO's base must be 32-byte aligned.
    PrimDmaDataPtr = RoundUp(PrimDmaDataPtr + kGapBytes, 32);
    WaitRender(true);
    cycle_start = Now();
    const auto freeBytes = [] {
        return static_cast<std::int64_t>(PrimBufferSize) - kTailBytes - (PrimDmaDataPtr - PrimDmaDataBase);
    };
    if (freeBytes() <= 65536) {
        PlatformTrace(
            "Scene::End WARNING fifo is very small - %d (bytes) - you should increase the displaylist "
            "size (currently %d bytes)\n",
            static_cast<int>(freeBytes()), static_cast<int>(PrimBufferSize));
    }
    // Read before the reset, so the statistics report the overflows gathered since the previous
    // End.
    const std::uint32_t overflows = GXGetOverflowCount();
    GXResetOverflowCount();
    {
        // The copy stream is recorded before the drawing stream starts. Once the GPU runs the
        // frame, a retrace callback may ask for the copy at any moment, and it must be complete by
        // then.
        InterruptsOff off;
        GXInitFifoBase(&RenderTargetCopyFifo[slot], RenderTargetCopyFifo_memory[slot], kCopyFifoSize);
        GXInitFifoLimits(&RenderTargetCopyFifo[slot], 0xFC00, 0xA000);
        GXSetCPUFifo(&RenderTargetCopyFifo[slot]);
    }
    if (gEnableRenderer) {
        RecordRegionOutputs();
    }
    GXFlush();
    // The token goes in front of the draw-done command because DrawDoneCallBack reads the token to
    // learn which of the two streams has ended.
    GXSetDrawSync(kTokenCopyDone);
    GXFlush();
    GXSetDrawDone();
    GXFlush();
    {
        // DrawDoneCallBack also calls StartRender, so the interrupt must not arrive between
        // filling render_fifo and attaching the FIFO to the processor.
        InterruptsOff off;
        const std::int64_t room = freeBytes();
        if (room <= static_cast<std::int64_t>(kMinCommandFifo)) {
            PlatformTrace(
                "Scene::End WARNING fifo is very small - %d (bytes) - you should increase the displaylist "
                "size (currently %d bytes)\n",
                static_cast<int>(room), static_cast<int>(PrimBufferSize));
        }
        const auto size = static_cast<std::uint32_t>(room > 0 ? room : 0);
        GXInitFifoBase(&cpu_fifo[slot], PrimDmaDataPtr, size);
        // The high mark, where the processor is held back, lies 1024 bytes below the end, and the
        // low mark, where it goes on, at half, cut to a multiple of 32. A FIFO of 28704 bytes gets
        // 27680 and 14336.
        GXInitFifoLimits(&cpu_fifo[slot], size > 1024 ? size - 1024 : 0, (size / 2) & ~31u);
        DisplayListBegin[slot] = PrimDmaDataPtr;
        render_fifo[slot] = &cpu_fifo[slot];
        GXSetCPUFifo(&cpu_fifo[slot]);
        // The GPU starts reading here, while DrawFrame below is still writing commands into the
        // same FIFO.
        StartRender();
    }
    textures_uploaded_in_scene_count = 0;
    GXFlush();
    GXClearGPMetric();
    GXSetGPMetric(GX_PERF0_NONE, GX_PERF1_NONE);
    if (gEnableRenderer) {
        gNumTiles = s_AntiAlias == ANTIALIAS_MSAA_4X ? 4 : (s_AntiAlias == ANTIALIAS_MSAA_2X ? 2 : 1);
        GXSetDrawSync(kTokenFrameStart);
        DrawFrame();
    }
    RenderSurfaceManager::FreeUnused();
    EngineMaterialManager::GarbageCollect();
    if (msPreDrawDoneCallback != nullptr) {
        msPreDrawDoneCallback();
    }
    // Tells the callbacks that the picture is drawn but not yet copied; FlipCheck then waits for a
    // retrace to start the copy.
    GXSetDrawSync(kTokenFrameDrawn);
    GXFlush();
    GXSetDrawDone();
    GXFlush();
    void* readPtr = nullptr;
    void* writePtr = nullptr;
    GXGetFifoPtrs(&cpu_fifo[slot], &readPtr, &writePtr);
    DisplayListEnd[slot] = static_cast<std::uint8_t*>(writePtr);
    const auto endOffset = static_cast<std::uint32_t>(DisplayListEnd[slot] - PrimDmaDataBase);
    display_list_hwm = endOffset > display_list_hwm ? endOffset : display_list_hwm;
    // Counts from the slot's base, so frame data, gap and commands are all included, rounded up to
    // 64: 1000 becomes 1024.
    DisplayListUsed[slot] = static_cast<std::int32_t>((endOffset + 63) & ~63u);
    LastDisplayListUsed = static_cast<std::int32_t>(PrimDmaDataPtr - PrimDmaDataBase);
    // Until this step GetID returns this frame's number. The first frame is 0 and IsComplete(0)
    // turns true when scenes_finished reaches 1, so a caller that wants to track the frame takes
    // the number before End.
    ++scenes_submitted;
    ++total_scenes_submitted;
    cycle_stop = Now();
    if (wait) {
        WaitRender(true);
    }
    if (gPlatformStats && gPrintPlatformStats) {
        PlatformTrace(
            "overflow=%d,scene end =%d drawtime =%d (%d prims(%d skinned)(%d clipped) %d triangles %d vertices %d "
            "regions) (vbl=%d) (dl=%d)\n",
            static_cast<int>(overflows), static_cast<int>(cycle_stop - cycle_start), static_cast<int>(drawtime),
            static_cast<int>(gSceneStats.mTotalPrims), static_cast<int>(gSceneStats.mSkinnedPrims),
            static_cast<int>(gSceneStats.mClippedPrims), static_cast<int>(gSceneStats.mTotalTriangles),
            static_cast<int>(gSceneStats.mTotalVertices), static_cast<int>(RenderRegionManager::RenderRegions_In_Scene),
            static_cast<int>(vbl_count), static_cast<int>(endOffset));
    }
    PrimDmaDataPtr = PrimDmaData[0];
    in_scene = false;
}

// Hands the oldest queued frame to the GPU, or does nothing when the queue is empty. End and the
// draw-done interrupt both call it: renderdone keeps a second frame from replacing one that is
// still being drawn or copied, and in_start_render stops a nested call.
void Scene::StartRender() {
    if (!renderdone || in_start_render) {
        return;
    }
    in_start_render = true;
    GXFifoObj* fifo = render_fifo[scenes_started % PrimNumDmaBuffers];
    if (fifo != nullptr) {
        drawtime_start = drawtime_last = Now();
        GXSetGPFifo(fifo);
        renderdone = false;
        waitingforrendertargetcopy = false;
        ++scenes_started;
        save_gpu_fifo = fifo;
    }
    in_start_render = false;
}

void Scene::WaitNextRender() {
    WaitSlot(vbl_count);
}

// Both waits share one start, so the limit of ten retraces covers the slot and the drawing
// together. It may return with the frame unfinished, when rendering is disabled or the limit is
// passed.
void Scene::WaitRender(bool waitforfliptoo) {
    ++s_Counters.waits;
    if (!init) {
        return;
    }
    const std::uint32_t start = vbl_count;
    if (!WaitSlot(start)) {
        return;
    }
    while (!renderdone) {
        if (!rendering_enabled) {
            return;
        }
        if (!waitforfliptoo && waitingforrendertargetcopy) {
            return;
        }
        if (vbl_count - start > kAbortRetraces) {
            GXAbortFrame();
            return;
        }
        Idle();
    }
}

// Between this callback and PostReTraceCallback in_retrace is set, and a frame whose drawing ends
// in that window starts its copy at once. One that ends outside it is picked up here, by the
// token, at the next retrace.
void Scene::PreReTraceCallback(std::uint32_t) {
    in_retrace = true;
    if (GXReadDrawSync() == kTokenFrameDrawn) {
        FlipCheck();
    }
}

void Scene::PostReTraceCallback(std::uint32_t) {
    if (GXReadDrawSync() == kTokenFrameDrawn) {
        FlipCheck();
    }
    in_retrace = false;
    // Counted after FlipCheck, so both callbacks of one retrace see the same number and, at a rate
    // of 1, start only one copy between them.
    ++vbl_count;
}

void Scene::int_drawsync_callback(std::uint16_t token) {
    const std::uint32_t t = Now();
    if (token == kTokenFrameDrawn) {
        drawtime_end = t;
        drawtime = drawtime_end - drawtime_start;
        if (in_retrace) {
            FlipCheck();
        }
    } else if (token >= SceneStats::kLayerToken && token <= SceneStats::kLastLayerToken) {
        // The layer's time runs from the previous layer token. StartRender sets drawtime_last to
        // the start of the frame, so the first layer is measured from there.
        SceneStats::LayerTokenArrived(token, t, drawtime_last);
        drawtime_last = t;
    }
}

void Scene::DrawDoneCallBack() {
    // Saves the GPU's FIFO state into the object that StartRender or FlipCheck attached last.
    GXGetGPFifo(save_gpu_fifo);
    const std::uint16_t token = GXReadDrawSync();
    if (token == kTokenFrameDrawn) {
        waitingforrendertargetcopy = true;
        if (in_retrace) {
            FlipCheck();
        }
    } else if (token == kTokenCopyDone) {
        if (!renderdone) {
            // The new buffer is only registered here; the video interface switches to it at the
            // next retrace.
            VISetNextFrameBuffer(Screen::CurrentBuffer);
            VIFlush();
            // Frees the slot for Begin. The index needs scenes_finished before its increment, and
            // renderdone must be true before the StartRender below, which otherwise returns
            // without starting the queued frame.
            render_fifo[scenes_finished % PrimNumDmaBuffers] = nullptr;
            renderdone = true;
            ++scenes_finished;
            SceneStats::FrameShown();
        }
        StartRender();
    }
}

bool Scene::IsTextureInUse(std::uint32_t textureId) {
    if (!init) {
        return false;
    }
    // Looks at submitted frames whose copy has not finished; the frame being built is not among
    // them. With 7 finished, 8 submitted and three slots, it reads frame 7 in slot 1. An id beyond
    // a slot's recorded size counts as unused there.
    for (std::uint32_t f = scenes_finished; f != scenes_submitted; ++f) {
        const std::uint32_t slot = f % PrimNumDmaBuffers;
        if (TextureInUse[slot] != nullptr && textureId < TextureInUseSize[slot] && TextureInUse[slot][textureId] != 0) {
            return true;
        }
    }
    return false;
}

// Hands out bytes from the two adjoining texture copy buffers, 2703360 in all, and Begin takes
// everything back. Nothing is aligned here, so the sizes requested decide the alignment of the
// next block.
std::uint8_t* Scene::TempAlloc(std::uint32_t size) {
    if (mCurrFrameTempTexturePtr == nullptr ||
        static_cast<std::uint64_t>(TextureCopyBuffer + 2ull * kTextureCopyBufferSize - mCurrFrameTempTexturePtr) <
            size) {
        return nullptr;
    }
    std::uint8_t* const old = mCurrFrameTempTexturePtr;
    mCurrFrameTempTexturePtr += size;
    return old;
}

void Scene::SetMaxDisplayRate(bool enable, int rate) {
    MaxDisplayRate_Enable = enable;
    MaxDisplayRate = rate;
}

void Scene::SetLayerRemapTable(const std::int8_t* table, std::uint32_t size) {
    if (table == nullptr) {
        return;
    }
    if (size > kLayers) {
        PlatformTrace("Scene::SetLayerRemapTable WARNING - %u layers cut to %u\n", size, kLayers);
        size = kLayers;
    }
    // An entry is one byte, so the count is also the byte size. Entries past size keep what they
    // held, which after Begin is the identity.
    std::memcpy(LayerRemap, table, size);
    LayerRemapSize = size;
}
