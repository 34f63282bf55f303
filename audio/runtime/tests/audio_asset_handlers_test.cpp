// The audio asset handlers over a started audio module, and the queue that keeps one registration of an
// asset resident in several slots.
#include "audio/runtime/services/audio_asset_handlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "framework/commandline/command_line.h"
#include "platform/ax/ax.h"

namespace audio_asset_handlers_test {

using KRELL::audio::AudioResourceManager;
using KRELL::Framework::CommandLine;
using runtime_fixture::ConsoleImage;

// Writes each registration as a word; refuses while `refuse` is set.
class Log final : public KRELL::audio::IRMResource {
public:
    // The text is written before the refusal is returned, so a refused attempt shows in the log
    // too. Hash 7 at address 1 reads "+7@1:" followed by the name and a space.
    bool Register(void* data, unsigned long, unsigned long hash, const char* name) override {
        mText += "+" + std::to_string(hash) + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(data)) + ":" +
                 name + " ";
        return !mRefuse;
    }
    void UnRegister(unsigned long hash) override { mText += "-" + std::to_string(hash) + " "; }
    // Empties the log as it reads it, so each expectation covers only the calls since the previous
    // one.
    std::string Take() {
        std::string text;
        text.swap(mText);
        return text;
    }
    std::string mText;
    bool mRefuse = false;
};

// The addresses serve as labels that tell copies apart; the log prints them as numbers and never
// reads through them.
void* At(std::uintptr_t address) {
    return reinterpret_cast<void*>(address);
}

TEST(AudioResourceManager, OneCopyIsRegisteredAndTheRegistrationMovesOnWhenItLeaves) {
    Log log;
    auto manager = std::make_unique<AudioResourceManager>();
    manager->Init(&log);
    manager->Register(At(1), 10, 7, "Chapters/a.sdt");
    manager->Register(At(2), 10, 7, "Chapters/a.sdt");
    manager->Register(At(2), 10, 7, "Chapters/a.sdt");  // a copy already held
    EXPECT_EQ(log.Take(), "+7@1:Chapters/a.sdt ");
    // Address 1 is the registered copy, so its hash is unregistered first and then registered
    // again from the waiting copy at address 2.
    manager->UnRegister(At(1), 7);
    EXPECT_EQ(log.Take(), "-7 +7@2:Chapters/a.sdt ");
    // One call is enough although address 2 was passed to Register twice: the repeat took no
    // second slot.
    manager->UnRegister(At(2), 7);
    EXPECT_EQ(log.Take(), "-7 ");
    EXPECT_EQ(manager->FindItem(7), nullptr) << "freed with the last copy";

    // A refused registration stays queued and is tried again only when another copy leaves.
    manager->Register(At(3), 10, 8, "b");
    manager->Register(At(4), 10, 8, "b");
    log.mRefuse = true;
    // Copy 3 leaves and copy 4 is tried and refused. The log still holds the first "+8@3:b "
    // because it was not taken since.
    manager->UnRegister(At(3), 8);
    EXPECT_EQ(log.Take(), "+8@3:b -8 +8@4:b ");
    log.mRefuse = false;
    // Even an address that was never queued sets off the retry, and copy 4 is now accepted.
    manager->UnRegister(At(99), 8);  // a copy it never held
    EXPECT_EQ(log.Take(), "+8@4:b ");
    manager->UnRegister(At(4), 8);
    EXPECT_EQ(log.Take(), "-8 ");

    // A fifth copy is not tracked: it is never registered, even when the others leave.
    for (std::uintptr_t copy = 10; copy < 15; ++copy) {
        manager->Register(At(copy), 1, 9, "c");
    }
    // Each departure hands the registration to the next copy in order. After 13 leaves, the log
    // ends in "-9 " with no "+9@14", which shows that the fifth copy was not kept.
    for (std::uintptr_t copy = 10; copy < 14; ++copy) {
        manager->UnRegister(At(copy), 9);
    }
    EXPECT_EQ(log.Take(), "+9@10:c -9 +9@11:c -9 +9@12:c -9 +9@13:c -9 ");
}

TEST(AudioResourceManager, A257thResourceIsNotTrackedAndHashZeroNeverRegisters) {
    Log log;
    auto manager = std::make_unique<AudioResourceManager>();
    manager->Init(&log);
    manager->Register(At(1), 1, 0, "zero");
    // The loop runs one hash past the capacity. Hash zero came first, so finding item kItems
    // afterwards also proves that zero used up no place.
    for (unsigned long hash = 1; hash <= AudioResourceManager::kItems + 1; ++hash) {
        manager->Register(At(hash), 1, hash, "x");
    }
    EXPECT_NE(manager->FindItem(AudioResourceManager::kItems), nullptr);
    EXPECT_EQ(manager->FindItem(AudioResourceManager::kItems + 1), nullptr);
    EXPECT_EQ(log.Take().find("+0@"), std::string::npos);
}

// Gives each test an initialised audio module set as the global one, plus a bank image and a
// category image that refers to that bank.
class AssetHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        Host::Ax::Reset();
        mModule.Init(nullptr);
        KRELL::Framework::gAudioMain = &mModule;
        std::string error;
        mBank = std::make_unique<ConsoleImage>(
            "tones.sdt",
            Tools::WriteSoundBank({Tools::BathPatch({runtime_fixture::kShort}), runtime_fixture::Tone(800)}, error));
        ASSERT_EQ(error, "");
        Tools::CategoryLayout layout;
        // Written without an extension, since CreateBankResource drops ".sdt" from the name it
        // registers.
        layout.bankName = "Chapters/tones";
        layout.events = {runtime_fixture::Event(1, {runtime_fixture::Sound(runtime_fixture::kShort)})};
        mCategory = std::make_unique<ConsoleImage>("dice", Tools::WriteCategoryImage(layout));
    }
    void TearDown() override {
        // The module shuts down before the members holding the bank and category data are
        // destroyed. One test has already shut it down by then, so DeInit has to bear a second
        // call.
        mModule.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
        // The command line is a singleton, so a "-noaudio" left in it would reach the following
        // tests.
        CommandLine::GetSingleton().Clear();
        runtime_fixture::TraceChannelsOff();
        Host::Ax::Reset();
    }
    static cVoskFileIdentifier Id(const char* path) {
        cVoskFileIdentifier id;
        id.mpFileName = path;
        return id;
    }
    static std::uint32_t Size(const ConsoleImage& image) { return static_cast<std::uint32_t>(image.Bytes().size()); }

    // Declared before the module, so the capture is constructed earlier and destroyed later than
    // the module it listens to.
    audio_runtime_test::TraceCapture mCapture;
    audio::AudioModule mModule{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
    std::unique_ptr<ConsoleImage> mBank;
    std::unique_ptr<ConsoleImage> mCategory;
};

// A bank named from its "Chapters" folder on; a category under its file name alone, whatever its folders.
TEST_F(AssetHandlers, BanksAndCategoriesRegisterUnderTheirKeysAndLeaveOnUnload) {
    KRELL::audio::AudioBankResourceHandler banks(mModule);
    KRELL::audio::AudioResourceHandler maps(mModule);
    // The key starts at the "Chapters" folder, so "disc/" falls away.
    cVoskFileIdentifier bank = Id("disc/Chapters/tones.sdt");
    ASSERT_TRUE(banks.Init(mBank->Data(), Size(*mBank), &bank));
    EXPECT_NE(banks.Manager().FindItem(mModule.MakeHash("Chapters/tones.sdt")), nullptr);
    EXPECT_TRUE(mModule.BankExists("Chapters/tones.sdt"));  // the runtime's name for it
    // This path mixes both separators, has two dots and a capital letter, and is still found by
    // the hash of "dice": the folders, everything from the first dot on and the case do not count.
    cVoskFileIdentifier map = Id("disc\\Sound/Dice.board.map");
    ASSERT_TRUE(maps.Init(mCategory->Data(), Size(*mCategory), &map));
    EXPECT_TRUE(mModule.IsCategoryLoaded(mModule.MakeHash("dice")));

    // The same valid image is refused purely for its path, which has no "Chapters" folder to start
    // a key from.
    cVoskFileIdentifier elsewhere = Id("disc/Game/tones.sdt");
    EXPECT_FALSE(banks.Init(mBank->Data(), Size(*mBank), &elsewhere)) << "no key folder";
    KRELL::audio::BankHeaderResourceHandler headers(mModule);
    EXPECT_FALSE(headers.Init(mBank->Data(), 0, &elsewhere)) << "zero-sized";

    // The category goes first, while the bank its sounds come from is still registered.
    EXPECT_TRUE(maps.DeInit(mCategory->Data(), Size(*mCategory), &map));
    EXPECT_FALSE(mModule.IsCategoryLoaded(mModule.MakeHash("dice")));
    EXPECT_TRUE(banks.DeInit(mBank->Data(), Size(*mBank), &bank));
    EXPECT_FALSE(mModule.BankExists("Chapters/tones.sdt"));
    EXPECT_EQ(banks.Manager().FindItem(mModule.MakeHash("Chapters/tones.sdt")), nullptr);
}

TEST_F(AssetHandlers, ZeroSizedAssetsAreRefusedButForCategoriesAndMusic) {
    cVoskFileIdentifier id = Id("Chapters/x.any");
    KRELL::audio::AudioResourceHandler map(mModule);
    KRELL::audio::AudioBankResourceHandler bank(mModule);
    KRELL::audio::BankHeaderResourceHandler header(mModule);
    KRELL::audio::MusicResourceHandler music(mModule);
    KRELL::audio::MixerResourceHandler mixer(mModule);
    KRELL::audio::ReverbResourceHandler reverb(mModule);
    KRELL::audio::SpeechResourceHandler speech(mModule);
    const struct {
        cVoskAssetHandler* handler;
        bool accepted;
    } cases[] = {{&map, true},    {&bank, false},   {&header, false}, {&music, true},
                 {&mixer, false}, {&reverb, false}, {&speech, false}};
    for (const auto& c : cases) {
        // With null data and size zero, the handler can only go by the identifier.
        EXPECT_TRUE(c.handler->IsType(nullptr, 0, &id));
        // The pointer is a real one, so a refusal comes from the zero size and not from missing
        // data.
        EXPECT_EQ(c.handler->Init(mBank->Data(), 0, &id), c.accepted);
    }
}

TEST_F(AssetHandlers, WithAudioOffTheDataIsLeftAlone) {
    // The fixture's module was started with audio on, so it is shut down before a second one
    // starts under "-noaudio".
    mModule.DeInit();
    CommandLine::GetSingleton().Clear();
    const char* argv[] = {"vantor", "-noaudio"};
    CommandLine::GetSingleton().Parse(2, const_cast<char**>(argv));
    audio::AudioModule off{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
    off.Init(nullptr);
    KRELL::Framework::gAudioMain = &off;
    KRELL::audio::AudioBankResourceHandler banks(off);
    KRELL::audio::AudioResourceHandler maps(off);
    cVoskFileIdentifier bank = Id("Chapters/tones.sdt");
    // Success is reported although nothing is registered, so loading an asset does not fail
    // because audio is off.
    EXPECT_TRUE(banks.Init(mBank->Data(), Size(*mBank), &bank));
    EXPECT_TRUE(maps.Init(mCategory->Data(), Size(*mCategory), &bank));
    EXPECT_EQ(off.GetServices(), nullptr);
    off.DeInit();
    // The global must stop pointing at the local module before that module goes out of scope.
    KRELL::Framework::gAudioMain = &mModule;
}

}  // namespace audio_asset_handlers_test
