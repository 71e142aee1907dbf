/*
 * Does nothing but log; init() succeeds without calling the base class.
 */
#include "remote/Tira.h"

#include "util/Logger.h"

Tira::Tira() {
    logger.log("Tira::Tira");
}

Tira::~Tira() {
    logger.log("Tira::~Tira");
}

BOOL Tira::init(CWnd*, UINT, const char*, int) {
    logger.log("Tira::init");
    return TRUE;
}
