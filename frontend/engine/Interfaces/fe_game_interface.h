// What the front-end engine asks of the game and the platform. Only the calls the engine core makes so far;
// the game's implementation overrides them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/FEng/fe_maths.h"

class FEPackage;
struct FEResourceRequest;

class FEGameInterface {
public:
    virtual ~FEGameInterface() = default;

    // The file image of a package by file name and its size, or null. block names the memory to release with
    // FEngFree afterwards when release comes back true.
    virtual const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                               bool& release) {
        (void)name;
        *block = nullptr;
        size = 0;
        release = false;
        return nullptr;
    }
    virtual void PackageWasLoaded(FEPackage* package) { (void)package; }
    virtual bool LoadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) {
        (void)package;
        (void)count;
        (void)requests;
        return true;
    }
    // The transform of a render context; false when the context has none.
    virtual bool GetContextTransform(std::uint32_t context, FEMatrix4& matrix) {
        (void)context;
        (void)matrix;
        return false;
    }
    virtual void UnloadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) {
        (void)package;
        (void)count;
        (void)requests;
    }
};
