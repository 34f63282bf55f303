// The transactions of a game and the bodies that go with them. Each body kind lists its fields once
// (Visit); that one list drives writing (Set) and reading (Get). Every field is a 32-bit word in the
// machine's byte order; a list is its count followed by that many entries.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/rules/classic/property_list.h"

namespace Vant {

// The values run from 0 to 73 without a gap and share the 32-bit type of a packet's uiMessageID.
// They are written out so that inserting an entry cannot silently renumber the ones after it.
enum eVNTransaction : std::uint32_t {
    eVNT_NewPlayer = 0,
    eVNT_SetPlayer = 1,
    eVNT_Ready = 2,
    eVNT_SimReady = 3,
    eVNT_BeginGame = 4,
    eVNT_BeginReroll = 5,
    eVNT_CheckJailOptions = 6,
    eVNT_RollDice = 7,
    eVNT_DiceRolled = 8,
    eVNT_SelectProperty = 9,
    eVNT_PropertySelected = 10,
    eVNT_MultiSelectProperties = 11,
    eVNT_PropertiesSelected = 12,
    eVNT_HousesSelected = 13,
    eVNT_Cancel = 14,
    eVNT_Continue = 15,
    eVNT_ProcessBoard = 16,
    eVNT_RestoreGame = 17,
    eVNT_C_BeginRound = 18,
    eVNT_IntroIntro = 19,
    eVNT_IntroStart = 20,
    eVNT_IntroRollDice = 21,
    eVNT_IntroDecideFirstPlayer = 22,
    eVNT_RollDiceForIntroPrompt = 23,
    eVNT_BuyProperty = 24,
    eVNT_PropertyBought = 25,
    eVNT_MortgageProperty = 26,
    eVNT_BuySellHouse = 27,
    eVNT_BuySellHouseSet = 28,
    eVNT_HouseBoughtSold = 29,
    eVNT_PropertyMortgaged = 30,
    eVNT_UseGetOutOfJailFree = 31,
    eVNT_GetOutOfJailFreeUsed = 32,
    eVNT_RollDiceForFinePrompt = 33,
    eVNT_RollDiceForFine = 34,
    eVNT_PayFine = 35,
    eVNT_FinePaid = 36,
    eVNT_UseGetOutOfJailFreeTimeUp = 37,
    eVNT_PayFineTimeUp = 38,
    eVNT_ProposeTradeOffer = 39,
    eVNT_SendTradeOffer = 40,
    eVNT_StartBidding = 41,
    eVNT_NewBid = 42,
    eVNT_CurrentBid = 43,
    eVNT_WinningBid = 44,
    eVNT_BiddingComplete = 45,
    eVNT_ResetBiddingTimer = 46,
    eVNT_DrawCard = 47,
    eVNT_BuildHouses = 48,
    eVNT_ChooseAccounts = 49,
    eVNT_Accounts = 50,
    eVNT_GenerateCash = 51,
    eVNT_CloseAccounts = 52,
    eVNT_FinishGame = 53,
    eVNT_QP_BeginRound = 54,
    eVNT_QP_BeginTrading = 55,
    eVNT_QP_StartClientTrading = 56,
    eVNT_QP_TradeProposed = 57,
    eVNT_QP_TradeAccepted = 58,
    eVNT_QP_TradeRefused = 59,
    eVNT_QP_TradeCancelled = 60,
    eVNT_QP_ContinueClientTrading = 61,
    eVNT_QP_ClientTradingComplete = 62,
    eVNT_PickDice = 63,
    eVNT_DiePicked = 64,
    eVNT_RollDiceForPriority = 65,
    eVNT_DealCounters = 66,
    eVNT_SelectRent = 67,
    eVNT_RentSelected = 68,
    eVNT_StealProperty = 69,
    eVNT_MoveMrVant = 70,
    eVNT_MoveAToken = 71,
    eVNT_QP_FinishRound = 72,
    eVNT_QP_FinishGame = 73,
    // One more than the last transaction, so it is the count and not a transaction itself. It has
    // to move up when a value is added.
    eVNT_NumTransactions = 74,
};

namespace TransactionHelper {

// The smallest body, a single word of 4 bytes.
struct sReady {
    std::uint32_t id = 0;
    // V is the Writer or the Reader, which offer the same calls. The order of the calls is the
    // byte layout, so reordering them changes the format for both directions at once. Visit is not
    // const because the Reader assigns to the fields.
    template <class V>
    void Visit(V& v) {
        v.Word(id);
    }
};
// 8 bytes, with simID at offset 0 and playerID at offset 4. Both fields have the same type, so a
// swap in Visit would still compile and still read back correctly here, but not from bytes written
// in the old order.
struct sSetPlayer {
    std::uint32_t simID = 0;
    std::uint32_t playerID = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(simID);
        v.Word(playerID);
    }
};
// The list has no fixed length on the wire, so simSeed has no fixed offset. With two players the
// count takes 4 bytes and the ids 8, which puts simSeed at 12 and makes the body 16 bytes; with
// four players simSeed is at 20.
struct sCBeginRound {
    std::uint32_t numPlayers = 0;
    std::uint32_t playerIDs[4] = {};
    std::int32_t simSeed = 0;
    template <class V>
    void Visit(V& v) {
        v.List(numPlayers, playerIDs, 4);
        v.Word(simSeed);
    }
};
// One signed word. The cast to unsigned for writing and back for reading keeps the bits, so -1
// travels as 0xFFFFFFFF and returns as -1.
struct sQPBeginRound {
    std::int32_t roundIndex = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(roundIndex);
    }
};
struct sQPBeginTrading {
    std::uint32_t playerID = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
    }
};
// Four words come before the list, so the count is at offset 16 and the first tile at 20. Three
// tiles give 32 bytes. numPropertiesToPick is an ordinary field and is not checked against
// numProperties, the actual length of the list.
struct sMultiSelectProperties {
    std::uint32_t selectingPlayerID = 0;
    std::uint32_t targetPlayerID = 0;
    std::uint32_t message = 0;
    std::uint32_t numPropertiesToPick = 0;
    std::uint32_t numProperties = 0;
    std::uint32_t tile[28] = {};
    template <class V>
    void Visit(V& v) {
        v.Word(selectingPlayerID);
        v.Word(targetPlayerID);
        v.Word(message);
        v.Word(numPropertiesToPick);
        v.List(numProperties, tile, 28);
    }
};
// Holds up to 56 tiles, twice the 28 of sMultiSelectProperties, in one list. The body has no
// marker that divides the list between the two players.
struct sQPTradeProposed {
    std::uint32_t sourcePlayerID = 0;
    std::uint32_t targetPlayerID = 0;
    std::uint32_t numTiles = 0;
    std::uint32_t tile[56] = {};
    template <class V>
    void Visit(V& v) {
        v.Word(sourcePlayerID);
        v.Word(targetPlayerID);
        v.List(numTiles, tile, 56);
    }
};
// Only the first numDice entries of dice are sent. Two dice take 4 bytes for the player, 4 for the
// count and 8 for the values, 16 in all.
struct sDiceRoll {
    std::uint32_t playerID = 0;
    std::uint32_t numDice = 0;
    std::uint32_t dice[4] = {};
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.List(numDice, dice, 4);
    }
};
// Has the same two-word layout as sSelectedProperty and sDrawCard. The bytes do not tell these
// kinds apart, so the reader has to choose the right one from the message id.
struct sPickedDie {
    std::uint32_t playerID = 0;
    std::uint32_t die = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(die);
    }
};
struct sSelectedProperty {
    std::uint32_t playerID = 0;
    std::uint32_t tile = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(tile);
    }
};
struct sDrawCard {
    std::uint32_t playerID = 0;
    std::uint32_t card = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(card);
    }
};
// The bool is widened to a full word, which makes the body 8 bytes and keeps every field on a
// 4-byte step.
struct sAccepted {
    std::uint32_t playerID = 0;
    bool bAccepted = false;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Flag(bAccepted);
    }
};
// Both amounts are signed and keep their sign through the unsigned words of the format.
struct sBid {
    std::uint32_t playerID = 0;
    std::int32_t currentAmount = 0;
    std::int32_t newAmount = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(currentAmount);
        v.Word(newAmount);
    }
};
// An unused tail of counters is not sent: ten counters take 4 + 4 + 40 = 48 bytes, the full forty
// 168.
struct sCounterLayout {
    std::uint32_t playerID = 0;
    std::uint32_t numCounters = 0;
    std::uint32_t counters[40] = {};
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.List(numCounters, counters, 40);
    }
};
struct sHouseBuilt {
    std::uint32_t playerID = 0;
    std::uint32_t tile = 0;
    std::uint32_t number = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(tile);
        v.Word(number);
    }
};
// Begins with the same three words as sHouseBuilt and adds a flag word, 16 bytes against 12.
// Reading one as a sHouseBuilt would succeed and drop the flag, because bytes left over are not an
// error.
struct sBuySellHouse {
    std::uint32_t playerID = 0;
    std::uint32_t tile = 0;
    std::uint32_t number = 0;
    bool bBuy = false;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(tile);
        v.Word(number);
        v.Flag(bBuy);
    }
};
struct sGenerateCash {
    std::uint32_t playerID = 0;
    std::int32_t amount = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(amount);
    }
};
// Carries no player id, so the body alone does not say whose request it is.
struct sMortgageProperty {
    std::uint32_t TileID = 0;
    bool bMortgage = false;
    template <class V>
    void Visit(V& v) {
        v.Word(TileID);
        v.Flag(bMortgage);
    }
};
// The one body with raw bytes, which are not padded to a whole word. Ten bytes of data make a body
// of 14, so the record that follows it in a mailbox can start off a 4-byte boundary.
struct sRestoreGame {
    std::uint32_t uiSize = 0;
    std::uint8_t pData[1024] = {};
    template <class V>
    void Visit(V& v) {
        v.Bytes(uiSize, pData, 1024);
    }
};
// Always 32 bytes, because each property list travels as the single word m_PropertyList and not as
// a counted list.
struct sCTradeOffer {
    std::uint32_t FromPlayerID = 0;
    std::uint32_t ToPlayerID = 0;
    cVNC_PropertyList GivePropertyList;
    cVNC_PropertyList WantPropertyList;
    std::int32_t Money = 0;
    std::int32_t NumGOJ = 0;
    // These two are plain words, so a value such as 2 arrives as 2; a Flag field would turn it
    // into 1.
    std::uint32_t bOffer = 0;
    std::uint32_t bAccept = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(FromPlayerID);
        v.Word(ToPlayerID);
        v.Word(GivePropertyList.m_PropertyList);
        v.Word(WantPropertyList.m_PropertyList);
        v.Word(Money);
        v.Word(NumGOJ);
        v.Word(bOffer);
        v.Word(bAccept);
    }
};
// playerOwedID is signed, unlike playerID, so a negative value comes back negative.
struct sAccounts {
    std::uint32_t playerID = 0;
    std::int32_t playerOwedID = 0;
    std::int32_t amount = 0;
    std::uint32_t bCanBankrupt = 0;
    template <class V>
    void Visit(V& v) {
        v.Word(playerID);
        v.Word(playerOwedID);
        v.Word(amount);
        v.Word(bCanBankrupt);
    }
};

namespace transactions_detail {

// Appends to dst and remembers failure: after the first item that does not fit, mOk stays false
// and nothing more is written. Without that, a later, smaller item could still land in the space
// left and produce a body with a hole in it.
class Writer {
public:
    Writer(std::uint8_t* dst, std::uint32_t size) : mDst(dst), mSize(size) {}
    template <class T>
    void Word(const T& value) {
        Put(static_cast<std::uint32_t>(value));
    }
    void Flag(const bool& value) { Put(value ? 1u : 0u); }
    template <std::size_t N>
    void List(const std::uint32_t& count, const std::uint32_t (&items)[N], std::uint32_t max) {
        // The count is limited before it is written, so it always agrees with the entries that
        // follow. A numDice of 6 is sent as 4 with four dice, and the call still succeeds.
        const std::uint32_t n = count < max ? count : max;
        Put(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            Put(items[i]);
        }
    }
    void Bytes(const std::uint32_t& count, const std::uint8_t* data, std::uint32_t max) {
        const std::uint32_t n = count < max ? count : max;
        Put(n);
        // The length word may already be in dst when the data does not fit. Result then returns 0,
        // so those bytes must not be sent.
        if (mOk && mDst != nullptr && mUsed + n <= mSize) {
            std::memcpy(mDst + mUsed, data, n);
            mUsed += n;
        } else {
            mOk = false;
        }
    }
    // Zero can stand for failure because every body starts with at least one word, so a successful
    // write returns 4 or more.
    [[nodiscard]] std::uint32_t Result() const { return mOk ? mUsed : 0; }

private:
    void Put(std::uint32_t word) {
        // A word goes in whole or not at all. With a size of 6 the first word fits, but the second
        // would need 8 and fails.
        if (mOk && mDst != nullptr && mUsed + 4 <= mSize) {
            std::memcpy(mDst + mUsed, &word, 4);
            mUsed += 4;
        } else {
            mOk = false;
        }
    }
    std::uint8_t* mDst;
    std::uint32_t mSize;
    std::uint32_t mUsed = 0;
    bool mOk = true;
};

// The counterpart of Writer, with the same calls and the same lasting failure flag. A null source
// counts as zero bytes, so the first read fails and the pointer is never used.
class Reader {
public:
    Reader(const std::uint8_t* src, std::uint32_t size) : mSrc(src), mSize(src != nullptr ? size : 0) {}
    template <class T>
    void Word(T& value) {
        // After a failure Take returns 0, so the remaining plain fields are set to 0 and flags to
        // false. A List or Bytes field that fails keeps its old contents instead.
        value = static_cast<T>(Take());
    }
    void Flag(bool& value) { value = Take() != 0; }
    // The count is clamped to the array; entries beyond it are skipped.
    template <std::size_t N>
    void List(std::uint32_t& count, std::uint32_t (&items)[N], std::uint32_t max) {
        const std::uint32_t n = Take();
        // Dividing the space left avoids an overflow in n * 4: a count of 0x40000001 would give 4
        // and pass. With 12 bytes left, 3 entries are accepted and 4 are refused. The subtraction
        // cannot go below zero, because mUsed never passes mSize.
        if (!mOk || n > (mSize - mUsed) / 4) {
            mOk = false;
            return;
        }
        const std::uint32_t kept = n < max ? n : max;
        // Runs over all n entries, not only the kept ones, so the next field is read from the
        // right place. In a sCBeginRound with six ids, four are stored, two are passed over, and
        // simSeed is then found after them.
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t entry = Take();
            if (i < kept) {
                items[i] = entry;
            }
        }
        count = kept;
    }
    void Bytes(std::uint32_t& count, std::uint8_t* data, std::uint32_t max) {
        const std::uint32_t n = Take();
        // Checked before the copy, so a length greater than the bytes that remain leaves data and
        // count untouched.
        if (!mOk || n > mSize - mUsed) {
            mOk = false;
            return;
        }
        const std::uint32_t kept = n < max ? n : max;
        std::memcpy(data, mSrc + mUsed, kept);
        // Moves on by the sent length n and not by kept, to stay in step with the sender when the
        // data was cut to max.
        mUsed += n;
        count = kept;
    }
    // Tells only whether the body was long enough; it does not check that all of it was used.
    [[nodiscard]] bool Ok() const { return mOk; }

private:
    // All reading of words and counts passes through here. The memcpy allows a source at any
    // address, which matters because a received body points straight into the mailbox.
    std::uint32_t Take() {
        std::uint32_t word = 0;
        if (mOk && mUsed + 4 <= mSize) {
            std::memcpy(&word, mSrc + mUsed, 4);
            mUsed += 4;
        } else {
            mOk = false;
        }
        return word;
    }
    const std::uint8_t* mSrc;
    std::uint32_t mSize;
    std::uint32_t mUsed = 0;
    bool mOk = true;
};

}  // namespace transactions_detail

// Writes the body into dst; returns its size in bytes, or 0 when it does not fit in size bytes.
template <class Body>
std::uint32_t SetMessage(const Body& body, void* dst, std::uint32_t size) {
    transactions_detail::Writer writer(static_cast<std::uint8_t*>(dst), size);
    // Visit has to be non-const for reading, so the const is cast away here. The Writer takes its
    // arguments by const reference, so the body is not changed.
    const_cast<Body&>(body).Visit(writer);
    return writer.Result();
}

// Reads a received body of size bytes; false (the record partly filled) when the body is shorter than
// its fields and lists say. List counts are clamped to the record's arrays.
template <class Body>
bool GetMessage(const void* src, std::uint32_t size, Body& body) {
    // Meant for bytes such as a received packet's pData and uiSize. Since the body is read at
    // once, nothing in the record refers to the mailbox afterwards.
    transactions_detail::Reader reader(static_cast<const std::uint8_t*>(src), size);
    body.Visit(reader);
    return reader.Ok();
}

// The operations by body kind: SetReadyMessage (record, buffer, buffer size) and GetReadyMessage (body,
// body size, record), and so on.
inline std::uint32_t SetReadyMessage(const sReady& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// The argument order differs from the Set form: source and size first, record last.
inline bool GetReadyMessage(const void* src, std::uint32_t size, sReady& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetSetPlayerMessage(const sSetPlayer& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetSetPlayerMessage(const void* src, std::uint32_t size, sSetPlayer& body) {
    return GetMessage(src, size, body);
}
// Needs 24 bytes of buffer for a full list of four players.
inline std::uint32_t SetCBeginRoundMessage(const sCBeginRound& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetCBeginRoundMessage(const void* src, std::uint32_t size, sCBeginRound& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetQPBeginRoundMessage(const sQPBeginRound& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetQPBeginRoundMessage(const void* src, std::uint32_t size, sQPBeginRound& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetQPBeginTradingMessage(const sQPBeginTrading& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetQPBeginTradingMessage(const void* src, std::uint32_t size, sQPBeginTrading& body) {
    return GetMessage(src, size, body);
}
// A buffer of 132 bytes holds the longest body: 16 for the words, 4 for the count and 112 for 28
// tiles.
inline std::uint32_t SetMultiSelectPropertiesMessage(const sMultiSelectProperties& body, void* dst,
                                                     std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetMultiSelectPropertiesMessage(const void* src, std::uint32_t size, sMultiSelectProperties& body) {
    return GetMessage(src, size, body);
}
// The longest body is 236 bytes, 12 before the tiles and 224 for 56 of them.
inline std::uint32_t SetQPTradeProposedMessage(const sQPTradeProposed& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetQPTradeProposedMessage(const void* src, std::uint32_t size, sQPTradeProposed& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetDiceRollMessage(const sDiceRoll& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// On success numDice is at most 4, so it can be used as the bound for a loop over dice.
inline bool GetDiceRollMessage(const void* src, std::uint32_t size, sDiceRoll& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetPickedDieMessage(const sPickedDie& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetPickedDieMessage(const void* src, std::uint32_t size, sPickedDie& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetSelectedPropertyMessage(const sSelectedProperty& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetSelectedPropertyMessage(const void* src, std::uint32_t size, sSelectedProperty& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetDrawCardMessage(const sDrawCard& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetDrawCardMessage(const void* src, std::uint32_t size, sDrawCard& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetAcceptedMessage(const sAccepted& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// Any nonzero flag word is read as true, not just the 1 that the Writer produces.
inline bool GetAcceptedMessage(const void* src, std::uint32_t size, sAccepted& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetBidMessage(const sBid& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetBidMessage(const void* src, std::uint32_t size, sBid& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetCounterLayoutMessage(const sCounterLayout& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// On success numCounters is at most 40. Entries of counters past it keep what the record held
// before.
inline bool GetCounterLayoutMessage(const void* src, std::uint32_t size, sCounterLayout& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetHouseBuiltMessage(const sHouseBuilt& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetHouseBuiltMessage(const void* src, std::uint32_t size, sHouseBuilt& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetBuySellHouseMessage(const sBuySellHouse& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetBuySellHouseMessage(const void* src, std::uint32_t size, sBuySellHouse& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetGenerateCashMessage(const sGenerateCash& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetGenerateCashMessage(const void* src, std::uint32_t size, sGenerateCash& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetMortgagePropertyMessage(const sMortgageProperty& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetMortgagePropertyMessage(const void* src, std::uint32_t size, sMortgageProperty& body) {
    return GetMessage(src, size, body);
}
// Needs up to 1028 bytes of buffer: the length word and 1024 of data.
inline std::uint32_t SetRestoreGameMessage(const sRestoreGame& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// When it succeeds, uiSize is the number of bytes stored in pData, which is less than the sent
// length if that was above 1024.
inline bool GetRestoreGameMessage(const void* src, std::uint32_t size, sRestoreGame& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetCTradeOfferMessage(const sCTradeOffer& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
inline bool GetCTradeOfferMessage(const void* src, std::uint32_t size, sCTradeOffer& body) {
    return GetMessage(src, size, body);
}
inline std::uint32_t SetAccountsMessage(const sAccounts& body, void* dst, std::uint32_t size) {
    return SetMessage(body, dst, size);
}
// Needs at least 16 bytes. With 12 the first three fields are filled, bCanBankrupt becomes 0 and
// the result is false, so the record should not be used without checking the result.
inline bool GetAccountsMessage(const void* src, std::uint32_t size, sAccounts& body) {
    return GetMessage(src, size, body);
}

}  // namespace TransactionHelper

}  // namespace Vant
