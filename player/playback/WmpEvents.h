// The events of the media player, in the order of its event table. WmpPlayer calls them on
// the owner's thread from drainEvents() and from its own operations; a handler may call
// back into the player (stop, close), never delete it.
#pragma once

#include "platform/CString.h"

class WmpEvents {
public:
    virtual ~WmpEvents() = default;

    virtual void OnErrorWmp() = 0;
    virtual void OnMediaErrorWmp() = 0;
    virtual void OnPlayStateChangeWmp(long newState) = 0;
    virtual void OnPositionChangeWmp(double oldPosition, double newPosition) = 0;
    virtual void OnWarningWmp(long type, long param, const CString& description) = 0;
    virtual void OnDeviceSyncErrorWmp() = 0;
    virtual void OnStatusChangeWmp() = 0;
    virtual void OnSwitchedToControlWmp() = 0;
    virtual void OnSwitchedToPlayerApplicationWmp() = 0;
    virtual void OnEndOfStreamWmp(long result) = 0;
};
