// Builds key tracks for tests: a base value and delta keys given as absolute values.
#pragma once
#include <cstring>
#include <initializer_list>
#include <utility>

#include "frontend/engine/feng/fe_key_track.h"

// Copies raw bytes, so T must be trivially copyable and fit in Data.
template <typename T>
void FEStoreValue(FEGenericVal& v, const T& value) {
    std::memcpy(v.Data, &value, sizeof(T));
}

// The type, size and base value go in before the keys, because keys arrive as absolute values
// while the track keeps deltas. The base key's time of -1 places it before a key at time 0.
template <typename T>
void FEBuildTrack(FEKeyTrack& track, std::uint8_t type, std::uint8_t interp, std::uint8_t action, std::int32_t length,
                  const T& base, std::initializer_list<std::pair<std::int32_t, T>> keys) {
    track.ParamType = type;
    track.ParamSize = sizeof(T);
    track.InterpType = interp;
    track.InterpAction = action;
    track.SetLength(length);
    track.BaseKey.tTime = -1;
    FEStoreValue(track.BaseKey.Val, base);
    for (const auto& [time, value] : keys) {
        track.SetKeyValueAt(time, value);
    }
}
