/*
 * Checks the building and destroying of texture shapes that describe a movie frame held outside
 * the shape. A recording allocator is installed for GraphObject in SetUp and removed in TearDown;
 * it logs what Shape::Create asks for and what ShapeElement::Destroy gives back. The main path
 * goes from a filled CreateStruct to a shape, attaches a frame with SetData, then destroys the
 * shape and compares the freed blocks with those handed out.
 */
#include "render/shader/texture_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace texture_shape_test {

using namespace OrvikShape;

// Records each request's tags and counts frees per block.
class RecordingAllocator final : public QV::Allocator::IAllocator {
public:
    // Walks the tag chain from its head, so tagOrder shows the order in which an allocator meets
    // the tags. The recorded values describe the latest request only.
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        std::vector<std::uint32_t> order;
        for (const QV::TagValuePair* t = tags; t != nullptr; t = t->mNext) {
            order.push_back(t->mTag);
        }
        tagOrder = order;
        std::uintptr_t value = 0;
        name = QV::FindTag(tags, QV::TagValuePair::kName, &value) ? reinterpret_cast<const char*>(value) : "";
        (void)QV::FindTag(tags, QV::TagValuePair::kAlignment, &alignment);
        (void)QV::FindTag(tags, QV::TagValuePair::kFlags, &flags);
        requested = size;
        // Element offsets are 32-bit, as in the console's memory: blocks and frames share one arena.
        void* block = Arena() + 64 * live.size();
        live.push_back(block);
        return block;
    }
    void Free(void* block, std::size_t) override { freed.push_back(block); }
    // Rounds the buffer's start up to 32 bytes, because a byte vector gives no such alignment
    // itself.
    [[nodiscard]] std::uint8_t* Arena() {
        return reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(arena.data()) + 31) &
                                               ~std::uintptr_t{31});
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    std::vector<std::uint32_t> tagOrder;
    std::string name;
    std::uintptr_t alignment = 0, flags = 0;
    std::size_t requested = 0;
    std::vector<void*> live, freed;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(1 << 20);
};

class TextureShapeTest : public testing::Test {
protected:
    void SetUp() override { GraphObject::SetAllocator(&allocator); }
    void TearDown() override { GraphObject::SetAllocator(nullptr); }

    // A 640 x 448 YUV texture whose texels lie outside the shape, the one kind of record these
    // tests expect Create to accept.
    static CreateStruct FrameRecord() {
        CreateStruct cs;
        cs.elements = CreateStruct::kTextureElement;
        cs.texelType = kTexelTypeYuv;
        cs.width = 640;
        cs.height = 448;
        cs.mipLevels = 1;
        cs.externalData = 1;
        return cs;
    }
    RecordingAllocator allocator;
};

TEST_F(TextureShapeTest, AMovieFrameShapeDescribesTheFrameAndFreesOnlyItself) {
    Shape* shape = Shape::Create(FrameRecord(), 7);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(allocator.requested, 32u);
    EXPECT_EQ(allocator.name, "cr_shp");
    EXPECT_EQ(allocator.alignment, 32u);
    EXPECT_EQ(allocator.flags, 7u);
    EXPECT_EQ(allocator.tagOrder, (std::vector<std::uint32_t>{6, 5, 4, 3, 2, 1}));

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(shape);
    EXPECT_EQ(bytes[0], 28);  // the texel type, big-endian first
    EXPECT_EQ(shape->GetType(), 28u);
    EXPECT_EQ(shape->width.Get(), 640u);
    EXPECT_EQ(shape->height.Get(), 448u);
    // The offset counts from the shape's own start, so 32 points just past the 32-byte record
    // until SetData aims it at a frame.
    EXPECT_EQ(shape->data.Get(), 32);
    EXPECT_EQ(shape->size.Get(), 0u);
    EXPECT_EQ(shape->GetFlag(0xFFFFFF), ElementInfo::kTexture | ElementInfo::kOwned | 1u << 20);
    EXPECT_TRUE(shape->GetOwnedFlag());
    EXPECT_FALSE(shape->GetOwnedDataFlag());

    ShapeElement* texture = shape->GetTexture();
    EXPECT_EQ(texture, shape);
    EXPECT_EQ(texture->GetData(), bytes + 32);
    EXPECT_EQ(shape->GetElement(kKindPalette), nullptr);

    // 4096 bytes in, the frame is clear of the shape's block, and 4096 + 430080 stays inside the 1
    // MiB arena.
    std::uint8_t* frame = allocator.Arena() + 4096;
    ASSERT_TRUE(texture->SetData(frame, 640 * 448 * 3 / 2));
    EXPECT_EQ(texture->GetData(), frame);
    EXPECT_EQ(texture->size.Get(), 640u * 448 * 3 / 2);

    ShapeElement::Destroy(shape);
    EXPECT_EQ(allocator.freed, allocator.live);  // the block once, the frame never
}

TEST_F(TextureShapeTest, OnlyTheExternalTextureShapeIsBuilt) {
    CreateStruct cs = FrameRecord();
    cs.externalData = 0;
    EXPECT_EQ(Shape::GetCreateSize(cs), 0u);
    EXPECT_EQ(Shape::Create(cs, 0), nullptr);
    cs = FrameRecord();
    cs.switchBit1 = 1;
    cs.switchBits8To16[0] = 1;
    cs.switchBits8To16[8] = 2;  // only a field equal to 1 sets its bit
    alignas(32) std::uint8_t memory[32];
    Shape* shape = Shape::CreateAt(memory, cs);
    ASSERT_NE(shape, nullptr);
    // Bit 1 comes from switchBit1 and bit 8 from the first array field: 0x2 + 0x100 = 0x102. The 2
    // in the last field leaves bit 16 clear.
    EXPECT_EQ(shape->GetFlag(0x1FF02), 0x102u);
    EXPECT_FALSE(shape->GetOwnedFlag());
    ShapeElement::Destroy(shape);  // owns nothing: frees nothing
    EXPECT_TRUE(allocator.freed.empty());

    cs.Init();
    EXPECT_EQ(cs.width, 0u);
    EXPECT_EQ(cs.externalData, 0u);
    GraphObject::SetAllocator(nullptr);
    EXPECT_EQ(Shape::Create(FrameRecord(), 0), nullptr);  // no allocator: no shape
}

TEST(TextureShapeKindTest, KindsOfTypes) {
    EXPECT_EQ(KindOfType(0x69), 128u);
    EXPECT_EQ(KindOfType(0x6F), 32u);
    EXPECT_EQ(KindOfType(0x7C), 16u);
    EXPECT_EQ(KindOfType(0x81), 1u);
    EXPECT_EQ(KindOfType(0x31), 4u);
    EXPECT_EQ(KindOfType(28), 2u);
    // 12 bits per texel agrees with the frame size used above, width x height x 3 / 2 bytes.
    EXPECT_EQ(gTexelTypeToBpp[28], 12);
    EXPECT_EQ(KindOfType(0x17), 0u);
}

}  // namespace texture_shape_test
