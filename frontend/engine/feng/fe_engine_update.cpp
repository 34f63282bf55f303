// The engine's frame: pads and pointers turned into messages for the packages that own them, automatic
// button navigation with auto-repeat, package updates, then the message queue and package commands.
#include <cstring>

#include "frontend/engine/button_nav.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "frontend/screens/fe_menu_screen.h"

namespace {

// Button numbers are bit positions in a pad mask. Bits 0 to 3 are the directions, which is why the
// button loops start at kAccept.
constexpr std::uint32_t kAccept = 4;
constexpr std::uint32_t kStart = 6;
constexpr std::uint32_t kMsgAcceptPressed = 0x0C407210u;
constexpr std::uint32_t kMsgAcceptReleased = 0x936A6A7Fu;
constexpr std::uint32_t kMsgPointerEnter = 0x13F4BD45u;
constexpr std::uint32_t kMsgPointerOver = 0xB30D0683u;
constexpr std::uint32_t kMsgPointerLeave = 0xB30793C1u;
constexpr std::uint32_t kMsgPointerPress = 0xB5AF2461u;
constexpr std::uint32_t kMsgPointerRelease = 0xEBFCDA65u;
constexpr std::uint32_t kMsgPointerPressNothing = 0x269448F9u;
// A button whose response list contains this ID keeps the focus when it answers a direction.
constexpr std::uint32_t kNoNavigationResponse = 260;
// Size of the working array that ProcessMouseForPackage keeps on the stack.
constexpr std::uint32_t kMaxPointerStates = 256;
constexpr std::uint32_t kMaxNavCandidates = 18;

// Indexed by button number. The first four are 0 because directions use kDirectionMessage instead.
// Entry 6, Start, equals kMsgPointerPress, and its release below equals kMsgPointerRelease;
// mbPressStartPressed exists alongside that overlap.
constexpr std::uint32_t kPadButtonHash[FEngine::kNumPadButtons] = {
    0,           0,           0,           0,           0x406415E3u, 0x911AB364u, 0xB5AF2461u,
    0x5073EF13u, 0xD9FEEC59u, 0xC519BFBFu, 0xC519BFC0u, 0xC519BFC1u, 0xC519BFC2u, 0xC519BFC3u,
    0xC519BFC4u, 0xC519BFC5u, 0xC519BFC6u, 0xC519BFC7u, 0xC519BFC8u};
constexpr std::uint32_t kPadReleasedHash[FEngine::kNumPadButtons] = {
    0,           0,           0,           0,           0xC12E9E27u, 0xC2F8FCC8u, 0xEBFCDA65u,
    0x091DCD57u, 0x7A39195Du, 0xD4671F83u, 0xD871B0A4u, 0xDC7C41C5u, 0xE086D2E6u, 0xE4916407u,
    0xE89BF528u, 0xECA68649u, 0xF0B1176Au, 0xF4BBA88Bu, 0xF8C639ACu};
// Indexed by compass value, which runs clockwise from up: 0 is up, 2 right, 4 down, 6 left, with
// the diagonals at the odd values.
constexpr std::uint32_t kDirectionMessage[8] = {0x72619778u, 0x6FD81B16u, 0xB5971BF1u, 0xAB1A49C9u,
                                                0x911C0A4Bu, 0x79891376u, 0x9120409Eu, 0x6FFB6F23u};

// The values are bit positions in the pad mask and indexes into the dir array of
// ProcessPadsForPackage.
enum PadDirection : std::int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kNone = -1 };

// One row for each direction that can fire. The row's position is also its bit in FastRep and
// FastRepCache, so diagonals have a repeat state of their own.
struct Impulse {
    PadDirection first;
    PadDirection second;
    std::int32_t compass;
};
// Diagonals first, so that holding two directions fires only the diagonal.
constexpr Impulse kImpulseDir[8] = {{kUp, kLeft, 7}, {kUp, kRight, 1},  {kDown, kLeft, 5}, {kDown, kRight, 3},
                                    {kUp, kNone, 0}, {kLeft, kNone, 6}, {kDown, kNone, 4}, {kRight, kNone, 2}};

// What the owned pads did with some buttons this update.
struct PadState {
    bool pressed = false;
    bool released = false;
    bool held = false;
    // The masks have one bit for each pad, not for each button.
    std::uint32_t pressMask = 0;
    std::uint32_t releaseMask = 0;
    std::uint32_t holdMask = 0;
    // The longest hold among the owned pads and the requested buttons.
    std::uint32_t holdTime = 0;
};

// Merges the state of several buttons over the pads a package owns. With owners 0x2 and the bits
// of Accept and Start, pad 1 alone is read, and pressing either button gives pressMask 0x2.
PadState Gather(const FEJoyPad* pads, std::uint32_t count, std::uint32_t owners, std::uint32_t bits) {
    PadState s;
    // Owners is a 32-bit mask, so a pad beyond bit 31 could not be tested.
    for (std::uint32_t i = 0; i < count && i < 32; ++i) {
        if ((owners & (1u << i)) == 0) {
            continue;
        }
        for (std::uint32_t b = 0; b < 32; ++b) {
            const std::uint32_t bit = 1u << b;
            if ((bits & bit) == 0) {
                continue;
            }
            if (pads[i].WasPressed(bit)) {
                s.pressed = true;
                s.pressMask |= 1u << i;
            }
            if (pads[i].WasReleased(bit)) {
                s.released = true;
                s.releaseMask |= 1u << i;
            }
            if (pads[i].WasHeld(bit)) {
                s.held = true;
                s.holdMask |= 1u << i;
            }
            // Hold time counts while the button is down, so an update in which it is already up
            // reports 0.
            if ((pads[i].CurMask & bit) != 0 && pads[i].HeldFor(bit) > s.holdTime) {
                s.holdTime = pads[i].HeldFor(bit);
            }
        }
    }
    return s;
}

bool Answers(const FEObject* object, std::uint32_t msg) {
    return object != nullptr && object->FindResponse(msg) != nullptr;
}

bool Answers(const FEPackage* package, std::uint32_t msg) {
    return package->FindResponse(msg) != nullptr;
}

}  // namespace

// False without an interface, so a true result also tells Update that it can read the pointers.
bool FEngine::AnyMouseActive() const {
    for (std::uint32_t i = 0; pInterface != nullptr && i < NumMice; ++i) {
        if (pInterface->IsMouseEnabled(i)) {
            return true;
        }
    }
    return false;
}

// Runs one frame. While executing, the order matters: devices are read, packages take input,
// packages update, messages are delivered, then package commands run. Otherwise packages are just
// updated, and input, messages and commands wait.
void FEngine::Update(const std::int32_t ticks, std::uint32_t) {
    mDeliveriesLeft = kDeliveriesPerUpdate;
    if (bDebugMessages && pInterface != nullptr) {
        pInterface->DebugMessageBeginUpdate();
    }
    const bool errorUp = AnyErrorScreensUp();
    // While an error screen is up, other packages get neither input nor updates in the executing
    // branch.
    const auto takes = [errorUp](const FEPackage* p) { return !errorUp || p->bErrorScreen; };
    // Negative ticks count as 0 for the input timers; packages receive the value unchanged.
    const auto elapsed = static_cast<std::uint32_t>(ticks < 0 ? 0 : ticks);
    if (bExecuting) {
        PadHoldRegistered = 0;
        const bool pointers = AnyMouseActive();
        for (std::uint32_t i = 0; pointers && i < NumMice; ++i) {
            FEMouseInfo info;
            pInterface->GetMouseInfo(info, i);
            Mouse[i].Update(info, elapsed);
        }
        for (std::uint32_t i = 0; pInterface != nullptr && i < NumJoyPads; ++i) {
            pJoyPad[i].Update(pInterface->GetJoyPadMask(static_cast<std::uint8_t>(i)), elapsed);
        }
        for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr;) {
            FEPackage* next = static_cast<FEPackage*>(p->next);
            if (p->bInputEnabled && takes(p)) {
                ProcessPadsForPackage(p);
                // Pad handling delivers messages, and a response may have unloaded the package.
                if (pointers && IsRunning(p)) {
                    ProcessMouseForPackage(p);
                }
            }
            // Prefers the current link, so a package added behind p is visited too. If p is gone,
            // the link saved earlier serves, provided that package is still running.
            p = IsRunning(p) ? static_cast<FEPackage*>(p->next) : (IsRunning(next) ? next : nullptr);
        }
        // Taken off after all packages have read the pads, so two packages sharing a pad see the
        // same hold times.
        for (std::uint32_t b = 0; b < static_cast<std::uint32_t>(kNumPadButtons); ++b) {
            if ((PadHoldRegistered & (1u << b)) != 0) {
                for (std::uint32_t i = 0; i < NumJoyPads; ++i) {
                    pJoyPad[i].DecrementHold(1u << b, HoldDecrement[b]);
                }
            }
        }
        std::memset(HoldDecrement, 0, sizeof(HoldDecrement));
        // Packages read FastRep and write FastRepCache, so a change made for one package does not
        // alter the repeat delay for another in the same update.
        FastRep = FastRepCache;

        // If nothing was rendered since the last update, all dirty flags are held; after a render
        // none are.
        FEPackage::uHoldDirtyFlags = bRenderedRecently ? 0u : 0xFFFFFFFFu;
        for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr;) {
            FEPackage* next = static_cast<FEPackage*>(p->next);
            if (takes(p)) {
                p->Update(this, ticks);
            }
            p = next;
        }
        ProcessMessageQueue();
        ProcessPackageCommands();
        // Package commands may have queued messages. Delivering them here avoids a frame's delay,
        // within what remains of the same delivery allowance.
        if (MsgQ.GetNumElements() > 0) {
            ProcessMessageQueue();
        }
        bRenderedRecently = false;
    } else {
        for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr;) {
            FEPackage* next = static_cast<FEPackage*>(p->next);
            p->Update(this, ticks);
            p = next;
        }
    }
    if (bDebugMessages && pInterface != nullptr) {
        pInterface->DebugMessageEndUpdate();
    }
}

// Sends a message to an object, or to the package when the object is null, and sends the same
// message to sound. The sound message names the current button as its sender in both cases.
void FEngine::SendWithSound(const std::uint32_t msg, FEObject* object, FEPackage* package, const std::uint32_t mask) {
    if (object != nullptr) {
        QueueMessage(msg, nullptr, package, object, FEMsgTarget::kBroadcast, mask);
    } else {
        QueueMessage(msg, nullptr, package, nullptr, FEMsgTarget::kOwnPackage, mask);
    }
    QueueMessage(msg, package->GetCurrentButton(), package, nullptr, FEMsgTarget::kSound, mask);
}

// Turns the owned pads into messages: buttons first, then at most one direction. A current button
// that answers a message generally comes before the package.
void FEngine::ProcessPadsForPackage(FEPackage* package) {
    // Cleared ahead of the early returns, because ProcessMouseForPackage reads it next for the
    // same package.
    mbPressStartPressed = false;
    const std::uint32_t owners = package->Controllers;
    if (owners == 0 || pJoyPad == nullptr) {
        return;
    }
    bool active = false;
    for (std::uint32_t i = 0; i < NumJoyPads && i < 32; ++i) {
        // LastMask is included so that a pad whose last button was just let go still counts, and
        // its release is processed.
        active = active || ((owners & (1u << i)) != 0 && (pJoyPad[i].LastMask | pJoyPad[i].CurMask) != 0);
    }
    if (!active) {
        return;
    }
    const PadState acceptOrStart = Gather(pJoyPad, NumJoyPads, owners, (1u << kAccept) | (1u << kStart));
    // The input flag is tested again each time round, because the messages delivered below can
    // switch input off.
    for (std::uint32_t b = kAccept; b < static_cast<std::uint32_t>(kNumPadButtons) && package->bInputEnabled; ++b) {
        std::uint32_t bits = 1u << b;
        // Start then counts as Accept here, and is still handled as itself when the loop reaches
        // kStart.
        if (b == kAccept && package->bStartEqualsAccept) {
            bits |= 1u << kStart;
        }
        const PadState s = Gather(pJoyPad, NumJoyPads, owners, bits);
        if (!s.pressed && !s.released && !s.held) {
            continue;
        }
        FEObject* cur = package->GetCurrentButton();
        if (b == kAccept && s.pressed) {
            // Remembered so that the release goes to this button only if it is still current then.
            HeldButtons[kAccept] = cur;
            if (Answers(cur, kMsgAcceptPressed)) {
                SendWithSound(kMsgAcceptPressed, cur, package, s.pressMask);
            } else if (Answers(package, kPadButtonHash[kAccept])) {
                SendWithSound(kPadButtonHash[kAccept], nullptr, package, s.pressMask);
            }
        } else if ((b == 7 || b == 8) && s.held) {
            const std::uint32_t m = b == 7 ? 0x447315AFu : 0x20AD4EB5u;
            if (Answers(cur, m)) {
                QueueMessage(m, nullptr, package, cur, FEMsgTarget::kBroadcast, s.pressMask);
            } else if (Answers(package, m)) {
                QueueMessage(m, nullptr, package, nullptr, FEMsgTarget::kOwnPackage, s.pressMask);
            }
            QueueMessage(m, cur, package, nullptr, FEMsgTarget::kSound, s.pressMask);
        } else if (b != kAccept && s.pressed) {
            HeldButtons[b] = cur;
            const std::uint32_t m = kPadButtonHash[b];
            const bool multiPointer = pInterface != nullptr && pInterface->MultiplePointersActive();
            // With several pointers active, a press of Accept or Start keeps button messages from
            // the current button; the package may still answer.
            if (Answers(cur, m) && (!multiPointer || !acceptOrStart.pressed)) {
                QueueMessage(m, nullptr, package, cur, FEMsgTarget::kBroadcast, s.pressMask);
            } else if (Answers(package, m)) {
                QueueMessage(m, nullptr, package, nullptr, FEMsgTarget::kOwnPackage, s.pressMask);
            }
            QueueMessage(m, cur, package, nullptr, FEMsgTarget::kSound, s.pressMask);
            if (b == kStart) {
                mbPressStartPressed = true;
            }
        }
        // A separate test and not an else, so a press and release within one update are both
        // handled.
        if (s.released) {
            std::uint32_t m = kPadReleasedHash[b];
            // The release goes to the button that took the press. For Accept this also changes the
            // message the package is asked about: kMsgAcceptReleased if the focus has stayed, the
            // table's entry if it has moved.
            if (cur != nullptr && HeldButtons[b] == cur) {
                HeldButtons[b] = nullptr;
                m = b == kAccept ? kMsgAcceptReleased : m;
                if (Answers(cur, m)) {
                    SendWithSound(m, cur, package, s.releaseMask);
                }
            }
            if (Answers(package, m)) {
                SendWithSound(m, nullptr, package, s.releaseMask);
            }
        }
        if (MsgQ.GetNumElements() > 0) {
            ProcessMessageQueue();  // later buttons see what this one did
        }
    }

    PadState dir[4];
    // When the flag is set, the four states stay empty and no direction can fire.
    if (g_flagMouseOrPadD == 0) {
        for (std::uint32_t d = 0; d < 4; ++d) {
            dir[d] = Gather(pJoyPad, NumJoyPads, owners, 1u << d);
        }
    }
    for (std::uint32_t row = 0; row < 8 && package->bInputEnabled; ++row) {
        const Impulse& impulse = kImpulseDir[row];
        const PadState& a = dir[impulse.first];
        std::uint32_t hold = a.holdTime;
        bool pressed = a.pressed;
        std::uint32_t mask = a.pressMask | a.holdMask;
        if (impulse.second != kNone) {
            const PadState& b = dir[impulse.second];
            // A diagonal is as old as its shorter hold: 400 and 350 give 350, which reaches the
            // first delay of 320.
            hold = hold < b.holdTime ? hold : b.holdTime;
            pressed = a.pressed && b.pressed;
            // Keeps the pads that did both directions; one pad pressing up and another pressing
            // left leave this part empty.
            mask = (a.pressMask & b.pressMask) | (a.holdMask & b.holdMask);
        }
        // The first repeat needs a hold of 320, later ones 120. A hold of 330 fires, sets the
        // row's bit and has 320 taken off, leaving 10; the next repeat comes once it has grown to
        // 120.
        const std::uint32_t delay = (FastRep & (1u << row)) != 0 ? 120u : 320u;
        if (!(hold >= delay || (pressed && hold == 0))) {
            // The direction is no longer held, so its next hold starts with the long delay again.
            if (hold == 0) {
                FastRepCache &= ~(1u << row);
            }
            if (MsgQ.GetNumElements() > 0) {
                ProcessMessageQueue();
            }
            continue;
        }
        if (hold != 0) {
            FastRepCache |= 1u << row;
        }
        // Charged to the single directions, both of them for a diagonal. Update takes it off the
        // pads later.
        HoldDecrement[impulse.first] = delay;
        PadHoldRegistered |= 1u << impulse.first;
        if (impulse.second != kNone) {
            HoldDecrement[impulse.second] = delay;
            PadHoldRegistered |= 1u << impulse.second;
        }
        const std::uint32_t m = kDirectionMessage[impulse.compass];
        // The game hears of every direction that fires, whether or not a button or the package
        // answers it.
        QueueMessage(m, nullptr, package, nullptr, FEMsgTarget::kGame, mask);
        FEObject* cur = package->GetCurrentButton();
        if (cur != nullptr) {
            FEObject* focus = nullptr;
            const bool autoNav = (cur->Flags & FEObjFlags::kNoAutoNav) == 0;
            if (const FEMessageResponse* list = cur->FindResponse(m)) {
                QueueMessage(m, nullptr, package, cur, FEMsgTarget::kBroadcast, mask);
                // A button that answers the direction may still lose the focus, unless its list
                // contains the ID that stops navigation. A negative index means it was not found.
                if (autoNav && list->FindResponse(kNoNavigationResponse) < 0) {
                    focus = DoButtonNavigation(package, cur, impulse.compass, pInterface, WrapMode);
                }
            } else {
                if (autoNav) {
                    focus = DoButtonNavigation(package, cur, impulse.compass, pInterface, WrapMode);
                }
                QueueMessage(m, nullptr, package, nullptr, FEMsgTarget::kOwnPackage, mask);
            }
            const bool horizontal = impulse.compass == 2 || impulse.compass == 6;
            const bool vertical = impulse.compass == 0 || impulse.compass == 4;
            // These flags cancel a move already found, but not the messages queued above.
            // Diagonals are neither horizontal nor vertical and pass.
            if ((horizontal && (cur->Flags & FEObjFlags::kNoHorizontalNav) != 0) ||
                (vertical && (cur->Flags & FEObjFlags::kNoVerticalNav) != 0)) {
                focus = nullptr;
            }
            QueueMessage(m, cur, package, nullptr, FEMsgTarget::kSound, mask);
            if (focus != nullptr) {
                // Must come before the focus moves, while the old button can still be told that
                // its held buttons are released.
                ReleaseHeldButtons(package, cur);
                FEPackageSink sink(*this, package);
                package->SetCurrentButton(focus, true, true, &sink);
            }
        } else if (Answers(package, m)) {
            SendWithSound(m, nullptr, package, mask);
        }
        return;  // one direction per update
    }
}

// Forgets all held buttons and sends their release messages to the current button if it answers
// them. The real release later finds no entry here, so the button then in focus is not sent a
// release for a press it did not get.
void FEngine::ReleaseHeldButtons(FEPackage* package, FEObject* current) {
    for (std::uint32_t b = kAccept; b < static_cast<std::uint32_t>(kNumPadButtons); ++b) {
        if (HeldButtons[b] == nullptr) {
            continue;
        }
        HeldButtons[b] = nullptr;
        const std::uint32_t m = b == kAccept ? kMsgAcceptReleased : kPadReleasedHash[b];
        if (Answers(current, m)) {
            const PadState s = Gather(pJoyPad, NumJoyPads, package->Controllers, 1u << b);
            SendWithSound(m, current, package, s.releaseMask);
        }
    }
}

// Finds the button a direction leads to. The navigation data for the package's file is asked
// first, for straight directions; diagonals and unanswered cases go to the package's button map.
FEObject* FEngine::DoButtonNavigation(const FEPackage* package, const FEObject* button, const std::int32_t direction,
                                      FEGameInterface* iface, const FEButtonWrapMode wrapMode) {
    static const std::uint32_t kStay = FEHashUpper("NULL");
    const IButtonNav* nav =
        ButtonNavManager::Get().FindButtonNav(ButtonNavManager::GetFilenameHash(package->pFilename));
    ButtonNavDirection::Enum navDirection = ButtonNavDirection::Left;
    bool straight = true;
    switch (direction) {
        case 6:
            navDirection = ButtonNavDirection::Left;
            break;
        case 2:
            navDirection = ButtonNavDirection::Right;
            break;
        case 0:
            navDirection = ButtonNavDirection::Up;
            break;
        case 4:
            navDirection = ButtonNavDirection::Down;
            break;
        default:
            straight = false;
            break;
    }
    if (nav != nullptr && straight) {
        std::uint32_t candidates[kMaxNavCandidates];
        const std::uint32_t n = nav->FindNav(button->NameHash, navDirection, candidates, kMaxNavCandidates);
        for (std::uint32_t i = 0; i < n; ++i) {
            // This entry means "stay here": the button itself is returned and neither later
            // candidates nor the button map are tried.
            if (candidates[i] == kStay) {
                return const_cast<FEObject*>(button);
            }
            FEObject* target = package->FindObjectByHash(candidates[i]);
            // Candidates are tried in order, and one that is missing or disabled gives way to the
            // next.
            if (target != nullptr && (target->Flags & FEObjFlags::kDisabled) == 0) {
                return target;
            }
        }
    }
    return package->ButtonMap.GetButtonFrom(button, direction, iface, wrapMode);
}

void FEngine::ProcessMouseForPackage(FEPackage* package) {
    // Update has tested bInputEnabled already, but the pad handling in between may have delivered
    // a message that cleared it.
    if (package->Controllers == 0 || !package->bInputEnabled || pInterface == nullptr) {
        return;
    }
    // States past the working array's room are left as they are.
    const std::uint32_t count = package->NumMouseObjects < 0 ? 0u
                                : static_cast<std::uint32_t>(package->NumMouseObjects) < kMaxPointerStates
                                    ? static_cast<std::uint32_t>(package->NumMouseObjects)
                                    : kMaxPointerStates;
    // New states are collected here while the package keeps the old ones, so every pointer is
    // compared with the state before this update.
    FEObjectMouseState working[kMaxPointerStates];
    for (std::uint32_t s = 0; s < count; ++s) {
        working[s] = package->MouseObjectStates[s];
    }
    for (std::uint32_t i = 0; i < NumMice; ++i) {
        const auto x = static_cast<float>(Mouse[i].XPos);
        const auto y = static_cast<float>(Mouse[i].YPos);
        // Cleared for each pointer, so that one pointer's press does not count for the next.
        mbButtonPressed = false;
        const bool enabled = pInterface->IsMouseEnabled(i);
        for (std::uint32_t s = 0; s < count; ++s) {
            UpdateMouseState(package, working[s], package->MouseObjectStates[s], x, y, i, enabled);
        }
        if (pInterface->IsMouseLeftBtnDown(i) && !mbButtonPressed) {
            QueueMessage(kMsgPointerPressNothing, nullptr, package, nullptr, FEMsgTarget::kOwnPackage, 0);
        }
    }
    for (std::uint32_t s = 0; s < count; ++s) {
        package->MouseObjectStates[s] = working[s];
    }
}

// Compares one pointer with one object, queues the resulting messages and writes the pointer's
// bits to newState. The old state is only read.
void FEngine::UpdateMouseState(FEPackage* package, FEObjectMouseState& newState, const FEObjectMouseState& oldState,
                               const float x, const float y, const std::uint32_t pointer, const bool enabled) {
    FEObject* o = newState.pObject;
    if (o == nullptr) {
        return;
    }
    const std::uint32_t buttonDisabled = FEObjFlags::kButton | FEObjFlags::kDisabled;
    // Disabled rules out an object just when it is also a button. Objects skipped here keep the
    // bits they had.
    if ((o->Flags & buttonDisabled) == buttonDisabled || (o->Flags & FEObjFlags::kIgnoresPointer) != 0 ||
        !pInterface->IsFEObjectVisible(o)) {
        return;
    }
    // The transparency check comes last and runs for objects that ask for it, once the point is
    // known to touch them.
    const bool over = enabled && pInterface->DoesPointTouchObject(x, y, o, oldState.Offset.h, oldState.Offset.v) &&
                      ((o->Flags & FEObjFlags::kPixelAccurateHit) == 0 || pInterface->ObjectTransparencyCheck(x, y, o));
    const bool down = enabled && pInterface->IsMouseLeftBtnDown(pointer);
    // Bit group 1 holds "over" and group 2 "down", with a separate bit for each pointer.
    const bool wasOver = oldState.GetBit(1, pointer);
    const bool wasDown = oldState.GetBit(2, pointer);
    const auto send = [&](std::uint32_t msg) { QueueMessage(msg, nullptr, package, o, FEMsgTarget::kBroadcast, 0); };
    // Entering and leaving are sent once, on the change, and "over" in each update between. A
    // pointer that is switched off counts as not over, so the object gets its leave message.
    if (over && wasOver) {
        send(kMsgPointerOver);
    } else if (over) {
        send(kMsgPointerEnter);
    } else if (wasOver) {
        send(kMsgPointerLeave);
    }
    if (down) {
        mbButtonPressed = true;
        // Held back when Start was pressed in this update, since that press has already sent the
        // same message ID.
        if ((wasDown || over) && !mbPressStartPressed) {
            send(kMsgPointerPress);
        }
    } else if (wasDown && over) {
        send(kMsgPointerRelease);
    }
    newState.SetBit(1, over, pointer);
    newState.SetBit(2, down, pointer);
}
