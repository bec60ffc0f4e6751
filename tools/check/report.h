#pragma once

#include "check/check_run.h"

#include <string>

// The number with its thousands separated by commas: 1,200,000.
std::string withCommas(std::int64_t value);

// The line of one property: "inside: 20,000 runs, 12,000,000 frames, 0 failed", and what the
// search from sampled states tried.
std::string propertyLine(Property property, const CheckPlan& plan, const PropertyResult& result);
