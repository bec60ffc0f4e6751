#include "failure.h"

#include <cstdio>

namespace {

const char* programName = nullptr;

}  // namespace

void setProgramName(const char* name) {
    if (programName == nullptr) {
        programName = name;
    }
}

int fail(int status, const std::string& message) {
    if (programName != nullptr) {
        std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return status;
}

int fail(const Failure& failure) {
    return fail(failure.status, failure.message);
}
