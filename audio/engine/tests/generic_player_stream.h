// A generic player that reads files through a parse stream of its own, as a caller sets one up.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/engine/streams/snd_generic_player.h"

namespace engine_start {

// The stream lives in `block`; false when it could not be made.
inline bool OpenGenericPlayerStream(Snd::GenericPlayer& player, std::vector<std::uint8_t>& block) {
    const int size = OrvikFile::Stream::Overhead(4, 1, 1, 4) + 8192;
    block.assign(static_cast<std::size_t>(size), 0);
    player.stream = OrvikFile::Stream::Create(4, 1, 1, 4, block.data(), size, &Snd::gp_GenericParser, &player);
    player.formatContext = 1;
    return player.stream != nullptr;
}

}  // namespace engine_start
