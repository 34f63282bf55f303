// Scripts: one named animation of an object, its key tracks, play action, chain and timed events.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_key_track.h"

enum FEKeyTrack_Indices : std::uint8_t {
    FETrack_Color = 0,
    FETrack_Pivot,
    FETrack_Position,
    FETrack_Rotation,
    FETrack_Size,
    FETrack_UpperLeft,
    FETrack_LowerRight,
    FETrack_Color1,
    FETrack_FrameNumber = FETrack_Color1,
    FETrack_Color2,
    FETrack_Color3,
    FETrack_Color4,
    Num_BaseFETracks,
};

// Word offset in the data block of each track index.
inline constexpr std::int32_t FETrackOffsets[Num_BaseFETracks] = {0, 4, 7, 10, 14, 17, 19, 21, 25, 29, 33};

inline constexpr std::uint32_t kFEScriptInit = 0x001744B3u;  // FEHashUpper("Init")

struct FEEvent {
    std::uint32_t EventID = 0;
    std::uint32_t Target = 0;
    std::uint32_t tTime = 0;
};

class FEEventList {
public:
    FEEventList() = default;
    FEEventList(const FEEventList&) = delete;
    FEEventList& operator=(const FEEventList& other);
    ~FEEventList();

    bool SetCount(std::int32_t n);  // false when the array cannot be had (the old one stays)

    std::int32_t Count = 0;
    FEEvent* pEvent = nullptr;
};

class FEScript : public FEMinNode {
public:
    FEScript() = default;
    FEScript(const FEScript& src, bool bReference);
    FEScript& operator=(const FEScript& src);
    ~FEScript() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p);
    [[nodiscard]] static ObjectPool<FEScript, 32>& NodePool();

    void Init();
    void SetName(const char* name);
    bool SetTrackCount(std::uint32_t n);  // false when the tracks cannot be had
    [[nodiscard]] static FEKeyTrack* AllocateTracks(std::int32_t n);
    static void FreeTracks(FEKeyTrack* tracks, std::uint32_t n);
    void SetPlayAction(std::uint32_t action);
    void SetLength(std::int32_t length);
    void ScaleScript(std::int32_t newLength);
    void GenerateBaseKeyFrom(FEScript* other, std::int32_t time);
    [[nodiscard]] FEKeyTrack* FindTrack(std::uint32_t index) const;
    template <typename T>
    bool SetKeyTrackValueAt(std::int32_t time, std::uint32_t track, const T& value);
    void SetBaseTrackValueAt(std::int32_t time, std::uint32_t track, FEVector3& value);
    [[nodiscard]] std::uint32_t ComputeSize() const;
    [[nodiscard]] FEScript* GetNext() const { return static_cast<FEScript*>(next); }

    std::int32_t Length = 0;
    std::int32_t CurTime = 0;
    std::uint32_t Flags = 0;
    FEScript* pChainTo = nullptr;
    std::uint32_t ChainToID = 0;  // the chained script's ID while a package loads
    std::uint32_t TrackCount = 0;
    FEKeyTrack* pTracks = nullptr;
    FEEventList Events;
    std::uint32_t ID = 0;
};
