#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/FEng/fe_object.h"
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

}  // namespace
