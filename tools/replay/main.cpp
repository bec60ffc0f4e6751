#include "replay.h"

int main(int argc, char** argv) {
    return replayMain(argc, argv);
}
