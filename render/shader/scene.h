// The frame of the low-level renderer: one scene for the whole run, static members only. A frame is
// built in its slot's memory between Begin and End, handed to the GPU as one command stream, and
// shown during a retrace. Up to three slots let the CPU build while the GPU draws and the display
// waits.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/memory/allocator.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"
#include "render/framework/scene_lights.h"
#include "render/shader/primitive_list.h"

struct EngineMaterial;
struct EngineMaterialTextureDescriptor;
struct RenderRegion;

// A morph stream: runs of a 32-bit header (vertices in bits 26-31, step in bits 20-25, offset of the
// first position from the primitive's start in bits 0-19) followed by one delta per vertex.
struct PRIMITIVE_BLENDSHAPE {
    const std::uint8_t* data;
    std::uint32_t size;
};

class Scene {
public:
    static constexpr std::uint32_t kMaxSlots = 3;
    static constexpr std::uint32_t kTextureCopyBufferSize = 1351680;
    static constexpr std::uint32_t kCopyFifoSize = 65536;
    static constexpr std::uint32_t kLayers = 112;
    static constexpr std::uint16_t kTokenFrameStart = 0x8000;
    static constexpr std::uint16_t kTokenFrameDrawn = 0x8001;
    static constexpr std::uint16_t kTokenCopySection = 0x8002;
    static constexpr std::uint16_t kTokenCopyDone = 0x8003;
    // Frame data never takes the last of a slot: the command FIFO keeps at least this much.
    static constexpr std::uint32_t kMinCommandFifo = 28672;

    enum eAntiAlias : std::int32_t { ANTIALIAS_NONE = 0, ANTIALIAS_MSAA_2X = 2, ANTIALIAS_MSAA_4X = 4 };

    // Takes displaylistsize + 127 bytes from mem. False (traced) without an allocator or memory.
    static bool Init(QV::Allocator::ITaggedAllocator* management, QV::Allocator::ITaggedAllocator* mem,
                     std::uint32_t displaylistsize, std::uint32_t buffers);
    // Over given memory, 128-byte aligned. False when already initialised, or when the memory cannot
    // hold the copy buffers and one slot per buffer.
    static bool Init(std::uint8_t* displaylist_memory, std::uint32_t displaylistsize, std::uint32_t buffers);
    static void Close();

    // False when a frame is already being built or rendering is disabled. Until Init a frame has no
    // memory: it is counted and nothing is drawn.
    static bool Begin();
    static void End(bool wait);
    // Waits for the GPU; with waitforfliptoo false a frame that is drawn but not yet shown is enough.
    static void WaitRender(bool waitforfliptoo);
    static void WaitNextRender();
    [[nodiscard]] static bool IsRenderDone() { return renderdone; }
    [[nodiscard]] static std::uint32_t GetID() { return scenes_submitted; }
    [[nodiscard]] static bool IsComplete(std::uint32_t id) { return scenes_finished > id; }
    // True when a frame submitted but not yet shown drew the texture.
    [[nodiscard]] static bool IsTextureInUse(std::uint32_t textureId);
    [[nodiscard]] static std::uint8_t* TempAlloc(std::uint32_t size);
    // The frame's bump allocator: size bytes at the given power-of-two alignment from the slot's base,
    // or null (counted in frame_data_dropped) when they would eat into the command FIFO's room.
    [[nodiscard]] static std::uint8_t* AllocFrameData(std::uint32_t size, std::uint32_t alignment);
    // Where frame data must end, or null outside a frame: writers that bump PrimDmaDataPtr themselves
    // (the primitive builder) check against it.
    [[nodiscard]] static std::uint8_t* FrameDataLimit();
    // The scene memory: render surfaces are allocated from it.
    [[nodiscard]] static QV::Allocator::ITaggedAllocator* SceneMem() { return ISceneMem; }
    static void SetMaxDisplayRate(bool enable, int rate);
    static void SetLayerRemapTable(const std::int8_t* table, std::uint32_t size);
    static void SetEnvmapTexture(std::int32_t handle) { mEnvmapTexHandle = handle; }
    static void SetNrmmapTexture(std::int32_t handle) { mNrmmapTexHandle = handle; }
    static void AddResolvePrimitive(std::int16_t material);

    // Screen dumps of the picture last shown, as PNG: into a file, or handed to a writer in one piece
    // (bytes, count). False (0) when nothing has been shown or the file cannot be written.
    using ScreenDumpWriter = void (*)(const char* bytes, int count);
    static bool ScreenDump(const char* path);
    static bool ScreenDump(ScreenDumpWriter write);

    // The animated shaders' clock, in seconds: the frame sets it from the game time before drawing.
    static inline float shaderTime = 0.0f;

    // Frame data. Each returns its address in the frame (valid until the frame is shown), or null when
    // the frame has no room for it (counted in frame_data_dropped).
    // A matrix as the chip reads it: three rows of four floats, the Z column negated, in 64 bytes.
    [[nodiscard]] static std::uint8_t* Add_Matrix(const cMatrix* m);
    // 128 bytes a bone: the chip matrix of bone x render, then the bone's 3 x 3 normal matrix.
    [[nodiscard]] static std::uint8_t* Add_MatrixPalette(long matrix_count, const cMatrix* p, const cMatrix& rendermat);
    // Ambient colour and light mask, then one light object per directional light, 64 bytes each.
    [[nodiscard]] static std::uint8_t* Add_Lights(const cSceneLights* lights, float scale);
    [[nodiscard]] static std::uint8_t* Add_EnvReflection(const cVector& eye, const cMatrix* m, const cVector& v, bool);
    // A copy of the primitive whose patch offsets follow it into the frame.
    [[nodiscard]] static std::uint32_t* CopyPrimitive(const std::uint32_t* primitive);
    // Adds the weighted deltas to the primitive's positions; false (primitive unchanged from the first
    // bad run on) when a run is truncated or reaches outside the primitive.
    static bool ApplyBlendshape(std::uint32_t* primitive, const PRIMITIVE_BLENDSHAPE* bs, float weight);
    // v's x and y projected through m into the active region's virtual coordinates.
    static cVector Get2D_Coord(const cMatrix& m, cVector& v);
    // The engine's colour conversion of a light: 1.0 is 128 for red, green and blue, 255 for alpha.
    [[nodiscard]] static GXColor LightColour(const cVector& c);

    // The deferred lists. Appends an entry for material to the active region's lists (sorted materials)
    // or its layer's list (unsorted ones); null, with the frame's dropped count raised, when the frame
    // memory cannot hold it, no region is active or the material is not registered.
    static PrimitiveParameters* AddPrimitiveEntry(std::int16_t material, const std::uint32_t* prim,
                                                  const PrimitiveParameters& fields);
    // 2D primitives (drawn with the region's screen 2D projection) and region commands, queued for the
    // active region. The NP2T forms scale the texture coordinates of a first texture whose sides are
    // not powers of two.
    static void Add2DPrimitive(std::int16_t id, const std::uint32_t* prim, std::uint32_t flags);
    static void Add2DPrimitive(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                               std::uint32_t flags);
    static void AddFlat2DPrimitive(std::int16_t id, const std::uint32_t* prim, std::uint32_t rgba, std::uint32_t flags);
    static void Add2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, std::uint32_t flags);
    static void Add2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                                   std::uint32_t flags);
    static void AddFlat2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, std::uint32_t rgba,
                                       std::uint32_t flags);
    static void AddFlat2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                                       std::uint32_t rgba, std::uint32_t flags);
    static void AddTextureBindingResetPrimitive(std::int16_t id);
    static void AddTextureResolvePrimitive(std::int16_t id);
    // The entry that switches region rh's pixel format at this point of its drawing.
    static void AddChangeRegionPSMPrimitive(std::int16_t id, long rh, unsigned long psm, bool copybuffer);

    // The draw loop, run by End: the default state, the region clearing, then every tile.
    static void DrawFrame();
    static void InvalidateShadowedStates();
    static void ProcessTile(std::uint32_t& textures_used_in_scene_count);
    static void ProfileLayer(std::uint32_t layer);
    static void ProcessPrimitiveListEntry(const PrimitiveParameters* entry, std::uint32_t region,
                                          const EngineMaterial* material);

    // Region selection, the frame-start clearing and the display outputs (recorded into the copy FIFO).
    static void SetRegion(const RenderRegion* region);
    // The RGBA8 image at addr, Width / xdiv x Height / ydiv, drawn as one quad into region at (xoff, yoff).
    static void DrawRegion(const RenderRegion* region, const void* addr, std::int32_t xdiv, std::int32_t ydiv,
                           std::int32_t xoff, std::int32_t yoff);
    static void ClearRegions();
    static void RecordRegionOutputs();

    // Material, texture and colour-combiner state.
    static void ProcessMaterialState(const EngineMaterial* material);
    static void ProcessTextureBindingsState(std::uint8_t mask, const EngineMaterialTextureDescriptor* list);
    static void ProcessTextureState(std::uint32_t mask, const EngineMaterialTextureDescriptor* list, bool enable,
                                    std::uint32_t shaderType);
    static void SetupTevs(std::uint32_t shaderType, std::uint8_t mask, const EngineMaterialTextureDescriptor* list);
    // The running state of a colour-combiner program being built: the next stage, the coordinate and
    // map of the texture being placed, and where its colour and alpha are read from.
    struct TevColourParams {
        std::uint8_t mTev;
        std::uint32_t mTexCoords;
        std::uint32_t mTexMap;
        std::uint32_t mTexCColourReg;
        std::uint32_t mTexCAlphaReg;
        std::uint32_t mTexAAlphaReg;
        std::uint32_t mNextTexMap;
    };
    static void SetupTevForTexture(const EngineMaterialTextureDescriptor* d, TevColourParams& params,
                                   std::uint32_t& shaderType);
    // Two stages that rebuild a 32-bit palette entry from two 16-bit palettes into register 2; returns 2.
    static std::uint8_t Setup32BitClut(std::uint8_t startStage, std::uint32_t texCoord, std::uint32_t texMap,
                                       std::uint32_t& shaderType);
    static void GetGXFiltersFromTextureMode(const EngineMaterialTextureDescriptor* d, GXTexFilter& minfilter,
                                            GXTexFilter& maxfilter, GXAnisotropy& max_aniso);
    // True when pass d's texture reads a 32-bit palette (two texture maps, two palettes).
    [[nodiscard]] static bool Uses32BitClut(const EngineMaterialTextureDescriptor& d);
    [[nodiscard]] static std::uint32_t GetPixelShaderHandle(std::uint32_t type, std::uint32_t flags);
    static void DisableFog();

    // Platform callbacks.
    static void PreReTraceCallback(std::uint32_t retrace);
    static void PostReTraceCallback(std::uint32_t retrace);
    static void int_drawsync_callback(std::uint16_t token);
    static void DrawDoneCallBack();
    static void StartRender();

    static inline std::atomic<bool> init{false};
    // Switched by the disc-error thread while the main thread draws.
    static inline std::atomic<bool> rendering_enabled{true};
    static inline bool in_scene = false;
    static inline bool renderdone = true;
    static inline bool in_retrace = false;
    static inline bool in_start_render = false;
    static inline bool waitingforrendertargetcopy = false;
    static inline bool MaxDisplayRate_Enable = false;
    static inline int MaxDisplayRate = 1;
    static inline std::int32_t s_AntiAlias = ANTIALIAS_MSAA_4X;
    static inline std::int32_t s_LastAntiAlias = 0;
    static inline std::int32_t gNumTiles = 1;
    static inline bool gEnableRenderer = true;

    static inline std::uint32_t scenes_submitted = 0;
    static inline std::uint32_t scenes_started = 0;
    static inline std::uint32_t scenes_finished = 0;
    static inline std::uint32_t total_scenes_submitted = 0;
    static inline std::uint32_t vbl_count = 0;
    static inline std::uint32_t last_copy_vbl_count = 0;

    static inline std::uint32_t PrimNumDmaBuffers = 0;
    static inline std::uint32_t PrimBufferSize = 0;
    static inline std::uint8_t* PrimDmaData[kMaxSlots] = {};
    static inline std::int32_t DisplayListUsed[kMaxSlots] = {};
    static inline std::uint8_t* TextureInUse[kMaxSlots] = {};
    static inline std::uint32_t TextureInUseSize[kMaxSlots] = {};
    static inline GXFifoObj cpu_fifo[kMaxSlots] = {};
    static inline GXFifoObj RenderTargetCopyFifo[kMaxSlots] = {};
    static inline GXFifoObj* render_fifo[kMaxSlots] = {};
    static inline std::uint8_t* DisplayListBegin[kMaxSlots] = {};
    static inline std::uint8_t* DisplayListEnd[kMaxSlots] = {};
    static inline GXFifoObj* save_gpu_fifo = nullptr;

    static inline std::uint8_t* PrimDmaDataBase = nullptr;
    static inline std::uint8_t* PrimDmaDataEnd = nullptr;
    static inline std::uint8_t* PrimDmaDataPtr = nullptr;
    static inline std::uint8_t* TextureCopyBuffer = nullptr;
    static inline std::uint8_t* ZTextureCopyBuffer = nullptr;
    static inline std::uint8_t* mCurrFrameTempTexturePtr = nullptr;
    static inline std::uint8_t* MipMapsUsedMask = nullptr;
    static inline std::uint8_t* ident_ref = nullptr;
    static inline std::uint8_t* nrmtexmtx_ref = nullptr;
    static inline std::int32_t modulatergba_lightind = 0;

    static inline PrimitiveParameters* m_UnsortedPrim_Start[kLayers] = {};
    static inline PrimitiveParameters* m_UnsortedPrim_Curr[kLayers] = {};
    static inline std::int16_t sBegunTiling = 0;
    static inline std::int16_t sEndedTiling = 0;
    static inline std::uint32_t sTileStartLayerIndex = 0;
    static inline std::uint32_t sCurrentLayerIndex = 0;
    static inline std::int32_t g_tile = 0;
    static inline bool gTiledCullingEnable = true;
    static inline std::uint32_t gShaderType = 0xFFFFFFFFu;  // draw only this shader type; all when -1
    static inline std::uint32_t gDrawCall = 0xFFFFFFFFu;    // draw only this call of it; all when -1
    static inline std::uint32_t gPrimCalls = 0;
    static inline std::uint32_t gTotalPrims = 0;  // entries drawn, over the run

    static inline std::int8_t LayerRemap[kLayers] = {};
    static inline std::uint32_t LayerRemapSize = kLayers;
    static inline std::int32_t mEnvmapTexHandle = -1;
    static inline std::int32_t mNrmmapTexHandle = -1;
    static inline void (*msPreDrawDoneCallback)() = nullptr;

    static inline std::uint32_t drawtime_start = 0, drawtime_last = 0, drawtime_end = 0, drawtime = 0;
    static inline std::uint32_t cycle_start = 0, cycle_stop = 0;
    static inline std::uint32_t display_list_hwm = 0;
    static inline std::int32_t LastDisplayListUsed = 0;
    static inline std::uint32_t frame_data_dropped = 0;  // requests refused in the frame being built
    static inline std::uint32_t frames_dropped = 0;      // frames not submitted for a damaged guard

    // What the frames did, for tests and headless runs.
    struct Counters {
        std::uint32_t begun;
        std::uint32_t ended;
        std::uint32_t waits;
        std::uint32_t resolvePrimitives;
        bool inFrame;
    };
    static inline Counters s_Counters{};

private:
    static inline QV::Allocator::ITaggedAllocator* ISceneManagementMem = nullptr;
    static inline QV::Allocator::ITaggedAllocator* ISceneMem = nullptr;
    static inline void* displaylist_mem = nullptr;
    static inline std::uint32_t displaylist_mem_size = 0;
    static inline std::uint8_t* RenderTargetCopyFifo_memory[kMaxSlots] = {};
};
