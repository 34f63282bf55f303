#include "entities/plugins/behaviour/plugin_region.h"

#include <cmath>

#include "entities/hybrid_system/hybrid_registry.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"

namespace {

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
    DeriveFrame();
    m_RegionType = static_cast<const PluginSeedRegion*>(seed)->mRegionType;
}

void PluginRegion::SimUpdate(const cTime& /*time*/) {
    if (!SameAxes(mpHybrid->mPosition, m_LastPosition)) {
        DeriveFrame();
    }
}

void PluginRegion::DeriveFrame() {
    const cMatrix& matrix = mpHybrid->mPosition;
    m_LastPosition = matrix;
    m_WorldFrame = matrix;
    cVector* const rows[] = {&m_WorldFrame.xa, &m_WorldFrame.ya, &m_WorldFrame.za};
    float lengths[3];
    float recips[3];
    for (int i = 0; i < 3; ++i) {
        lengths[i] = rows[i]->Length();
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
}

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
HybridPluginInfo gPluginRegionInfo("PluginRegion", &PluginRegion::mBaseID, PluginRegion::kEnum, sizeof(PluginRegion),
                                   sizeof(PluginSeedRegion), &gPluginRegionAttributeTable, nullptr);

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
