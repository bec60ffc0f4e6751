#include "check/report.h"

std::string withCommas(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return value < 0 ? "-" + digits : digits;
}

std::string propertyLine(Property property, const CheckPlan& plan, const PropertyResult& result) {
    std::string line = std::string(propertyName(property)) + ": " + withCommas(plan.runs) +
                       " runs, " + withCommas(result.frames) + " frames, " +
                       withCommas(result.failedRuns) + " failed";
    if (plan.depth > 0 && property != Property::kRewind) {
        line += "; every input for " + std::to_string(plan.depth) +
                " frames: " + withCommas(result.searchFrames) + " frames, " +
                withCommas(result.searchFailed) + " failed";
    }
    return line;
}
