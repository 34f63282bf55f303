// The clip decoders on the demo presenter's motions: his bank written in each encoding (uncompressed is
// the baseline; no public decoder reads the compressed ones), every motion sampled at every data frame
// through frame construction, twice a pass so that the frame cache answers the second. Reports bones
// decoded per second and the hit rates of the frame cache and of the skeleton-filter cache.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/frame_construct.h"
#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "foundation/containers/default_allocator.h"
#include "tools/formats/rcb_writer.h"

namespace {

// The path starts from the bench source directory, so the benchmark runs from any working
// directory. A file that cannot be opened gives an empty string here, with no error of its own.
std::string ReadDemoFile(const char* name) {
    std::ifstream in(std::string(VANTOR_BENCH_SOURCE_DIR) + "/../data/demo/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Setup stops at the first step that fails, leaving ready false and whatever message that step put
// in error. Members are destroyed in reverse order, so the character and bank go before the store
// and the asset bytes they were hooked up from, and the caches go last. Keep that order when
// adding members.
struct EncodedPresenter {
    explicit EncodedPresenter(const std::string& encoding)
        : cache(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256, 65536, 12),
          filters(TOLV::Common::DefaultIAllocator::GetSingletonPtr()) {
        const std::string characterSource = ReadDemoFile("presenter_vantor.character");
        // The bank is written against the same character source, and only once the character
        // itself has been written.
        if (!Tools::WriteCharacterAsset(characterSource, characterAsset, error) ||
            !Tools::WriteBankAssetFor(Tools::BankSourceInEncoding(ReadDemoFile("presenter_vantor.bank"), encoding),
                                      characterSource, bankAsset, error)) {
            return;
        }
        // The image starts 16 bytes into the asset, so pointer and size move together: an asset of
        // 4,112 bytes is hooked up as an image of 4,096.
        character =
            QV::QRT::Character_HookUpImage("presenter.rcb", characterAsset.data() + 16,
                                           static_cast<std::uint32_t>(characterAsset.size() - 16), store, &error);
        bank = QV::QRT::MotionBank_HookUpImage("presenter.bnk", bankAsset.data() + 16,
                                               static_cast<std::uint32_t>(bankAsset.size() - 16), &error);
        if (character == nullptr || bank == nullptr) {
            return;
        }
        QV::QRT::Character_Init(character.get());
        ready = QV::QRT::Character_RegisterMotionBank(*bank, *character, &error);
        view.character = character.get();
    }
    // Undoes the setup backwards, unregistering the bank before the character is deinitialised.
    // The null test matches the one ahead of Character_Init, so DeInit runs exactly when Init did.
    ~EncodedPresenter() {
        if (character != nullptr && bank != nullptr) {
            QV::QRT::Character_UnregisterMotionBank(*bank, *character);
            QV::QRT::Character_DeInit(character.get());
        }
    }

    QV::QRT::AnimFrameCache cache;
    QV::QRT::SkeletonFilterCache filters;
    std::vector<std::uint8_t> characterAsset;
    std::vector<std::uint8_t> bankAsset;
    QV::QRT::CharacterImageStore store;
    std::unique_ptr<ChrCntl_ChrInfo_s> character;
    std::unique_ptr<QV::QRT::MotionBank> bank;
    // Borrows the character by raw pointer, which the unique_ptr above keeps alive.
    ChrCntl_AnimViewInfo_s view;
    std::string error;
    bool ready = false;
};

void BM_DecodePresenterClips(benchmark::State& state, const std::string& encoding) {
    EncodedPresenter presenter(encoding);
    if (!presenter.ready) {
        state.SkipWithError(("the presenter's bank did not register: " + presenter.error).c_str());
        return;
    }
    const QV::QRT::Skeleton& skeleton = presenter.character->skeletons[0];
    std::int64_t bones = 0;
    // Counts are taken before the loop and subtracted after it, so requests made during setup stay
    // out of the rates.
    const std::uint32_t requestsBefore = presenter.cache.NumRequests();
    const std::uint32_t hitsBefore = presenter.cache.NumHits();
    const std::uint32_t filterRequestsBefore = presenter.filters.NumRequests();
    const std::uint32_t filterHitsBefore = presenter.filters.NumHits();
    for (auto _ : state) {
        for (const ChrCntl_MotionRef_s* motion : presenter.bank->motions) {
            // Looked up once per motion, so its cost is spread over all of that motion's frames.
            const QV::QRT::SkeletonFilterRef* filter =
                QV::QRT::Character_GetSkeletonFilterById(presenter.character.get(), motion->skeletonFilterId);
            for (std::int32_t f = 0; f < motion->motion.numFrames; ++f) {
                // The repeat follows at once, while the frame is still recent. If each call makes
                // one cache request and only repeats hit, the rate reads 0.5.
                for (int again = 0; again < 2; ++again) {
                    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimFrame_ConstructFrame(
                        &presenter.view, motion, filter, &skeleton, static_cast<float>(f), nullptr);
                    benchmark::DoNotOptimize(std::as_const(frame));  // read-only: see the README
                    // Each frame is released before the next is asked for, so the loop never holds
                    // two.
                    if (frame != nullptr) {
                        ChrCntl_AnimFrame_ReleaseFrame(frame);
                    }
                    // Repeats count as well: with 60 bones, one data frame adds 120.
                    bones += skeleton.numBones;
                }
            }
        }
    }
    // Held as a double so that the division below keeps its fraction: 30 hits in 40 requests give
    // 0.75, not 0.
    const double requests = presenter.cache.NumRequests() - requestsBefore;
    state.counters["bones/s"] = benchmark::Counter(static_cast<double>(bones), benchmark::Counter::kIsRate);
    state.counters["frame_cache_hits"] = requests > 0 ? (presenter.cache.NumHits() - hitsBefore) / requests : 0.0;
    const double filterRequests = presenter.filters.NumRequests() - filterRequestsBefore;
    state.counters["filter_cache_hits"] =
        filterRequests > 0 ? (presenter.filters.NumHits() - filterHitsBefore) / filterRequests : 0.0;
}

BENCHMARK_CAPTURE(BM_DecodePresenterClips, uncompressed, std::string("uncompressed"));
BENCHMARK_CAPTURE(BM_DecodePresenterClips, ska, std::string("ska"));
// The second argument only labels the result; the string is what selects the encoding, and here
// the two differ.
BENCHMARK_CAPTURE(BM_DecodePresenterClips, ska_older, std::string("skaold"));
BENCHMARK_CAPTURE(BM_DecodePresenterClips, diraze, std::string("diraze"));
BENCHMARK_CAPTURE(BM_DecodePresenterClips, quillmoor, std::string("quillmoor"));

}  // namespace

BENCHMARK_MAIN();
