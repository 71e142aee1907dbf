// The stand-in lircd as a program of its own, for the checks that run jukovant from outside:
// serves the socket named by its argument, prints "ready" once it listens, then for each line
// of its input ("<button> <remote> <repeat count>", the count in hex; "KEY_DOWN jukebox 0a")
// waits for a client and sends lircd's line for it, and prints "sent <n>" (the lines sent so
// far) once it is written. Ends at the end of its input.
#include <iostream>
#include <sstream>
#include <string>

#include "tests/remote/FakeLircd.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lircd-emulator SOCKET\n";
        return 2;
    }
    FakeLircd lircd(argv[1]);
    if (!lircd.serve()) {
        std::cerr << "lircd-emulator: cannot listen at " << argv[1] << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    long sent = 0;
    for (std::string text; std::getline(std::cin, text);) {
        std::istringstream fields(text);
        std::string button, remote, count;
        if (!(fields >> button >> remote >> count)) {
            std::cerr << "lircd-emulator: not a button line: " << text << "\n";
            continue;
        }
        if (!lircd.waitForClients(1) ||
            !lircd.send(FakeLircd::line(button, remote, std::stoul(count, nullptr, 16)))) {
            std::cerr << "lircd-emulator: no client took " << text << "\n";
            continue;
        }
        std::cout << "sent " << ++sent << std::endl;
    }
    return 0;
}
