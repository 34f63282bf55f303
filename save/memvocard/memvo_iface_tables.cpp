/*
 * Two fixed lookups turn the core's numbers into what the interface layer works with.
 * TranslateStatus indexes a constant table by core status; HidingOf maps a message id to the bit
 * that can hide it and the answer given in its place. Neither keeps state, so calls may come in
 * any order. The bits in HidingOf are shared with TaskManager::FilterGuidelinesMessage, which sets
 * 0x4, 0x1000, 0x2000 and 0x8000, so a changed bit has to change in both.
 */
#include <array>

#include "save/memvocard/memvo_iface.h"

namespace MemvoIface {

namespace {

// Public statuses by core status, 0 to STATUS_FAILED.
constexpr std::array<CardStatus, Memvo::STATUS_FAILED + 1> kStatusTable{
    STATUS_OK,                       // STATUS_OK
    STATUS_NO_CARD,                  // STATUS_NO_CARD
    STATUS_CARD_CHANGED,             // STATUS_CARD_CHANGED
    STATUS_CARD_UNFORMATTED,         // STATUS_CARD_UNFORMATTED
    STATUS_CARD_DAMAGED,             // STATUS_CARD_DAMAGED
    STATUS_WRONG_DEVICE,             // STATUS_WRONG_DEVICE
    STATUS_UNKNOWN,                  // STATUS_CARD_FULL
    STATUS_WRONG_DEVICE,             // STATUS_ACCESS_DENIED
    STATUS_INSUFFICIENT_SYS_BLOCK,   // STATUS_INSUFFICIENT_SYS_BLOCK
    STATUS_INSUFFICIENT_SYS_FILE,    // STATUS_INSUFFICIENT_SYS_FILE
    STATUS_INSUFFICIENT_HOME_BLOCK,  // STATUS_INSUFFICIENT_HOME_BLOCK
    STATUS_INSUFFICIENT_HOME_FILE,   // STATUS_INSUFFICIENT_HOME_FILE
    STATUS_ENTRY_NOT_FOUND,          // STATUS_FILE_NOT_FOUND
    STATUS_ENTRY_NOT_FOUND,          // STATUS_ENTRY_NOT_FOUND
    STATUS_CARD_ERROR,               // STATUS_ENTRY_ALREADY_EXISTS
    STATUS_CARD_ERROR,               // STATUS_FILE_NOT_OPENED
    STATUS_ENTRY_CORRUPTED,          // STATUS_FILE_CORRUPTED
    STATUS_ENTRY_NOT_FOUND,          // STATUS_DIRECTORY_NOT_FOUND
    STATUS_CARD_ERROR,               // STATUS_DIRECTORY_NOT_EMPTY
    STATUS_CARD_ERROR,               // STATUS_TOO_MANY_OPENED_FILES
    STATUS_CANNOTMOUNT,              // STATUS_CANNOTMOUNT
    STATUS_ENTRY_DELETED,            // STATUS_FILE_DELETED
    STATUS_ENTRY_CORRUPTED,          // STATUS_RANGE_ERROR
    STATUS_CARD_REMOVED,             // STATUS_CARD_REMOVED
    STATUS_CARD_ERROR,               // STATUS_INACCESSIBLE_CARD
    STATUS_EXIT_TO_CARD_MANAGER,     // STATUS_EXIT_TO_CARD_MANAGER
    STATUS_CARD_ERROR,               // STATUS_FAILED
};
// Rows are found by position alone, so a new core status needs its row at its own index. A row
// left out at the end would read as 0, which is STATUS_OK.
static_assert(kStatusTable.size() == Memvo::STATUS_FAILED + 1);

}  // namespace

// Several core statuses share a public one, so the mapping cannot be reversed: file, entry and
// directory not found all give STATUS_ENTRY_NOT_FOUND. STATUS_UNKNOWN comes from values outside
// the table and also from the row of STATUS_CARD_FULL.
CardStatus TranslateStatus(Memvo::CardStatus status) {
    if (status < 0 || static_cast<std::size_t>(status) >= kStatusTable.size()) {
        return STATUS_UNKNOWN;
    }
    return kStatusTable[static_cast<std::size_t>(status)];
}

MessageHiding HidingOf(std::uint32_t messageId) {
    using Memvo::UMSG_EXPIRE_DELAY;
    using Memvo::UMSG_OPTION1;
    using Memvo::UMSG_OPTION2;
    switch (messageId) {
        case 24:
        case 25:
            return {0x100, UMSG_OPTION2};
        case 26:
            return {0x100, UMSG_OPTION1};
        case 27:
            return {0x200, UMSG_EXPIRE_DELAY};
        case 28:
            return {0x800, UMSG_OPTION2};
        case 29:
        case 35:
            return {0x8000, UMSG_OPTION2};
        case 37:
            return {0x20000, UMSG_EXPIRE_DELAY};
        case 38:
            return {0x80000, UMSG_OPTION2};
        case 48:
            return {0x10000, UMSG_OPTION2};
        case 49:
            return {0x4, UMSG_OPTION2};
        case 61:
            return {0x1000, UMSG_OPTION1};
        case 62:
            return {0x2000, UMSG_EXPIRE_DELAY};
        default:
            // Bit 0 matches no hide mask, so the text is shown.
            return {};
    }
}

}  // namespace MemvoIface
