/*
 * Holds the fixed formatting data of nine locales: how whole numbers are grouped, how long ones
 * are shortened, and on which side of an amount the currency symbol stands. Each CountryFormatting
 * ties together one locale's three format objects by pointer. Currency symbols are kept apart from
 * the locales, so a symbol can be combined with any country's layout. The changeable pointers at
 * the end choose the defaults for callers that name no format.
 */
#include "game/rules/format/locale.h"

namespace Vant::Locale {

// Separator first, then group size: 1234567 comes out as 1,234,567.
const NormalNumberFormat sg_EN_GB_NormalNumberFormat{u',', 3};
const NormalNumberFormat sg_EN_US_NormalNumberFormat{u',', 3};
const NormalNumberFormat sg_NL_NL_NormalNumberFormat{u'.', 3};
const NormalNumberFormat sg_FI_FI_NormalNumberFormat{kHardSpace, 3};
const NormalNumberFormat sg_FR_FR_NormalNumberFormat{kHardSpace, 3};
const NormalNumberFormat sg_DE_DE_NormalNumberFormat{u'.', 3};
const NormalNumberFormat sg_ES_ES_NormalNumberFormat{u'.', 3};
// A group size of 0 sends NormalNumberFormat::Format down its ungrouped path, so 1234567 stays
// 1234567 and the separator is not used.
const NormalNumberFormat sg_ES_MX_NormalNumberFormat{0, 0};
const NormalNumberFormat sg_SV_SE_NormalNumberFormat{kHardSpace, 3};

const CompressedNumberFormat sg_EN_GB_CompressedNumberFormat{u'.', u"K", u"M"};
const CompressedNumberFormat sg_EN_US_CompressedNumberFormat{u'.', u"K", u"M"};
const CompressedNumberFormat sg_NL_NL_CompressedNumberFormat{u',', u"K", u"M"};
// The hard space belongs to the suffix because CompressedNumberFormat::Format puts nothing between
// number and suffix: 1500 becomes 1,5 followed by a hard space and K.
const CompressedNumberFormat sg_FI_FI_CompressedNumberFormat{u',', u"\u00A0K", u"\u00A0M"};
const CompressedNumberFormat sg_FR_FR_CompressedNumberFormat{u',', u"\u00A0K", u"\u00A0M"};
const CompressedNumberFormat sg_DE_DE_CompressedNumberFormat{u',', u"K", u"M"};
const CompressedNumberFormat sg_ES_ES_CompressedNumberFormat{u',', u"K", u"M"};
const CompressedNumberFormat sg_ES_MX_CompressedNumberFormat{u'.', u"K", u"M"};
const CompressedNumberFormat sg_SV_SE_CompressedNumberFormat{u',', u"K", u"M"};

const CurrencyFormat sg_EN_GB_CurrencyFormat{true, false};
const CurrencyFormat sg_EN_US_CurrencyFormat{true, false};
// The first flag puts the symbol in front, the second sets a hard space between symbol and number.
// With both set, 1234 gives the symbol, a hard space and 1.234.
const CurrencyFormat sg_NL_NL_CurrencyFormat{true, true};
const CurrencyFormat sg_FI_FI_CurrencyFormat{false, true};
const CurrencyFormat sg_FR_FR_CurrencyFormat{false, true};
const CurrencyFormat sg_DE_DE_CurrencyFormat{false, true};
const CurrencyFormat sg_ES_ES_CurrencyFormat{false, true};
const CurrencyFormat sg_ES_MX_CurrencyFormat{true, false};
const CurrencyFormat sg_SV_SE_CurrencyFormat{false, true};

// Only addresses are stored, so the format objects must outlive this one; at namespace scope they
// last for the whole run.
const CountryFormatting g_EN_GB_CountryFormatting{&sg_EN_GB_NormalNumberFormat, &sg_EN_GB_CompressedNumberFormat,
                                                  &sg_EN_GB_CurrencyFormat};
const CountryFormatting g_EN_US_CountryFormatting{&sg_EN_US_NormalNumberFormat, &sg_EN_US_CompressedNumberFormat,
                                                  &sg_EN_US_CurrencyFormat};
const CountryFormatting g_NL_NL_CountryFormatting{&sg_NL_NL_NormalNumberFormat, &sg_NL_NL_CompressedNumberFormat,
                                                  &sg_NL_NL_CurrencyFormat};
const CountryFormatting g_FI_FI_CountryFormatting{&sg_FI_FI_NormalNumberFormat, &sg_FI_FI_CompressedNumberFormat,
                                                  &sg_FI_FI_CurrencyFormat};
const CountryFormatting g_FR_FR_CountryFormatting{&sg_FR_FR_NormalNumberFormat, &sg_FR_FR_CompressedNumberFormat,
                                                  &sg_FR_FR_CurrencyFormat};
const CountryFormatting g_DE_DE_CountryFormatting{&sg_DE_DE_NormalNumberFormat, &sg_DE_DE_CompressedNumberFormat,
                                                  &sg_DE_DE_CurrencyFormat};
const CountryFormatting g_ES_ES_CountryFormatting{&sg_ES_ES_NormalNumberFormat, &sg_ES_ES_CompressedNumberFormat,
                                                  &sg_ES_ES_CurrencyFormat};
const CountryFormatting g_ES_MX_CountryFormatting{&sg_ES_MX_NormalNumberFormat, &sg_ES_MX_CompressedNumberFormat,
                                                  &sg_ES_MX_CurrencyFormat};
const CountryFormatting g_SV_SE_CountryFormatting{&sg_SV_SE_NormalNumberFormat, &sg_SV_SE_CompressedNumberFormat,
                                                  &sg_SV_SE_CurrencyFormat};

const CurrencySymbol g_VantorDollars_CurrencySymbol{u'~'};
const CurrencySymbol g_GBP_CurrencySymbol{u'\u00A3'};
const CurrencySymbol g_USD_CurrencySymbol{u'$'};
const CurrencySymbol g_EUR_CurrencySymbol{u'\u0080'};  // the euro sign sits at 0x80 in the game's fonts
const CurrencySymbol g_MXP_CurrencySymbol{u'$'};

const CountryFormatting* g_pDefaultCountryFormatting = &g_EN_GB_CountryFormatting;
// Independent of the country pointer above: the one-argument MoneyParam constructor takes only the
// currency layout from the country, so a switch of locale must set this pointer too or the old
// grouping stays.
const INumberFormat* g_pDefaultNumberFormat = &sg_EN_GB_NormalNumberFormat;
const CurrencySymbol* g_pDefaultCurrencySymbol = &g_VantorDollars_CurrencySymbol;

}  // namespace Vant::Locale
