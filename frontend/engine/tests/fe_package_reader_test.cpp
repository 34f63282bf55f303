/*
 * Runs the package reader over text packages turned into binary by the fixture, and over one
 * assembled byte by byte. A good file is checked object by object; then broken variants, all
 * prefixes and oversized chunks must give null and an error text. The last tests add libraries:
 * the reader asks the recording interface for their bytes, hands the loaded package to the host
 * and clones referenced objects from it. Load is the path into the reader, and it leaves its
 * message in the fixture's error string.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/engine/tests/fe_package_fixture.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

class FEPackageReaderTest : public FEHeapTest {
protected:
    // A new reader for each call, so nothing carries over from an earlier file. The caller owns
    // the returned package, and null means the file was refused.
    FEPackage* Load(const std::vector<std::uint8_t>& file, FETestLibraryHost& host, bool isLibrary = false) {
        FEPackageReader reader;
        FEPackage* p = reader.Load(file.data(), file.size(), &iface, &host, true, true, isLibrary);
        // Copied into a string because the text is reached through the reader, which is gone once
        // this returns. No error gives an empty string.
        error = reader.GetError() != nullptr ? reader.GetError() : "";
        return p;
    }
    FERecordingInterface iface;
    Host::ReportCapture quiet;
    std::string error;
};

TEST_F(FEPackageReaderTest, ReadsTheObjectTreeScriptsAndResponses) {
    FETestLibraryHost host;
    FEPackage* p = Load(FEWrite(kFEMenuPackage), host);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_STREQ(p->name, "Menu");
    EXPECT_STREQ(p->pFilename, "ui/menu.fng");
    EXPECT_EQ(p->mePlatform, PLATFORM_WII);
    EXPECT_EQ(p->Objects.GetNumElements(), 2u);  // the group and the string; the button is a child

    // The package calls it "Button"; names are matched without regard to case.
    auto* button = static_cast<FEImage*>(p->FindObjectByName("BUTTON"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GUID, 2u);
    EXPECT_EQ(p->FindObjectByGUID(1)->Type, FE_Group);
    EXPECT_EQ(static_cast<FEGroup*>(p->FindObjectByGUID(1))->GetFirstChild(), button);
    EXPECT_EQ(button->DisplayMode, FEImageDisplayMode_Sprite);  // 3 reads as 2
    EXPECT_EQ(p->ButtonMap.pList[0], button);

    // "Kd" of three keys: the first is the base, two delta keys follow; the Init values are applied.
    const FEKeyTrack& track = button->pCurrentScript->pTracks[0];
    EXPECT_EQ(button->pCurrentScript->ID, 0x001744B3u);
    // The time -1 marks the key that serves as base and not as a point on the time line.
    EXPECT_EQ(track.BaseKey.tTime, -1);
    EXPECT_EQ(track.DeltaKeys.GetNumElements(), 2u);
    // Keys are offsets from the base: 10 plus the 1 of the key at time 0. The 3 given by "SA" has
    // been overwritten.
    EXPECT_FLOAT_EQ(button->GetPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(button->GetSize().x, 0.0f);  // not animated: the zeroed block
    EXPECT_EQ(button->GetColor().a, -1);         // the "SA" words
    EXPECT_EQ(button->pCurrentScript->Events.Count, 1);

    const FEMessageResponse* r = button->FindResponse(0x99);
    ASSERT_NE(r, nullptr);
    // A new "Ri" opens the next response and the tags after it fill it in, up to the number
    // announced by "MC".
    ASSERT_EQ(r->Count, 2u);
    EXPECT_EQ(r->pResponseList[0].ResponseParam, 0x55u);
    EXPECT_STREQ(r->pResponseList[1].ParamName, "Next");
    EXPECT_NE(p->FindResponse(0x42), nullptr);
    const FEMsgTargetList* targets = p->GetMessageTargets(0x99);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->Count, 2u);
    // The file lists GUIDs 2 and 3; after loading, the list holds pointers to the objects.
    EXPECT_EQ(targets->pTargets[1], p->FindObjectByGUID(3));

    auto* caption = static_cast<FEString*>(p->FindObjectByGUID(3));
    EXPECT_EQ(std::u16string(caption->string.Get()), u"Hi");
    EXPECT_EQ(caption->MaxWidth, 321u);
    EXPECT_EQ(caption->LabelHash, 0xFFFFFFFFu);

    // Handles in the file are not trusted; the platform's are.
    ASSERT_EQ(p->NumRequests, 1u);
    // The request gives offset 10 into the name pool: "tex/a.tpl" takes nine characters and a
    // terminator, so the second name starts there.
    EXPECT_STREQ(p->pRequests[0].pFilename, "tex/b.tpl");
    EXPECT_EQ(p->pRequests[0].Handle, 0x100u);
    EXPECT_EQ(p->pRequests[0].UserParam, 0u);
    // The image takes over the handle the interface assigned, so resources have to be loaded
    // before this value can be set.
    EXPECT_EQ(button->Handle, 0x100u);
    EXPECT_EQ(iface.resourceLoads, 1);
    delete p;
}

TEST_F(FEPackageReaderTest, LibrariesKeepTheirFileValuesAndPackagesWithoutTypeSizesStillLoad) {
    FETestLibraryHost host;
    FEPackage* lib = Load(FEWrite(kFEMenuPackage), host, true);
    ASSERT_NE(lib, nullptr) << error;
    // "SA" begins with four colour words and three zeros, so word 7, position x, is 3. An ordinary
    // load of the same text gives 11.
    EXPECT_FLOAT_EQ(lib->FindObjectByGUID(2)->GetPosition().x, 3.0f);  // "SA", not the Init keys
    EXPECT_TRUE(lib->bIsLibrary);
    delete lib;

    std::string noSizes = FEReplace(kFEMenuPackage, "u32 1 u32 84  u32 2 u32 84  u32 5 u32 68", "");
    // "SA" has to go as well: without type sizes the block is empty, and data that runs past its
    // block makes the reader refuse the file.
    noSizes = FEReplace(
        noSizes,
        "tag SA u32 0xFFFFFFFF u32 0xFFFFFFFF u32 0xFFFFFFFF u32 0xFFFFFFFF f32 0 f32 0 f32 0 f32 3 f32 4 f32 5", "");
    FEPackage* bare = Load(FEWrite(noSizes), host);
    ASSERT_NE(bare, nullptr) << error;
    EXPECT_EQ(bare->FindObjectByGUID(2)->DataSize, 0u);
    delete bare;
}

TEST_F(FEPackageReaderTest, RefusesBrokenFilesWhole) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    };
    // Each case alters one detail of a package that otherwise loads. Some sit right at the edge:
    // name offset 20 is the size of the pool, two names of ten bytes each; twelve extra words make
    // the "SA" data 22 words or 88 bytes for a block of 84; and the library reference chunk has 13
    // bytes where an entry takes 12.
    const Case cases[] = {
        {"magic", "chunk FEn\\xE7 {", "chunk FEn\\xE8 {"},
        {"header first", "chunk PkHd {", "chunk PkHx {"},
        {"old version", "u32 0x00020000", "u32 0x0001FFFF"},
        {"no resources", "chunk Res\\xCC {", "chunk Rez\\xCC {"},
        {"names first", "chunk RsNm {", "chunk RsNx {"},
        {"requests second", "chunk RsRq {", "chunk RsRx {"},
        {"no objects", "chunk Obj\\xCC {", "chunk Obx\\xCC {"},
        {"request name outside pool", "u32 77 u32 10", "u32 77 u32 20"},
        {"request count", "      u32 1\n", "      u32 2\n"},
        {"type first", "tag Ot u32 1\n", "tag On str \"x\"\n        tag Ot u32 1\n"},
        {"two types", "tag Ot u32 2\n", "tag Ot u32 2\n        tag Ot u32 2\n"},
        {"buttons over count", "chunk Butn { u32 1 }", "chunk Butn { u32 0 }"},
        {"data past block", "f32 3 f32 4 f32 5",
         "f32 3 f32 4 f32 5 u32 1 u32 2 u32 3 u32 4 u32 5 u32 6 u32 7 u32 8 u32 9 u32 10 u32 11 u32 12"},
        {"parent missing", "tag PA u32 1", "tag PA u32 9"},
        {"tracks over count", "u32 0 u32 1\n        tag FI", "u32 0 u32 0\n        tag FI"},
        {"empty keys", "tag Kd i32 -1 f32 10 f32 0 f32 0  i32 0 f32 1 f32 0 f32 0  i32 100 f32 5 f32 0 f32 0",
         "tag Kd"},
        {"empty events", "tag EV u32 0x1234 u32 0 u32 50", "tag EV"},
        {"track not chosen", "tag FI u8 4 u8 12 u8 1 u8 0 u32 100\n        tag To u16 7",
         "tag To u16 7\n        tag FI u8 4 u8 12 u8 1 u8 0 u32 100"},
        {"responses over count", "tag MC u32 2", "tag MC u32 1"},
        {"targets over count", "tag Tc u32 1", "tag Tc u32 0"},
        {"library refs size", "chunk PkgR {", "chunk LibR { u32 1 u32 2 u32 3 u8 4 }\n  chunk PkgR {"},
        {"libraries without refs", "chunk PkgR {", "chunk LibL { u32 1 u32 8 str \"lib.fng\" }\n  chunk PkgR {"},
        {"library name outside", "chunk PkgR {", "chunk LibL { u32 1 u32 80 str \"lib.fng\" }\n  chunk PkgR {"},
        {"reference not found", "u32 3 u32 0 u32 0 u32 0xFFFF", "u32 3 u32 0 u32 0x00100000 u32 0xFFFF"},
        {"name unterminated", "tag On str \"Root\"", "tag On bytes \"41\""},
        {"text unterminated", "tag St wstr \"Hi\"", "tag St bytes \"48006900\""},
    };
    FETestLibraryHost host;
    // The unmodified text must load first, or the cases below could all pass for some unrelated
    // reason.
    const FEPackage* good = Load(FEWrite(kFEMenuPackage), host);
    ASSERT_NE(good, nullptr) << error;
    delete good;
    for (const Case& c : cases) {
        FEPackage* p = Load(FEWrite(FEReplace(kFEMenuPackage, c.from, c.to)), host);
        EXPECT_EQ(p, nullptr) << c.name;
        // Does nothing for the expected null and frees the package if a broken file did load.
        delete p;
        // A refusal has to come with a message, not just a null result.
        EXPECT_NE(error, "") << c.name;
    }
}

TEST_F(FEPackageReaderTest, EveryTruncationAndChunkSizeOverrunIsRefused) {
    FETestLibraryHost host;
    const std::vector<std::uint8_t> file = FEWrite(kFEMenuPackage);
    ASSERT_GT(file.size(), 8u);
    for (std::size_t n = 0; n < file.size(); ++n) {
        // An exact-size copy, not a shorter length over the full buffer, so a read past the cut
        // leaves the allocation and a memory checker can catch it.
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Load(prefix, host), nullptr) << n;
    }
    std::vector<std::uint8_t> big = file;
    // Sizes are little-endian and follow the four-byte chunk name, so this is the low byte of the
    // root's size.
    big[4] = 0xFF;  // the root claims more than the file holds
    EXPECT_EQ(Load(big, host), nullptr);
    EXPECT_EQ(error, "chunk size runs past its container");
}

TEST_F(FEPackageReaderTest, HandAssembledMinimalPackage) {
    // Root, header (version 0x00020000, name "A"), resources with no requests, one simple image.
    const std::uint8_t file[] = {
        0x46, 0x45, 0x6E, 0xE7, 0x66, 0, 0, 0,                                          // root, 102 bytes
        0x50, 0x6B, 0x48, 0x64, 0x24, 0, 0, 0,                                          // PkHd, 36 bytes
        0,    0,    2,    0,    0,    0, 0, 0, 3,   0, 0, 0, 0,   0, 0, 0, 1, 0, 0, 0,  // version, -, platform, counts
        4,    0,    0,    0,    0,    0, 0, 0, 'A', 0, 0, 0, 'a', 0, 0, 0,              // L = 4, -, name, file name "a"
        0x52, 0x65, 0x73, 0xCC, 0x14, 0, 0, 0,                                          // Res, 20 bytes
        0x52, 0x73, 0x4E, 0x6D, 0,    0, 0, 0,                                          // RsNm, empty
        0x52, 0x73, 0x52, 0x71, 4,    0, 0, 0, 0,   0, 0, 0,                            // RsRq, no requests
        0x4F, 0x62, 0x6A, 0xCC, 0x16, 0, 0, 0,                                          // Obj, 22 bytes
        0x46, 0x4F, 0x62, 0xEA, 0x0E, 0, 0, 0,                                          // FOb, 14 bytes
        0x4F, 0x62, 0x6A, 0x44, 0x06, 0, 0, 0,                                          // ObjD, 6 bytes
        'O',  't',  2,    0,    11,   0,  // Ot: a two-byte type, too short
    };
    FETestLibraryHost host;
    std::vector<std::uint8_t> bytes(std::begin(file), std::end(file));
    EXPECT_EQ(Load(bytes, host), nullptr);  // "Ot" holds two bytes, not four
    // The table ends with the tag name, a two-byte size and two data bytes, which puts the size
    // four bytes from the end. This index counts from the original length, so it holds before and
    // after the insert.
    bytes[sizeof(file) - 4] = 4;            // Ot size 4 ...
    bytes.insert(bytes.end(), {0, 0});      // ... type 11 as a full word
    // Sizes are nested, so two more bytes in the innermost chunk must be added to each chunk
    // around it, or the tag would run past its container. Obj, FOb and ObjD start at 80, 88 and
    // 96, with their sizes four bytes further on.
    bytes[4] += 2;                          // root, Obj, FOb and ObjD each grow by two
    bytes[84] += 2;
    bytes[92] += 2;
    bytes[100] += 2;
    FEPackage* p = Load(bytes, host);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_STREQ(p->name, "A");
    EXPECT_STREQ(p->pFilename, "a");
    EXPECT_EQ(p->NumRequests, 0u);
    // An empty name chunk is accepted and leaves no pool, which is fine as there are no requests
    // to look up in it.
    EXPECT_EQ(p->pResourceNames, nullptr);
    EXPECT_EQ(static_cast<FEObject*>(p->Objects.GetHead())->Type, FE_SimpleImage);
    delete p;
}

// A library "lib.fng" with one image (GUID 5) that a second package places by reference as GUID 40.
const char* const kLibrary = R"(
chunk FEn\xE7 {
  chunk PkHd { u32 0x00020000 u32 0 u32 3 u32 0 u32 1 u32 4 u32 0 bytes "4C696200" str "lib.fng" }
  chunk TypS { u32 1 u32 84 }
  chunk Res\xCC {
    chunk RsNm { }
    chunk RsRq { u32 0 }
  }
  chunk Obj\xCC {
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 1
        tag OP u32 5 u32 0x1111 u32 0x00020000 u32 0xFFFF
      }
      chunk Scrp {
        tag Sh u32 0x001744B3 i32 100 u32 0 u32 1
        tag FI u8 4 u8 12 u8 1 u8 0 u32 100
        tag To u16 7
        tag Kd i32 -1 f32 2 f32 0 f32 0  i32 10 f32 1 f32 0 f32 0
      }
    }
  }
}
)";

// A package that places object 5 of the library as its own GUID 40. "LibR" ties the two together,
// with HASH filled in by UserPackage, and in "LibL" the 8 is the offset of the name, just past the
// two words before it. The object has no "SA" of its own; "SI" picks the script inherited from the
// library, and "Ti" adds a track to it.
const char* const kUser = R"(
chunk FEn\xE7 {
  chunk PkHd { u32 0x00020000 u32 0 u32 3 u32 0 u32 1 u32 4 u32 0 bytes "55736500" str "use.fng" }
  chunk TypS { u32 1 u32 84 }
  chunk LibL { u32 1 u32 8 str "ui/lib.fng" }
  chunk LibR { u32 40 u32 HASH u32 5 }
  chunk Res\xCC {
    chunk RsNm { }
    chunk RsRq { u32 0 }
  }
  chunk Obj\xCC {
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 1
        tag OP u32 40 u32 0x2222 u32 0x00100000 u32 0xFFFF
      }
      chunk Scrp {
        tag SI u32 0x001744B3
        tag Ti u16 4
        tag Kd i32 -1 f32 7 f32 7 f32 7
      }
    }
  }
}
)";

std::string UserPackage() {
    // Uses the hash of the file name, not of the package name "Lib", so the lookup has to go
    // through the host's second way of matching.
    return FEReplace(kUser, "HASH", std::to_string(FEHashUpper("lib.fng")));
}

TEST_F(FEPackageReaderTest, LibrariesLoadOnceAndReferenceObjectsKeepTheirIdentity) {
    FETestLibraryHost host;
    // Stored under the path that "LibL" asks for, although the library's own header says just
    // "lib.fng".
    iface.files["ui/lib.fng"] = FEWrite(kLibrary);
    FEPackage* user = Load(FEWrite(UserPackage()), host);
    ASSERT_NE(user, nullptr) << error;
    ASSERT_EQ(host.libraries.size(), 1u);
    // For a library, Priority counts the packages that use it.
    EXPECT_EQ(host.libraries[0]->Priority, 1);
    // Two packages were read, yet PackageWasLoaded ran once.
    EXPECT_EQ(iface.loaded.size(), 1u);

    FEObject* placed = user->FindObjectByGUID(40);
    ASSERT_NE(placed, nullptr);
    // The name hash is the user's 0x2222, not the 0x1111 of the library object.
    EXPECT_EQ(placed->NameHash, 0x2222u);
    // 0x00100000 | 0x00020000 = 0x00120000.
    EXPECT_EQ(placed->Flags, 0x00120000u);  // its own flags with the library object's
    // The clone shares the library's position keys until "Ti" adds a size track of its own.
    const FEScript* init = placed->pCurrentScript;
    ASSERT_NE(init, nullptr);
    ASSERT_EQ(init->TrackCount, 2u);
    // Word 7 is the position track that came from the library, and word 14 the size track added by
    // this package.
    EXPECT_EQ(init->pTracks[0].GetLongOffset(), 7);
    EXPECT_EQ(init->pTracks[1].GetLongOffset(), 14);
    EXPECT_EQ(init->pTracks[1].InterpType, 1);
    // The same address, not just equal keys: adding a track must not copy the keys of the existing
    // one.
    EXPECT_EQ(init->pTracks[0].GetFirstDeltaKey(),
              host.libraries[0]->FindObjectByGUID(5)->pCurrentScript->pTracks[0].GetFirstDeltaKey());
    // The new track has a base and no further keys, so the base itself is the value.
    EXPECT_FLOAT_EQ(placed->GetSize().y, 7.0f);
    EXPECT_FLOAT_EQ(placed->GetPosition().x, 3.0f);  // the library base 2 and its first key 1

    // A second user raises the count without asking the platform again.
    FEPackage* second = Load(FEWrite(UserPackage()), host);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(host.libraries[0]->Priority, 2);
    // Still one request in all, since the host finds the library in its list.
    EXPECT_EQ(iface.requested.size(), 1u);
    delete second;
    // Both users go before the host, whose destructor deletes the library that owns the keys they
    // share.
    delete user;
}

TEST_F(FEPackageReaderTest, LibrariesThatUseEachOtherAreRefused) {
    FETestLibraryHost host;
    // a.fng uses b.fng, which uses a.fng.
    const std::string a = FEReplace(
        FEReplace(kLibrary, "chunk TypS", "chunk LibL { u32 1 u32 8 str \"b.fng\" }\n  chunk LibR { }\n  chunk TypS"),
        "str \"lib.fng\"", "str \"a.fng\"");
    const std::string b = FEReplace(
        FEReplace(kLibrary, "chunk TypS", "chunk LibL { u32 1 u32 8 str \"a.fng\" }\n  chunk LibR { }\n  chunk TypS"),
        "str \"lib.fng\"", "str \"b.fng\"");
    iface.files["a.fng"] = FEWrite(a);
    iface.files["b.fng"] = FEWrite(b);
    // Loading a.fng asks for b.fng, which asks for a.fng again. Neither is finished by then, so
    // the reader itself has to stop the chain or it would go on without end.
    EXPECT_EQ(Load(FEWrite(a), host), nullptr);
    EXPECT_EQ(error, "libraries use each other in a cycle or nest too deep");
    // Libraries caught in the cycle must not stay with the host, where a later package could find
    // them half loaded.
    EXPECT_TRUE(host.libraries.empty());
}

}  // namespace
