// A front end for screen tests: packages written by our package tool from a small description, handed
// in through the front-end asset handler, the front-end module stepped on a simulated clock, scripted
// remotes, sounds recorded, and package objects read back by name.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/stream/stream_buffer.h"
#include "framework/services/level_stream_services.h"
#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/manager/fe_asset_manager.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "frontend/screens/tests/screen_picture.h"
#include "game/rules/services/frontend_engine_services.h"
#include "platform/os/os_time.h"
#include "tests/support/quiet_level_streams.h"

class FEObject;
class FEPackage;
class FEString;
class cFeMenuScreen;

namespace ScreenTest {

// One object of a test package. Names are hashed as the engine hashes them.
struct Object {
    std::uint32_t type = 1;  // FE_Image
    std::string name;
    std::uint32_t hash = 0;  // the name's hash unless given
    std::uint32_t flags = 0;
    FEVector3 position{};
    FEVector3 size{1.0f, 1.0f, 1.0f};
    FEColor colour{255, 255, 255, 255};
    std::u16string text;  // strings only
    std::uint32_t maxWidth = 0;
    std::vector<std::string> scripts;      // names of empty scripts
    std::vector<std::uint32_t> scriptIds;  // empty scripts known only by their hash
    bool button = false;
};

[[nodiscard]] Object Picture(const std::string& name, FEVector3 position = {}, FEVector3 size = {1, 1, 1});
[[nodiscard]] Object Text(const std::string& name, const std::u16string& text = u"", std::uint32_t maxWidth = 0,
                          FEVector3 position = {}, FEVector3 size = {1, 1, 1});
[[nodiscard]] Object Button(const std::string& name, std::vector<std::string> scripts = {});

// The package's description in our package tool's text form, and the file it writes.
// The name inside the file is the file's name unless one is given.
[[nodiscard]] std::string PackageText(const std::string& fileName, const std::vector<Object>& objects,
                                      const std::string& packageName = "");
[[nodiscard]] std::vector<std::uint8_t> PackageFile(const std::string& fileName, const std::vector<Object>& objects,
                                                    const std::string& packageName = "");

// Level streams that only report whether the theme buffer has parsed, and record slot loads.
class ThemeStreams final : public QuietLevelStreams {
public:
    int SlotLoad(std::int32_t slot, const char*) override {
        loads.push_back(slot);
        return 1;
    }
    int SlotUnload(std::int32_t) override { return 1; }
    [[nodiscard]] bool BufferParsed(std::int32_t slot) const override {
        return parsed && slot == SOV::SOV_BUFFER_VANTOR_THEME;
    }
    bool parsed = false;
    std::vector<std::int32_t> loads;
};

// Records the fades asked of the front end.
class FadeLog final : public iFrontEndEngineServices {
public:
    void Fade(float level, std::uint32_t ms, bool indicator) override { heard.push_back({level, ms, indicator}); }
    struct Call {
        float level;
        std::uint32_t ms;
        bool indicator;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> heard;
};

class ScreenFixture : public FEHeapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the package available as the disc's asset would; the name inside the file is the file's name
    // unless one is given.
    void Serve(const std::string& fileName, const std::vector<Object>& objects, const std::string& packageName = "");
    void ServeFile(const std::string& fileName, std::vector<std::uint8_t> file);
    // A package of the demo disc, from its description in data/demo/frontend/, with the front end's English
    // labels it names (as its chapter carries them) loaded first.
    void ServeDemo(const std::string& fileName);
    // Advances the simulated clock by whole milliseconds, one front-end update.
    void Step(std::int32_t milliseconds = 50);
    // One update with the controller's accept pressed in it, as the input manager reports a press.
    void StepPressingAccept(int controller = 0);
    // Steps until the package runs (or gives up after a few updates).
    FEPackage* Show(const char* fileName, std::uint32_t mask = 0xFF);
    [[nodiscard]] FEPackage* Running(const char* fileName) const;
    [[nodiscard]] cFeMenuScreen* ScreenOf(const char* fileName) const;
    [[nodiscard]] FEObject* Find(const char* fileName, const char* objectName) const;
    [[nodiscard]] FEString* FindText(const char* fileName, const char* objectName) const;
    // The names of the running packages, bottom first.
    [[nodiscard]] std::vector<std::string> Stack() const;

    // Switches the front end between d-pad and pointer mode.
    void SetDpadMode(bool active);
    // Loads a string table of the given keys and texts into the game's tables until the test ends.
    void LoadStrings(const std::vector<std::pair<std::string, std::u16string>>& strings);
    // The demo disc's string table ("Game.tx") in the language ("en", "fr"); tests that draw pictures have the
    // English one from the start.
    void LoadDemoStrings(const std::string& language = "en");
    // A text source of the demo disc (under data/demo/) loaded as the table of that name.
    void LoadDemoTable(const std::string& source, const char* name);
    // Connects a scripted remote on the channel.
    static void Plug(int chan);
    // Maps the players, in order, to the controllers given (-1: none).
    static void MapPlayers(const std::vector<int>& controllers);
    // One frame with remote 0 holding the buttons and pointing off the screen, read as the game reads it.
    void Hold(std::uint16_t buttons);
    // The buttons held for a frame, then let go for one.
    void Press(std::uint16_t buttons);

    // Tests that look at the picture say so: the region, the demo swatch and font come before the front end.
    [[nodiscard]] virtual bool DrawsPictures() const { return false; }
    // One frame of the running packages matches frontend/screens/tests/golden/<name>.png
    // (VANTOR_UPDATE_GOLDEN=1 rewrites it); once a test.
    [[nodiscard]] testing::AssertionResult MatchesGolden(const std::string& name);

private:
    struct Served {
        std::string name;
        std::vector<std::uint8_t> file;
        cVoskFileIdentifier id;
    };
    std::list<Served> mServed;
    std::map<std::string, std::uint32_t> mHashes;  // object names of the served packages
    std::list<std::vector<std::uint8_t>> mStringTables;
    bool mFrontEndLabels = false;
    cFEngAssetHandler mHandler;
    std::int32_t mNowTicks = 0;
    Host::ScopedSimulatedClock mClock;
    std::unique_ptr<ScreenPicture> mPicture;
};

}  // namespace ScreenTest
