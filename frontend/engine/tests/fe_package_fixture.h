// Package files for reader tests, written from our text description, and a recording game interface and
// library host that serve library images and count what the reader asked for.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_reader.h"
#include "frontend/engine/feng/fe_type_lib.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"
#include "tools/formats/fng_writer.h"

// A package named Menu: a group (GUID 1) holding an image button (GUID 2) whose Init script moves it along
// a three-key position track, a string (GUID 3), package responses and a target list.
inline const char* const kFEMenuPackage = R"(
chunk FEn\xE7 {
  chunk PkHd {
    u32 0x00020000 u32 0 u32 3 u32 1 u32 3 u32 8 u32 0
    bytes "4D656E7500000000" str "ui/menu.fng"
  }
  chunk TypS {
    u32 1 u32 84  u32 2 u32 84  u32 5 u32 68
  }
  chunk Res\xCC {
    chunk RsNm { str "tex/a.tpl" str "tex/b.tpl" }
    chunk RsRq {
      u32 1
      u32 77 u32 10 u32 1 u32 0 u32 0xDEADBEEF u32 0xCAFEF00D
    }
  }
  chunk Obj\xCC {
    chunk Butn { u32 1 }
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 5
        tag OP u32 1 u32 0 u32 0 u32 0xFFFF
        tag On str "Root"
      }
      chunk Scrp {
        tag Sh u32 0x001744B3 i32 100 u32 0 u32 0
      }
    }
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 1
        tag OP u32 2 u32 0 u32 0x10000000 u32 0
        tag On str "Button"
        tag PA u32 1
        tag SA u32 0xFFFFFFFF u32 0xFFFFFFFF u32 0xFFFFFFFF u32 0xFFFFFFFF f32 0 f32 0 f32 0 f32 3 f32 4 f32 5
        tag Id u32 3
        tag Zz u32 99
      }
      chunk Scrp {
        tag Sh u32 0x001744B3 i32 100 u32 0 u32 1
        tag FI u8 4 u8 12 u8 1 u8 0 u32 100
        tag To u16 7
        tag Kd i32 -1 f32 10 f32 0 f32 0  i32 0 f32 1 f32 0 f32 0  i32 100 f32 5 f32 0 f32 0
        tag EV u32 0x1234 u32 0 u32 50
      }
      chunk MsgR {
        tag Mi u32 0x99
        tag MC u32 2
        tag Ri u32 1
        tag Ru u32 0x55
        tag Rt u32 2
        tag Ri u32 512
        tag Rs str "Next"
      }
    }
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 2
        tag OP u32 3 u32 0 u32 0 u32 0xFFFF
        tag On str "Caption"
        tag St wstr "Hi"
        tag Sw u32 321
      }
    }
  }
  chunk PkgR {
    tag Mi u32 0x42
    tag MC u32 1
    tag Ri u32 2
    tag Ru u32 7
  }
  chunk Targ {
    tag Tc u32 1
    tag Mt u32 0x99 u32 2 u32 3
  }
}
)";

// A writer error marks the test as failed but does not stop it; the caller still gets whatever
// bytes the writer returned.
inline std::vector<std::uint8_t> FEWrite(const std::string& text) {
    std::string error;
    std::vector<std::uint8_t> file = Tools::WriteFng(text, error);
    EXPECT_EQ(error, "");
    return file;
}

// Swaps the first occurrence alone, so the search text must be long enough to hit the intended
// place. Text that isn't found fails the test and comes back unchanged; otherwise a reworded
// package would let a test run on unmodified input unnoticed.
inline std::string FEReplace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Serves packages from memory and logs the reader's calls, so a test can tell how often a library
// was fetched or resources were loaded.
class FERecordingInterface : public FEGameInterface {
public:
    const std::uint8_t* GetPackageData(const char* name, std::uint8_t** block, std::size_t& size,
                                       bool& release) override {
        // Logged before the lookup, so requests for unknown names count too.
        requested.emplace_back(name);
        *block = nullptr;
        // The bytes belong to the files map, so the reader is given no block to free and is told
        // not to release anything. They stay valid as long as the map entry is left alone.
        release = false;
        // The key must be exactly the name the package stores, folder included, as in
        // "ui/lib.fng".
        const auto it = files.find(name);
        if (it == files.end()) {
            size = 0;
            return nullptr;
        }
        size = it->second.size();
        return it->second.data();
    }
    void PackageWasLoaded(FEPackage* package) override { loaded.push_back(package); }
    bool LoadResources(FEPackage* package, std::uint32_t count, FEResourceRequest* requests) override {
        (void)package;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Numbers handles from 0x100, so the first request gets 0x100 and a test can tell
            // these from the values in the file.
            requests[i].Handle = 0x100 + i;
        }
        ++resourceLoads;
        return true;
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> requested;
    // Pointers for counting; the packages are not owned here, and an entry may outlive its
    // package.
    std::vector<FEPackage*> loaded;
    int resourceLoads = 0;
};

// Holds the libraries loaded on behalf of other packages and deletes them at the end. A test must
// therefore not delete a package found in this list, and should delete the users of a library
// before the host goes.
class FETestLibraryHost : public FELibraryHost {
public:
    // Started here so that the type library is ready before a reader first asks for it.
    FETestLibraryHost() { typeLib.Startup(); }
    ~FETestLibraryHost() override {
        // Runs before the members are destroyed, so typeLib is still there while the packages go.
        for (FEPackage* p : libraries) {
            delete p;
        }
    }
    FEPackage* FindLibraryPackage(std::uint32_t& hash) override {
        for (FEPackage* p : libraries) {
            // A library may be asked for by its package name or by its file name, which can
            // differ, as with "Lib" and "lib.fng". The first match in load order wins.
            if (p->nameHash == hash || FEHashUpper(FindLastSlash(p->pFilename)) == hash) {
                // The caller's hash is replaced by that of the package name, whichever form it
                // came in; when nothing matches it is left alone.
                hash = p->nameHash;
                return p;
            }
        }
        return nullptr;
    }
    void AddToLibraryList(FEPackage* library) override { libraries.push_back(library); }
    [[nodiscard]] const FETypeLib* GetTypeLib() const override { return &typeLib; }

    FETypeLib typeLib;
    std::vector<FEPackage*> libraries;
};
