// The accounts screens as tests run them: the demo packages, a Classic game state on the standard test
// board, a board scene that records the tags, choices and pop-ups asked of it, and a human client whose
// sent transactions the test reads from the simulator's mailbox.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/board/game_options.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/transaction/transactions.h"
#include "game/rules/vantor.h"
#include "platform/os/os_report.h"

namespace ScreenTest {

// Answers from plain fields that a test sets beforehand and lists choices and pop-ups in the order
// asked, so a test can check them afterwards.
class AccountsBoard final : public rules_test::FakeBoardScene {
public:
    bool IsModalDialogUp() const override { return mModal; }
    void DisplayChoicePopup(Vant::cVNBasePlayer*, std::uint32_t message, const char*, const char*, std::uint32_t,
                            const Param* const*) override {
        mChoices.push_back(message);
    }
    std::int32_t GetChoicePopupResult() override {
        // An answer is good for one read: it goes back to kNoChoice, so code that polls for the
        // result sees the choice once.
        const std::int32_t answer = mAnswer;
        mAnswer = kNoChoice;
        return answer;
    }
    bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer*, std::int32_t) override {
        mPopups.push_back(popup);
        return true;
    }
    bool IsActionActive() const override { return mActionActive; }
    // The map is keyed by tile, so a second tag on a tile replaces the player there. mTags thus
    // shows the tags standing now, not a history.
    void PlaceTransferTag(std::int32_t player, std::uint32_t tile) override { mTags[tile] = player; }
    void ResetTransferTag(std::uint32_t tile) override { mTags.erase(tile); }

    bool mModal = false;
    bool mActionActive = false;
    std::int32_t mAnswer = kNoChoice;
    std::vector<std::uint32_t> mChoices;
    std::vector<std::uint32_t> mPopups;
    std::map<std::uint32_t, std::int32_t> mTags;
};

// Gives fixed answers to two queries so that a plain game state can be created for the tests.
class AccountsGame final : public Vant::cVNCGameState {
public:
    [[nodiscard]] std::uint32_t GetType() const override { return 0; }
    [[nodiscard]] bool UseWealthForScore() const override { return false; }
};

// Takes no part in play: prompts and updates do nothing, and the input is -1. The calls to open
// accounts and close trading are counted, and mSendReady holds the flag of the latest close.
class ProbeClient final : public Vant::cVNCClient {
public:
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override { return -1; }
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override {}
    void OpenAccounts() override { ++mOpened; }
    void CloseTrading(bool sendReady) override {
        ++mClosedTrading;
        mSendReady = sendReady;
    }
    std::int32_t mOpened = 0;
    std::int32_t mClosedTrading = 0;
    bool mSendReady = false;
};

class AccountsFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The earlier board service is kept for TearDown, and the test board is in place before
        // the game loads from it.
        mPreviousBoard = Service<iBoardSceneServices>::Install(&mBoard);
        mGame.Load(&mBoard);
        for (std::int32_t i = 0; i < 4; ++i) {
            mGame.m_Players[i].m_PlayerID = i;
            mGame.m_Players[i].m_Money = 1500;
        }
        mSavedTheme = Vant::GetLoadOptions().mVantThemeID;
        Vant::GetLoadOptions().mVantThemeID = 1;
        gVantor.m_pGameState = &mGame;
        // The buffers come first, ahead of the mailbox that reads from them.
        Vant::cSharedMemoryPacketHandler::CreateMessageBuffers(4096);
        mMailbox.Init(true, 9);
        mClient.Init();
        mClient.m_pPlayer = &mGame.m_Players[0];
        // These records are static, so a test would otherwise start with what the last one left.
        cFeAccounts::smAccountsData = cAccountsData{};
        cFeTrading::smTradingData = cTradingData{};
        ServeDemo(cFeAccounts2::kPackage);
        ServeDemo(cFeCalculator::kPackage);
    }
    void TearDown() override {
        cFeAccounts::smAccountsData = cAccountsData{};
        cFeTrading::smTradingData = cTradingData{};
        // Runs while the client, buffers and game are still set up, so a screen closed here can
        // still reach them. They are taken down after it.
        ScreenFixture::TearDown();
        mClient.Deinit();
        Vant::cSharedMemoryPacketHandler::DestroyMessageBuffers();
        gVantor.m_pGameState = nullptr;
        Vant::GetLoadOptions().mVantThemeID = mSavedTheme;
        Service<iBoardSceneServices>::Install(mPreviousBoard);
    }

    // Gives the seat the property at a board position.
    void Own(std::int32_t seat, std::int32_t position) {
        // The cast is unchecked, so the position has to be that of a property. Ownership is kept
        // in both the tile and the player, and the two are set together here.
        auto* property = static_cast<cVNPropertyTile*>(mGame.GetTile(position));
        property->m_pOwnedPlayer = &mGame.m_Players[seat];
        mGame.m_Players[seat].AddProperty(property);
    }

    // The accounts record as the human client fills it, then the screen up with its buttons enabled.
    cFeAccounts2* OpenAccounts(std::int32_t owed = 0, bool canBankrupt = true) {
        cAccountsData& record = cFeAccounts::smAccountsData;
        record.Clear();
        // -1 stands for no partner. An amount above 0 is owed to seat 1: OpenAccounts(200) gives
        // mPlayerOwedID 1, and OpenAccounts() gives -1.
        record.mTradingPlayerID = -1;
        record.mbTradingMode = false;
        record.mAmountOwed = owed;
        record.mPlayerOwedID = owed > 0 ? 1 : -1;
        record.mbCanBankrupt = canBankrupt;
        record.Initialise(&mClient);
        return Open();
    }
    // A trade the viewer (seat 0) starts with the partner.
    cFeAccounts2* OpenTrade(std::int32_t partner) {
        // The trade record is filled first, since OpenTrading then opens the accounts screen in
        // trading mode without touching it.
        cFeTrading::smTradingData.Clear();
        cFeTrading::smTradingData.Initialise(0, partner, {}, {}, 0, 0, &mClient);
        return OpenTrading();
    }
    cFeAccounts2* OpenTrading() {
        cAccountsData& record = cFeAccounts::smAccountsData;
        record.Clear();
        record.mbTradingMode = true;
        record.mTradingPlayerID = 0;
        record.Initialise(&mClient);
        return Open();
    }
    cFeAccounts2* Open() {
        cFeAccounts2::Create();
        // The screen may need some steps after Create to come up, so this waits for up to 8 of
        // them. If it has not come by then, the result can be null.
        for (int i = 0; i < 8 && cFeAccounts2::smpThis == nullptr; ++i) {
            Step(0);
        }
        cFeAccounts2::EnableButtons();
        Step();
        return cFeAccounts2::smpThis;
    }
    // Hands the message straight to the screen, with no object and a zero parameter; the package
    // has to be running.
    void Send(std::uint32_t message, const char* package = cFeAccounts2::kPackage) {
        ScreenOf(package)->NotificationMessage(message, nullptr, 0, Running(package));
    }
    [[nodiscard]] FEObject* Object(std::uint32_t hash) const {
        return Running(cFeAccounts2::kPackage)->FindObjectByHash(hash);
    }
    [[nodiscard]] std::u16string TextOf(std::uint32_t hash) const {
        const auto* text = static_cast<const FEString*>(Object(hash));
        // The marker for a missing object lets a test tell it from an empty text.
        return text != nullptr ? std::u16string(text->string.Get()) : u"<none>";
    }
    [[nodiscard]] bool Shown(std::uint32_t hash) const {
        const FEObject* object = Object(hash);
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagHide) == 0;
    }
    [[nodiscard]] bool Enabled(std::uint32_t hash) const {
        const FEObject* object = Object(hash);
        // A button also has to be fully opaque: one at alpha 128 counts as disabled even without
        // the ignore flag.
        return object != nullptr && (object->Flags & cFeMenuScreen::kFlagIgnore) == 0 && object->GetColor().a == 255;
    }
    // The trade offers the client has sent since the last call.
    std::vector<Vant::TransactionHelper::sCTradeOffer> SentOffers() {
        std::vector<Vant::TransactionHelper::sCTradeOffer> offers;
        // Draining empties the mailbox, so packets of other kinds are dropped too, and a later
        // call does not return the same offer again.
        mMailbox.Drain([&](std::uint32_t, Vant::cPacketHandler::sPacket& packet) {
            Vant::TransactionHelper::sCTradeOffer offer;
            if (packet.uiMessageID == Vant::eVNT_ProposeTradeOffer &&
                Vant::TransactionHelper::GetMessage(packet.pData, packet.uiSize, offer)) {
                offers.push_back(offer);
            }
        });
        return offers;
    }
    // The tile selection answering the exit request, then the screen closing as the client would.
    void AcknowledgeExit() {
        cFeAccounts2::msExternalExit = true;
        Step();
    }

    AccountsBoard mBoard;
    AccountsGame mGame;
    ProbeClient mClient;
    Vant::cSharedMemoryPacketHandler mMailbox;
    Host::ReportCapture mTrace;  // the screens' traces stay out of the test output

private:
    iBoardSceneServices* mPreviousBoard = nullptr;
    std::int32_t mSavedTheme = 0;
};

}  // namespace ScreenTest
