// The frame of the low-level renderer: one scene for the whole run, static members only. Until the
// drawing path exists a frame records only that it was begun and ended.
#pragma once
#include <atomic>
#include <cstdint>

class Scene {
public:
    // False when no frame can begin (rendering switched off).
    static bool Begin();
    static void End(bool flag);
    // Waits for the graphics processor to finish the frame in progress.
    static void WaitRender(bool abortAfterTimeout);
    static void SetMaxDisplayRate(bool enable, int rate);
    static void AddResolvePrimitive(std::int16_t material);

    static inline std::atomic<bool> init{false};
    // Switched by the disc-error thread while the main thread draws.
    static inline std::atomic<bool> rendering_enabled{true};
    static inline bool MaxDisplayRate_Enable = false;
    static inline int MaxDisplayRate = 1;
    static inline std::int32_t s_AntiAlias = 4;
    static inline std::int32_t s_LastAntiAlias = 0;

    // What the frames did, for tests and headless runs.
    struct Counters {
        std::uint32_t begun;
        std::uint32_t ended;
        std::uint32_t waits;
        std::uint32_t resolvePrimitives;
        bool inFrame;
    };
    static inline Counters s_Counters{};
};
