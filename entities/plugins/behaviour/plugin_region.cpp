/*
 * Tests points against a volume shaped by a hybrid's matrix, and runs the trigger that keeps a
 * list of things in such a volume. On each tick the region rebuilds its cached frame if the matrix
 * has changed; the trigger then runs its on and off timers and, while active, its exit pass.
 * Tracked things sit in a list of fixed size, each with an inside mark: ClearList wipes the marks,
 * and HandleExits removes and reports whatever is unmarked. Reports go out by mail first, then
 * down the handler chain. Init must come before Contains and Track, since it derives the frame and
 * sizes the list.
 */
#include "entities/plugins/behaviour/plugin_region.h"

#include "entities/hybrid_system/start_up_types.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "foundation/maths/fast_trig.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"
#include "platform/os/os_report.h"

namespace {

// Compares exactly, with no tolerance, so the smallest move, turn or rescale counts as a change.
// The w parts are left out: a difference there alone causes no rebuild.
[[nodiscard]] bool SameAxes(const cMatrix& a, const cMatrix& b) {
    const cVector* const rowsA[] = {&a.xa, &a.ya, &a.za, &a.wa};
    const cVector* const rowsB[] = {&b.xa, &b.ya, &b.za, &b.wa};
    for (int i = 0; i < 4; ++i) {
        if (rowsA[i]->x != rowsB[i]->x || rowsA[i]->y != rowsB[i]->y || rowsA[i]->z != rowsB[i]->z) {
            return false;
        }
    }
    return true;
}

}  // namespace

void PluginRegion::Init(HybridPluginSeed* seed) {
    mpHybrid->SetState(HybridState::kDontSleep, true);
    // Done here so that Contains has a frame before the first tick; SimUpdate rebuilds it only
    // when the matrix differs from the copy taken now.
    DeriveFrame();
    m_RegionType = static_cast<const PluginSeedRegion*>(seed)->mRegionType;
    if (m_RegionType >= eRegionType_LIMIT) {
        OSReport("PluginRegion: \"%s\" asks for region type %u; refused, the region holds nothing\n",
                 mpHybrid->mpEntityName != nullptr ? mpHybrid->mpEntityName : "(unnamed)",
                 static_cast<unsigned>(m_RegionType));
        // Any bad value becomes this one, which falls to the default case in Contains and so gives
        // false.
        m_RegionType = eRegionType_LIMIT;
    }
}

void PluginRegion::SimUpdate(const cTime& /*time*/) {
    if (!SameAxes(mpHybrid->mPosition, m_LastPosition)) {
        DeriveFrame();
    }
}

// Splits the matrix into unit axes and a scale. The length of each of the first three rows is the
// full extent along that axis, and wa stays as the centre. A row of (4, 0, 0) gives extent 4, axis
// (1, 0, 0) and, from the half extent 2, a reciprocal of 1 / 4 = 0.25.
void PluginRegion::DeriveFrame() {
    const cMatrix& matrix = mpHybrid->mPosition;
    m_LastPosition = matrix;
    m_WorldFrame = matrix;
    cVector* const rows[] = {&m_WorldFrame.xa, &m_WorldFrame.ya, &m_WorldFrame.za};
    float lengths[3];
    float recips[3];
    for (int i = 0; i < 3; ++i) {
        lengths[i] = qsqrtf(rows[i]->SquaredLength());  // the estimate-based root, 0 for a zero row
        const float half = 0.5f * lengths[i];
        recips[i] = half > 0.0f ? 1.0f / (half * half) : 0.0f;
        *rows[i] = lengths[i] > 0.0f
                       ? cVector(rows[i]->x / lengths[i], rows[i]->y / lengths[i], rows[i]->z / lengths[i], 0.0f)
                       : cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    m_LocalScale = cVector(lengths[0], lengths[1], lengths[2], 0.0f);
    m_RecipHalfLocalScaleSq = cVector(recips[0], recips[1], recips[2], 0.0f);
}

bool PluginRegion::Contains(const cVector& point) const {
    // A flat volume would divide by its zero extent; it holds nothing.
    if (m_LocalScale.x <= 0.0f || m_LocalScale.y <= 0.0f || m_LocalScale.z <= 0.0f) {
        return false;
    }
    const cVector h = m_LocalScale * 0.5f;
    const cVector d = point - m_WorldFrame.wa;
    // An early way out by the sphere around the box. Its radius is the half diagonal, so it
    // reaches the corners and cuts nothing off the three shapes. Half extents 2, 1 and 3 reject
    // squared distances above 14.
    if (d.SquaredLength() > h.SquaredLength()) {
        return false;
    }
    const float x = d.Dot(m_WorldFrame.xa);
    const float y = d.Dot(m_WorldFrame.ya);
    const float z = d.Dot(m_WorldFrame.za);
    const cVector& r = m_RecipHalfLocalScaleSq;
    switch (m_RegionType) {
        case Box:
            return -h.x <= x && x <= h.x && -h.y <= y && y <= h.y && -h.z <= z && z <= h.z;
        // The cylinder's axis is local y, and its cross-section is an ellipse when x and z differ.
        // With half extents 2 in x and 3 in z, a point at x = 1, z = 1.5 gives 0.25 + 0.25 = 0.5
        // and passes.
        case Cylinder:
            return -h.y <= y && y <= h.y && x * x * r.x + z * z * r.z <= 1.0f;
        case Sphere:
            return x * x * r.x + y * y * r.y + z * z * r.z <= 1.0f;
        default:
            return false;
    }
}

bool PluginRegion::Contains(const HybridRef& ref) const {
    const Hybrid* hybrid = ref.GetHybrid();
    return hybrid != nullptr && Contains(hybrid->mPosition.wa);
}

// With the character id at 1 the trigger tracks a single thing, so the list size of 16 takes
// effect only once the id is set to 0.
void HybridPluginSeedTrigger_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* trigger = static_cast<PluginSeedTrigger*>(seed);
    trigger->mActive = 1;
    trigger->mCharacterId = 1;
    trigger->mListSize = 16;
}

void PluginTrigger::Init(HybridPluginSeed* seed) {
    PluginRegion::Init(seed);
    const auto* trigger = static_cast<const PluginSeedTrigger*>(seed);
    m_FilterFlags = trigger->mFilterFlags;
    m_CharacterId = trigger->mCharacterId;
    m_Active = trigger->mActive != 0;
    m_OneShot = trigger->mOneShot != 0;
    m_EnableTime = trigger->mEnableTime;
    m_DisableTime = trigger->mDisableTime;
    m_EnableTimer.Start(0.0f);
    m_DisableTimer.Start(0.0f);
    m_pTriggerHandlers = nullptr;
    // Starts the countdown that belongs to the starting state. The list is sized only afterwards,
    // so the times must be set by now but nothing needs to be tracked.
    SetActive(m_Active);
    std::uint32_t items = m_CharacterId != 0 ? 1 : trigger->mListSize;
    if (items > kMaxItems) {
        OSReport("PluginTrigger: \"%s\" asks to track %u things; held to %u\n",
                 mpHybrid->mpEntityName != nullptr ? mpHybrid->mpEntityName : "(unnamed)", static_cast<unsigned>(items),
                 static_cast<unsigned>(kMaxItems));
        items = kMaxItems;
    }
    (void)m_ItemList.Resize(static_cast<std::int32_t>(items));
}

void PluginTrigger::DeInit() {
    // Drops every tracked thing without reports: the hybrid is going.
    while (ManagedList<TriggerItem>::Node* node = m_ItemList.Begin()) {
        node->m_Data.m_Hybrid.UnRegister();
        m_ItemList.Remove(node);
    }
    m_pTriggerHandlers = nullptr;
}

// The flag changes before the exits go out, so handlers already see the new state. There is no
// early return for an unchanged state: passing true to an active trigger restarts its disable
// countdown.
void PluginTrigger::SetActive(const bool active) {
    m_Active = active;
    if (!active) {
        ClearList();
        HandleExits();
    }
    // Handlers told of an exit may have called SetActive themselves, so the member, not the
    // argument, picks the timer.
    if (m_Active && m_DisableTime > 0.0f) {
        m_DisableTimer.Start(m_DisableTime);
    } else if (!m_Active && m_EnableTime > 0.0f) {
        m_EnableTimer.Start(m_EnableTime);
    }
}

// A time of zero turns that switch off. With a disable time of 5 and an enable time of 2 the
// trigger alternates, active for 5 and inactive for 2. A trigger switched on here also runs
// Process in the same tick.
void PluginTrigger::SimUpdate(const cTime& time) {
    PluginRegion::SimUpdate(time);
    if (m_Active && m_DisableTime > 0.0f) {
        (void)m_DisableTimer.Update();
        if (!m_DisableTimer.IsRunning()) {
            SetActive(false);
        }
    }
    if (!m_Active && m_EnableTime > 0.0f) {
        (void)m_EnableTimer.Update();
        if (!m_EnableTimer.IsRunning()) {
            SetActive(true);
        }
    }
    if (m_Active) {
        Process();
    }
}

void PluginTrigger::HybridTurnedOff() {
    ClearList();
    HandleExits();
}

// Counts marks, not list entries: straight after ClearList it gives 0 although the things are
// still listed.
std::int32_t PluginTrigger::NumInside() const {
    std::int32_t inside = 0;
    for (const ManagedList<TriggerItem>::Node* node = m_ItemList.Begin(); node != nullptr; node = node->m_pNext) {
        inside += node->m_Data.m_Inside ? 1 : 0;
    }
    return inside;
}

void PluginTrigger::ClearList() {
    for (ManagedList<TriggerItem>::Node* node = m_ItemList.Begin(); node != nullptr; node = node->m_pNext) {
        node->m_Data.m_Inside = false;
    }
}

void PluginTrigger::HandleExits() {
    ManagedList<TriggerItem>::Node* node = m_ItemList.Begin();
    while (node != nullptr) {
        ManagedList<TriggerItem>::Node* const next = node->m_pNext;
        if (!node->m_Data.m_Inside) {
            // A second reference carries the thing through the report, because the node's own is
            // dropped and the node removed before OnThingExit runs.
            HybridRef leaving;
            leaving.Register(node->m_Data.m_Hybrid.GetHybrid());
            node->m_Data.m_Hybrid.UnRegister();
            m_ItemList.Remove(node);
            OnThingExit(leaving);
            leaving.UnRegister();
        }
        node = next;
    }
}

// Nothing sets a mark between the two calls, so whatever is listed when this runs leaves the list
// and is reported.
void PluginTrigger::Process() {
    ClearList();
    HandleExits();
}

// Takes a node from the free list and never grows the list. It does not look for duplicates, so a
// thing tracked twice holds two nodes, and it reports nothing: the caller calls OnThingEnter.
bool PluginTrigger::Track(Hybrid* hybrid) {
    ManagedList<TriggerItem>::Node* node = m_ItemList.FreeHead();
    if (hybrid == nullptr || node == nullptr) {
        return false;
    }
    ManagedList<TriggerItem>::ListRemove(m_ItemList.FreeList(), node);
    ManagedList<TriggerItem>::ListAdd(m_ItemList.UsedList(), node);
    node->m_Data.m_Hybrid.Register(hybrid);
    node->m_Data.m_Inside = true;
    return true;
}

void PluginTrigger::OnThingEnter(const HybridRef& ref) {
    Post(ENTER, ref);
    // The link is read after the call, so a handler must stay alive until its own OnEnter has
    // returned.
    for (ITriggerHandler* handler = m_pTriggerHandlers; handler != nullptr; handler = handler->mpNext) {
        handler->OnEnter(ref.GetHybrid());
    }
}

void PluginTrigger::OnThingExit(const HybridRef& ref) {
    if (m_OneShot && NumInside() == 0) {
        SetActive(false);
    }
    Post(EXIT, ref);
    for (ITriggerHandler* handler = m_pTriggerHandlers; handler != nullptr; handler = handler->mpNext) {
        handler->OnExit(ref.GetHybrid());
    }
}

void PluginTrigger::OnThingInside(const HybridRef& ref) {
    Post(INSIDE, ref);
    for (ITriggerHandler* handler = m_pTriggerHandlers; handler != nullptr; handler = handler->mpNext) {
        handler->OnInside(ref.GetHybrid());
    }
}

// Without a mailbox, a post office or room for the message the mail is silently dropped; the On
// calls still tell their handlers.
void PluginTrigger::Post(ETriggerState type, const HybridRef& ref) const {
    cPrivateMailbox* mailbox = mpHybrid != nullptr ? mpHybrid->GetMailBox() : nullptr;
    cPostOffice* office = cPostOffice::GetMe();
    if (mailbox == nullptr || office == nullptr) {
        return;
    }
    auto* message = static_cast<cTriggerMessage*>(office->AllocateMessageData(sizeof(cTriggerMessage)));
    if (message == nullptr) {
        return;
    }
    message->muID = cTriggerMessage::suMailMessageClassID;
    message->muSize = sizeof(cTriggerMessage);
    message->m_MessageType = type;
    // A bare pointer, not a registered reference, so the message itself does not track the hybrid
    // while it waits to be read.
    message->m_HybridRef = ref.GetHybrid();
    (void)mailbox->SendMail(message);
}

namespace {

cMailMessageClassInfo gTriggerMessageClass("cTriggerMessage", &cTriggerMessage::suMailMessageClassID,
                                           sizeof(cTriggerMessage));

HybridAttributeEntry gPluginRegionMetaTags[] = {
    AttrU32(0, "RegionType", SeedOffset(&PluginSeedRegion::mRegionType)),
    AttrEnd(),
};
HybridAttributeTable gPluginRegionAttributeTable(gPluginRegionMetaTags);
}  // namespace

// The local static is built on the first call, whichever start-up code makes it, and later calls
// return the same object. That frees callers from the order in which files are initialised.
HybridPluginInfo& PluginRegionRegistration() {
    static HybridPluginInfo info("PluginRegion", &PluginRegion::mBaseID, PluginRegion::kEnum, sizeof(PluginRegion),
                                 sizeof(PluginSeedRegion), &gPluginRegionAttributeTable, nullptr);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginRegionInfo = PluginRegionRegistration();

// Repeats RegionType because this table stands alone and does not chain to the region's. AttrU32
// serves the float times as well as the integers, as both are 32 bits wide.
HybridAttributeEntry gPluginTriggerMetaTags[] = {
    AttrU32(0, "RegionType", SeedOffset(&PluginSeedTrigger::mRegionType)),
    AttrU32(1, "Active", SeedOffset(&PluginSeedTrigger::mActive)),
    AttrU32(2, "DisableTime", SeedOffset(&PluginSeedTrigger::mDisableTime)),
    AttrU32(3, "EnableTime", SeedOffset(&PluginSeedTrigger::mEnableTime)),
    AttrU32(4, "One-Shot", SeedOffset(&PluginSeedTrigger::mOneShot)),
    AttrU32(5, "FilterFlags", SeedOffset(&PluginSeedTrigger::mFilterFlags)),
    AttrU32(6, "CharacterId", SeedOffset(&PluginSeedTrigger::mCharacterId)),
    AttrU32(7, "Max Objects", SeedOffset(&PluginSeedTrigger::mListSize)),
    AttrEnd(),
};
HybridAttributeTable gPluginTriggerAttributeTable(gPluginTriggerMetaTags);
HybridPluginInfo gPluginTriggerInfo("PluginTrigger", &PluginTrigger::mBaseID, PluginTrigger::kEnum,
                                    sizeof(PluginTrigger), sizeof(PluginSeedTrigger), &gPluginTriggerAttributeTable,
                                    &HybridPluginSeedTrigger_Init);

}  // namespace
