#include "entities/presentation/presentation_plugins.h"

#include "world/presentation_services.h"

void PluginPresentationString::Init() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->AddString(this);
    }
}

void PluginPresentationString::DeInit() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->RemoveString(this);
    }
}

void PluginPresentationBitmap::Init() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->AddBitmap(this);
    }
}

void PluginPresentationBitmap::DeInit() {
    if (iPresentationServices* presentation = Service<iPresentationServices>::Get()) {
        presentation->RemoveBitmap(this);
    }
}
