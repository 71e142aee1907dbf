/*
 * Holds the constant table of receiver types and finds rows in it by type number. Each row carries
 * a function that makes its receiver, so a number leads to an object without a switch. A number
 * that no row has leads to row 0, so a lookup always yields a usable row.
 */
#include "remote/ReceiverTypes.h"

#include <array>

#include "remote/Irman.h"
#include "remote/LinuxInput.h"
#include "remote/Lirc.h"
#include "remote/RemoteReceiver.h"
#include "remote/Tira.h"
#include "remote/UsbUirt.h"

namespace {

// Gives the receiver classes one function signature, so that a plain pointer in the table can
// stand for the constructor.
template <class Receiver>
std::unique_ptr<RemoteReceiver> make() {
    return std::make_unique<Receiver>();
}

using Port = ReceiverPort;
using R = RemoteReceiver;

// None must stay first, because receiverRow answers 0 when nothing matches. Fields a row leaves
// out take the defaults of ReceiverType: Tira, for instance, has port kNone.
const std::array kTypes{
    ReceiverType{
        .type = R::kTypeNone, .name = "None", .settingName = "None", .make = make<RemoteReceiver>},
    ReceiverType{.type = R::kTypeIrman,
                 .name = "Irman",
                 .settingName = "Irman",
                 .make = make<Irman>,
                 .keyPath = Irman::kKeyPath,
                 .port = Port::kSerial},
    ReceiverType{.type = R::kTypeUsbUirt,
                 .name = "USB-UIRT",
                 .settingName = "USBUIRT",
                 .make = make<UsbUirt>,
                 .keyPath = UsbUirt::kKeyPath},
    ReceiverType{.type = R::kTypeTira,
                 .name = "Tira",
                 .settingName = "Tira",
                 .make = make<Tira>,
                 .keyPath = Tira::kKeyPath,
                 .driven = false},
    ReceiverType{.type = R::kTypeLinuxInput,
                 .name = "Linux input",
                 .settingName = "LinuxInput",
                 .make = make<LinuxInput>,
                 .keyPath = LinuxInput::kKeyPath,
                 .port = Port::kInputDevice},
    ReceiverType{.type = R::kTypeLirc,
                 .name = "LIRC",
                 .settingName = "LIRC",
                 .make = make<Lirc>,
                 .keyPath = Lirc::kKeyPath,
                 .port = Port::kSocket,
                 .defaultPort = Lirc::kDefaultSocket},
};

}  // namespace

std::span<const ReceiverType> receiverTypes() {
    return kTypes;
}

int receiverRow(int type) {
    for (size_t row = 0; row < kTypes.size(); ++row) {
        if (kTypes[row].type == type)
            return static_cast<int>(row);
    }
    return 0;
}

const ReceiverType& receiverType(int type) {
    return kTypes[static_cast<size_t>(receiverRow(type))];
}
