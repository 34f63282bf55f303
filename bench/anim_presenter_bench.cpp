// The demo presenter's whole advance a tick (data/demo's character and bank, written and read as the disc's
// images): his stride and dash clips decoded through the frame cache, a 10-frame blend between them every
// second, the bone matrices down his skeleton; beside osgAnimation playing the same two clips' keys on the
// same skeleton, blended half and half, and updating its bones' skeleton-space matrices. A tick is 1/60 s;
// the ratio benchmark times both over the same ticks and reports osgAnimation's time over ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <osgAnimation/Channel>
#include <osgAnimation/Skeleton>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "foundation/containers/default_allocator.h"
#include "bench/osg_anim_support.h"
#include "tools/formats/rcb_writer.h"

namespace {

constexpr float kTick = 1.0f / 60.0f;
constexpr int kTicksPerChange = 60;
constexpr float kClipFramesPerSecond = 59.94f;
const char* const kClips[] = {"stride", "dash"};

std::string ReadDemo(const char* name) {
    std::ifstream in(std::string(VANTOR_BENCH_SOURCE_DIR) + "/../data/demo/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The presenter as the data manager holds him, one view walking, with the frame cache the runtime needs.
struct RuntimePresenter {
    RuntimePresenter() : cache(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256, 65536, 12) {
        std::string error;
        const std::string characterSource = ReadDemo("presenter_vantor.character");
        if (!Tools::WriteCharacterAsset(characterSource, characterAsset, error) ||
            !Tools::WriteBankAssetFor(ReadDemo("presenter_vantor.bank"), characterSource, bankAsset, error)) {
            return;
        }
        character = QV::QRT::Character_HookUpImage("presenter.rcb", characterAsset.data() + 16,
                                                   static_cast<std::uint32_t>(characterAsset.size() - 16), store,
                                                   &error);
        bank = QV::QRT::MotionBank_HookUpImage("presenter.bnk", bankAsset.data() + 16,
                                               static_cast<std::uint32_t>(bankAsset.size() - 16), &error);
        if (character == nullptr || bank == nullptr) {
            return;
        }
        QV::QRT::Character_Init(character.get());
        QV::QRT::Character_RegisterMotionBank(*bank, *character);
        QRTUtils::SetupAnimViewInfo(&view, character.get(), nullptr, nullptr, 0, 0, "");
        ready = ChrCntl_Extensions_SetToStateById(&view, QV::QRT::Character_MakeStateId("walk"), 1.0f) &&
                ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, 0.0f, nullptr, -1, nullptr);
    }
    ~RuntimePresenter() {
        QRTUtils::DeinitAnimViewInfo(&view);
        if (character != nullptr && bank != nullptr) {
            QV::QRT::Character_UnregisterMotionBank(*bank, *character);
            QV::QRT::Character_DeInit(character.get());
        }
    }
    bool Tick() {
        if (++ticks % kTicksPerChange == 0) {
            running = !running;
            const char* next = running ? "run" : "walk";
            static_cast<void>(ChrCntl_Extensions_TransitionToStateById(&view, QV::QRT::Character_MakeStateId(next),
                                                                       true, false));
        }
        return ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&view, kTick, nullptr, -1, nullptr);
    }

    QV::QRT::AnimFrameCache cache;
    std::vector<std::uint8_t> characterAsset;
    std::vector<std::uint8_t> bankAsset;
    QV::QRT::CharacterImageStore store;
    std::unique_ptr<ChrCntl_ChrInfo_s> character;
    std::unique_ptr<QV::QRT::MotionBank> bank;
    ChrCntl_AnimViewInfo_s view;
    int ticks = 0;
    bool running = false;
    bool ready = false;
};

// One key line of the bank: frame, bone, rotation x y z w, translation x y z.
struct DemoKey {
    float frame;
    osg::Quat rotation;
    osg::Vec3 translation;
};
using DemoClip = std::map<std::string, std::vector<DemoKey>>;  // by bone

// The keys of a motion of the demo bank, and the skeleton's bones with their parents.
DemoClip ClipKeys(const std::string& bank, const std::string& motion) {
    DemoClip clip;
    std::istringstream lines(bank);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "motion") {
            std::string name;
            words >> name;
            inside = name == motion;
        } else if (inside && word == "key") {
            DemoKey key{};
            std::string bone;
            float q[4];
            float t[3];
            words >> key.frame >> bone >> q[0] >> q[1] >> q[2] >> q[3] >> t[0] >> t[1] >> t[2];
            key.rotation = osg::Quat(q[0], q[1], q[2], q[3]);
            key.translation = osg::Vec3(t[0], t[1], t[2]);
            clip[bone].push_back(key);
        }
    }
    return clip;
}

std::vector<std::pair<std::string, std::string>> Bones(const std::string& character) {
    std::vector<std::pair<std::string, std::string>> bones;
    std::istringstream lines(character);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        std::string name;
        std::string parent;
        if (words >> word >> name >> parent && word == "bone") {
            bones.emplace_back(name, parent);
        }
    }
    return bones;
}

// The same skeleton and keys in osgAnimation: translate and rotate elements on every bone, the two clips
// as linear translation and spherical rotation channels, looping, played together at weight 0.5.
struct OsgPresenter {
    OsgPresenter() {
        const std::string bank = ReadDemo("presenter_vantor.bank");
        osg::ref_ptr<osgAnimation::Skeleton> skeleton = new osgAnimation::Skeleton;
        std::map<std::string, osgAnimation::Bone*> made;
        for (const auto& [name, parent] : Bones(ReadDemo("presenter_vantor.character"))) {
            osg::ref_ptr<osgAnimation::Bone> bone = osg_bench::MakeBone(name);
            const auto up = made.find(parent);
            (up == made.end() ? static_cast<osg::Group*>(skeleton.get()) : up->second)->addChild(bone.get());
            made[name] = bone.get();
            last = bone.get();
        }
        scene.root->addChild(skeleton.get());
        for (const char* name : kClips) {
            osg::ref_ptr<osgAnimation::Animation> animation = new osgAnimation::Animation;
            animation->setName(name);
            animation->setPlayMode(osgAnimation::Animation::LOOP);
            for (const auto& [bone, keys] : ClipKeys(bank, name)) {
                auto* translate = new osgAnimation::Vec3LinearChannel;
                translate->setName("translate");
                translate->setTargetName(bone);
                auto* rotate = new osgAnimation::QuatSphericalLinearChannel;
                rotate->setName("quaternion");
                rotate->setTargetName(bone);
                for (const DemoKey& key : keys) {
                    const double time = key.frame / kClipFramesPerSecond;
                    translate->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                        osgAnimation::Vec3Keyframe(time, key.translation));
                    rotate->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                        osgAnimation::QuatKeyframe(time, key.rotation));
                }
                animation->addChannel(translate);
                animation->addChannel(rotate);
            }
            scene.manager->registerAnimation(animation.get());
            scene.manager->playAnimation(animation.get(), 1, 0.5);
        }
        scene.Start();
    }
    void Tick() { scene.Tick(kTick); }

    osg_bench::Scene scene;
    osgAnimation::Bone* last = nullptr;  // the cane: moves once the clips play
};

bool OsgReady(OsgPresenter& presenter) {
    presenter.Tick();  // links the channels to the bones
    presenter.Tick();
    return !presenter.last->getMatrixInSkeletonSpace().isIdentity();
}

void BM_PresenterAdvance(benchmark::State& state) {
    RuntimePresenter presenter;
    if (!presenter.ready) {
        state.SkipWithError("the presenter did not load");
        return;
    }
    std::int64_t missing = 0;
    for (auto _ : state) {
        missing += presenter.Tick() ? 0 : 1;
        benchmark::DoNotOptimize(presenter.view.boneMatrices);
    }
    if (missing != 0) {
        state.SkipWithError("a tick gave no frame");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PresenterAdvance);

void BM_OsgPresenter(benchmark::State& state) {
    OsgPresenter presenter;
    if (!OsgReady(presenter)) {
        state.SkipWithError("the clips did not reach the bones");
        return;
    }
    for (auto _ : state) {
        presenter.Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_OsgPresenter);

// Both over the same ticks, alternately, so that the machine's load falls on both alike.
void BM_PresenterRatio(benchmark::State& state) {
    RuntimePresenter ours;
    OsgPresenter theirs;
    if (!ours.ready || !OsgReady(theirs)) {
        state.SkipWithError("a presenter did not load");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration theirsTime{};
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        benchmark::DoNotOptimize(ours.Tick());
        const Clock::time_point b = Clock::now();
        theirs.Tick();
        benchmark::ClobberMemory();
        theirsTime += Clock::now() - b;
        oursTime += b - a;
    }
    state.counters["osg_over_ours"] =
        oursTime.count() > 0 ? static_cast<double>(theirsTime.count()) / static_cast<double>(oursTime.count()) : 0.0;
}
BENCHMARK(BM_PresenterRatio);

}  // namespace

BENCHMARK_MAIN();
