// The text services' places in the game services: the two font data managers exist from start-up and
// are initialised by the game services, which also create the string-table data manager.
#include <new>

#include "foundation/memory/named_new.h"
#include "framework/services/service_hooks.h"
#include "framework/text/alt_font.h"
#include "framework/text/font_data_manager.h"
#include "framework/text/string_table_data_manager.h"

namespace KRELL {

namespace {

// Constructed during static initialisation and never destroyed: handlers and renderers may still
// reach them while other static objects go away at exit.
template <class T>
T& TextServicesStatic() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const instance = new (storage) T();
    return *instance;
}

bool TextServicesOpenFonts(const char*) {
    TextServicesStatic<alt::FontDataManager>().Init();
    return true;
}

bool TextServicesOpenStringTables(const char* allocationName) {
    if (StringTableDataManager::GetSingletonPtr() == nullptr) {
        (void)new (allocationName) StringTableDataManager();  // lives for the whole run
    }
    return true;
}

const bool gTextServicesInstalled = [] {
    (void)TextServicesStatic<FontDataManager>();
    (void)TextServicesStatic<alt::FontDataManager>();
    InstallServiceHook(ExternalService::FontDataManager, {&TextServicesOpenFonts, nullptr});
    InstallServiceHook(ExternalService::StringTableDataManager, {&TextServicesOpenStringTables, nullptr});
    return true;
}();

}  // namespace

}  // namespace KRELL
