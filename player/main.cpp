// Start of jukovant.
#include "player/CPlayerApp.h"

int main(int argc, char** argv) {
    CPlayerApp app(argc, argv);
    return app.InitInstance();
}
