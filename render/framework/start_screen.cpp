#include "render/framework/start_screen.h"

cStartScreen* cStartScreen::GetMe() {
    static cStartScreen screen;
    return &screen;
}
