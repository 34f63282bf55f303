#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/hash/fnv.h"
#include "framework/loop/main_loop.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/prompt_screen.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace {

using namespace ScreenTest;

// The prompt screen's responses, with the response's text object ignored or not.
class PromptScreenTest : public ScreenFixture {
protected:
    static void Heard(void* context, EPromptResponse response) {
        static_cast<std::vector<int>*>(context)->push_back(response);
    }
};

TEST_F(PromptScreenTest, ResponsesCallBackUnlessTheirTextIsIgnored) {
    Serve("Confirm.fng", {Text("Message"), Text("Response0"), Text("Response1")});
    ASSERT_NE(Show("Confirm.fng"), nullptr);
    cFePrompt prompt(ScreenConstructorData{"Confirm.fng", Running("Confirm.fng"), 0});
    prompt.m_Response0.object = Find("Confirm.fng", "Response0");
    prompt.m_Response1.object = Find("Confirm.fng", "Response1");
    std::vector<int> heard;
    prompt.m_Callback.function = &Heard;
    prompt.m_Callback.context = &heard;

    prompt.NotificationMessage(cFePrompt::kMsgResponse0, nullptr, 0, nullptr);
    prompt.NotificationMessage(cFePrompt::kMsgResponse1, nullptr, 0, nullptr);
    prompt.m_Response1.object->Flags |= cFeMenuScreen::kFlagIgnore;
    prompt.NotificationMessage(cFePrompt::kMsgResponse1, nullptr, 0, nullptr);
    prompt.NotificationMessage(cFePrompt::kMsgResponse0, nullptr, 0, nullptr);
    prompt.NotificationMessage(cFeMenuScreen::kMsgAccept, nullptr, 0, nullptr);
    EXPECT_EQ(heard, (std::vector<int>{PROMPT_RESPONSE0, PROMPT_RESPONSE1, PROMPT_RESPONSE0}));
}

// The popup manager labels an attached prompt's texts and switches its responses off and on; the
// prompt's answers then go through the manager, and a prompt that goes detaches itself.
TEST_F(PromptScreenTest, ThePopupManagerDrivesAnAttachedPrompt) {
    ZTS::MainLoop::Logic::Open();
    PopupManager* manager = PopupManager::Create();
    Serve("Confirm.fng", {Text("Message"), Text("Response0"), Text("Response1")});
    ASSERT_NE(Show("Confirm.fng"), nullptr);
    auto prompt = std::make_unique<cFePrompt>(ScreenConstructorData{"Confirm.fng", Running("Confirm.fng"), 0});
    prompt->m_Message.object = FindText("Confirm.fng", "Message");
    prompt->m_Response0.object = FindText("Confirm.fng", "Response0");
    prompt->m_Response1.object = FindText("Confirm.fng", "Response1");
    std::vector<int> heard;
    prompt->m_Callback = {&Heard, &heard};

    const std::uint32_t unlabelled = FindText("Confirm.fng", "Message")->LabelHash;
    manager->UpdateMessage(gPopupTitleMessage);  // nothing attached: nothing labelled
    EXPECT_EQ(FindText("Confirm.fng", "Message")->LabelHash, unlabelled);
    manager->AttachPrompt(prompt.get());
    PopupMessage partial("MEMCARD_TRC", "MEMCARD_TRC_0", nullptr, true, false, "Confirm.fng");
    manager->UpdateMessage(gPopupTitleMessage);
    manager->UpdateMessage(partial);  // a missing key leaves its text as it was
    EXPECT_EQ(FindText("Confirm.fng", "Message")->LabelHash, Hash::Fnv1Folded("MEMCARD_TRC"));
    EXPECT_EQ(FindText("Confirm.fng", "Response0")->LabelHash, Hash::Fnv1Folded("MEMCARD_TRC_0"));
    EXPECT_EQ(FindText("Confirm.fng", "Response1")->LabelHash, Hash::Fnv1Folded("GUI_LOADGAME"));

    manager->IgnoreButton(1, true);
    manager->IgnoreButton(2, true);  // no such response
    EXPECT_NE(prompt->m_Response1.object->Flags & PopupManager::kIgnoreFlag, 0u);
    EXPECT_EQ(prompt->m_Response0.object->Flags & PopupManager::kIgnoreFlag, 0u);
    manager->IgnoreButton(1, false);
    EXPECT_EQ(prompt->m_Response1.object->Flags & PopupManager::kIgnoreFlag, 0u);

    // Attached, the prompt answers the manager, not its former listener.
    prompt->NotificationMessage(cFePrompt::kMsgResponse0, nullptr, 0, nullptr);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(prompt->m_Callback.context, manager);

    prompt.reset();
    EXPECT_EQ(manager->Prompt(), nullptr);
    manager->IgnoreButton(0, true);

    // A prompt still attached when the manager goes no longer answers it.
    cFePrompt second(ScreenConstructorData{"Confirm.fng", Running("Confirm.fng"), 0});
    manager->AttachPrompt(&second);
    PopupManager::Destroy();
    EXPECT_TRUE(second.m_Callback.IsEmpty());
}

}  // namespace
