/*
 * Holds the one installed link in a plain pointer; setMainWindowLink() returns the previous one so
 * a caller can restore it.
 */
#include "controls/window/MainWindowLink.h"

namespace {

MainWindowLink* installed = nullptr;

}  // namespace

MainWindowLink* mainWindowLink() {
    return installed;
}

WindowScale currentWindowScale() {
    return installed ? installed->windowScale() : WindowScale{};
}

MainWindowLink* setMainWindowLink(MainWindowLink* link) {
    MainWindowLink* previous = installed;
    installed = link;
    return previous;
}
