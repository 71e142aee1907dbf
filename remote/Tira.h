// The receiver of type 3: offered on the Remote page, not driven. It never opens and never
// produces a key.
#pragma once

#include "remote/RemoteReceiver.h"
#include "util/SettingsNames.h"

class Tira : public RemoteReceiver {
public:
    // Where the Remote page keeps the type's key-suppress time.
    static constexpr const char* kKeyPath = settings::kTiraKey;

    Tira();
    ~Tira() override;

    // Reads nothing: the key table stays empty.
    BOOL init(CWnd* window, UINT message, const char* keyPath, int keyCount) override;
    BOOL open() override { return FALSE; }
};
