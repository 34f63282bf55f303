/*
 * Keeps one Irrlicht device on the null driver, its particle nodes and a hand-set clock in
 * file-level state. Start builds the scene, Frame steps the clock and draws, and Stop lets the
 * device go. Frame uses the device unchecked, so Start must have returned true first.
 */
#include "bench/irrlicht_particles_peer.h"

#include <irrlicht/irrlicht.h>

#include <vector>

namespace IrrlichtPeer {
namespace {

irr::IrrlichtDevice* gDevice = nullptr;
std::vector<irr::scene::IParticleSystemSceneNode*> gSystems;
irr::u32 gNow = 0;

}  // namespace

bool Start(std::uint32_t systems, std::uint32_t rate) {
    using namespace irr;
    gDevice = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 448));
    if (gDevice == nullptr) {
        return false;
    }
    scene::ISceneManager* smgr = gDevice->getSceneManager();
    smgr->addCameraSceneNode(nullptr, core::vector3df(0, 10, -40), core::vector3df(0, 0, 0));
    for (std::uint32_t i = 0; i < systems; ++i) {
        // Rows of 32: system 33 stands at x = -15, z = 1.
        scene::IParticleSystemSceneNode* ps = smgr->addParticleSystemSceneNode(
            false, nullptr, -1, core::vector3df(static_cast<f32>(i % 32) - 16.0f, 0, static_cast<f32>(i / 32)));
        scene::IParticleEmitter* emitter =
            ps->createPointEmitter(core::vector3df(0.0f, 0.002f, 0.0f), rate, rate, video::SColor(255, 255, 255, 255),
                                   video::SColor(255, 255, 255, 255), 1000, 1000, 30, core::dimension2df(0.5f, 0.5f),
                                   core::dimension2df(0.5f, 0.5f));
        ps->setEmitter(emitter);
        // setEmitter took its own reference, so this drops only the creator's.
        emitter->drop();
        scene::IParticleAffector* gravity = ps->createGravityAffector(core::vector3df(0.0f, -0.004f, 0.0f), 1000);
        ps->addAffector(gravity);
        gravity->drop();
        // With culling on, systems out of the camera's view would build no billboards.
        ps->setAutomaticCulling(scene::EAC_OFF);
        gSystems.push_back(ps);
    }
    return true;
}

void Frame() {
    gNow += 16;
    gDevice->getTimer()->setTime(gNow);
    // Registering a system moves its particles (on the timer's time); drawing builds their billboards.
    gDevice->getSceneManager()->drawAll();
}

void Stop() {
    // These are borrowed pointers; the nodes go with the device.
    gSystems.clear();
    if (gDevice != nullptr) {
        gDevice->drop();
        gDevice = nullptr;
    }
}

}  // namespace IrrlichtPeer
