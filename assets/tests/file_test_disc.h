// A temporary disc for the file tests: a directory under the test's own temp path served as the disc,
// with the simulated clock and a fresh file layer (default options unless the test sets its own).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/archive/big_vfs.h"
#include "assets/file/file_options.h"
#include "assets/file/file_system.h"
#include "foundation/threads/thread.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_time.h"

namespace file_test {

// Bytes 0, 1, 2, ... (mod 251, so that no pattern repeats at a power of two).
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed = 0) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i + seed) % 251);
    }
    return bytes;
}

// Byte strings joined in order.
inline std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const std::vector<std::uint8_t>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class DiscFixture : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::temp_directory_path() / ("vantor-files-" + std::string(info->test_suite_name()) + "-" +
                                                          info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
        Host::Disc::SetRoot(mRoot.string());
        Host::Disc::ResetDrive();
        THREAD_init();
        mSavedOptions = gFileSysOpts;
    }

    void TearDown() override {
        if (FILE_isinitialised()) {
            FILE_restore();
        }
        gFileSysOpts = mSavedOptions;
        Host::Disc::ResetDrive();
        Host::Disc::SetRoot("");
        std::filesystem::remove_all(mRoot);
    }

    // Starts the file layer with the current options.
    void Start() { ASSERT_EQ(FILE_init(nullptr, 0), 1); }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = mRoot / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Host::ScopedSimulatedClock mClock;
    std::filesystem::path mRoot;
    FILESYSOPTS mSavedOptions{};
};

// The archive device "bf:" in front of the disc, as start-up sets it up: archives on the disc are mounted
// with OrvikFile::BigVFS::AddArchiveFromFile.
class ArchiveDiscFixture : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        gFileSysOpts.nSearchLocs = 4;
        gFileSysOpts.MaxOpenFiles = 32;
        Start();
        mVfsMemory.resize(static_cast<std::size_t>(OrvikFile::BigVFS::GetInstanceSize(8, 16)));
        OrvikFile::DeviceDriver* vfs = OrvikFile::BigVFS::Create(8, 16, mVfsMemory.data());
        ASSERT_NE(vfs, nullptr);
        ASSERT_EQ(OrvikFile::AddDevice(vfs, 0), 2);
        ASSERT_TRUE(OrvikFile::AddSearchLocation("bf:", true));
    }
    void TearDown() override {
        OrvikFile::BigVFS::Reset();
        DiscFixture::TearDown();
    }

    std::vector<std::byte> mVfsMemory;
};

// A disc with the file layer started on default options.
class StartedDiscFixture : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        Start();
    }
};

}  // namespace file_test
