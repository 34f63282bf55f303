// Registry rows of the accounts, trading and calculator screens.
#include <cstring>

#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/edition_trade.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/accounts/property_popup.h"
#include "frontend/screens/screen_registry.h"

// Like the creators below, returns a new object that the caller must take over.
cFeMenuScreen* CreateAccounts2Screen(const ScreenConstructorData& data) {
    return new cFeAccounts2(data);
}

cFeMenuScreen* CreateMoneyCalculatorScreen(const ScreenConstructorData& data) {
    return new cFeCalculator(data);
}

cFeMenuScreen* CreateQVEditionTradeKPWScreen(const ScreenConstructorData& data) {
    return new cFeQVEditionTradeKPW(data);
}

cFeMenuScreen* CreateAccountsScreen(const ScreenConstructorData& data) {
    return new cFeAccounts(data);
}

cFeMenuScreen* CreateTradingScreen(const ScreenConstructorData& data) {
    return new cFeTrading(data);
}

namespace {

// Goes through the whole table, so every row with the package name gets the creator, duplicates
// included. Rows without a name are skipped before strcmp, which must not get null. A name found
// nowhere changes nothing and is not reported.
void Fill(const char* package, const ScreenConstructorFunction creator) {
    for (ScreenFactoryDatum& row : ScreenFactoryData) {
        if (row.FEngPackageFilename != nullptr && std::strcmp(row.FEngPackageFilename, package) == 0) {
            row.ConstructorFunction = creator;
        }
    }
}

// Does its work in the constructor, so defining one object is enough to register the screens.
struct RegisterAccountsScreens {
    RegisterAccountsScreens() {
        Fill(cFeAccounts2::kPackage, &CreateAccounts2Screen);
        Fill(cFeCalculator::kPackage, &CreateMoneyCalculatorScreen);
        Fill(cFeQVEditionTradeKPW::kPackage, &CreateQVEditionTradeKPWScreen);
        Fill(cFeAccounts::kPackage, &CreateAccountsScreen);
        Fill(cFeTrading::kPackage, &CreateTradingScreen);
        // Gives the accounts screen its popup here, along with the creators.
        cFeAccounts2::smpPopup = &cFePropertyPopup::ForAccounts();
    }
};
// Exists only for its constructor, which runs during static initialisation; nothing reads it
// later.
const RegisterAccountsScreens gRegisterAccountsScreens;

}  // namespace
