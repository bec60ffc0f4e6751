#include "common/version.h"

const char* const kVersion = PLATFORM_VERSION;
