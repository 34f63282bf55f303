// What lower subsystems call of the presentation manager and the string-render module: presentation
// entities and the presentation text and bitmap plug-ins register here.
#pragma once

#include "foundation/core/service.h"

class PresentationBase;
class PluginPresentationString;
class PluginPresentationBitmap;

class iPresentationServices {
public:
    virtual ~iPresentationServices() = default;
    virtual void AddEntity(PresentationBase* entity) = 0;     // Presentation::Manager::AddEntity
    virtual void RemoveEntity(PresentationBase* entity) = 0;  // Presentation::Manager::RemoveEntity
    // Presentation::Manager::FindNamedEntity: the first registered entity of that exact name, or null.
    [[nodiscard]] virtual PresentationBase* FindNamedEntity(const char* name) = 0;
    virtual void AddString(PluginPresentationString* string) = 0;     // StringRender::Manager::AddString
    virtual void RemoveString(PluginPresentationString* string) = 0;  // every occurrence
    virtual void AddBitmap(PluginPresentationBitmap* bitmap) = 0;     // StringRender::Manager::AddBitmap
    virtual void RemoveBitmap(PluginPresentationBitmap* bitmap) = 0;  // every occurrence
    // ListManager::Manager::FindList(list)->GetItem(index): the string id of a list item, or null.
    [[nodiscard]] virtual const char* GetListItem(const char* list, unsigned long index) = 0;
};
