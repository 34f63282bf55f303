/*
 * Checks the pack tool from its argument list to the files it writes. The first tests stop at
 * parsing and compare the fields of the command, or the reason for refusing it. The later ones
 * parse placeholder names, replace the output and input paths with files in the temporary
 * directory, and run the command, reading the report on success and the error on failure. Several
 * rewrite the same input and run the same command again, so good and bad sources differ only in
 * their text.
 */
#include "tools/formats/pack_command.h"

#include "tools/formats/fng_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pack_command_test {

// Parses the arguments and checks both the outcome and that the reason contains the given
// fragment. The default empty fragment is found in any string, so callers expecting success can
// leave it out. The checks are EXPECT because ASSERT returns without a value and would not compile
// in a function that returns the command; a failed parse therefore still hands one back.
Tools::PackCommand Parse(std::vector<std::string_view> args, bool ok, const char* error = "") {
    Tools::PackCommand command;
    std::string reason;
    EXPECT_EQ(Tools::ParsePackCommand(args, command, reason), ok) << reason;
    EXPECT_NE(reason.find(error), std::string::npos) << reason;
    return command;
}

// Replaces the file's whole content; binary mode keeps the line feeds as given. The ASSERT leaves
// only this function, so a caller carries on even if the file could not be opened.
void WriteText(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

TEST(PackCommand, ReadsEachModesOptionsAndInputs) {
    // Options come after the output and before the inputs here. An input of the form NAME=FILE
    // splits at the equals sign, while a bare one such as y.bin serves as both name and path. The
    // alignment is accepted in hexadecimal.
    const Tools::PackCommand big = Parse(
        {"big", "out.big", "--layout", "big5", "--no-trailer", "--align", "0x800", "a/b.txt=x.txt", "y.bin"}, true);
    EXPECT_EQ(big.mode, Tools::PackMode::Big);
    EXPECT_EQ(big.big.layout, Tools::BigWriterLayout::Widened);
    EXPECT_EQ(big.big.offsetWidth, 5);
    EXPECT_FALSE(big.big.trailer);
    EXPECT_EQ(big.big.alignment, 0x800u);
    // The count is asserted because indexing a shorter list would run past its end.
    ASSERT_EQ(big.inputs.size(), 2u);
    EXPECT_EQ(big.inputs[0].name, "a/b.txt");
    EXPECT_EQ(big.inputs[0].path, "x.txt");
    EXPECT_EQ(big.inputs[1].name, "y.bin");

    // Stream inputs carry a type before the colon. The name may again be left out, so
    // "TGA:sky.tga" has the type TGA and uses sky.tga for both name and path.
    const Tools::PackCommand stream =
        Parse({"stream", "g.rpk", "--budget", "9216", "TX:hello.tx=h", "TGA:sky.tga"}, true);
    EXPECT_EQ(stream.budget, 9216u);
    ASSERT_EQ(stream.inputs.size(), 2u);
    EXPECT_EQ(stream.inputs[0].type, "TX");
    EXPECT_EQ(stream.inputs[0].name, "hello.tx");
    EXPECT_EQ(stream.inputs[0].path, "h");
    EXPECT_EQ(stream.inputs[1].name, "sky.tga");
    EXPECT_EQ(stream.inputs[1].path, "sky.tga");

    EXPECT_EQ(Parse({"rpk", "o.rpk", "in.bin"}, true).inputs[0].path, "in.bin");
    EXPECT_EQ(Parse({"tx", "o.tx", "strings.txt"}, true).mode, Tools::PackMode::Tx);
    EXPECT_EQ(Parse({"banicon", "ban.bmp"}, true).mode, Tools::PackMode::BanIcon);
    // Without --frames a movie gets 25. The 3000 on the next line is the largest count accepted,
    // as 3001 is refused in the test below.
    EXPECT_EQ(Parse({"movie", "logo.vp6"}, true).frames, 25u);
    EXPECT_EQ(Parse({"movie", "logo.vp6", "--frames", "3000"}, true).frames, 3000u);
}

TEST(PackCommand, RefusesMalformedCommandLines) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // Each text is a fragment of the expected reason. Which options exist depends on the mode:
    // --budget is known to rpk and stream but not to big or tx, and --frames is unknown to big.
    // Numbers must be whole and in range, so "12abc" fails for its tail and 99999999999 is beyond
    // 32 bits. An option in second place is refused because the output belongs there.
    const Case cases[] = {
        {{}, "a mode and an output"},
        {{"big"}, "a mode and an output"},
        {{"zip", "o"}, "unknown mode 'zip'"},
        {{"big", "--raw", "x"}, "output must come before"},
        {{"big", "o"}, "no inputs"},
        {{"big", "o", "--layout"}, "--layout takes"},
        {{"big", "o", "--layout", "big0", "x"}, "--layout takes"},
        {{"big", "o", "--align", "0", "x"}, "--align takes"},
        {{"big", "o", "--align", "12abc", "x"}, "--align takes"},
        {{"big", "o", "--version", "1000", "x"}, "--version takes"},
        {{"big", "o", "--budget", "5", "x"}, "unknown option '--budget'"},
        {{"rpk", "o", "--budget", "99999999999", "x"}, "--budget takes"},
        {{"rpk", "o", "a", "b"}, "exactly one input"},
        {{"tx", "o", "a", "b"}, "exactly one input"},
        {{"tx", "o", "--budget", "5", "a"}, "unknown option '--budget'"},
        {{"stream", "o", "noType=x"}, "needs TYPE:NAME=FILE"},
        {{"stream", "o", ":n=x"}, "needs TYPE:NAME=FILE"},
        {{"big", "o", "name="}, "names no file"},
        {{"banicon", "o", "x"}, "banicon takes no inputs"},
        {{"movie", "o", "x"}, "movie takes no inputs"},
        {{"movie", "o", "--frames", "0"}, "--frames takes"},
        {{"movie", "o", "--frames", "3001"}, "--frames takes"},
        {{"movie", "o", "--frames"}, "--frames takes"},
        {{"big", "o", "--frames", "2", "x"}, "unknown option '--frames'"},
    };
    for (const Case& c : cases) {
        Parse(c.args, false, c.error);
    }
}

TEST(PackCommand, RefusesAStreamThatExceedsItsBudgetAndMissingFiles) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/pack_budget.bin";
    {
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 251 is prime and does not divide 7919, so the bytes step through all values from 0 to
        // 250 before repeating, starting 0, 138, 25. The largest product, 19999 * 7919, still fits
        // an int.
        for (int i = 0; i < 20000; ++i) {
            std::fputc((i * 7919) % 251, f);
        }
        std::fclose(f);
    }
    std::string report;
    std::string error;
    // The parser wants an output and one input, so "x" and "y" stand in until the real paths are
    // set. The budget from the command line stays in force for the first run.
    Tools::PackCommand command = Parse({"rpk", "x", "--budget", "9216", "y"}, true);
    command.output = dir + "/pack_budget.rpk";
    command.inputs[0].path = input;
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("the budget is 9216"), std::string::npos) << error;
    // A budget of 0 means no limit: the input just refused at 9216 now passes, and the report
    // tells the buffer size it needs.
    command.budget = 0;
    EXPECT_TRUE(Tools::RunPack(command, report, error)) << error;
    EXPECT_NE(report.find("stream buffer needed"), std::string::npos);
    command.inputs[0].path = dir + "/missing.bin";
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// A model with several checkers gives the one its output is named for, else the first.
TEST(PackCommand, WritesTheCheckerTextureTheOutputIsNamedFor) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/pack_checkers.model";
    {
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Both words of a checker are the same, so each texture is one flat colour: FC00 is opaque
        // red and 801F opaque blue. The two files can then differ by colour alone.
        std::fputs("model 2 1\nchecker pc_red 4 4 FC00 FC00\nchecker pc_blue 4 4 801F 801F\n", f);
        std::fclose(f);
    }
    // Packs the model under the given output name and returns the bytes of the file written, or
    // nothing if it cannot be opened. The name matters because it selects the checker.
    const auto texels = [&](const char* name) {
        Tools::PackCommand command = Parse({"texture", "x", "y"}, true);
        command.output = dir + "/" + name;
        command.inputs[0].path = input;
        std::string report;
        std::string error;
        EXPECT_TRUE(Tools::RunPack(command, report, error)) << error;
        std::vector<std::uint8_t> bytes;
        if (std::FILE* f = std::fopen(command.output.c_str(), "rb")) {
            // The character stays an int until it is compared, since a byte of 0xFF must not be
            // mistaken for EOF.
            for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
                bytes.push_back(static_cast<std::uint8_t>(c));
            }
            std::fclose(f);
        }
        return bytes;
    };
    const std::vector<std::uint8_t> blue = texels("pc_blue.tga");
    const std::vector<std::uint8_t> red = texels("pc_red.tga");
    ASSERT_FALSE(blue.empty());
    EXPECT_NE(blue, red);
    // No checker is called "other", so the first in the model, pc_red, is used.
    EXPECT_EQ(texels("other.tga"), red);
}

TEST(PackCommand, WritesFrontEndPackagesFromTheirDescription) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/pack_fng.txt";
    {
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The doubled backslash leaves \xE7 in the file, where the package writer's own escape
        // turns it into one byte of the chunk's four-byte name.
        std::fputs("chunk FEn\\xE7 {\n  chunk PkHd { u32 0x00020000 }\n  tag Ot u32 1\n}\n", f);
        std::fclose(f);
    }
    Tools::PackCommand command = Parse({"fng", "x", "y"}, true);
    command.output = dir + "/pack_fng.fng";
    command.inputs[0].path = input;
    std::string report;
    std::string error;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
    // Root (8) + header chunk (8 + 4) + tag (4 + 4).
    EXPECT_NE(report.find("front-end package of 28 bytes"), std::string::npos) << report;
    Parse({"fng", "x", "y", "z"}, false, "fng takes exactly one input");

    std::string writerError;
    // WriteFng reports failure by returning no bytes. An unclosed chunk is refused at the end of
    // the text, and an unknown value type such as u64 is refused with its line.
    EXPECT_TRUE(Tools::WriteFng("chunk ABCD {\n", writerError).empty());
    EXPECT_NE(writerError.find("left open"), std::string::npos);
    EXPECT_TRUE(Tools::WriteFng("tag Ot u64 1\n", writerError).empty());
    EXPECT_NE(writerError.find("line 1"), std::string::npos);
    // The escape takes exactly two hex digits: the C after \x01 is itself a hex digit, yet it
    // stays the fourth letter of the name. The length 4 follows in little-endian order and counts
    // the payload only, two bytes for the u16 and two for "a" with its closing zero.
    const std::vector<std::uint8_t> bytes = Tools::WriteFng("chunk AB\\x01C { u16 0x0201 str \"a\" }\n", writerError);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'A', 'B', 1, 'C', 4, 0, 0, 0, 1, 2, 'a', 0}));
}

TEST(PackCommand, WritesEffectImagesFromTheirTextAndNamesTheLineOfAFault) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/pack_effect.pef";
    const auto write = [&](const char* text) { WriteText(input, text); };
    write("<PYRA_EFFECT name=\"pack_effect.pef\">\n{\n  <PYRA_FORCES name=f>\n  {\n    VECTOR = 0, 1, 0\n  }\n}\n");
    Tools::PackCommand command = Parse({"effect", "x", "y"}, true);
    command.output = dir + "/pack_effect.peb";
    command.inputs[0].path = input;
    std::string report;
    std::string error;
    ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
    // Definition (48 with padding) + force part (32) + one force (32).
    EXPECT_NE(report.find("effect image of 112 bytes"), std::string::npos) << report;
    write("<PYRA_EFFECT name=x>\n{\n");
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("pack_effect.pef: line 1"), std::string::npos) << error;
    Parse({"effect", "x"}, false);
}

TEST(PackCommand, WritesCharactersAndBanksFromTheirSourceAndNamesTheLineOfAFault) {
    const std::string dir = testing::TempDir();
    const std::string input = dir + "/pack_character.txt";
    const auto write = [&](const char* text) { WriteText(input, text); };
    const struct {
        const char* mode;
        const char* good;
        const char* report;
        const char* bad;
    } cases[] = {
        {"character", "character c\nskeleton s\nbone a -\n", "character of", "character c\nskeleton s\nbone a b\n"},
        {"bank", "bank b\ncharacter c\nmotion m frames=2 positions=1\nstate S (motion m)\n", "bank of",
         "bank b\ncharacter c\nstate S (motion m)\n"},
    };
    for (const auto& c : cases) {
        // Adds the mode to each failure message, since both modes share the checks below.
        SCOPED_TRACE(c.mode);
        write(c.good);
        Tools::PackCommand command = Parse({c.mode, "x", "y"}, true);
        command.output = dir + "/pack_character.out";
        command.inputs[0].path = input;
        std::string report;
        std::string error;
        ASSERT_TRUE(Tools::RunPack(command, report, error)) << error;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        write(c.bad);
        EXPECT_FALSE(Tools::RunPack(command, report, error));
        EXPECT_NE(error.find("pack_character.txt: line 3"), std::string::npos) << error;
    }
    // The number of inputs is checked while parsing, before a file is touched. A bank may have one
    // or two, so three are needed to be refused.
    Parse({"character", "x", "y", "z"}, false, "takes exactly one input");
    Parse({"bank", "x", "y", "z", "w"}, false, "optionally, its character's");
}

// Given its character's source, a bank's Diraze clips carry the character's blend shapes, and a bank of
// another character is refused.
TEST(PackCommand, WritesABankForTheCharacterGiven) {
    const std::string dir = testing::TempDir();
    const std::string bank = dir + "/pack_for.bank";
    const std::string character = dir + "/pack_for.character";
    WriteText(character, "character c\nskeleton s\nbone a -\nblendshape smile\n");
    // The order of inputs is fixed: the bank comes first and its character second.
    Tools::PackCommand command = Parse({"bank", "x", "y", "z"}, true);
    command.output = dir + "/pack_for.out";
    command.inputs[0].path = bank;
    command.inputs[1].path = character;
    std::string report;
    std::string error;
    WriteText(bank, "bank b\ncharacter c\nbones a\nmotion m frames=2 encoding=diraze\nshapekey 1 smile 1\n");
    EXPECT_TRUE(Tools::RunPack(command, report, error)) << error;
    // Only the bank's file changes; the character's file still says c, so the names disagree.
    WriteText(bank, "bank b\ncharacter d\n");
    EXPECT_FALSE(Tools::RunPack(command, report, error));
    EXPECT_NE(error.find("for character d, not c"), std::string::npos) << error;
}

}  // namespace pack_command_test
