// The receiver types, listed once: the factory makes a receiver from its type's row, the
// Remote page lists the rows in this order, and the page's rules ask a row which of its
// controls apply. Adding a receiver is one row here and one class.
#pragma once

#include <memory>
#include <span>

class RemoteReceiver;

// What a type's port is, which decides the page's controls for choosing it.
enum class ReceiverPort {
    kNone,         // nothing to choose
    kSerial,       // a serial port: the radios COM1 to COM8
    kInputDevice,  // an input device's path: the list of input devices
    kSocket,       // a Unix socket's path: a text field
};

struct ReceiverType {
    int type = 0;                  // "RemoteReceiverType" as stored
    const char* name = "";         // the row of the page's list, and the log's "irtype:"
    const char* settingName = "";  // "RemoteType" in the settings dump
    std::unique_ptr<RemoteReceiver> (*make)() = nullptr;
    // Where the type keeps its key table, key-suppress time and port; null for None.
    const char* keyPath = nullptr;
    ReceiverPort port = ReceiverPort::kNone;
    const char* defaultPort = nullptr;  // the port while none is stored; null when none
    bool driven = true;                 // false: offered on the page, never opens
};

// Every type, in the order of the stored numbers: None first.
std::span<const ReceiverType> receiverTypes();
// The row of a type; any number that is no type's is None's row.
const ReceiverType& receiverType(int type);
// Where the type's row stands in the list; None's place for an unknown type.
int receiverRow(int type);
