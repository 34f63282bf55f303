/*
 * Defines the start-up object for the dictionary handler and a reference to the handler inside it.
 */
#include "framework/text/dictionary_asset_handler.h"

namespace KRELL {

constinit StartUpObject<cDictionaryAssetHandler> gDictionaryAssetHandlerStartUp{"KRELL::gDictionaryAssetHandler"};
constinit cDictionaryAssetHandler& gDictionaryAssetHandler = gDictionaryAssetHandlerStartUp.Object();

}  // namespace KRELL
