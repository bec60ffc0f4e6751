#include "hang_up.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t hangUpSeen = 0;

extern "C" void noteHangUp(int) {
    hangUpSeen = 1;
}

}  // namespace

void catchHangUp() {
    struct sigaction action {};
    action.sa_handler = noteHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

bool hungUp() {
    return hangUpSeen != 0;
}
