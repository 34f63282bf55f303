/*
 * Checks how icon assets get from the asset loader into the icon list and from there into a save
 * banner. A stand-alone registry catches the handler that the list installs on construction, so
 * the first test can load and unload assets through that handler as a loader would. The second
 * test fills the list directly and lets the banner source pick images from it by name. The list
 * has to be created after the registry service is installed and destroyed before it goes.
 */
#include "save/storage/memcard_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/service.h"
#include "platform/os/os_report.h"
#include "save/storage/memcard_banner.h"

namespace memcard_icon_test {

using namespace KRELL::MEMCARD;

class RecordingRegistry final : public iVoskAssetHandlerRegistry {
public:
    void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) override {
        mHandler = handler;
        mType = typeName;
    }
    void AssetHandlerRemove(cVoskAssetHandler* handler) override {
        // Only the handler that was added clears the slot, so the null check after the block
        // proves that the list removed the same one.
        if (handler == mHandler) {
            mHandler = nullptr;
        }
    }
    cVoskAssetHandler* mHandler = nullptr;
    std::string mType;
};

TEST(MemcardIcons, AssetsOfTypeIcoAreListedByTheirNameAndUnlistedByTheirBytes) {
    RecordingRegistry registry;
    // Declared before the list, so the service outlives it and the handler can still be removed
    // when the inner block ends.
    const ScopedService<iVoskAssetHandlerRegistry> installed(&registry);
    std::vector<std::uint8_t> frame1(kIconFrameBytes), frame2(kIconFrameBytes), banner(kBannerImageBytes);
    {
        Icon icons;
        ASSERT_EQ(registry.mHandler, &gICOAssetHandler);
        EXPECT_EQ(registry.mType, "ICO");
        cVoskFileIdentifier id;
        const auto load = [&](std::vector<std::uint8_t>& bytes, const char* path) {
            id.mpFileName = path;
            return registry.mHandler->Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &id);
        };
        EXPECT_TRUE(load(frame1, "Data\\Icons\\icon1.ico"));
        EXPECT_TRUE(load(frame2, "icon1.ico"));  // a second image of the same name
        EXPECT_TRUE(load(banner, "banner.ico"));
        ASSERT_NE(icons.Find("icon1.ico"), nullptr);
        EXPECT_EQ(icons.Find("icon1.ico")->mIconData, frame1.data());
        EXPECT_EQ(icons.Find("Icons\\icon1.ico"), nullptr);
        EXPECT_EQ(icons.Find("banner.ico")->mIconDataSize, kBannerImageBytes);

        // Bad assets are refused whole: names that do not fit, sizes of neither image.
        const std::string longName = "Data\\" + std::string(kIconNameSize, 'n');
        EXPECT_FALSE(load(frame1, longName.c_str()));
        // One character fewer than kIconNameSize fits. The directory does not count, since only
        // the part after the last backslash becomes the name.
        EXPECT_TRUE(load(frame1, ("Data\\" + std::string(kIconNameSize - 1, 'n')).c_str()));
        std::vector<std::uint8_t> odd(kIconFrameBytes - 1);
        {
            const Host::ReportCapture capture;
            EXPECT_FALSE(load(odd, "Save\\icon2.ico"));
            EXPECT_NE(capture.Text().find("Save\\icon2.ico is damaged (4607 bytes"), std::string::npos)
                << capture.Text();
        }
        EXPECT_EQ(icons.Find("icon2.ico"), nullptr);
        EXPECT_EQ(icons.Count(), 4u);

        // The id still names icon2.ico, which was never listed, so the entry is found by its
        // bytes. frame1 is listed twice, as icon1.ico and under the long name, yet the count drops
        // only from 4 to 3: one call takes out one entry.
        EXPECT_TRUE(registry.mHandler->DeInit(frame1.data(), kIconFrameBytes, &id));
        EXPECT_EQ(icons.Find("icon1.ico")->mIconData, frame2.data());  // the other one stays
        EXPECT_EQ(icons.Count(), 3u);
    }
    EXPECT_EQ(registry.mHandler, nullptr);
    EXPECT_EQ(Icon::GetSingletonPtr(), nullptr);
}

// An image of one place's size listed under another's name is named and left out of the banner.
TEST(MemcardIcons, ABannerLeavesOutAnImageOfTheWrongSizeAndNamesIt) {
    std::vector<std::uint8_t> frame(kIconFrameBytes), banner(kBannerImageBytes);
    Icon icons;
    ASSERT_TRUE(icons.Add(banner.data(), kBannerImageBytes, "icon1.ico"));
    ASSERT_TRUE(icons.Add(frame.data(), kIconFrameBytes, "icon2.ico"));
    ASSERT_TRUE(icons.Add(frame.data(), kIconFrameBytes, "banner.ico"));
    SaveBannerSource source;
    const Host::ReportCapture capture;
    source.FromIcons(&icons, u"a", u"b");
    // The refused first frame leaves its slot null, and icon2.ico stays in slot 1 instead of
    // moving up.
    EXPECT_EQ(source.mIcons.imageData[0], nullptr);
    EXPECT_EQ(source.mIcons.imageData[1], frame.data());
    EXPECT_EQ(source.mBanner.imageData, nullptr);
    EXPECT_EQ(capture.Text(),
              "save banner: the icon asset icon1.ico is 24576 bytes where 4608 are needed and is left out\n"
              "save banner: the icon asset banner.ico is 4608 bytes where 24576 are needed and is left out\n");
}

}  // namespace memcard_icon_test
