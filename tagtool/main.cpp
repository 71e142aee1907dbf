#include "tagtool/JvTagTool.h"

int main(int argc, char** argv) {
    return JvTagTool().run(argc, argv);
}
