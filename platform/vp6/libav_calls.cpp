/*
 * Opens libavutil and libavcodec at run time and resolves the calls the movie decoder needs into
 * one table. Libav loads on its first call and afterwards returns the same answer, the full table
 * or null. Callers reach libav through that pointer and check it before their first use.
 */
#include "platform/vp6/libav_calls.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/os/os_library.h"

namespace {

// The run-time names of the libraries whose headers we compiled against.
std::string LibavLibraryName(const char* stem, int major) {
    // The major version is part of the name because callers touch libav's structures directly, and
    // their layout may change between majors. A library of another major is therefore not opened,
    // even if it is installed.
    return "lib" + std::string(stem) + ".so." + std::to_string(major);
}

// Resolves a call, saying which one is missing.
template <typename Call>
bool ResolveLibavCall(void* library, const char* symbol, Call& call) {
    return ResolveLibraryCall(library, symbol, call, "movie decoder");
}

// Both libraries must open before any symbol is looked up. The chain then stops at the first
// missing call, so a false result can leave the table partly filled; Libav hides such a table by
// returning null.
bool LoadLibav(LibavCalls& calls) {
    void* const util = dlopen(LibavLibraryName("avutil", LIBAVUTIL_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* const codec = dlopen(LibavLibraryName("avcodec", LIBAVCODEC_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (util == nullptr || codec == nullptr) {
        std::fprintf(stderr, "movie decoder: %s\n", dlerror());
        return false;
    }
    // The handles stay open for the life of the program: the calls are kept.
    return ResolveLibavCall(codec, "avcodec_find_decoder", calls.findDecoder) &&
           ResolveLibavCall(codec, "avcodec_alloc_context3", calls.allocContext) &&
           ResolveLibavCall(codec, "avcodec_free_context", calls.freeContext) &&
           ResolveLibavCall(codec, "avcodec_open2", calls.open) &&
           ResolveLibavCall(codec, "avcodec_send_packet", calls.sendPacket) &&
           ResolveLibavCall(codec, "avcodec_receive_frame", calls.receiveFrame) &&
           ResolveLibavCall(codec, "av_packet_alloc", calls.packetAlloc) &&
           ResolveLibavCall(codec, "av_packet_free", calls.packetFree) &&
           ResolveLibavCall(codec, "av_packet_unref", calls.packetUnref) &&
           ResolveLibavCall(codec, "av_new_packet", calls.newPacket) &&
           ResolveLibavCall(util, "av_frame_alloc", calls.frameAlloc) &&
           ResolveLibavCall(util, "av_frame_free", calls.frameFree) &&
           ResolveLibavCall(util, "av_frame_unref", calls.frameUnref) &&
           ResolveLibavCall(util, "av_log_set_level", calls.logSetLevel);
}

}  // namespace

const LibavCalls* Libav() {
    // The lambda runs once, even when several threads arrive together. A failed load is
    // remembered, so its message is not repeated for each movie.
    static const LibavCalls* const loaded = [] {
        static LibavCalls calls;
        return LoadLibav(calls) ? &calls : nullptr;
    }();
    return loaded;
}
