// The emulated Irman as a program of its own, for the checks that run jukovant from outside:
// prints the pseudo-terminal's path on its first line, then sends each line of its input
// (bytes in hex, "112233445566") to the receiver in one write. Ends at the end of its input.
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/remote/IrmanEmulator.h"

int main() {
    IrmanEmulator emulator;
    if (emulator.port().empty()) {
        std::cerr << "irman-emulator: no pseudo-terminal\n";
        return 1;
    }
    std::cout << emulator.port() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::string bytes;
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        if (!bytes.empty())
            emulator.send(bytes);
    }
    return 0;
}
