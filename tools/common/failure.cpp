#include "common/failure.h"

#include <cstdio>

namespace {

const char* givenName = nullptr;

}  // namespace

void setProgramName(const char* name) {
    if (givenName == nullptr) {
        givenName = name;
    }
}

const char* programName() {
    return givenName;
}

int fail(int status, const std::string& message) {
    if (givenName != nullptr) {
        std::fprintf(stderr, "%s: %s\n", givenName, message.c_str());
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return status;
}

int fail(const Failure& failure) {
    return fail(failure.status, failure.message);
}
