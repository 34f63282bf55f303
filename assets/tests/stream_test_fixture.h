// The streaming system over a temporary disc: the real start-up (file layer with streaming's options),
// the module's PreInit and Init, the stream memory in console memory, stream files written by our
// tools, and a pump that runs LoadUpdate until a condition holds.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/file/file_options.h"
#include "assets/file/file_system.h"
#include "assets/manager/asset_manager.h"
#include "assets/stream/error_handler.h"
#include "assets/stream/slot.h"
#include "assets/stream/sov_init.h"
#include "assets/stream/sov_module.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/zone/zone_manager.h"
#include "foundation/threads/thread.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_time.h"
#include "tools/formats/rpk_writer.h"
#include "tools/formats/stream_image_writer.h"

namespace stream_test {

using Log = std::vector<std::string>;

// The stream memory: one block from the top of MEM2, taken once for the whole test program.
class StreamMemory : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size); }
    void Free(void*, std::size_t) override {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    static void* Take(std::size_t size) {
        static void* block = nullptr;
        static std::size_t blockSize = 0;
        if (block == nullptr) {
            auto hi = reinterpret_cast<std::uintptr_t>(OSGetMEM2ArenaHi());
            block = reinterpret_cast<void*>((hi - size) & ~std::uintptr_t{127});
            OSSetMEM2ArenaHi(block);
            blockSize = size;
        }
        return size <= blockSize ? block : nullptr;
    }
};

// Logs what a requester hears.
class RecordingCallbacks : public SOV::cStreamCBs {
public:
    explicit RecordingCallbacks(Log& log, const char* name = "cb") : mLog(log), mName(name) {}
    void OnStreamLoaded(SOV::BufferId id, void*, const char* file) override {
        mLog.push_back(std::string(mName) + ".Loaded " + std::to_string(id) + " " + file);
    }
    void OnSlotStartLoad(SOV::BufferId id, void*, const char* file) override {
        mLog.push_back(std::string(mName) + ".StartLoad " + std::to_string(id) + " " + file);
    }
    void OnSlotCleared(SOV::BufferId id, void*) override {
        mLog.push_back(std::string(mName) + ".Cleared " + std::to_string(id));
    }
    void OnSlotOperationCanceled(SOV::BufferId id, void*, const char* file) override {
        mLog.push_back(std::string(mName) + ".Canceled " + std::to_string(id) + " " + file);
    }
    void OnStreamFailed(SOV::BufferId id, void*, const char* file, SOV::StreamError error) override {
        mLog.push_back(std::string(mName) + ".Failed " + std::to_string(id) + " " + file + " " +
                       SOV::StreamErrorName(error));
    }
    Log& mLog;
    const char* mName;
};

// Logs the assets of one type as they are handed over and withdrawn, with their bytes.
class RecordingHandler : public cVoskAssetHandler {
public:
    RecordingHandler(Log& log, const char* type) : mLog(log), mType(type) {}
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override {
        // Long assets are logged by their size and first and last bytes.
        const std::string bytes(static_cast<const char*>(data), size);
        mLog.push_back(
            std::string(mType) + ".Init " + id->mpFileName + " " +
            (size <= 16 ? bytes : std::to_string(size) + ":" + bytes.substr(0, 4) + ".." + bytes.substr(size - 4)));
        mData.push_back(data);
        return true;
    }
    bool DeInit(void*, std::uint32_t size, cVoskFileIdentifier* id) override {
        mLog.push_back(std::string(mType) + ".DeInit " + id->mpFileName + " " + std::to_string(size));
        return true;
    }
    Log& mLog;
    const char* mType;
    std::vector<void*> mData;
};

class StreamFixture : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::path(testing::TempDir()) / ("vantor-zones-" + std::string(info->test_suite_name()) +
                                                             "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
        // A load that failed in an earlier test reported its file as unreadable.
        SOV_geterrorhandler()->ForgetUnreadableFile();
        Host::Disc::SetRoot(mRoot.string());
        mSavedOptions = gFileSysOpts;
        SOV_init("", 0, Location_Host, DiscType_Unknown, nullptr);
        ASSERT_TRUE(FILE_isinitialised());
        gVoskAssetManager.Assets().Clear();
        SOV::SOVModule& module = SOV::GetSOVModule();
        ASSERT_EQ(module.PreInit(&mMemory), eCALL_SUCCESS);
        ASSERT_EQ(module.Init(), eCALL_SUCCESS);
        ASSERT_NE(SOV::Stream::It().GetpBuffer(SOV::SOV_BUFFER_GLOBAL), nullptr);
    }

    void TearDown() override {
        gVoskAssetManager.Init(nullptr);  // the test's handlers are gone already
        (void)SOV::GetSOVModule().DeInit();
        gVoskAssetManager.Assets().Clear();
        SOV::ZoneManager& zones = SOV::ZoneManager::It();
        zones = SOV::ZoneManager{};
        // Slots left set up would take loads and unloads in later tests that never stream.
        SOV::GlobalSlotManager::It() = SOV::GlobalSlotManager{};
        if (FILE_isinitialised()) {
            FILE_restore();
        }
        gFileSysOpts = mSavedOptions;
        Host::Disc::SetRoot("");
        SOV_geterrorhandler()->ForgetUnreadableFile();
        std::filesystem::remove_all(mRoot);
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = mRoot / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A stream file as our tools write it: the image, compressed in the stream form.
    static std::vector<std::uint8_t> Pack(const Tools::StreamImageWriter& writer, std::uint32_t budget = 0) {
        std::vector<std::uint8_t> image;
        std::string error;
        EXPECT_TRUE(writer.Build(image, error)) << error;
        return PackImage(image, budget);
    }
    static std::vector<std::uint8_t> PackImage(const std::vector<std::uint8_t>& image, std::uint32_t budget = 0) {
        Tools::RpkOutput out;
        std::string error;
        EXPECT_TRUE(Tools::WriteRpk(image, Tools::RpkHeader::Long, out, error)) << error;
        if (budget != 0) {
            EXPECT_LE(out.inPlaceBufferSize, budget);
        }
        return out.bytes;
    }

    // Runs the module's LoadUpdate until done() holds; false when it never does.
    static bool Pump(const std::function<bool()>& done, int passes = 200000) {
        for (int i = 0; i < passes; ++i) {
            if (done()) {
                return true;
            }
            (void)SOV::GetSOVModule().LoadUpdate(cTime{});
            THREAD_yield(0);
        }
        return done();
    }

    // Runs LoadUpdate until the queue is empty and the stream idle.
    static bool Settle() {
        return Pump([] {
            return !SOV::AsyncStreamManager::It().StreamsPending() &&
                   SOV::Stream::It().GetState() == SOV::STREAMSTATE_NULL;
        });
    }

    Host::ScopedSimulatedClock mClock;
    StreamMemory mMemory;
    std::filesystem::path mRoot;
    FILESYSOPTS mSavedOptions{};
    Log mLog;
};

}  // namespace stream_test
