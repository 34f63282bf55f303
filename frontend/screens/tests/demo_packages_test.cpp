/*
 * Checks that the demo front end's packages hold what the screen classes look up in them: objects
 * by hash, button messages, scripts and texture corners. Most tests serve one package, push it
 * over a plain board screen and inspect the running copy. The corner test instead converts each
 * description on disk and loads it without pushing it. Expected hashes come mostly from the screen
 * classes, so a package that loses a piece its class names fails here and not in play.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_response.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/edition_trade.h"
#include "frontend/screens/accounts/trading_player_select.h"
#include "frontend/screens/loading_screen.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/transition.h"
#include "frontend/screens/vantor_feng.h"
#include "tools/formats/fng_writer.h"

namespace {

using namespace ScreenTest;

class DemoPackagesTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A plain screen lies at the bottom of the stack in each test. The dialogs are pushed over
        // it, and the wipe test swaps it out.
        Serve("Board.fng", {Picture("Backdrop")});
        ASSERT_NE(Show("Board.fng"), nullptr);
    }
    void ExpectObjects(const char* package, const std::vector<std::uint32_t>& hashes) {
        const FEPackage* running = Running(package);
        // A failed ASSERT leaves only this helper, and the calling test carries on. Missing
        // objects use EXPECT, so one run reports all of them, with their hashes in hex.
        ASSERT_NE(running, nullptr) << package;
        for (const std::uint32_t hash : hashes) {
            EXPECT_NE(running->FindObjectByHash(hash), nullptr) << package << " " << std::hex << hash;
        }
    }
};

TEST_F(DemoPackagesTest, TheScalableDialogsHoldEveryPieceTheLayoutNames) {
    using D = cFeScalableDialog;
    std::vector<std::uint32_t> pieces = {D::kTitle,    D::kBody,       D::kOkBody,     D::kOkText,   D::kOkGroup,
                                         D::kArrowUp,  D::kArrowDown,  D::kBackground, D::kEdgeLeft, D::kEdgeRight,
                                         D::kEdgeTop,  D::kEdgeBottom, D::kCornerTL,   D::kCornerTR, D::kCornerBL,
                                         D::kCornerBR, D::kBelow45,    D::kBelow31A,   D::kBelow31B};
    // The four button bodies have consecutive hashes, and so do the four texts: n = 2 looks up
    // kButtonBody0 + 2 and kButtonText0 + 2. Renumbering one object in a package breaks this.
    for (std::uint32_t n = 0; n < 4; ++n) {
        pieces.push_back(D::kButtonBody0 + n);
        pieces.push_back(D::kButtonText0 + n);
    }
    // The three dialogs are checked against one list, so a piece added to it must be present in
    // all three packages.
    for (const char* name :
         {cWrapperScalableDialog::kPackage, cTRCScalableDialog::kPackage, cPauseScalableDialog::kPackage}) {
        ServeDemo(name);
        ASSERT_NE(VantorFEng::PushDialogPackage(name, false), nullptr) << name;
        EXPECT_NE(ScreenOf(name), nullptr) << name;
        ExpectObjects(name, pieces);
        VantorFEng::PopDialogPackage(name);
    }
}

TEST_F(DemoPackagesTest, TheSmallDialogsHoldEveryPieceTheLayoutNames) {
    using S = cFeSmallScalableDialog;
    std::vector<std::uint32_t> pieces = {
        S::kTitle,        S::kBody,        S::kOkBody,         S::kOkText,      S::kOkGroup,
        S::kButton1Body,  S::kButton1Text, S::kButton2Body,    S::kButton2Text, S::kButton1Group,
        S::kButton2Group, S::kPlayerName,  S::kCardBackground, S::kBackdrop,    S::kArrowUp,
        S::kArrowDown,    S::kBackground,  S::kCornerTL,       S::kCornerTR,    S::kCornerBL,
        S::kCornerBR,     S::kSideLeft,    S::kSideRight,      S::kTop,         S::kBottom};
    pieces.insert(pieces.end(), std::begin(S::kFlashes), std::end(S::kFlashes));
    pieces.insert(pieces.end(), std::begin(S::kTitleBars), std::end(S::kTitleBars));
    // Starts at index 1, so entry 0 of kCards is not expected to be an object in the package.
    pieces.insert(pieces.end(), std::begin(S::kCards) + 1, std::end(S::kCards));
    for (const char* name : {cFeSmallScalableDialog::kPackage, cFeTutorialSmallScalableDialog::kPackage}) {
        ServeDemo(name);
        ASSERT_NE(VantorFEng::PushDialogPackage(name, false), nullptr) << name;
        EXPECT_NE(ScreenOf(name), nullptr) << name;
        ExpectObjects(name, pieces);
        VantorFEng::PopDialogPackage(name);
    }
}

// A question's second answer is a button of its own that sends button 2's message when accepted: without
// it a person could only ever give a question its first answer.
TEST_F(DemoPackagesTest, TheSmallDialogsSecondButtonSendsItsOwnMessage) {
    using S = cFeSmallScalableDialog;
    // The trade panel test below uses the same value under the name kPointerPress, so the two have
    // to change together.
    constexpr std::uint32_t kAccept = 0xB5AF2461u;
    for (const char* name : {S::kPackage, cFeTutorialSmallScalableDialog::kPackage}) {
        ServeDemo(name);
        ASSERT_NE(VantorFEng::PushDialogPackage(name, false), nullptr) << name;
        const FEObject* body = Running(name)->FindObjectByHash(S::kButton2Body);
        ASSERT_NE(body, nullptr) << name;
        EXPECT_NE(body->Flags & FEObjFlags::kButton, 0u) << name;
        // FindResponse gives null when the object has no response to the message, so the pointer
        // is checked before its list is read.
        const FEMessageResponse* accept = body->FindResponse(kAccept);
        ASSERT_NE(accept, nullptr) << name;
        bool sends = false;
        for (std::uint32_t i = 0; i < accept->Count; ++i) {
            // A response holds a list of entries. Only the parameter is compared, so the message
            // may stand anywhere in the list.
            sends = sends || accept->pResponseList[i].ResponseParam == S::kMsgButton2;
        }
        EXPECT_TRUE(sends) << name;
        VantorFEng::PopDialogPackage(name);
    }
}

// The texture corners of an image that names one of our pictures: an image whose corners the package leaves
// out samples the picture's first texel alone, which for a picture with a clear edge draws nothing.
class PictureCorners : public FEObjectCallback {
public:
    // Only a reference is kept, so the package must outlive this object.
    explicit PictureCorners(const FEPackage& package) : mPackage(package) {}
    // Every path returns true, faults included: a fault is reported through mFaults and not
    // through the return value.
    bool Callback(FEObject* object) override {
        // The index is compared with NumRequests before it is used on pRequests, so an image that
        // names no requested resource is passed over.
        if (object->Type != FE_Image || object->ResourceIndex >= mPackage.NumRequests) {
            return true;
        }
        const char* picture = mPackage.pRequests[object->ResourceIndex].pFilename;
        if (picture == nullptr || std::strcmp(picture, "FeWhite.tga") == 0 ||
            std::strcmp(picture, "FeShade.tga") == 0) {
            return true;  // a swatch of one colour reads the same anywhere
        }
        // The corners start at zero, so an image too short to hold them, for which DataAt gives
        // null, fails the comparison below and counts as a fault.
        float corners[4] = {};
        const std::uint8_t* data = object->DataAt(68, sizeof corners);
        if (data != nullptr) {
            // Copied out and not read through a cast pointer, since the bytes need not be aligned
            // for a float.
            std::memcpy(corners, data, sizeof corners);
        }
        // The order is left, top, right, bottom, and both sides must have a positive length.
        // Corners of 0, 0, 1, 1 pass, while 0, 0, 1, 0 fail because the height is zero. A mirrored
        // image, with right less than left, would fail too.
        if (corners[2] <= corners[0] || corners[3] <= corners[1]) {
            mFaults.push_back(std::string(picture));
        }
        return true;
    }
    std::vector<std::string> mFaults;

private:
    const FEPackage& mPackage;
};

TEST_F(DemoPackagesTest, EveryPictureOfADemoPackageIsDrawnWithItsCorners) {
    FEngine* engine = gFEngManager.mpFEngine;
    ASSERT_NE(engine, nullptr);
    std::size_t packages = 0;
    // The path is relative, so the test must run from the directory that holds data.
    // Subdirectories are not entered.
    for (const auto& entry : std::filesystem::directory_iterator("data/demo/frontend")) {
        if (entry.path().string().find(".fng.txt") == std::string::npos) {
            continue;
        }
        // Read as binary so that line ends reach the converter unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The converter reports failure through the error string, and an empty one means the
        // description was accepted.
        const std::vector<std::uint8_t> file = Tools::WriteFng(text.str(), error);
        ASSERT_EQ(error, "") << entry.path();
        FEPackage* package = engine->LoadPackage(file.data(), file.size(), false);
        ASSERT_NE(package, nullptr) << entry.path();
        PictureCorners corners(*package);
        package->ForAllObjects(corners);
        // The message after the expectation is evaluated only on failure, so front() is never
        // called on an empty list.
        EXPECT_TRUE(corners.mFaults.empty())
            << entry.path() << " draws " << corners.mFaults.front() << " without its texture corners";
        // Never pushed, so not on the engine's list: its resources are given back and it is deleted here.
        package->Shutdown(engine->GetInterface());
        delete package;
        ++packages;
    }
    // Without a minimum count, a directory with no matching files would let the loop pass without
    // checking anything.
    EXPECT_GT(packages, 30u);
}

TEST_F(DemoPackagesTest, TheWipeCoversSwapsAndLeavesOnItsOwnScript) {
    ServeDemo(cFeTransition::kPackage);
    Serve("Next.fng", {Picture("Other")});
    // The package to bring in comes first and the one to replace second.
    cFeTransition::StartSelfSwap("Next.fng", "Board.fng");
    ASSERT_NE(Running(cFeTransition::kPackage), nullptr);
    // At most 30 steps of 50 are taken, 1500 units in all, so a wipe that never leaves fails the
    // next check and does not hang the test.
    for (int i = 0; i < 30 && Running(cFeTransition::kPackage) != nullptr; ++i) {
        Step(50);
    }
    EXPECT_EQ(Running(cFeTransition::kPackage), nullptr);
    // Comparing the whole stack shows that Board.fng has gone and that the wipe left nothing of
    // its own behind.
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Next.fng"}));
    EXPECT_FALSE(cFeTransition::sActive);
}

TEST_F(DemoPackagesTest, TheLoadingScreenWaitsForItsTheme) {
    ServeDemo(LoadingScreen::kPackage);
    ASSERT_NE(Show(LoadingScreen::kPackage), nullptr);
    EXPECT_NE(ScreenOf(LoadingScreen::kPackage), nullptr);
    Step();
    EXPECT_NE(Running(LoadingScreen::kPackage), nullptr);  // no theme streams here
}

TEST_F(DemoPackagesTest, TheAutoSaveWarningOffersItsOkButton) {
    ServeDemo(cFeAutoSaveWarning::kPackage);
    ASSERT_NE(Show(cFeAutoSaveWarning::kPackage), nullptr);
    const cFeMenuScreen* screen = ScreenOf(cFeAutoSaveWarning::kPackage);
    // A dynamic_cast of null is null, so this one check covers both a missing screen and one of
    // the wrong class, and it guards the call on screen below.
    ASSERT_NE(dynamic_cast<const cFeAutoSaveWarning*>(screen), nullptr);
    ExpectObjects(cFeAutoSaveWarning::kPackage, {cFeAutoSaveWarning::kOkBody, cFeScalableDialog::kOkText});
    EXPECT_EQ(screen->InitialButtonHash(), cFeAutoSaveWarning::kOkBody);
}

TEST_F(DemoPackagesTest, TheTradingPlayerSelectShowsItsPanel) {
    ServeDemo(cFePropertyTradingPlayerSelect::kPackage);
    ASSERT_NE(Show(cFePropertyTradingPlayerSelect::kPackage), nullptr);
    ASSERT_NE(dynamic_cast<cFePropertyTradingPlayerSelect*>(ScreenOf(cFePropertyTradingPlayerSelect::kPackage)),
              nullptr);
    const FEObject* panel =
        Running(cFePropertyTradingPlayerSelect::kPackage)->FindObjectByHash(cFePropertyTradingPlayerSelect::kPanel);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->pCurrentScript, nullptr);
    // Scripts are identified by the hash of their name, so the name is hashed here before it is
    // compared.
    EXPECT_EQ(panel->pCurrentScript->ID, FEHashUpper("Show"));
}

// Quick play's trade panel: without its two buttons a person composing a swap could neither offer nor call
// it off, and the game waited for ever. Each takes the pointer and sends its answer when accepted or pressed;
// B calls it off.
TEST_F(DemoPackagesTest, TheQuickPlayTradePanelOffersAndCallsOffTheDeal) {
    using T = cFeQVEditionTradeKPW;
    constexpr std::uint32_t kPointerPress = 0xB5AF2461u;
    constexpr std::uint32_t kPadBack = 0x911AB364u;
    constexpr std::uint32_t kCancelButton = 0x3CD4BDA1u;
    // A null response gives false, so a button that lacks the response fails its expectation and
    // does not crash the test.
    const auto sends = [](const FEMessageResponse* response, std::uint32_t message) {
        bool found = false;
        for (std::uint32_t i = 0; response != nullptr && i < response->Count; ++i) {
            found = found || response->pResponseList[i].ResponseParam == message;
        }
        return found;
    };
    ServeDemo(T::kPackage);
    ASSERT_NE(Show(T::kPackage), nullptr);
    ASSERT_NE(dynamic_cast<T*>(ScreenOf(T::kPackage)), nullptr);
    ExpectObjects(T::kPackage, {T::kCancelLabel, T::kProposeLabel});
    const FEPackage* package = Running(T::kPackage);
    // Both pairs must have the same type, or the braced list the loop runs over cannot be deduced.
    for (const auto& [hash, message] :
         {std::pair{kCancelButton, T::kMsgCancel}, std::pair{T::kProposeButton, T::kMsgPropose}}) {
        const FEObject* button = package->FindObjectByHash(hash);
        ASSERT_NE(button, nullptr) << std::hex << hash;
        // The two flags are tested apart, so an object that is a button but ignores the pointer is
        // still caught.
        EXPECT_NE(button->Flags & FEObjFlags::kButton, 0u) << std::hex << hash;
        EXPECT_NE(button->Flags & FEObjFlags::kTakesPointer, 0u) << std::hex << hash;
        EXPECT_TRUE(sends(button->FindResponse(cFeMenuScreen::kMsgAccept), message)) << std::hex << hash;
        EXPECT_TRUE(sends(button->FindResponse(kPointerPress), message)) << std::hex << hash;
    }
    // This response is looked up on the package and not on a button, so it does not depend on
    // which button is current.
    EXPECT_TRUE(sends(package->FindResponse(kPadBack), T::kMsgCancel));
}

}  // namespace
