// What the animation benchmarks' osgAnimation peers share: a bone that takes a translate and a rotate
// element from its channels, and the scene that plays its animations a frame stamp at a time.
#pragma once
#include <string>

#include <osg/FrameStamp>
#include <osg/Group>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Bone>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateBone>
#include <osgUtil/UpdateVisitor>

namespace osg_bench {

// A bone whose channels are named "translate" and "quaternion".
inline osg::ref_ptr<osgAnimation::Bone> MakeBone(const std::string& name) {
    osg::ref_ptr<osgAnimation::Bone> bone = new osgAnimation::Bone(name);
    auto* update = new osgAnimation::UpdateBone(name);
    update->getStackedTransforms().push_back(new osgAnimation::StackedTranslateElement("translate"));
    update->getStackedTransforms().push_back(new osgAnimation::StackedQuaternionElement("quaternion"));
    bone->setUpdateCallback(update);
    return bone;
}

// The root holding the skeleton, its animation manager and the update pass a tick.
struct Scene {
    Scene() : root(new osg::Group), manager(new osgAnimation::BasicAnimationManager), stamp(new osg::FrameStamp) {
        visitor.setFrameStamp(stamp.get());
    }
    // Plays the registered animations (call once they are all registered).
    void Start() { root->setUpdateCallback(manager.get()); }
    void Tick(double secondsPerTick) {
        stamp->setFrameNumber(stamp->getFrameNumber() + 1);
        stamp->setSimulationTime(static_cast<double>(stamp->getFrameNumber()) * secondsPerTick);
        visitor.reset();
        root->accept(visitor);
    }

    osg::ref_ptr<osg::Group> root;
    osg::ref_ptr<osgAnimation::BasicAnimationManager> manager;
    osg::ref_ptr<osg::FrameStamp> stamp;
    osgUtil::UpdateVisitor visitor;
};

}  // namespace osg_bench
