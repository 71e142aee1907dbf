#include "platform/SerialDevice.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/FileOpen.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

using platform::SerialDevice;
using Event = SerialDevice::Event;

namespace {

// A pseudo-terminal: the device under test opens its terminal end by path, the test plays the
// far end through master().
class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        const char* name = ptsname(master_);
        ASSERT_NE(name, nullptr);
        terminalPath_ = name;
    }
    void TearDown() override { closeMaster(); }

    void closeMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    // The terminal's settings as another opener sees them.
    termios terminalSettings() const {
        termios tio{};
        const int fd = ::open(terminalPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(tcgetattr(fd, &tio), 0);
        ::close(fd);
        return tio;
    }
    // What the far end receives, until count bytes have come or the wait runs out.
    std::string receiveAtFarEnd(size_t count) const {
        std::string got;
        while (got.size() < count) {
            pollfd in{master_, POLLIN, 0};
            if (poll(&in, 1, kWaitMs) <= 0)
                break;
            char buffer[64];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    void sendFromFarEnd(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    int master_ = -1;
    std::string terminalPath_;
};

}  // namespace

TEST_F(SerialDeviceTest, SetsTheLineUpForRawBytesWithoutFlowControl) {
    // Start from a cooked terminal with every kind of flow control on, so each change shows.
    {
        const int fd = ::open(terminalPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(tcgetattr(fd, &tio), 0);
        tio.c_lflag |= ICANON | ECHO | ISIG;
        tio.c_iflag |= IXON | IXOFF | IXANY;
        tio.c_cflag |= CRTSCTS | PARENB | CSTOPB;
        tio.c_cc[VMIN] = 5;
        tio.c_cc[VTIME] = 3;
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
        ::close(fd);
    }
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    EXPECT_TRUE(device.isTerminal());
    EXPECT_EQ(device.setRaw8N1(9600), 0);
    EXPECT_EQ(device.setFlowControlOff(), 0);
    EXPECT_EQ(device.setReadsReturnAtOnce(), 0);

    const termios tio = terminalSettings();
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B9600));
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST_F(SerialDeviceTest, TakesTheBaudRatesOfItsTableOnly) {
    struct Case {
        int baud;
        int error;
        speed_t speed;
    };
    const Case cases[] = {
        {1200, 0, B1200}, {115200, 0, B115200}, {12345, EINVAL, B115200}, {0, EINVAL, B115200}};
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(device.setRaw8N1(c.baud), c.error);
        const termios tio = terminalSettings();
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << "a refused rate leaves the line as it was";
    }
}

TEST_F(SerialDeviceTest, CarriesBytesBothWaysAndNeverBlocksARead) {
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    ASSERT_EQ(device.setRaw8N1(9600), 0);

    char buffer[16];
    int error = -1;
    EXPECT_EQ(device.read(buffer, sizeof buffer, error), 0);
    EXPECT_EQ(error, 0);

    const std::string code("\x01\xffIR\r\n", 6);
    sendFromFarEnd(code);
    std::string got;
    while (got.size() < code.size()) {
        ASSERT_EQ(device.wait(error), Event::kReadable);
        const int n = device.read(buffer, sizeof buffer, error);
        ASSERT_GE(n, 0) << std::strerror(error);
        got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, code) << "raw bytes arrive untranslated";

    const std::string reply = "IR\n\x13";
    EXPECT_TRUE(device.writeAll(reply.data(), reply.size(), kWaitMs));
    EXPECT_EQ(receiveAtFarEnd(reply.size()), reply);
}

TEST_F(SerialDeviceTest, DiscardsWhatHasArrived) {
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    ASSERT_EQ(device.setRaw8N1(9600), 0);
    sendFromFarEnd("stale");
    int error = 0;
    ASSERT_EQ(device.wait(error), Event::kReadable);
    EXPECT_EQ(device.discardQueued(), 0);
    char buffer[16];
    EXPECT_EQ(device.read(buffer, sizeof buffer, error), 0);
}

TEST_F(SerialDeviceTest, WakeEndsAWaitOnAnotherThreadWhetherItCameFirstOrNot) {
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    Event seen = Event::kFailed;
    std::thread waiter([&] {
        int error = 0;
        seen = device.wait(error);
    });
    device.wake();
    waiter.join();
    EXPECT_EQ(seen, Event::kWoken);
    int error = 0;
    EXPECT_EQ(device.wait(error), Event::kWoken) << "a wake-up is not used up by one wait";
}

TEST_F(SerialDeviceTest, SeesTheFarEndHangUp) {
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    closeMaster();
    int error = 0;
    EXPECT_EQ(device.wait(error), Event::kHungUp);
    // A hung-up line reads as its end or as EIO, depending on the kernel's tty layer.
    char buffer[4];
    const int n = device.read(buffer, sizeof buffer, error);
    EXPECT_TRUE(n == 0 || (n == -1 && error == EIO)) << n << " " << std::strerror(error);
}

TEST_F(SerialDeviceTest, TheLockHoldsOtherOpenersOffUntilClose) {
    SerialDevice first;
    SerialDevice second;
    ASSERT_EQ(first.open(terminalPath_.c_str()), 0);
    ASSERT_EQ(second.open(terminalPath_.c_str()), 0);
    EXPECT_EQ(first.lockExclusive(), 0);
    EXPECT_EQ(second.lockExclusive(), EWOULDBLOCK);
    first.close();
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.lockExclusive(), 0);
}

TEST_F(SerialDeviceTest, APseudoTerminalHasNoModemLines) {
    SerialDevice device;
    ASSERT_EQ(device.open(terminalPath_.c_str()), 0);
    for (const auto line : {SerialDevice::ModemLine::kDtr, SerialDevice::ModemLine::kRts}) {
        for (const bool on : {true, false}) {
            const int error = device.setModemLine(line, on);
            EXPECT_TRUE(error == ENOTTY || error == EINVAL) << std::strerror(error);
        }
    }
}

TEST(SerialDeviceFailureTest, RefusesWhatIsNoTerminalAndWhatIsClosed) {
    TempDir dir;
    const CString file = dir.file("not-a-port");
    TempDir::write(file, "x");

    SerialDevice device;
    EXPECT_EQ(device.open(dir.file("missing")), ENOENT);
    EXPECT_FALSE(device.isOpen());

    const uint64_t opensBefore = platform::fileOpenCount();
    ASSERT_EQ(device.open(file), 0);
    EXPECT_EQ(platform::fileOpenCount(), opensBefore + 1) << "the open is counted";
    EXPECT_FALSE(device.isTerminal());
    EXPECT_EQ(device.setRaw8N1(9600), ENOTTY);

    device.close();
    int error = 0;
    EXPECT_EQ(device.wait(error), Event::kFailed);
    EXPECT_EQ(error, EBADF);
    EXPECT_FALSE(device.writeAll("x", 1, 10));
    char buffer[4];
    EXPECT_EQ(device.read(buffer, sizeof buffer, error), 0);
    EXPECT_EQ(device.lockExclusive(), EBADF);
}
