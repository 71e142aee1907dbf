// The table of receiver types is what the factory makes, what the Remote page lists and what
// its port controls follow.
#include "remote/ReceiverTypes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <set>
#include <typeindex>

#include "remote/CConfigIrman.h"
#include "remote/LinuxInputDevices.h"
#include "remote/RemotePageWindow.h"
#include "remote/RemoteReceiver.h"
#include "tests/remote/RemoteFixture.h"
#include "util/KVMap.h"

namespace {

// Fixture for the settings page and the receiver it selects. That receiver is reached through
// static calls and would outlast a test, so it is deleted at the end, after the page's window has
// been told to go. host_ is declared before page_ and therefore outlives it.
class ReceiverTypesTest : public RemoteFixture {
protected:
    ReceiverTypesTest() {
        // No input device of the machine is listed.
        LinuxInputDevices::setRoot(path("no-input"));
        page_.modified = [] {};
    }
    ~ReceiverTypesTest() override {
        if (page_.window())
            page_.windowDestroyed();
        RemoteReceiver::deleteReceiver();
        LinuxInputDevices::setRoot("");
    }

    QWidget host_;
    CConfigIrman page_{nullptr};
};

TEST_F(ReceiverTypesTest, EveryRowIsMadeByTheFactoryAndNamedInTheSettings) {
    const std::span<const ReceiverType> types = receiverTypes();
    ASSERT_FALSE(types.empty());
    std::set<std::type_index> classes;
    // The row index and the stored type number must be the same, so a new type belongs at the end
    // of the table; inserting one would change the meaning of stored settings.
    for (size_t row = 0; row < types.size(); ++row) {
        const ReceiverType& type = types[row];
        SCOPED_TRACE(type.name);
        EXPECT_EQ(type.type, static_cast<int>(row)) << "rows follow the stored numbers";
        EXPECT_EQ(receiverRow(type.type), static_cast<int>(row));
        EXPECT_EQ(&receiverType(type.type), &type);

        // One object comes straight from the row and one through the factory by number; equal
        // dynamic types show that both lead to the same class.
        const std::unique_ptr<RemoteReceiver> own = type.make();
        const std::unique_ptr<RemoteReceiver> made = RemoteReceiver::create(type.type);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::type_index(typeid(*made)), std::type_index(typeid(*own)));
        classes.insert(typeid(*made));

        // dumpSettings is given no type, so it has to pick up the stored one.
        setStoredType(static_cast<DWORD>(type.type));
        KVMap settings;
        CConfigIrman::dumpSettings(settings);
        EXPECT_EQ(settings.get("RemoteType"), type.settingName);
    }
    // The set drops duplicates, so a smaller size means that two rows make the same class.
    EXPECT_EQ(classes.size(), types.size()) << "a class for each row";
    EXPECT_EQ(types.front().type, RemoteReceiver::kTypeNone);

    // A number that is no type's is None.
    for (int unknown : {-1, static_cast<int>(types.size()), 99}) {
        // Tried with a number below the table, the first one past its end and one far beyond. Each
        // must fall back to the first row and make the plain base class, not a null pointer.
        EXPECT_EQ(&receiverType(unknown), &types.front()) << unknown;
        const std::unique_ptr<RemoteReceiver> made = RemoteReceiver::create(unknown);
        EXPECT_EQ(std::type_index(typeid(*made)), std::type_index(typeid(RemoteReceiver)));
    }
}

TEST_F(ReceiverTypesTest, ThePageListsTheRowsInOrderAndShowsEachRowsPortControls) {
    page_.createWindow(&host_);
    // isVisible() is false for any child of a hidden parent, so the checks below need the host
    // shown.
    host_.show();
    RemotePageWindow* w = page_.window();
    ASSERT_NE(w, nullptr);
    const std::span<const ReceiverType> types = receiverTypes();
    ASSERT_EQ(w->typeList->count(), static_cast<int>(types.size()));
    // Backwards, so that each pick is a change of the row.
    for (int row = static_cast<int>(types.size()) - 1; row >= 0; --row) {
        const ReceiverType& type = types[static_cast<size_t>(row)];
        SCOPED_TRACE(type.name);
        EXPECT_EQ(w->typeList->item(row)->text(), type.name);
        // Selecting the row must switch the receiver type and the port controls before the call
        // returns, as nothing here waits for events.
        w->typeList->setCurrentRow(row);
        EXPECT_EQ(RemoteReceiver::getType(), type.type);
        EXPECT_EQ(w->portGroup->isVisible(), type.port == ReceiverPort::kSerial);
        EXPECT_EQ(w->inputDeviceCombo->isVisible(), type.port == ReceiverPort::kInputDevice);
        EXPECT_EQ(w->socketEdit->isVisible(), type.port == ReceiverPort::kSocket);
    }
}

}  // namespace
