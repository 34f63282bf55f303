// One character's animation tick at 60 and 130 bones: the runtime's anim tree (a blend of two looping
// clips, one of them through a frame-rate node), its frame arithmetic and the frame builder decoding
// uncompressed clips through the frame cache, beside osgAnimation playing the same two clips blended half
// and half on the same skeleton and updating its bones. Both clips have keys at frames 0, 15 and 30 on
// every bone (a turn and a shift), at 30 frames a second; each tick moves one frame on.
// The runtime's tick ends with the blended local transforms; osgAnimation's also composes the bones'
// skeleton-space matrices, which the runtime leaves to the matrix stage of its caller.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <osgAnimation/Channel>
#include <osgAnimation/Skeleton>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/chr_image.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "bench/osg_anim_support.h"
#include "foundation/containers/default_allocator.h"
#include "tools/formats/rcb_writer.h"

namespace {

constexpr int kKeyFrames[] = {0, 15, 30};
constexpr float kFramesPerSecond = 30.0f;

// name and a number. (Appended: GCC 12 warns wrongly on a literal + string.)
std::string Named(const char* name, int n) {
    std::string out(name);
    out += std::to_string(n);
    return out;
}

int Parent(int bone) {
    return bone == 0 ? -1 : (bone - 1) / 2;
}

// The key of a bone in clip (0 or 1) at one of the key frames: a turn about z and a shift along x.
struct Key {
    float angle;
    float x, y, z;
};
Key KeyOf(int clip, int bone, int key) {
    const float angle = 0.05f * static_cast<float>((bone % 7) + 1) * static_cast<float>(key + clip);
    return {angle, 0.1f * static_cast<float>(key + clip), 0.2f, 0.0f};
}

std::string CharacterSource(int bones) {
    std::string source = "character crowd\nskeleton body\n";
    for (int b = 0; b < bones; ++b) {
        source += "bone ";
        source += Named("b", b);
        source += " ";
        source += b == 0 ? std::string("-") : Named("b", Parent(b));
        source += "\n";
    }
    return source;
}

std::string BankSource(int bones) {
    std::string source = "bank crowd_moves\ncharacter crowd\n";
    for (int clip = 0; clip < 2; ++clip) {
        source += Named("motion clip", clip);
        source += Named(" frames=31 loop=1 positions=", bones);
        source += "\n";
        for (int b = 0; b < bones; ++b) {
            for (int k = 0; k < 3; ++k) {
                const Key key = KeyOf(clip, b, k);
                source += Named("key ", kKeyFrames[k]);
                source += Named(" ", b);
                source += " 0 0";
                for (const float value : {std::sin(key.angle / 2), std::cos(key.angle / 2), key.x, key.y, key.z}) {
                    source += " ";
                    source += std::to_string(value);
                }
                source += "\n";
            }
        }
    }
    source += "state Walk (blend interp=0.5 (framerate factor=1 (motion clip0)) (motion clip1))\n";
    return source;
}

// The character and its bank as the data manager would hold them, with the frame cache the runtime needs.
struct RuntimeCharacter {
    explicit RuntimeCharacter(int bones) : cache(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), 256, 65536, 12) {
        std::string error;
        if (!Tools::WriteCharacterAsset(CharacterSource(bones), characterAsset, error) ||
            !Tools::WriteBankAsset(BankSource(bones), bankAsset, error)) {
            return;
        }
        character =
            QV::QRT::Character_HookUpImage("crowd.rcb", characterAsset.data() + 16,
                                           static_cast<std::uint32_t>(characterAsset.size() - 16), store, &error);
        bank = QV::QRT::MotionBank_HookUpImage("crowd.bnk", bankAsset.data() + 16,
                                               static_cast<std::uint32_t>(bankAsset.size() - 16), &error);
        if (character == nullptr || bank == nullptr) {
            return;
        }
        QV::QRT::Character_Init(character.get());
        QV::QRT::Character_RegisterMotionBank(*bank, *character);
        ChrCntl_AnimView_Init(&view, character.get(), nullptr);
        if (!ChrCntl_AnimView_InitInstVars(&view)) {
            return;
        }
        view.skeletonIndex = 0;
        view.modelIndex = 0;
        ready = ChrCntl_AnimView_EnterState(&view, QV::QRT::Character_MakeStateId("Walk"), 0.0f);
    }
    ~RuntimeCharacter() {
        ChrCntl_AnimView_DeInitInstVars(&view);
        if (character != nullptr && bank != nullptr) {
            QV::QRT::Character_UnregisterMotionBank(*bank, *character);
            QV::QRT::Character_DeInit(character.get());
        }
    }

    QV::QRT::AnimFrameCache cache;
    std::vector<std::uint8_t> characterAsset;
    std::vector<std::uint8_t> bankAsset;
    QV::QRT::CharacterImageStore store;
    std::unique_ptr<ChrCntl_ChrInfo_s> character;
    std::unique_ptr<QV::QRT::MotionBank> bank;
    ChrCntl_AnimViewInfo_s view;
    bool ready = false;
};

void BM_RuntimeTick(benchmark::State& state) {
    RuntimeCharacter crowd(static_cast<int>(state.range(0)));
    if (!crowd.ready) {
        state.SkipWithError("the character did not load");
        return;
    }
    std::int64_t missing = 0;
    for (auto _ : state) {
        ChrCntl_AnimFrame_ResetBlendStack();
        static_cast<void>(ChrCntl_AnimView_NextFrame(&crowd.view, 1.0f));
        ChrCntl_Transform movement;
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&crowd.view, &movement);
        // Read-only: GCC miscompiles the library's read-write form for a value held in a register ("+m,r"),
        // which left the optimised sanitizer build reading the frame as null.
        benchmark::DoNotOptimize(std::as_const(frame));
        if (frame != nullptr) {
            ChrCntl_AnimFrame_ReleaseFrame(frame);
        } else {
            ++missing;
        }
    }
    if (missing != 0) {
        state.SkipWithError("a tick gave no frame");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RuntimeTick)->Arg(60)->Arg(130);

// The same skeleton and clips in osgAnimation: bones with translate and rotate elements, two animations of
// linear translation and spherical rotation channels played together at weight 0.5.
struct OsgCharacter {
    explicit OsgCharacter(int bones) {
        osg::ref_ptr<osgAnimation::Skeleton> skeleton = new osgAnimation::Skeleton;
        std::vector<osgAnimation::Bone*> made;
        for (int b = 0; b < bones; ++b) {
            const std::string name = Named("b", b);
            osg::ref_ptr<osgAnimation::Bone> bone = osg_bench::MakeBone(name);
            (b == 0 ? static_cast<osg::Group*>(skeleton.get()) : made[static_cast<std::size_t>(Parent(b))])
                ->addChild(bone.get());
            made.push_back(bone.get());
        }
        last = made.back();
        scene.root->addChild(skeleton.get());
        for (int clip = 0; clip < 2; ++clip) {
            osg::ref_ptr<osgAnimation::Animation> animation = new osgAnimation::Animation;
            animation->setName(Named("clip", clip));
            animation->setPlayMode(osgAnimation::Animation::LOOP);
            for (int b = 0; b < bones; ++b) {
                auto* translate = new osgAnimation::Vec3LinearChannel;
                translate->setName("translate");
                translate->setTargetName(Named("b", b));
                auto* rotate = new osgAnimation::QuatSphericalLinearChannel;
                rotate->setName("quaternion");
                rotate->setTargetName(Named("b", b));
                for (int k = 0; k < 3; ++k) {
                    const Key key = KeyOf(clip, b, k);
                    const double time = kKeyFrames[k] / kFramesPerSecond;
                    translate->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                        osgAnimation::Vec3Keyframe(time, osg::Vec3(key.x, key.y, key.z)));
                    rotate->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                        osgAnimation::QuatKeyframe(time, osg::Quat(key.angle, osg::Vec3(0, 0, 1))));
                }
                animation->addChannel(translate);
                animation->addChannel(rotate);
            }
            scene.manager->registerAnimation(animation.get());
            scene.manager->playAnimation(animation.get(), 1, 0.5);
        }
        scene.Start();
    }
    void Tick() { scene.Tick(1.0 / kFramesPerSecond); }

    osg_bench::Scene scene;
    osgAnimation::Bone* last = nullptr;  // moves once the clips play
};

void BM_OsgAnimationTick(benchmark::State& state) {
    OsgCharacter crowd(static_cast<int>(state.range(0)));
    crowd.Tick();  // links the channels to the bones
    crowd.Tick();
    if (crowd.last->getMatrixInSkeletonSpace().isIdentity()) {
        state.SkipWithError("the clips did not reach the bones");
        return;
    }
    for (auto _ : state) {
        crowd.Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_OsgAnimationTick)->Arg(60)->Arg(130);

}  // namespace

BENCHMARK_MAIN();
