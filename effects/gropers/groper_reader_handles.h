// The 32-bit handles the gropers keep for the renderer's value-channel readers. Group records and controls
// hold 32-bit words, and a reader is a host address, so the renderer keeps the readers here and hands out
// their places: handle n is entry n - 1, and 0 stays "none".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct cScubiReader;

class cGroperReaderHandles {
public:
    // A handle for the reader; 0 for no reader.
    [[nodiscard]] std::uint32_t Add(cScubiReader* reader);
    // The reader of a handle, or null for 0 or a handle not given out.
    [[nodiscard]] cScubiReader* Get(std::uint32_t handle) const;
    // Gives the handle back and returns its reader (null as Get).
    [[nodiscard]] cScubiReader* Take(std::uint32_t handle);
    [[nodiscard]] std::size_t LiveCount() const { return mReaders.size() - mFree.size(); }

private:
    std::vector<cScubiReader*> mReaders;
    std::vector<std::uint32_t> mFree;  // entries given back, reused last first
};
