// An engine over a recording game interface that serves package files by name, at once or streamed in
// when a test says so, and records what the engine tells the game.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/tests/fe_package_fixture.h"
#include "frontend/engine/tests/fe_test_heap.h"

// A package named name (at most seven letters) stored as name.fng, with the given objects and package
// responses in the text description's form.
inline std::string FEPackageText(const std::string& name, const std::string& objects = "",
                                 const std::string& extra = "") {
    // The header holds the name as eight bytes padded with zeros, so "P" becomes 5000000000000000.
    // Seven letters is the limit because the eighth byte has to stay zero as the terminator.
    std::string hex;
    for (std::size_t i = 0; i < 8; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof(byte), "%02X", i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
        hex += byte;
    }
    // The text in extra goes ahead of the resource and object chunks. A chunk that belongs inside
    // the object list, such as "Butn", has to be passed at the front of objects instead.
    return "chunk FEn\\xE7 {\n chunk PkHd { u32 0x00020000 u32 0 u32 3 u32 0 u32 0 u32 8 u32 0 bytes \"" + hex +
           "\" str \"" + name + ".fng\" }\n chunk TypS { u32 1 u32 84 u32 5 u32 68 u32 0 u32 68 }\n" + extra +
           " chunk Res\\xCC {\n  chunk RsNm { }\n  chunk RsRq { u32 0 }\n }\n chunk Obj\\xCC {\n" + objects + " }\n}\n";
}

// One object: type, GUID, name hash, flags; then further tags of its "ObjD", its scripts and responses.
inline std::string FEObjectText(std::uint32_t type, std::uint32_t guid, std::uint32_t hash, std::uint32_t flags,
                                const std::string& scripts = "", const std::string& responses = "") {
    // Scripts are written before responses. The ending " u32 0xFFFF\n }" of the "ObjD" chunk is
    // also the text that the code list box test searches for to add its own tags, so a change of
    // spacing here has to be made there too.
    return "chunk FOb\\xEA {\n chunk ObjD {\n tag Ot u32 " + std::to_string(type) + "\n tag OP u32 " +
           std::to_string(guid) + " u32 " + std::to_string(hash) + " u32 " + std::to_string(flags) +
           " u32 0xFFFF\n }\n" + scripts + responses + " }\n";
}

class FEEngineInterface : public FERecordingInterface {
public:
    // One notification as the engine sent it. The pointers are not owned, so once the package is
    // unloaded they must not be followed.
    struct Note {
        std::uint32_t msg;
        FEObject* object;
        std::uint32_t mask;
        FEPackage* package;
    };

    // Serving a name again replaces its bytes. A test that wants the file to be missing at first
    // takes the name out of streamed and puts it back later.
    void Serve(const std::string& name, const std::string& text) {
        files[name] = FEWrite(text);
        streamed.insert(name);
    }

    // The name is recorded before the check, so started also lists the requests that failed.
    void* StartPackageDataLoad(const char* name) override {
        started.emplace_back(name);
        if (!streamed.contains(name) || !files.contains(name)) {
            return nullptr;
        }
        // The handle is the address of the map entry itself, which does not move when other names
        // are served.
        return &*files.find(name);
    }
    std::uint8_t* DoPackageDataLoad(void* handle, std::size_t& size) override {
        // The cast has to name the map's exact entry type, since the handle has lost its type on
        // the way through the engine.
        auto* entry = static_cast<std::pair<const std::string, std::vector<std::uint8_t>>*>(handle);
        size = entry->second.size();
        // The engine gets the stored bytes and not a copy, so an entry must not be served again
        // while a load from it is under way.
        return entry->second.data();
    }
    bool PackageWillUnload(FEPackage* package) override {
        // A package without a name is recorded as an empty string, so the count of unloads stays
        // right.
        unloaded.emplace_back(package->name != nullptr ? package->name : "");
        return true;
    }
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t mask, FEPackage* package) override {
        game.push_back({msg, object, mask, package});
    }
    void NotifySoundMessage(std::uint32_t msg, FEObject* object, std::uint32_t mask, FEPackage* package) override {
        sound.push_back({msg, object, mask, package});
    }
    [[nodiscard]] std::uint32_t GetJoyPadMask(std::uint8_t controller) override {
        // Controllers past the fourth read as having no buttons down, which keeps the index inside
        // pads.
        return controller < 4 ? pads[controller] : 0;
    }

    void RenderObjectList(FEObjectListEntry* list, std::uint32_t count) override {
        // Each call opens a new list, so a call with a count of zero still shows up as an empty
        // one.
        drawn.emplace_back();
        for (std::uint32_t i = 0; i < count; ++i) {
            drawn.back().push_back(list[i].pobObject);
        }
    }
    void GenerateRenderContext(std::uint16_t context, FEObject*, FEPackage*) override { contexts.push_back(context); }
    // Only controller 0 has a pointer; the others report no mouse whatever the test sets.
    [[nodiscard]] bool IsMouseEnabled(std::uint32_t controller) const override { return controller == 0 && pointer; }
    [[nodiscard]] bool IsMouseLeftBtnDown(std::uint32_t controller) override { return controller == 0 && leftDown; }
    void GetMouseInfo(FEMouseInfo& info, std::uint32_t) override {
        info.XPos = static_cast<std::int16_t>(pointerX);
        info.YPos = 0;
    }
    // The object and y are ignored: a pointer at x 99 touches every object and one at 100 touches
    // none.
    [[nodiscard]] bool DoesPointTouchObject(float x, float, FEObject*, float, float) override { return x < 100.0f; }

    std::set<std::string> streamed;  // names StartPackageDataLoad can open
    std::vector<std::string> started;
    std::vector<std::string> unloaded;
    std::vector<Note> game;
    std::vector<Note> sound;
    std::uint32_t pads[4] = {};
    std::vector<std::vector<FEObject*>> drawn;  // each list handed over, in the order given
    std::vector<std::uint16_t> contexts;
    bool pointer = false;
    bool leftDown = false;
    int pointerX = 0;
};

class FEEngineTest : public FEHeapTest {
protected:
    void SetUp() override {
        FEHeapTest::SetUp();
        engine = new FEngine;
        engine->SetInterface(&iface);
    }
    void TearDown() override {
        // The engine goes before the heap is torn down. The interface is a member and outlives it,
        // so calls made while the engine is being deleted still have a receiver.
        delete engine;
        FEHeapTest::TearDown();
    }
    // The names of the running packages from the bottom of the stack up.
    [[nodiscard]] std::vector<std::string> Stack() const {
        std::vector<std::string> names;
        for (auto* p = engine->PackList.GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
            names.emplace_back(p->name);
        }
        return names;
    }
    [[nodiscard]] FEPackage* Running(const char* name) const { return engine->FindRunningPackage(name); }

    FEEngineInterface iface;
    Host::ReportCapture quiet;
    FEngine* engine = nullptr;
};
