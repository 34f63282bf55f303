/*
 * Turns short lists of objects into front-end packages and runs them in the real engine under a
 * clock the test controls. PackageText describes the objects, PackageFile has the tool write the
 * bytes, and ServeFile hands those to the asset handler. After that Show can push the package by
 * name, Step updates the engine, and Find reads objects back by hash. The engine, pad, input and
 * sound managers are globals, so SetUp puts them in a known state and TearDown unwinds them. File
 * and string table buffers stay in the fixture's lists because they are unloaded by the same
 * pointers they were loaded with.
 */
#include "frontend/screens/tests/screen_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/time.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/fe_menu_screen.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"
#include "tests/support/golden_picture.h"
#include "tools/formats/fng_writer.h"
#include "tools/formats/tx_source.h"
#include "tools/formats/tx_writer.h"

namespace ScreenTest {

namespace {

// Writes exactly length bytes, with zeros once the string runs out: "AB" at length 4 gives
// 41420000. The cast to unsigned char keeps a byte above 0x7F from being sign-extended into eight
// digits.
std::string Hex(const std::string& bytes, std::size_t length) {
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof(byte), "%02X", i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
        hex += byte;
    }
    return hex;
}

// Nine significant digits are enough for any finite float to read back as the same value.
std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(v));
    return text;
}

std::string U(std::uint32_t v) {
    return std::to_string(v);
}

std::string Wide(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
        out += static_cast<char>(c);  // test texts are plain ASCII
    }
    return out;
}

}  // namespace

Object Picture(const std::string& name, FEVector3 position, FEVector3 size) {
    Object o;
    o.name = name;
    o.position = position;
    o.size = size;
    return o;
}

Object Text(const std::string& name, const std::u16string& text, std::uint32_t maxWidth, FEVector3 position,
            FEVector3 size) {
    Object o;
    o.type = FE_String;
    o.name = name;
    o.text = text;
    o.maxWidth = maxWidth;
    o.position = position;
    o.size = size;
    return o;
}

Object Button(const std::string& name, std::vector<std::string> scripts) {
    Object o;
    o.name = name;
    o.button = true;
    o.scripts = std::move(scripts);
    return o;
}

// Objects are numbered from 1 in list order. packageName changes only the name in the padded byte
// field; the str after it is the file name in either case.
std::string PackageText(const std::string& fileName, const std::vector<Object>& objects,
                        const std::string& packageName) {
    const std::string& name = packageName.empty() ? fileName : packageName;
    // Rounds up to a multiple of 8 with room for at least one closing zero: 7 characters take 8
    // bytes, 8 characters take 16.
    const std::size_t nameField = (name.size() / 8 + 1) * 8;
    std::uint32_t buttons = 0;
    for (const Object& o : objects) {
        buttons += o.button ? 1 : 0;
    }
    std::string text = "chunk FEn\\xE7 {\n chunk PkHd { u32 0x00020000 u32 0 u32 3 u32 0 u32 0 u32 " +
                       U(static_cast<std::uint32_t>(nameField)) + " u32 0 bytes \"" + Hex(name, nameField) +
                       "\" str \"" + fileName + "\" }\n";
    text += " chunk TypS { u32 1 u32 84 u32 2 u32 84 u32 5 u32 68 u32 0 u32 68 }\n";
    text += " chunk Res\\xCC {\n  chunk RsNm { }\n  chunk RsRq { u32 0 }\n }\n chunk Obj\\xCC {\n";
    text += "  chunk Butn { u32 " + U(buttons) + " }\n";
    std::uint32_t guid = 1;
    for (const Object& o : objects) {
        // The button flag is added to the flags given, and the Butn count above comes from the
        // same field, so setting button keeps the two in step.
        const std::uint32_t flags = o.flags | (o.button ? FEObjFlags::kButton : 0u);
        text += "  chunk FOb\\xEA {\n   chunk ObjD {\n    tag Ot u32 " + U(o.type) + "\n";
        // A given hash wins over the name's own. The On tag is then left out below, since it would
        // name the object by the hash of its name instead.
        text += "    tag OP u32 " + U(guid++) + " u32 " + U(o.hash != 0 ? o.hash : FEHashUpper(o.name.c_str())) +
                " u32 " + U(flags) + " u32 0xFFFF\n";
        if (o.hash == 0) {
            text += "    tag On str \"" + o.name + "\"\n";  // names the object by its hash
        }
        // Colour goes out as blue, green, red, alpha, not in the usual red-first order. Position
        // and size are the other values taken from the object; the rest of the tag is fixed.
        text += "    tag SA u32 " + U(static_cast<std::uint32_t>(o.colour.b)) + " u32 " +
                U(static_cast<std::uint32_t>(o.colour.g)) + " u32 " + U(static_cast<std::uint32_t>(o.colour.r)) +
                " u32 " + U(static_cast<std::uint32_t>(o.colour.a)) + " f32 0 f32 0 f32 0 f32 " + F(o.position.x) +
                " f32 " + F(o.position.y) + " f32 " + F(o.position.z) + " f32 0 f32 0 f32 0 f32 1 f32 " + F(o.size.x) +
                " f32 " + F(o.size.y) + " f32 " + F(o.size.z) + "\n";
        if (o.type == FE_String) {
            text += "    tag St wstr \"" + Wide(o.text) + "\"\n    tag Sw u32 " + U(o.maxWidth) + "\n";
        }
        text += "   }\n";
        // Scripts given by hash come first, then the named ones, hashed here. Each becomes a chunk
        // with a header and no keys.
        std::vector<std::uint32_t> ids = o.scriptIds;
        for (const std::string& script : o.scripts) {
            ids.push_back(FEHashUpper(script.c_str()));
        }
        for (const std::uint32_t id : ids) {
            text += "   chunk Scrp {\n    tag Sh u32 " + U(id) + " i32 100 u32 0 u32 0\n   }\n";
        }
        text += "  }\n";
    }
    text += " }\n}\n";
    return text;
}

// A writer error is recorded with EXPECT because gtest's ASSERT macros return without a value and
// can't be used here. The caller still gets whatever the writer returned.
std::vector<std::uint8_t> PackageFile(const std::string& fileName, const std::vector<Object>& objects,
                                      const std::string& packageName) {
    std::string error;
    std::vector<std::uint8_t> file = Tools::WriteFng(PackageText(fileName, objects, packageName), error);
    EXPECT_EQ(error, "");
    return file;
}

// An ASSERT that fails here leaves SetUp at once, so the steps after it don't run. The picture's
// scene has to be open before the front end starts.
void ScreenFixture::SetUp() {
    FEHeapTest::SetUp();
    if (DrawsPictures()) {
        mPicture = std::make_unique<ScreenPicture>();
        ASSERT_TRUE(mPicture->Open());
    }
    gSoundRecording.Reset();
    g_flagMouseOrPadD = 0;
    g_flagIfisInCredits = false;
    g_EnterOnce = false;
    Host::Wpad::Reset();
    PlatformPadManager::ResetForTests();
    InputManager::Init();
    ASSERT_EQ(cFEngAssetManager::mSingleton.PreInit(nullptr), eCALL_SUCCESS);
    ASSERT_EQ(gFEngManager.PreInit(&heap), eCALL_SUCCESS);
    ASSERT_EQ(gFEngManager.Init(), eCALL_SUCCESS);
    ASSERT_TRUE(gFEngManager.mbSetupComplete);
    // The manager's previous time is set to the same tick, so the first Step measures only its own
    // milliseconds and not the time since zero.
    mNowTicks = 3000;
    gFEngManager.mPrevTime = cTime(mNowTicks);
    if (DrawsPictures()) {
        LoadDemoStrings();
    }
}

// Packages and string tables are withdrawn while their buffers still exist; only then are the
// lists cleared. The picture goes after the front end, the reverse of SetUp.
void ScreenFixture::TearDown() {
    for (Served& s : mServed) {
        (void)mHandler.DeInit(s.file.data(), static_cast<std::uint32_t>(s.file.size()), &s.id);
    }
    mServed.clear();
    for (const std::vector<std::uint8_t>& table : mStringTables) {
        KRELL::TxData::Instance().OnUnload(table.data());
    }
    mStringTables.clear();
    // Deinit and the DeInit after it are two different methods whose names differ only in case,
    // not one call repeated.
    gFEngManager.Deinit();
    (void)gFEngManager.DeInit();
    (void)cFEngAssetManager::mSingleton.PreInit(nullptr);
    InputManager::Deinit();
    Host::Wpad::Reset();
    gSoundRecording.Reset();
    mPicture.reset();
    FEHeapTest::TearDown();
}

// Can succeed only once in a test, because Draw ends the single frame opened in SetUp.
testing::AssertionResult ScreenFixture::MatchesGolden(const std::string& name) {
    if (mPicture == nullptr) {
        return testing::AssertionFailure() << "the fixture draws no pictures";
    }
    return golden::MatchesPicture("frontend/screens/tests/golden", name, mPicture->Draw());
}

void ScreenFixture::Serve(const std::string& fileName, const std::vector<Object>& objects,
                          const std::string& packageName) {
    for (const Object& o : objects) {
        // Remembered so that Find can reach an object whose hash was given and doesn't follow from
        // its name. The map is shared by the served packages: if two use the same object name, the
        // later one's hash is kept.
        mHashes[o.name] = o.hash != 0 ? o.hash : FEHashUpper(o.name.c_str());
    }
    ServeFile(fileName, PackageFile(fileName, objects, packageName));
}

void ScreenFixture::ServeFile(const std::string& fileName, std::vector<std::uint8_t> file) {
    // The entry is put in the list first and filled in place, because the identifier and the
    // handler are given pointers into it. A std::list never moves its elements, so later packages
    // leave those pointers valid.
    Served& s = mServed.emplace_back();
    s.name = "ui\\" + fileName;
    s.file = std::move(file);
    s.id.mpFileName = s.name.c_str();
    ASSERT_TRUE(mHandler.Init(s.file.data(), static_cast<std::uint32_t>(s.file.size()), &s.id)) << fileName;
}

// Objects of a demo package aren't entered in mHashes, so Find looks them up by the hash of the
// name asked for.
void ScreenFixture::ServeDemo(const std::string& fileName) {
    // The flag makes the labels load once a test, however many demo packages are served; gtest
    // builds a new fixture for each test.
    if (!mFrontEndLabels) {
        mFrontEndLabels = true;
        LoadDemoTable("boot/FrontEnd.txt", "FrontEnd.tx");
    }
    // The extension is added to the whole file name, so "A.fng" is read from "A.fng.txt". The path
    // is relative to the working directory.
    std::ifstream in("data/demo/frontend/" + fileName + ".txt", std::ios::binary);
    ASSERT_TRUE(in) << fileName;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::vector<std::uint8_t> file = Tools::WriteFng(text.str(), error);
    ASSERT_EQ(error, "") << fileName;
    ServeFile(fileName, std::move(file));
}

void ScreenFixture::Step(std::int32_t milliseconds) {
    gAudioInterface.Update();
    // The clock runs at three ticks a millisecond: the default 50 ms adds 150 ticks. Step(0)
    // leaves the time alone but still runs one update.
    mNowTicks += milliseconds * 3;
    (void)gFEngManager.SimUpdate(cTime(mNowTicks));
}

// Sets the flags directly and doesn't run InputManager::Update, then clears them so that the next
// Step doesn't see the same press again.
void ScreenFixture::StepPressingAccept(const int controller) {
    sLocalGameInput& input = InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller));
    input.Accept = true;
    input.AcceptPressed = true;
    Step();
    input.Accept = false;
    input.AcceptPressed = false;
}

FEPackage* ScreenFixture::Show(const char* fileName, std::uint32_t mask) {
    gFEngManager.mpFEngine->QueuePackagePush(fileName, mask, nullptr, nullptr);
    // The push is only queued, so updates are needed to carry it out. They pass no time, so
    // showing a package doesn't move the clock. After eight tries the result is null, which the
    // caller must check.
    for (int i = 0; i < 8 && Running(fileName) == nullptr; ++i) {
        Step(0);
    }
    return Running(fileName);
}

FEPackage* ScreenFixture::Running(const char* fileName) const {
    return gFEngManager.mpFEngine->FindRunningPackage(fileName);
}

cFeMenuScreen* ScreenFixture::ScreenOf(const char* fileName) const {
    return cFEPackageManager::mInstance != nullptr ? cFEPackageManager::mInstance->FindScreen(fileName) : nullptr;
}

// Gives null both when the package isn't running and when it has no such object.
FEObject* ScreenFixture::Find(const char* fileName, const char* objectName) const {
    const FEPackage* package = Running(fileName);
    const auto known = mHashes.find(objectName);
    const std::uint32_t hash = known != mHashes.end() ? known->second : FEHashUpper(objectName);
    return package != nullptr ? package->FindObjectByHash(hash) : nullptr;
}

FEString* ScreenFixture::FindText(const char* fileName, const char* objectName) const {
    FEObject* object = Find(fileName, objectName);
    // The type is checked before the cast, so an object of another type gives null and not a wrong
    // pointer.
    return object != nullptr && object->Type == FE_String ? static_cast<FEString*>(object) : nullptr;
}

std::vector<std::string> ScreenFixture::Stack() const {
    std::vector<std::string> names;
    for (auto* p = gFEngManager.mpFEngine->PackList.GetFirstPackage(); p != nullptr;
         p = static_cast<FEPackage*>(p->next)) {
        names.emplace_back(p->name);
    }
    return names;
}

void ScreenFixture::SetDpadMode(bool active) {
    gFEngManager.mpFEInterface->SetDpadModeActive(active);
}

}  // namespace ScreenTest

namespace ScreenTest {

void ScreenFixture::LoadStrings(const std::vector<std::pair<std::string, std::u16string>>& strings) {
    Tools::TxWriter writer;
    for (const auto& [key, text] : strings) {
        writer.Add(key, text);
    }
    // The built table is moved into the list before loading, because TearDown unloads it by this
    // same data pointer. A negative result from OnLoad counts as failure.
    std::vector<std::uint8_t>& table = mStringTables.emplace_back(writer.Build());
    ASSERT_GE(KRELL::TxData::Instance().OnLoad(table.data(), static_cast<std::uint32_t>(table.size()), "Test.tx"), 0);
}

void ScreenFixture::LoadDemoStrings(const std::string& language) {
    LoadDemoTable("strings_" + language + ".txt", "Game.tx");
}

void ScreenFixture::LoadDemoTable(const std::string& source, const char* name) {
    std::ifstream in("data/demo/" + source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    std::stringstream text;
    text << in.rdbuf();
    Tools::TxWriter writer;
    std::string error;
    ASSERT_TRUE(Tools::ReadTxSource(text.str(), writer, error)) << error;
    std::vector<std::uint8_t>& table = mStringTables.emplace_back(writer.Build());
    ASSERT_GE(KRELL::TxData::Instance().OnLoad(table.data(), static_cast<std::uint32_t>(table.size()), name), 0);
}

void ScreenFixture::Plug(int chan) {
    Host::Wpad::Connect(chan, WPAD_DEV_CORE);
    // Runs callbacks until none are left, so those the connection raised have been delivered when
    // Plug returns.
    while (Host::Wpad::RunCallbacks() > 0) {
    }
}

// The order matters: the sample goes to channel 0, the pad manager reads it, the input manager
// reads the pads, and only then does the front end update. Each call also moves the clock by
// Step's default 50 ms.
void ScreenFixture::Hold(const std::uint16_t buttons) {
    Host::Wpad::Sample sample;
    sample.buttons = buttons;
    sample.dpdValid = 0;
    Host::Wpad::PushSample(0, sample);
    PlatformPadManager::Update();
    InputManager::Update();
    Step();
}

void ScreenFixture::Press(const std::uint16_t buttons) {
    Hold(buttons);
    // The empty frame releases the buttons, so pressing the same ones again is a new press and not
    // a longer hold.
    Hold(0);
}

void ScreenFixture::MapPlayers(const std::vector<int>& controllers) {
    // Old mappings of players 1 to 3 are dropped first, so no remote is still held when the new
    // ones are handed out.
    for (int p = 1; p < 4; ++p) {
        InputManager::ClearPlayerToControllerInputMapping(p);
    }
    // Each player takes the first remote no one holds: hand them out one at a time through player 0.
    for (std::size_t p = controllers.size(); p-- > 1;) {
        // For {0, 2, 1} the loop gives controller 1 to player 2, then controller 2 to player 1.
        // Player 0 is left for the end, and -1 leaves its player unmapped. An empty list or a
        // single entry skips the loop.
        if (controllers[p] >= 0) {
            InputManager::SetActiveControllerIndex(controllers[p]);
            (void)InputManager::AssignControllerToPlayer(static_cast<std::int32_t>(p), InputManager::eSharePlayer0);
        }
    }
    // The loop used the active index to hand out remotes, so it's set here to the one meant for
    // player 0, or to 0 for an empty list.
    InputManager::SetActiveControllerIndex(controllers.empty() ? 0 : controllers[0]);
}

}  // namespace ScreenTest
