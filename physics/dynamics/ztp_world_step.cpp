// Activation and the two-stage step: activity spreads from moving bodies through their pairs (handing the
// pairs that need contacts to the narrow phase), resting bodies freeze, and each stage moves one class of
// bodies (characters, then the others) while the other class is held frozen.
#include <cmath>

#include "foundation/maths/fpu/rotation.h"
#include "physics/dynamics/ztp_world.h"

using zt::physics::RigidBody;
using zt::physics::Vector3;

namespace {

// Compares the whole state word, so a body with further bits set beside its state does not match;
// StateOf masks those bits off first.
bool IsExactly(const RigidBody& body, std::uint32_t state) {
    return body.mState == state;
}

std::uint32_t StateOf(const RigidBody& body) {
    return body.mState & zt::physics::STATE_FILTER;
}

}  // namespace

// Sorts the simulation's active bodies for the tick. The ring is circular and ends at its anchor;
// a body's mTag is its part index. Bodies that have cooled down are marked for freezing and left
// out of both lists and of m_seen, so that ProcessSetLoop can still reach them through a pair with
// an awake body and keep them active.
void ZTPWorld::QuerySimulationToSetFlags() {
    m_needFreeze.ClearAll();
    m_seen.ClearAll();
    m_active = m_charActiveList = m_propActiveList = kEnd;
    RigidBody* const anchor = m_simulation->m_ActiveRB_Anchor;
    for (RigidBody* body = anchor->mRight; body != anchor; body = body->mRight) {
        const std::uint32_t p = body->mTag;
        m_dirty.Set(p);
        if (body->mCool >= m_simulation->m_CoolDown) {
            m_needFreeze.Set(p);
        } else {
            PushFront(IsCharacter(p) ? m_charActiveList : m_propActiveList, p);
            m_seen.Set(p);
        }
    }
}

// Spreads activity outward in rounds. The first round walks the awake bodies of the class this
// stage moves, with activate 0, since they are listed already. Later rounds walk the neighbours
// found by the round before, with activate 1, which puts them on the active lists. The limits on
// pairs and bodies run over all rounds together.
void ZTPWorld::DoubleActiveSetClosure(std::uint32_t /*maxDepth*/, std::uint32_t pairCountLimit,
                                      std::uint32_t bodyCountLimit, std::uint32_t isCharUpdate) {
    m_done.ClearAll();
    m_needThaw.ClearAll();
    std::uint32_t numPairsAdded = 0;
    std::uint32_t bodyCount = 0;
    m_contactGenerator->ResetPairStacks();
    std::uint32_t nextChar = kEnd;
    std::uint32_t nextProp = kEnd;
    std::uint32_t& start = isCharUpdate != 0 ? m_charActiveList : m_propActiveList;
    bool more = ProcessSetLoop(start, nextChar, nextProp, 0, bodyCount, bodyCountLimit, numPairsAdded, pairCountLimit,
                               isCharUpdate);
    // The first round may stop early at the pair limit; this marks the rest of the starting list
    // as done too, so that later rounds do not hand over pairs towards them.
    ForEachInList(start, [this](std::uint32_t p) { m_done.Set(p); });
    while (more) {
        std::uint32_t currentChar = nextChar;
        std::uint32_t currentProp = nextProp;
        // Both heads were copied above, so the new round can collect its own finds from empty
        // lists.
        nextChar = nextProp = kEnd;
        const bool a = ProcessSetLoop(currentChar, nextChar, nextProp, 1, bodyCount, bodyCountLimit, numPairsAdded,
                                      pairCountLimit, isCharUpdate);
        const bool b = ProcessSetLoop(currentProp, nextChar, nextProp, 1, bodyCount, bodyCountLimit, numPairsAdded,
                                      pairCountLimit, isCharUpdate);
        more = a || b;
    }
}

// Puts the pair in one fixed order, whichever side reached it: the smaller part type goes first,
// and for equal types the higher index. Parts 3 and 8 with types 5 and 2 give a = 8, b = 3 and the
// table entry [2][5]; with equal types a is 8 again.
void ZTPWorld::HandToNarrowPhase(std::uint32_t p, std::uint32_t o, std::uint32_t pair) {
    const std::uint32_t low = p < o ? p : o;
    const std::uint32_t high = p < o ? o : p;
    const bool lowFirst = m_partTypes[low] < m_partTypes[high];
    const std::uint32_t a = lowFirst ? low : high;
    const std::uint32_t b = lowFirst ? high : low;
    const std::int32_t handler = m_contactGenerator->m_partTypeToPairListIndex[m_partTypes[a]][m_partTypes[b]];
    if (handler < 0) {
        return;  // no handler serves these kinds
    }
    (void)m_contactGenerator->PairListOf(handler)->Push(
        zt::physics::Pair{m_part[a], m_part[b], pair, m_overlapPairs->m_links[2 * pair].flags});
}

// Walks one list and queues the neighbours of its parts for the next round. Returns true if a part
// was queued through an overlap pair. When a limit is passed it gives up the rest of the list.
bool ZTPWorld::ProcessSetLoop(std::uint32_t& list, std::uint32_t& nextListChar, std::uint32_t& nextListProp,
                              std::uint32_t activate, std::uint32_t& bodyCount, std::uint32_t bodyCountLimit,
                              std::uint32_t& numPairsAdded, std::uint32_t pairCountLimit, std::uint32_t isCharUpdate) {
    bool queued = false;
    std::uint32_t p = list;
    while (p != kEnd) {
        // Read before PushFront below puts p on another list and changes its successor.
        const std::uint32_t next = m_nextIndex[p];
        // The body limit does not cut the first round short, though its bodies are counted. With a
        // limit of 100 and 120 awake bodies, all 120 are walked, and the first neighbour of the
        // next round ends it.
        if (++bodyCount > bodyCountLimit && activate != 0) {
            return queued;
        }
        m_done.Set(p);
        const bool character = IsCharacter(p);
        if (activate != 0) {
            // A neighbour that was due to freeze is still active, so dropping the mark is enough;
            // any other one has to be woken.
            if (m_needFreeze[p] != 0) {
                m_needFreeze.Clear(p);
            } else {
                m_needThaw.Set(p);
            }
            PushFront(character ? m_charActiveList : m_propActiveList, p);
        }
        for (std::uint32_t h = m_overlapPairs->m_linkLists[p]; h != zt::physics::PairSet::kNone;
             h = m_overlapPairs->m_links[h].next) {
            const std::uint32_t o = m_overlapPairs->m_links[h ^ 1u].partIndex;
            // The other side has handled this pair already. If 4 and 9 are both awake and 4 is
            // walked first, the pair is handed over from 4 and skipped when 9 comes up.
            if (m_done[o] != 0) {
                continue;
            }
            if (++numPairsAdded > pairCountLimit) {
                return queued;
            }
            const std::uint32_t pair = h / 2;
            // Contacts are needed where at least one of the two belongs to the class being moved
            // in this stage.
            if (static_cast<std::uint32_t>(character) == isCharUpdate ||
                static_cast<std::uint32_t>(IsCharacter(o)) == isCharUpdate) {
                HandToNarrowPhase(p, o, pair);
            }
            // Cleared after the hand-over, which copied the flags, so kNewPair is not passed on a
            // second time.
            m_overlapPairs->m_links[2 * pair].flags = 0;
            if (m_isStatic[o] == 0 && m_seen[o] == 0) {
                PushFront(IsCharacter(o) ? nextListChar : nextListProp, o);
                m_seen.Set(o);
                queued = true;
            }
        }
        // Joints and drives spread activity as well, but hand nothing to the narrow phase and do
        // not count towards the pair limit.
        for (zt::physics::PairSet* const set : {m_jointPairs, m_drivePairs}) {
            for (std::uint32_t h = set->m_linkLists[p]; h != zt::physics::PairSet::kNone; h = set->m_links[h].next) {
                const std::uint32_t o = set->m_links[h ^ 1u].partIndex;
                if (m_done[o] == 0 && m_isStatic[o] == 0 && m_seen[o] == 0) {
                    PushFront(IsCharacter(o) ? nextListChar : nextListProp, o);
                    m_seen.Set(o);
                }
            }
        }
        p = next;
    }
    return queued;
}

// Carries out what the closure decided. A woken body starts from rest: its old velocities are
// zeroed before it is activated.
void ZTPWorld::ActivateAndFreezeAsNeeded() {
    m_needThaw.ForEachSet([this](std::uint32_t p) {
        RigidBody* const body = m_part[p]->m_body;
        if (!IsExactly(*body, zt::physics::ACTIVE_BODY) && !IsExactly(*body, zt::physics::STATIC_BODY)) {
            body->mVel = Vector3(0.0f, 0.0f, 0.0f);
            body->mOmega = Vector3(0.0f, 0.0f, 0.0f);
            body->mStasis->ActivateRigidBody(body);
        }
    });
    m_needFreeze.ForEachSet([this](std::uint32_t p) {
        RigidBody* const body = m_part[p]->m_body;
        if (StateOf(*body) != zt::physics::FROZEN_BODY) {
            m_simulation->FreezeRigidBody(body);
        }
    });
}

// Holds or releases a whole list between stages. mCool is saved and put back, so that the switch
// itself does not alter how close a body is to freezing. A body marked in m_needFreeze is not
// released.
void ZTPWorld::SwitchBodyState(std::uint32_t list, zt::physics::BodyState state) {
    ForEachInList(list, [this, state](std::uint32_t p) {
        RigidBody* const body = m_part[p]->m_body;
        const std::uint32_t cool = body->mCool;
        if (state == zt::physics::ACTIVE_BODY) {
            if (!IsExactly(*body, zt::physics::ACTIVE_BODY) && m_needFreeze[p] == 0 &&
                StateOf(*body) == zt::physics::FROZEN_BODY) {
                m_simulation->ActivateRigidBody(body);
            }
        } else if (state == zt::physics::FROZEN_BODY) {
            if (!IsExactly(*body, zt::physics::FROZEN_BODY) && StateOf(*body) != zt::physics::FROZEN_BODY) {
                m_simulation->FreezeRigidBody(body);
            }
        }
        body->mCool = cool;
    });
}

// The order matters: part boxes feed assembly boxes and grid cells, and the overlaps read both.
void ZTPWorld::RefreshBroadPhase() {
    RecomputeBBoxesForDirtyParts();
    RecomputeBBoxesForDirtyAssemblies();
    RecomputeOverlapsForDirty();
}

// The props are frozen last, because ActivateAndFreezeAsNeeded may just have woken some of them.
void ZTPWorld::PrepStageOne() {
    QuerySimulationToSetFlags();
    RefreshBroadPhase();
    DoubleActiveSetClosure(m_maxDepth, m_maxPair, m_maxPart, 1);
    ActivateAndFreezeAsNeeded();
    SwitchBodyState(m_propActiveList, zt::physics::FROZEN_BODY);
}

// Releases the props while m_needFreeze still holds the marks that SwitchBodyState consults, and
// clears them afterwards. The characters moved in stage one, so their boxes are refreshed before
// the closure runs for the props.
void ZTPWorld::PrepStageTwo() {
    SwitchBodyState(m_propActiveList, zt::physics::ACTIVE_BODY);
    m_needFreeze.ClearAll();
    ForEachInList(m_charActiveList, [this](std::uint32_t p) { m_dirty.Set(p); });
    RefreshBroadPhase();
    DoubleActiveSetClosure(m_maxDepth, m_maxPair, m_maxPart, 0);
    ActivateAndFreezeAsNeeded();
    SwitchBodyState(m_charActiveList, zt::physics::FROZEN_BODY);
}

void ZTPWorld::FinishTwoStage() {
    SwitchBodyState(m_charActiveList, zt::physics::ACTIVE_BODY);
    // Once a tick, after both stages: a pair one stage skips (props are held frozen in stage one) would
    // otherwise separate and touch again every tick.
    m_contactCallbackDispatcher->EndOfStep();
}

// Works on the pair stacks filled by the last DoubleActiveSetClosure. The counts are zeroed first,
// so that contacts from the stage before do not reach the solver again.
void ZTPWorld::StepCollisionUpdate() {
    for (std::uint32_t i = 0; i < m_totalActions; ++i) {
        if (m_actions[i] != nullptr) {
            m_actions[i]->Run(Action::ActionCallbackInfo{});
        }
    }
    m_simulation->m_CT_Count = 0;
    m_simulation->m_CS_Count = 0;
    m_contactGenerator->ProcessPairHandlers();
}

// Rewrites the relative velocity of contacts with a frozen side from the other body's motion at
// the contact point. The sign is B minus A: with A frozen it is B's velocity, with B frozen it is
// A's negated. Other contacts keep their value.
void ZTPWorld::RecomputeRelativeDisplacementOnContacts() {
    const float dt = zt::physics::gDefaultSimulationTimeStep;
    const float inv = 1.0f / dt;
    for (std::uint32_t i = 0; i < m_simulation->m_CT_Count; ++i) {
        zt::physics::Contact& c = m_simulation->m_CJ_Stack[i];
        const RigidBody& a = *m_simulation->BodyAt(c.mBodyA);
        const RigidBody& b = *m_simulation->BodyAt(c.mBodyB);
        if (IsExactly(a, zt::physics::FROZEN_BODY)) {
            const Vector3 v = b.GetLocalVelocity(c.mPosB - b.mCom);
            c.mVel = (v * dt) * inv;
        } else if (IsExactly(b, zt::physics::FROZEN_BODY)) {
            const Vector3 v = a.GetLocalVelocity(c.mPosA - a.mCom);
            c.mVel = -((v * dt) * inv);
        }
    }
}

void ZTPWorld::StepSimulationUpdate() {
    (void)m_simulation->SimulationUpdate();
    const float dt = zt::physics::gDefaultSimulationTimeStep;
    for (std::uint32_t p = 0; p < m_maxPart; ++p) {
        if (m_alloc[p] == 0 || m_isStatic[p] == 0 || m_part[p]->m_body == nullptr) {
            continue;
        }
        RigidBody& body = *m_part[p]->m_body;
        const Vector3 d = body.mVel * dt;
        const Vector3 a = body.mOmega * dt;
        // A static part at rest must not become dirty, as its pairs would then be rebuilt at every
        // refresh.
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f && a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) {
            continue;
        }
        // A static body given a velocity is a kinematic mover: the simulation leaves it, so it moves here.
        const zt::physics::Quaternion& q = body.mQuat;
        // Adds half the product of the turn and q. From the identity (0, 0, 0, 1) with a turn of
        // 0.1 about z this gives (0, 0, 0.05, 1). The result is longer than one, so it is scaled
        // back; here z becomes about 0.04994, a turn of nearly 0.1.
        const Vector3 qv(q.x, q.y, q.z);
        const Vector3 spinV = a * q.w + zt::math::fpu::Cross(a, qv);
        const float spinW = -zt::math::fpu::Dot(a, qv);
        zt::physics::Quaternion turned(q.x + 0.5f * spinV.x, q.y + 0.5f * spinV.y, q.z + 0.5f * spinV.z,
                                       q.w + 0.5f * spinW);
        const float length =
            std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z + turned.w * turned.w);
        turned = zt::physics::Quaternion(turned.x / length, turned.y / length, turned.z / length, turned.w / length);
        body.mQuat = turned;
        const zt::physics::Matrix44Affine frame =
            zt::math::fpu::Matrix44AffineFromQuaternionTranslation(turned, body.mCom + d);
        body.mRi = frame.xAxis;
        body.mUp = frame.yAxis;
        body.mAt = frame.zAxis;
        body.mCom = frame.wAxis;
        if (body.mInertia != nullptr) {
            body.InertiaUpdate();
        }
        // The box and pairs follow at the next RefreshBroadPhase.
        m_dirty.Set(p);
    }
}

// Characters move against frozen props, then props against frozen characters. In both stages the
// contacts are made first, then corrected for the frozen side, then solved.
void ZTPWorld::StepTwoStage() {
    PrepStageOne();
    StepCollisionUpdate();
    RecomputeRelativeDisplacementOnContacts();
    StepSimulationUpdate();
    PrepStageTwo();
    StepCollisionUpdate();
    RecomputeRelativeDisplacementOnContacts();
    StepSimulationUpdate();
    FinishTwoStage();
}
