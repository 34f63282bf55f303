/*
 * Feeds hand-built bytes to BinaryIArchive and checks what was stored, which state bits were set
 * and how far the stream moved. The header is read as the archive is constructed; class versions,
 * values and pointer ids then come off the stream in the order of the calls. Pointers stay null
 * until an object is registered under their id, and Close turns ids still waiting into an error.
 * The small records start from marker values, so a field that was never read can be told from one
 * read as zero. The last test cuts and corrupts one asset that combines all of these.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/maths/fpu/aabbox.h"
#include "foundation/serialization/binary_iarchive.h"
#include "foundation/tests/serialization_bytes.h"

namespace serialization_test {

using QV::Serialization::BinaryIArchive;
using QV::Serialization::MakeMappedValue;
using QV::Serialization::MakeNamedStaticArray;
using QV::Serialization::MakeNamedValue;

// A record of two words that counts how often its fields were read.
struct Pair {
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t version) {
        ++reads;
        seenVersion = version;
        archive& MakeNamedValue(a, "a");
        archive& MakeNamedValue(b, "b");
    }
    std::uint32_t a = 0xAAAA;
    float b = -1.0f;
    int reads = 0;
    // 99 is a version that no test stores for a Pair, so seeing it means Serialize did not run.
    std::uint32_t seenVersion = 99;
};

// A record whose reader understands class version 2, as the clustered mesh does.
struct Versioned2 {
    // The highest class version the reader accepts. Pair declares none and is refused from version
    // 2 on, while this record takes 2 and is refused at 3.
    static constexpr std::uint32_t kSerializeVersion = 2;
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t) {
        ++reads;
        archive& MakeNamedValue(value);
    }
    std::uint32_t value = 0;
    int reads = 0;
};

// It needs no Serialize, because only its link goes through the archive, as a pointer id.
struct Node {
    Node* link = reinterpret_cast<Node*>(0x1);  // a stale value that must never survive a read
};

// The mapping table: ids 1 and 2 have entries, id 0 and 3 do not.
const char* const kEntryOne = "one";
const char* const kEntryTwo = "two";
const char* const kTable[] = {nullptr, kEntryOne, kEntryTwo, nullptr};
// Returns false and leaves out alone for an id past the table or an empty slot. The bound is
// tested first, so an id such as 0xFFFFFFFF never indexes the table.
bool TableIdToPtr(std::uint32_t id, const char*& out) {
    if (id >= std::size(kTable) || kTable[id] == nullptr) {
        return false;
    }
    out = kTable[id];
    return true;
}
// Compares addresses, not text. Null matches slot 0, and a pointer that is not in the table gives
// 0 as well.
std::uint32_t TablePtrToId(const char* const& p) {
    for (std::uint32_t i = 0; i < std::size(kTable); ++i) {
        if (kTable[i] == p) {
            return i;
        }
    }
    return 0;
}

// Keeps its own copy of the bytes, so a temporary Bytes may be passed in. The member order
// matters: members are built as declared, the stream points into data, and the archive reads its
// header through the stream during construction.
struct Archive {
    explicit Archive(const Bytes& bytes) : data(bytes.Get()), stream(data.data(), bytes.Size()), archive(stream) {}
    std::vector<std::uint8_t> data;
    SimpleStream stream;
    BinaryIArchive archive;
};

TEST(BinaryArchive, HeaderChecks) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool good;
    };
    // The header's version word has its most significant byte first, unlike the words after it.
    // {0, 0, 0, 1} is therefore version 1, while {1, 0, 0, 0} would be 0x01000000 and is refused.
    const Case cases[] = {
        {"version 1", Bytes().Header(1), true},
        {"version 2", Bytes().Header(2), true},
        {"version 0", Bytes().Header(0), false},
        {"version 3", Bytes().Header(3), false},
        {"version word little-endian", Bytes().Tag("BNRY").Raw({1, 0, 0, 0}).Tag("LTLE"), false},
        {"first tag", Bytes().Tag("BNRX").Raw({0, 0, 0, 1}).Tag("LTLE"), false},
        {"third tag", Bytes().Tag("BNRY").Raw({0, 0, 0, 1}).Tag("BIGE"), false},
        {"empty", Bytes(), false},
    };
    for (const Case& c : cases) {
        Archive a(c.bytes);
        EXPECT_EQ(a.archive.IsGood(), c.good) << c.what;
        EXPECT_EQ(a.archive.IsCompatibleArchive(), c.good) << c.what;
        if (!c.good) {
            // Compared for equality, so a refused header must set failbit and no other bit, even
            // when the stream was empty.
            EXPECT_EQ(a.archive.State(), QV::Serialization::failbit) << c.what;
        }
    }
    // Every cut of a good header is refused without reading past it.
    const Bytes whole = Bytes().Header(1);
    // The header is 12 bytes, so this tries the lengths 0 to 11; the full length is left out
    // because it would succeed.
    for (std::uint32_t n = 0; n < whole.Size(); ++n) {
        // The prefix gets a vector of its own, so the rest of the header does not lie behind the
        // cut.
        std::vector<std::uint8_t> prefix(whole.Get().begin(), whole.Get().begin() + n);
        SimpleStream stream(prefix.data(), n);
        BinaryIArchive archive(stream);
        EXPECT_EQ(archive.State(), QV::Serialization::failbit) << n;
        EXPECT_LE(stream.Position(), n);
    }
}

TEST(BinaryArchive, FailedHeaderReadsNoFields) {
    // The third tag is wrong, so all twelve header bytes were consumed.
    Archive a(Bytes().Tag("BNRY").Raw({0, 0, 0, 1}).Tag("BIGE").Word(1).Word(7).Float(2.0f).Word(9));
    std::uint32_t target = 42;
    a.archive& MakeNamedValue(target);
    EXPECT_EQ(target, 42u);  // operator& does nothing on a failed archive
    Pair pair;
    a.archive.SerializeObject(pair);  // consumes the class version only
    EXPECT_EQ(pair.reads, 0);
    EXPECT_EQ(pair.a, 0xAAAAu);
    // The word 1 went as the Pair's class version and operator& took nothing, so the next word is
    // 7. SerializeObject reads on where operator& stops at the failed state.
    std::uint32_t raw = 0;
    a.archive.SerializeObject(raw);  // still stores a plain value
    EXPECT_EQ(raw, 7u);
    EXPECT_FALSE(a.archive.IsGood());
}

TEST(BinaryArchive, WordsAreLittleEndianAndShortReadsStoreNothing) {
    Archive a(Bytes().Header().Raw({0x01, 0x00, 0x00, 0x00}).Float(-2.5f).Word(0xFFFFFFFE).Raw({0x12, 0x34}));
    std::uint32_t u = 0;
    float f = 0;
    std::int32_t i = 0;
    // The chain reads left to right, four bytes each. 0xFFFFFFFE is -2 as a signed word, and 0x12
    // 0x34 are left over for the short read below.
    a.archive& MakeNamedValue(u) & MakeNamedValue(f) & MakeNamedValue(i);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(a.archive.IsGood());

    std::uint32_t untouched = 77;
    a.archive& MakeNamedValue(untouched);  // only two bytes left
    EXPECT_EQ(untouched, 77u);
    EXPECT_TRUE(a.archive.State() & QV::Serialization::badbit);
    // The short read shows on both levels: badbit in the archive and kReadPastEnd in the stream.
    EXPECT_EQ(a.stream.State(), SimpleStream::kReadPastEnd);
}

TEST(BinaryArchive, HeaderOnlyThenARead) {
    Archive a(Bytes().Header(1));
    ASSERT_TRUE(a.archive.IsGood());
    std::uint32_t target = 5;
    a.archive& MakeNamedValue(target);
    EXPECT_EQ(target, 5u);
    // Data that runs out sets badbit alone, whereas a header that is cut short or wrong sets
    // failbit alone.
    EXPECT_EQ(a.archive.State(), QV::Serialization::badbit);
}

TEST(BinaryArchive, ClassVersions) {
    struct Case {
        std::uint32_t stored;
        bool good;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        // With version 2 stored, the Pair is refused before its Serialize runs: reads stays 0 and
        // a keeps 0xAAAA although the word 3 follows.
        Archive a(Bytes().Header().Word(c.stored).Word(3).Float(0.5f));
        Pair pair;
        a.archive& MakeNamedValue(pair);
        EXPECT_EQ(a.archive.IsGood(), c.good) << c.stored;
        EXPECT_EQ(pair.reads, c.good ? 1 : 0) << c.stored;
        EXPECT_EQ(pair.a, c.good ? 3u : 0xAAAAu) << c.stored;
        if (c.good) {
            EXPECT_EQ(pair.seenVersion, c.stored);
            EXPECT_EQ(pair.b, 0.5f);
        }
    }
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        Archive a(Bytes().Header().Word(c.stored).Word(11));
        Versioned2 v;
        a.archive& MakeNamedValue(v);
        EXPECT_EQ(a.archive.IsGood(), c.good) << c.stored;
        EXPECT_EQ(v.reads, c.good ? 1 : 0) << c.stored;
    }
}

TEST(BinaryArchive, ArraysOfRecordsAndRunsOfWords) {
    // The records share the one version word in front: 1, then 10 and 1.0, then 20 and 2.0. The
    // three floats after them have no version, because plain words are stored bare.
    Archive a(Bytes().Header().Word(1).Word(10).Float(1.0f).Word(20).Float(2.0f).Float(7.0f).Float(8.0f).Float(9.0f));
    Pair pairs[2];
    a.archive& MakeNamedStaticArray(pairs, 2);
    EXPECT_EQ(pairs[0].a, 10u);
    EXPECT_EQ(pairs[1].a, 20u);
    EXPECT_EQ(pairs[1].b, 2.0f);
    EXPECT_EQ(pairs[1].seenVersion, 1u);  // one version for the whole array
    float run[3] = {};
    a.archive& MakeNamedStaticArray(run, 3);
    EXPECT_EQ(run[0], 7.0f);
    EXPECT_EQ(run[2], 9.0f);
    EXPECT_TRUE(a.archive.IsGood());

    // A run that is not wholly there stores nothing at all.
    Archive shortRun(Bytes().Header().Float(1.0f).Float(2.0f));
    // The run counts as one read: it wants 12 bytes and 8 are left, so even element 0, whose bytes
    // are there, keeps 5.0.
    float three[3] = {5.0f, 5.0f, 5.0f};
    shortRun.archive& MakeNamedStaticArray(three, 3);
    EXPECT_EQ(three[0], 5.0f);
    EXPECT_FALSE(shortRun.archive.IsGood());

    // A bad array version reads no element; SerializeArray still consumes that version.
    Archive badArray(Bytes().Header().Word(2).Word(10).Float(1.0f));
    Pair one[1];
    badArray.archive.SerializeArray(one, 1);
    EXPECT_EQ(one[0].reads, 0);
    // 12 header bytes and the 4 of the version; the elements were not touched.
    EXPECT_EQ(badArray.stream.Position(), 16u);
}

TEST(BinaryArchive, MappedValues) {
    struct Case {
        std::uint32_t id;
        const char* expected;
        bool good;
    };
    // Id 3 lies inside the table but its slot is empty, while 256 and 0xFFFFFFFF lie past its end.
    // All three must give null and a failed archive.
    const Case cases[] = {{1, kEntryOne, true},
                          {2, kEntryTwo, true},
                          {3, nullptr, false},
                          {256, nullptr, false},
                          {0xFFFFFFFF, nullptr, false}};
    for (const Case& c : cases) {
        Archive a(Bytes().Header().Word(c.id));
        // Starts non-null, so the null expected for a bad id has to be stored by the call and
        // cannot be left over.
        const char* value = "stale";
        a.archive.SerializeMappedValue(MakeMappedValue(value, &TablePtrToId, &TableIdToPtr));
        EXPECT_EQ(value, c.expected) << c.id;
        EXPECT_EQ(a.archive.IsGood(), c.good) << c.id;
    }
    // After an earlier error the id is still consumed, but nothing is looked up.
    Archive failed(Bytes().Tag("BNRY").Raw({0, 0, 0, 1}).Tag("BIGE").Word(1).Word(2));
    const char* value = "stale";
    failed.archive.SerializeMappedValue(MakeMappedValue(value, &TablePtrToId, &TableIdToPtr));
    // The id consumed here is 1, which would have given "one" had it been looked up.
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(failed.stream.Position(), 16u);
}

TEST(BinaryArchive, PointersResolveByIdInEitherOrder) {
    // The words in order of use: ids for p1 and p2, the id that RegisterAddress reads for target,
    // the id for p3, and 0 for null.link.
    Archive a(Bytes().Header().Word(5).Word(5).Word(5).Word(5).Word(0));
    Node null;
    Pair target;
    Pair* p1 = reinterpret_cast<Pair*>(0x1);
    Pair* p2 = reinterpret_cast<Pair*>(0x1);
    a.archive& MakeNamedValue(p1) & MakeNamedValue(p2);
    EXPECT_EQ(p1, nullptr);  // waiting, never a chain link
    Pair* const targetPtr = &target;
    a.archive.RegisterAddress(targetPtr);
    // Registering fills in the pointers that were waiting for id 5. The archive writes to p1 and
    // p2 themselves, so waiting pointers must stay alive and in place until then.
    EXPECT_EQ(p1, &target);
    EXPECT_EQ(p2, &target);
    Pair* p3 = nullptr;
    a.archive& MakeNamedValue(p3);
    // The id is known by now, so p3 is set at once, without waiting.
    EXPECT_EQ(p3, &target);
    a.archive& MakeNamedValue(null.link);
    // Id 0 means null. It replaces the stale value and leaves nothing waiting, so Close still
    // finds the archive good.
    EXPECT_EQ(null.link, nullptr);
    a.archive.Close();
    EXPECT_TRUE(a.archive.IsGood());
}

TEST(BinaryArchive, BadPointerIdsFailTheArchive) {
    Archive big(Bytes().Header().Word(300));
    Node node;
    big.archive& MakeNamedValue(node.link);
    EXPECT_EQ(node.link, nullptr);
    // Index 300 needs a table of 301 entries. An id past the table fails the archive at once,
    // without waiting for Close.
    EXPECT_EQ(big.archive.PointerTracker().AddressTableSizeNeeded(), 301u);
    EXPECT_EQ(big.archive.State(), QV::Serialization::failbit);

    Archive never(Bytes().Header().Word(7));
    Node waiting;
    never.archive& MakeNamedValue(waiting.link);
    EXPECT_TRUE(never.archive.IsGood());  // the object may still come
    never.archive.Close();
    EXPECT_EQ(waiting.link, nullptr);
    // Id 7 fits the table, so reading it was no error; only Close can tell that no object came for
    // it.
    EXPECT_EQ(never.archive.State(), QV::Serialization::failbit);

    // Registering past the table only raises the size needed.
    Archive bigRegister(Bytes().Header().Word(1000));
    Pair object;
    Pair* const objectPtr = &object;
    bigRegister.archive.RegisterAddress(objectPtr);
    EXPECT_EQ(bigRegister.archive.PointerTracker().AddressTableSizeNeeded(), 1001u);
    // The same overrun by a pointer that is read, as with id 300 above, does fail the archive.
    EXPECT_TRUE(bigRegister.archive.IsGood());
}

TEST(BinaryArchive, InternalPointersKeepTheirValue) {
    // A version 1 archive stores a word for an internal pointer, which is read and dropped;
    // version 2 stores none. The word 64 is thus skipped in version 1, where next becomes 9, and
    // is itself next in version 2.
    for (const std::uint32_t version : {1u, 2u}) {
        Archive a(Bytes().Header(version).Word(64).Word(9));
        int anchor = 0;
        int* internal = &anchor;
        a.archive.TrackInternalPointer(internal, 0);
        EXPECT_EQ(internal, &anchor) << version;
        EXPECT_EQ(a.stream.Position(), version == 1 ? 16u : 12u) << version;
        std::uint32_t next = 0;
        a.archive& MakeNamedValue(next);
        EXPECT_EQ(next, version == 1 ? 9u : 64u);
    }
}

TEST(BinaryArchive, EngineMathsRecords) {
    Bytes bytes;
    bytes.Header();
    bytes.Word(1);  // the matrix's class version
    // Each axis has its own class version and three floats, numbered on from axis to axis: x holds
    // 1 to 3, y 4 to 6, z 7 to 9 and w 10 to 12. Hence yAxis.y is 5 and wAxis.z is 12.
    for (int axis = 0; axis < 4; ++axis) {
        bytes.Word(1).Float(axis * 3.0f + 1).Float(axis * 3.0f + 2).Float(axis * 3.0f + 3);
    }
    // The version of the box, then the minimum under version 1 and the maximum under version 0:
    // each vector carries its own, and 0 is accepted too.
    bytes.Word(1).Word(1).Float(-1).Float(-2).Float(-3).Word(0).Float(4).Float(5).Float(6);  // a box
    Archive a(bytes);
    zt::math::fpu::Matrix44AffineTemplate<float> m;
    using Box =
        zt::collision::AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>,
                                      zt::math::fpu::Vector3Template<float>, zt::collision::AABBoxMemoryDumpPolicy>;
    Box box;
    a.archive& MakeNamedValue(m) & MakeNamedValue(box);
    ASSERT_TRUE(a.archive.IsGood());
    EXPECT_EQ(m.xAxis.x, 1.0f);
    EXPECT_EQ(m.yAxis.y, 5.0f);
    EXPECT_EQ(m.wAxis.z, 12.0f);
    EXPECT_EQ(box.m_min.x, -1.0f);
    EXPECT_EQ(box.m_max.z, 6.0f);
    // Nothing may be left over; a version word too many or too few would show here.
    EXPECT_EQ(a.stream.Position(), a.stream.Size());
}

// A structure with records, arrays, a mapping and pointers: every cut of it fails cleanly.
struct Composite {
    template <class Archive>
    void Serialize(Archive& archive, std::uint32_t) {
        archive& MakeNamedValue(count);
        archive& MakeNamedStaticArray(pairs, 2);
        archive.SerializeMappedValue(MakeMappedValue(entry, &TablePtrToId, &TableIdToPtr));
        // Read before the object registers itself, so self first waits as null and is filled in by
        // RegisterAddress below.
        archive& MakeNamedValue(self);
        Composite* const me = this;
        archive.RegisterAddress(me);
        archive& MakeNamedValue(box);
    }
    std::uint32_t count = 0;
    Pair pairs[2];
    const char* entry = nullptr;
    Composite* self = nullptr;
    zt::collision::AABBoxTemplate<zt::math::fpu::Matrix44AffineTemplate<float>, zt::math::fpu::Vector3Template<float>,
                                  zt::collision::AABBoxMemoryDumpPolicy>
        box{};
};

TEST(BinaryArchive, TruncationSweep) {
    Bytes whole;
    // Composite version 1, count 2, array version 1, pairs (3, 4.0) and (5, 6.0), entry id 2, then
    // id 9 twice: once for self and once for the registration. The box follows, which makes 88
    // bytes in all.
    whole.Header(1).Word(1).Word(2).Word(1).Word(3).Float(4).Word(5).Float(6).Word(2).Word(9).Word(9);
    whole.Word(1).Word(1).Float(1).Float(2).Float(3).Word(1).Float(4).Float(5).Float(6);
    {
        Archive a(whole);
        Composite c;
        a.archive& MakeNamedValue(c);
        a.archive.Close();
        ASSERT_TRUE(a.archive.IsGood());
        EXPECT_EQ(c.self, &c);
        EXPECT_EQ(c.entry, kEntryTwo);
        EXPECT_EQ(c.box.m_max.z, 6.0f);
    }
    for (std::uint32_t n = 0; n < whole.Size(); ++n) {
        std::vector<std::uint8_t> prefix(whole.Get().begin(), whole.Get().begin() + n);
        SimpleStream stream(prefix.data(), n);
        BinaryIArchive archive(stream);
        Composite c;
        archive& MakeNamedValue(c);
        archive.Close();
        EXPECT_FALSE(archive.IsGood()) << n;
        // Both outcomes are possible on a failed archive. The registration word ends at byte 52,
        // so a longer cut can already have set self, though the box after it is incomplete.
        EXPECT_TRUE(c.self == nullptr || c.self == &c) << n;
    }

    // Every byte replaced by values that make ids, versions and tags go wrong: nothing is read outside the
    // data, and the only addresses a pointer or mapping can take are registered objects and table entries.
    for (std::uint32_t at = 0; at < whole.Size(); ++at) {
        for (const std::uint8_t replacement : {0x00, 0x01, 0x03, 0x80, 0xFF}) {
            std::vector<std::uint8_t> bytes = whole.Get();
            // Some changes still leave a readable asset: 0x01 in the low byte of the entry id
            // selects "one", and a changed float is just another number. That is why IsGood is not
            // checked here, only where pointers and the stream end up.
            bytes[at] = replacement;
            SimpleStream stream(bytes.data(), whole.Size());
            BinaryIArchive archive(stream);
            Composite c;
            archive& MakeNamedValue(c);
            archive.Close();
            EXPECT_TRUE(c.self == nullptr || c.self == &c) << at;
            EXPECT_TRUE(c.entry == nullptr || c.entry == kEntryOne || c.entry == kEntryTwo) << at;
            EXPECT_LE(stream.Position(), stream.Size());
        }
    }
}

}  // namespace serialization_test
