/*
 * Keeps references attached to hybrids by name while the hybrids come and go. A reference is
 * linked through mpNext and mpPrev into one list at a time: its hybrid's client list when bound,
 * or a pending bucket when waiting. The Register overloads first leave the old list through
 * UnRegister, then Bind or Park. HybridRef_OnHybridCreate moves waiting references onto a new
 * hybrid, and HybridRef_OnHybridDestroy parks them again under the same name.
 */
#include "entities/hybrid_reference/hybrid_ref.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/navigation_services.h"
#include "foundation/hash/elf_hash.h"

const HybridRef cHybridRef_Null;

// Clears the bucket heads alone. References that were parked keep their links and mParked until
// they are unregistered or registered anew.
void HybridRef::ClearPending() {
    gpHybridRefUnbounds.fill(nullptr);
}

// Overwrites both links without leaving an earlier list, so the reference must be in none when
// this is called.
void HybridRef::Bind(Hybrid* hybrid) {
    mNameHash = hybrid->mEntityNameHash;
    mpHybrid = hybrid;
    mParked = false;
    mpPrev = nullptr;
    mpNext = hybrid->mpClients;
    if (mpNext != nullptr) {
        mpNext->mpPrev = this;
    }
    hybrid->mpClients = this;
}

void HybridRef::Park(std::uint32_t hash) {
    mNameHash = hash;
    mpHybrid = nullptr;
    mParked = true;
    // The low byte picks the bucket: hash 0x12AB goes to 0xAB, along with other hashes ending in
    // AB. Code that walks a bucket must therefore compare the whole hash.
    HybridRef*& head = gpHybridRefUnbounds[hash & 0xFFu];
    mpPrev = nullptr;
    mpNext = head;
    if (head != nullptr) {
        head->mpPrev = this;
    }
    head = this;
}

// Works from either list and does no harm on an empty reference. mNameHash is cleared last because
// it is needed to find the bucket of a parked one.
void HybridRef::UnRegister() {
    if (mpHybrid != nullptr) {
        if (mpPrev != nullptr) {
            mpPrev->mpNext = mpNext;
        } else if (mpHybrid->mpClients == this) {
            mpHybrid->mpClients = mpNext;
        }
        if (mpNext != nullptr) {
            mpNext->mpPrev = mpPrev;
        }
        mpHybrid = nullptr;
    } else if (mParked) {
        HybridRef*& head = gpHybridRefUnbounds[mNameHash & 0xFFu];
        if (mpPrev != nullptr) {
            mpPrev->mpNext = mpNext;
        } else if (head == this) {
            head = mpNext;
        }
        if (mpNext != nullptr) {
            mpNext->mpPrev = mpPrev;
        }
    }
    mParked = false;
    mpNext = mpPrev = nullptr;
    mNameHash = 0;
}

void HybridRef::Register(Hybrid* hybrid) {
    UnRegister();
    if (hybrid != nullptr) {
        Bind(hybrid);
        OnHybridCreate();
    }
}

// Sends no OnHybridCreate; that comes when HybridRef_OnHybridCreate walks the client list. The
// reference must be empty beforehand, since nothing is unregistered here.
void HybridRef::RegisterHybridWhileDeferred(Hybrid* hybrid) {
    if (hybrid != nullptr) {
        Bind(hybrid);
    }
}

void HybridRef::Register(std::uint32_t hash) {
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityNameHash(hash);
    UnRegister();
    if (hybrid != nullptr) {
        Bind(hybrid);
        // Bind stored the hybrid's own hash; the requested one replaces it before OnHybridCreate
        // can read it.
        mNameHash = hash;
        OnHybridCreate();
    } else {
        Park(hash);
    }
}

void HybridRef::Register(const char* name) {
    // A null or empty name leaves the present registration in place, unlike a null hybrid, which
    // clears it.
    if (name == nullptr || name[0] == 0) {
        return;
    }
    const std::uint32_t hash = ELFHASH::BuildHash(name);
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName(name, hash);
    UnRegister();
    if (hybrid != nullptr) {
        Bind(hybrid);
        OnHybridCreate();
    } else {
        Park(hash);
    }
}

void HybridRef::Register(const HybridRef& other) {
    if (&other == this) {
        return;
    }
    // Copying an empty reference empties this one.
    if (other.mNameHash == 0) {
        UnRegister();
        return;
    }
    Hybrid* hybrid = other.mpHybrid;
    const std::uint32_t hash = other.mNameHash;
    UnRegister();
    if (hybrid != nullptr) {
        Bind(hybrid);
        OnHybridCreate();
    } else {
        Park(hash);
    }
}

bool HybridRef::operator==(const HybridRef& other) const {
    // Hybrids are compared when both sides are bound. Otherwise the hashes decide, so a waiting
    // and a bound reference to one name are equal, and so are two empty ones.
    if (mpHybrid != nullptr && other.mpHybrid != nullptr) {
        return mpHybrid == other.mpHybrid;
    }
    return mNameHash == other.mNameHash;
}

Hybrid* HybridRef::GetHybrid(std::uint32_t typeIndex) const {
    return mpHybrid != nullptr && mpHybrid->mTypeID == typeIndex ? mpHybrid : nullptr;
}

void HybridRef_OnHybridCreate(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    const std::uint32_t hash = hybrid->mEntityNameHash;
    // Bound from the bucket's tail, so that the reference parked last heads the client list and hears
    // first.
    HybridRef* tail = HybridRef::gpHybridRefUnbounds[hash & 0xFFu];
    while (tail != nullptr && tail->mpNext != nullptr) {
        tail = tail->mpNext;
    }
    HybridRef* next = nullptr;
    for (HybridRef* ref = tail; ref != nullptr; ref = next) {
        // Read before UnRegister clears the links.
        next = ref->mpPrev;
        if (ref->mNameHash == hash) {
            ref->UnRegister();
            ref->Bind(hybrid);
        }
    }
    // Cleared after binding but before the notifications, so that OnHybridCreate finds the hybrid
    // no longer deferred.
    hybrid->SetState(HybridState::kDeferredLoading, false);
    for (HybridRef* ref = hybrid->mpClients; ref != nullptr; ref = next) {
        // Taken ahead of the call so that a reference may unregister itself in its OnHybridCreate.
        next = ref->mpNext;
        ref->OnHybridCreate();
    }
}

void HybridRef_OnHybridDestroy(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    HybridRef* next = nullptr;
    for (HybridRef* ref = hybrid->mpClients; ref != nullptr; ref = next) {
        // Park reuses mpNext for the pending bucket, so the next client must be read first.
        next = ref->mpNext;
        ref->mpNext = ref->mpPrev = nullptr;
        if (ref->mpHybrid == hybrid) {
            // mpHybrid is still set during this call, so an override can still reach the hybrid
            // that is going away.
            ref->OnHybridDestroy();
            ref->mpHybrid = nullptr;
            ref->Park(hybrid->mEntityNameHash);
        }
    }
    hybrid->mpClients = nullptr;
}

// m_Data is shared with the stream-out callback, so whichever setter runs last decides the value
// both receive.
void CallbackHybridRef::SetStreamInCallback(Hybrid* owner, std::int32_t data, Callback function) {
    m_pInCallbackOwner = owner;
    m_Data = data;
    m_InCallback = function;
}

void CallbackHybridRef::SetStreamOutCallback(Hybrid* owner, std::int32_t data, Callback function) {
    m_pOutCallbackOwner = owner;
    m_Data = data;
    m_OutCallback = function;
}

void CallbackHybridRef::OnHybridCreate() {
    if (m_InCallback != nullptr) {
        m_InCallback(m_pInCallbackOwner, *this, m_Data);
    }
}

void CallbackHybridRef::OnHybridDestroy() {
    if (m_OutCallback != nullptr) {
        m_OutCallback(m_pOutCallbackOwner, *this, m_Data);
    }
}

// Saved flags always read false in this game, so creation never switches the hybrid off and destruction
// stores nothing.
void SavedHybridRef::OnHybridCreate() {}
void SavedHybridRef::OnHybridDestroy() {}

void OnOffHybridRef::OnHybridCreate() {
    Hybrid* hybrid = GetHybrid();
    if (mDisabled || hybrid == nullptr) {
        return;
    }
    const iScriptProgressServices* scripts = Service<iScriptProgressServices>::Get();
    // With script 0 or no progress service the script counts as not complete, and the hybrid is
    // switched on.
    const bool complete = mScript != 0 && scripts != nullptr && scripts->IsScriptComplete(mScript);
    hybrid->SetOff(complete ? 1u : 0u);
}
