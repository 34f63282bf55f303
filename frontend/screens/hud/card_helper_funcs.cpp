/*
 * Fills property cards by copying image handles from template objects that a package holds. The
 * Init functions look the templates up by hash and must run before the setters use them; a null
 * package gives null entries. SetCardData and SetCardDataNoTags both go through Fill, where a null
 * tag set means that the card's tag is left alone. Ownership, price and mortgage are read from the
 * board on each call, so a card shows the state at that moment and has to be filled again after a
 * change.
 */
#include "frontend/screens/hud/card_helper_funcs.h"

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/hud_support.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/square_description.h"
#include "game/rules/board/tile.h"

namespace {

FEObject* Find(const FEPackage* package, const std::uint32_t hash) {
    return package != nullptr ? package->FindObjectByHash(hash) : nullptr;
}

const cVNPropertyTile* AsProperty(const cVNTile* tile) {
    // The type is tested before the cast, and null stands for both a missing tile and a square
    // that is no property.
    return tile != nullptr && tile->m_TileType == eTT_Property ? static_cast<const cVNPropertyTile*>(tile) : nullptr;
}

// The owning seat 0-3, or -1 for the bank (and for an owner that is no seat).
std::int32_t OwnerOf(const cVNPropertyTile* property) {
    Vant::cVNGameState* state = Hud::GameState();
    if (property == nullptr || property->m_pOwnedPlayer == nullptr || state == nullptr ||
        property->m_pOwnedPlayer == state->GetBanker()) {
        return -1;
    }
    const std::int32_t id = property->m_pOwnedPlayer->GetPlayerID();
    // The range check also protects the callers, which use the result directly as an index into
    // m_apTags.
    return id >= 0 && id < FeCardHelperFuncs::kPlayers ? id : -1;
}

// The board places utilities and stations with a non-zero property type; the rules' own type stands in
// while a square has no scene tile.
bool IsUtilityOrStation(const cVNPropertyTile* property) {
    // The property is dereferenced without a test, so callers must pass a real one; Fill asks only
    // after its own null check.
    if (property->m_pSceneTile != nullptr) {
        return property->m_pSceneTile->mPropertyType != 0;
    }
    return property->m_PropertyType != ePT_Site;
}

}  // namespace

void FeCardHelperFuncs::CardImages::Init(const FEPackage* package) {
    for (std::int32_t n = 0; n < kTiles; ++n) {
        m_apImages[n] = Find(package, CardImageHash(n));
    }
}

void FeCardHelperFuncs::PlayerTagImages::Init(const FEPackage* package) {
    for (std::int32_t p = 0; p < kPlayers; ++p) {
        // Tag hashes are consecutive by seat, so the package's four tag objects must keep that
        // order.
        m_apTags[p] = Find(package, kFirstTag + static_cast<std::uint32_t>(p));
    }
}

void FeCardHelperFuncs::MortgageStripImages::Init(const FEPackage* package) {
    m_pImgProp = Find(package, kProperty);
    m_pImgUtil = Find(package, kUtility);
}

void FeCardHelperFuncs::NamePosInfo::Init(const FEPackage* package) {
    m_pPosNormal = Find(package, kNormal);
    m_pPosUp = Find(package, kUp);
}

void FeCardHelperFuncs::SetCardImg(FEObject* image, const CardImages& images, const long tile) {
    // An index off the board leaves the image showing whatever it had before.
    if (tile >= 0 && tile < kTiles) {
        Hud::CopyImageHandle(image, images.m_apImages[tile]);
    }
}

void FeCardHelperFuncs::SetCardTag(FEObject* tag, const PlayerTagImages& tags, const long tile) {
    const std::int32_t owner = OwnerOf(AsProperty(Hud::TileAt(tile)));
    // Squares that are no property and those held by the bank both give -1, and their tag is made
    // invisible. Its old picture stays in place unseen until an owned square replaces it.
    if (owner >= 0) {
        Hud::CopyImageHandle(tag, tags.m_apTags[owner]);
        Hud::SetColour(tag, kVisible);
    } else {
        Hud::SetColour(tag, kInvisible);
    }
}

void FeCardHelperFuncs::SetCardData(CardInfo& card, const CardImages& images, const PlayerTagImages& tags,
                                    const MortgageStripImages& strips, const NamePosInfo& names, const long unused,
                                    const long tile) {
    (void)unused;
    // The tag set is passed by address so that Fill can tell this case from the one without tags.
    Fill(card, images, &tags, strips, names, tile);
}

void FeCardHelperFuncs::SetCardDataNoTags(CardInfo& card, const CardImages& images, const MortgageStripImages& strips,
                                          const NamePosInfo& names, const long unused, const long tile) {
    (void)unused;
    Fill(card, images, nullptr, strips, names, tile);
}

void FeCardHelperFuncs::Fill(CardInfo& card, const CardImages& images, const PlayerTagImages* tags,
                             const MortgageStripImages& strips, const NamePosInfo& names, const long tile) {
    const cVNTile* square = Hud::TileAt(tile);
    // A tile that does not exist leaves the whole card unchanged, including anything from an
    // earlier fill.
    if (square == nullptr) {
        return;
    }
    SetCardImg(card.m_pImg, images, tile);
    cFeMenuScreen::SetObjectString(card.m_pName, square->GetName());
    // The strip is cleared first because a card can be filled again for another square; a strip
    // left from a mortgaged one would otherwise remain.
    Hud::SetColour(card.m_pMortgageStrip, 0);

    const cVNPropertyTile* property = AsProperty(square);
    bool owned = false;
    bool raised = true;  // squares that are no property count as utilities or stations
    if (property == nullptr) {
        cFeMenuScreen::SetObjectString(card.m_pValue, u"");
    } else {
        const std::int32_t owner = OwnerOf(property);
        owned = owner >= 0;
        // The picture is copied only for an owned card; whether the tag is seen is decided once,
        // at the end.
        if (owned && tags != nullptr) {
            Hud::CopyImageHandle(card.m_pTag, tags->m_apTags[owner]);
        }
        Hud::SetMoneyText(card.m_pValue, property->m_Value, 64);
        // This one flag picks both the strip and the name position. A mortgaged station gets
        // m_pImgUtil with its name at m_pPosUp, a mortgaged site m_pImgProp with its name at
        // m_pPosNormal.
        raised = IsUtilityOrStation(property);
        if (property->m_Mortgaged) {
            Hud::SetColour(card.m_pMortgageStrip, kVisible);
            Hud::CopyImageHandle(card.m_pMortgageStrip, raised ? strips.m_pImgUtil : strips.m_pImgProp);
        }
    }
    const FEObject* marker = raised ? names.m_pPosUp : names.m_pPosNormal;
    // Without a marker the name keeps its present position.
    if (card.m_pName != nullptr && marker != nullptr) {
        card.m_pName->SetPosition(marker->GetPosition(), false);
    }
    if (tags != nullptr) {
        // Set for every square when tags are in use, so a tag from an earlier owned square
        // vanishes on a bank-held one.
        Hud::SetColour(card.m_pTag, owned ? kVisible : kInvisible);
    }
}
