// The text form's tokeniser and member tokens: lines into arguments, arguments into record members and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/pyra_runtime/pyra_image.h"
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_report.h"

namespace PyraTokeniserTests {

using Pyra::Bin::cParticleBehaviour;
using Pyra::Bin::cParticleDescriptor;
using Pyra::Bin::cParticleMaterial;

std::vector<std::string> Split(const std::string& line, std::uint32_t* next = nullptr) {
    cPyraArgsParser parser;
    const std::uint32_t end = parser.BuildArgs(line.c_str(), 0, static_cast<std::uint32_t>(line.size()));
    if (next != nullptr) {
        *next = end;
    }
    return {parser.mpArgs, parser.mpArgs + parser.mArgCount};
}

// Tokenises a line and builds it into the record through the table.
void Build(const cPyraTokenTable& table, const std::string& line, void* record) {
    cPyraArgsParser parser;
    (void)parser.BuildArgs(line.c_str(), 0, static_cast<std::uint32_t>(line.size()));
    table.MemberBuild(parser, record);
}

std::string Print(const cPyraTokenTable& table, const char* keyword, const void* record) {
    const sPyraMemberToken* const token = table.GetpToken(keyword);
    char out[1024];
    token->ValueToString(record, out, sizeof(out));
    return out;
}

TEST(PyraTokeniser, SplitsLinesIntoUpperCaseArguments) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"name = \"Red glow\"", {"NAME", "=", "RED GLOW"}},
        {"TEXTURE = spark,flare", {"TEXTURE", "=", "SPARK", "FLARE"}},
        // A separator ends an argument inside quotes and leaves them: the closing quote is then text.
        {"NAME = \"one,two\"", {"NAME", "=", "ONE", "TWO\""}},
        {"<PYRA_EFFECT name=\"tool.pef\">", {"<", "PYRA_EFFECT", "NAME", "=", "TOOL.PEF", ">"}},
        {"<GROPER name=\"a\"> {", {"<", "GROPER", "NAME", "=", "A", ">", "{"}},
        {"  RGBA0 = 255, 128,\t0, 64\r\nnext", {"RGBA0", "=", "255", "128", "0", "64"}},
        {"a\"b = 1", {"A\"B", "=", "1"}},  // a quote inside an argument is kept
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.line), c.args) << c.line;
    }
    std::uint32_t next = 0;
    (void)Split("A = 1\r\nB = 2", &next);
    EXPECT_EQ(next, 6u);  // after the carriage return, at the line feed that ends nothing more
}

TEST(PyraTokeniser, KeepsThirtyTwoArgumentsAndDropsTheRest) {
    std::string line;
    for (int i = 0; i < 33; ++i) {
        line += "A" + std::to_string(i) + " ";
    }
    const std::vector<std::string> args = Split(line);
    ASSERT_EQ(args.size(), 32u);
    EXPECT_EQ(args.back(), "A31");
}

TEST(PyraTokeniser, ALineOverflowingTheTextSpaceIsRefusedAndChangesNothing) {
    // One argument of n characters takes n + 1 bytes, and the line's final NUL one more.
    EXPECT_EQ(Split(std::string(254, 'X') + "\n").size(), 1u);
    Host::ReportCapture report;
    EXPECT_TRUE(Split(std::string(255, 'X') + "\n").empty());
    EXPECT_NE(report.Text().find("refused"), std::string::npos);

    cParticleBehaviour b{};
    b.mRGBA0.Set(0x11223344);
    Build(gPyraParticleParserBehTokenTable, "RGBA0 = 1, 2, 3, 4 " + std::string(250, 'Y'), &b);
    EXPECT_EQ(b.mRGBA0.Get(), 0x11223344u);
}

TEST(PyraTokeniser, CountsChildSectionsOfOneNameUpToTheClosingBrace) {
    const std::string text =
        "<GROPER name=\"g\">\n{\n<GROPER_PASS name=\"0\">\n{\n<GROPER_UV name=\"0\">\n{\n}\n}\n"
        "<groper_pass name=\"1\"> {\n}\n}\n<GROPER_PASS name=\"outside\">\n";
    cPyraArgsParser parser;
    const std::uint32_t afterHeader = parser.BuildArgs(text.c_str(), 0, static_cast<std::uint32_t>(text.size()));
    const auto size = static_cast<std::uint32_t>(text.size());
    EXPECT_EQ(parser.GetChunkCount(text.c_str(), afterHeader, size, "GROPER_PASS"), 2u);
    EXPECT_EQ(parser.GetChunkCount(text.c_str(), afterHeader, size, "GROPER_UV"), 1u);
    // The brace after a header on its line is not seen, so the first "}" closes the count at once.
    const std::string sameLine = "<GROPER name=\"g\"> {\n<GROPER_PASS name=\"0\">\n{\n}\n}\n";
    const std::uint32_t after = parser.BuildArgs(sameLine.c_str(), 0, static_cast<std::uint32_t>(sameLine.size()));
    EXPECT_EQ(parser.GetChunkCount(sameLine.c_str(), after, static_cast<std::uint32_t>(sameLine.size()), "GROPER_PASS"),
              1u);
}

// String members take small blocks from the allocator the program starts on demand; each test lets its
// pages go, so none is left in use for the allocator's own tests.
class PyraMemberTokens : public ::testing::Test {
protected:
    void TearDown() override { PyraSmallAlloc::DeInit(); }
};

TEST_F(PyraMemberTokens, BuildRecordMembersAndPrintThemBack) {
    const struct {
        const cPyraTokenTable& table;
        const char* line;
        const char* keyword;
        const char* printed;
    } cases[] = {
        {gPyraParticleParserDesTokenTable, "NAME = \"Red glow\"", "NAME", "\"RED GLOW\""},
        {gPyraParticleParserDesTokenTable, "name = spark", "NAME", "SPARK"},
        {gPyraParticleParserBehTokenTable, "RGBA0 = 255, 128, 0, 64", "RGBA0", "255, 128, 0, 64"},
        {gPyraParticleParserDesTokenTable, "SHAPE = tilt", "SHAPE", "TILT"},
        {gPyraParticleParserDesTokenTable, "SHAPE = 3", "SHAPE", "SPRITE"},  // enumerations by name only
        {gPyraParticleParserDesTokenTable, "SHAPE = CIRCLE", "SHAPE", "SPRITE"},
        {gPyraParticleParserDesTokenTable, "LODGROUP = -2", "LODGROUP", "-2"},
        {gPyraParticleParserDesTokenTable, "LODGROUP = many", "LODGROUP", "0"},
        {gPyraParticleParserMatTokenTable, "FPS = 300", "FPS", "44"},  // the low 8 bits
        {gPyraParticleParserMatTokenTable, "FRAME_BASE = -7", "FRAME_BASE", "-7"},
        {gPyraParticleParserDesTokenTable, "PAUSE_TIME = 0.25", "PAUSE_TIME", "0.250000"},
        {gPyraParticleParserBehTokenTable, "VEL_BASE = 1, 2.5, -3, 9", "VEL_BASE", "1.000000, 2.500000, -3.000000"},
        {gPyraParticleParserDesTokenTable, "DO_PREFORM = 1", "DO_PREFORM", "1"},
        {gPyraParticleParserMatTokenTable, "BLEND_MODE = srcadddest", "BLEND_MODE", "SRCADDDEST"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> record(2048);
        Build(c.table, c.line, record.data());
        EXPECT_EQ(Print(c.table, c.keyword, record.data()), c.printed) << c.line;
    }
}

TEST_F(PyraMemberTokens, StoreTheExactWords) {
    cParticleBehaviour b{};
    Build(gPyraParticleParserBehTokenTable, "RGBA0 = 255 128 0 64", &b);
    EXPECT_EQ(b.mRGBA0.Get(), 0x400080FFu);

    // A flag line sets or clears its own bit and keeps the others.
    b.mFlags.Set(0xF0F0);
    Build(gPyraParticleParserBehTokenTable, "DO_WAVEX = 0", &b);
    EXPECT_EQ(b.mFlags.Get(), 0x70F0u);
    Build(gPyraParticleParserBehTokenTable, "DO_ROTATE = 5", &b);
    EXPECT_EQ(b.mFlags.Get(), 0x70F1u);

    // A vector with too few values sets only w, to 0; with three, w is 0 too.
    b.mVelBase.Set(1, 2, 3, 4);
    Build(gPyraParticleParserBehTokenTable, "VEL_BASE = 7, 8", &b);
    EXPECT_EQ(b.mVelBase.x.Get(), 1.0f);
    EXPECT_EQ(b.mVelBase.w.Get(), 0.0f);
    Build(gPyraParticleParserBehTokenTable, "VEL_BASE = 7, 8, 9", &b);
    EXPECT_EQ(b.mVelBase.z.Get(), 9.0f);

    // Too few colour values, an unknown keyword and a short line change nothing.
    const cParticleBehaviour before = b;
    for (const char* line : {"RGBA1 = 1, 2, 3", "NO_SUCH = 4", "RGBA0 =", "RGBA0"}) {
        Build(gPyraParticleParserBehTokenTable, line, &b);
    }
    EXPECT_EQ(std::memcmp(&before, &b, sizeof(b)), 0);
}

// No line that fits the text space holds such a string; a parser filled by other means still cannot.
TEST_F(PyraMemberTokens, AStringLongerThanOneSmallBlockIsRefused) {
    std::string keyword = "TEXTURE";
    std::string equals = "=";
    std::string value(251, 'T');
    cPyraArgsParser parser;
    parser.mArgCount = 3;
    parser.mpArgs[0] = keyword.data();
    parser.mpArgs[1] = equals.data();
    parser.mpArgs[2] = value.data();
    cParticleMaterial m{};
    gPyraParticleParserMatTokenTable.MemberBuild(parser, &m);
    ASSERT_NE(Pyra::FollowString(m.mpTextureName), nullptr);
    EXPECT_EQ(Pyra::FollowString(m.mpTextureName), value);

    Host::ReportCapture report;
    const std::int32_t kept = m.mpTextureName.Get();
    value += 'U';
    parser.mpArgs[2] = value.data();
    gPyraParticleParserMatTokenTable.MemberBuild(parser, &m);
    EXPECT_EQ(m.mpTextureName.Get(), kept);
    EXPECT_NE(report.Text().find("TEXTURE"), std::string::npos);
}

TEST_F(PyraMemberTokens, ArrayElementsAreWrittenByTheTypeSize) {
    cPyraArgsParser parser;
    const char* const line = "X = 513";
    (void)parser.BuildArgs(line, 0, static_cast<std::uint32_t>(std::strlen(line)));
    std::uint8_t halves[8] = {};
    parser.ArrayValueWrite(halves, 2, sPyraMemberToken{ePyraMember::U16, 0, 0, "X"});
    EXPECT_EQ(halves[4], 0x02);
    EXPECT_EQ(halves[5], 0x01);
    std::uint8_t words[12] = {};
    parser.ArrayValueWrite(words, 1, sPyraMemberToken{ePyraMember::Flag, 0x80, 0, "X"});
    EXPECT_EQ(words[7], 0x80);
    EXPECT_EQ(words[3], 0x00);
}

}  // namespace PyraTokeniserTests
