/*
 * Expands a NAME=A..B:STEP argument into the list of values to try. parseVary splits the text at
 * its separators, reads the three numbers as scaled integers, brings them to a common scale and
 * steps from A to B. Each value is turned back into text and passed through parseSet, so a
 * VariedParam ends up with matching lists of texts and settings. Working in integers keeps the
 * steps exact, where repeated additions of a binary 0.1 would drift and could miss B.
 */
#include "sweep/sweep_range.h"

#include "common/message.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr int kMostDigits = 17;  // digits of a decimal read, so that its sums stay in 64 bits

// A plain decimal as a whole number of 10^-decimals.
struct Decimal {
    // -1.25 is held as -125 with 2 decimals.
    std::int64_t scaled = 0;
    int decimals = 0;
};

// Accepts an optional minus, digits and at most one point, so `.5` and `5.` pass while `+5`, `1e3`
// and spaces do not. Leading zeros count towards the digit limit.
std::optional<Decimal> readDecimal(const std::string& text) {
    Decimal read;
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    at += negative ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && digits < kMostDigits) {
            read.scaled = read.scaled * 10 + (c - '0');
            read.decimals += point ? 1 : 0;
            ++digits;
        } else {
            // A second point also ends here, as it fails both tests above.
            return std::nullopt;
        }
    }
    // Catches the empty text, `-` and `.`, which pass the loop without a digit.
    if (digits == 0) {
        return std::nullopt;
    }
    read.scaled = negative ? -read.scaled : read.scaled;
    return read;
}

// Only scales up, so `decimals` must be at least the value's own: 5 taken to 2 decimals is 500.
std::int64_t rescaled(const Decimal& value, int decimals) {
    std::int64_t scaled = value.scaled;
    for (int i = value.decimals; i < decimals; ++i) {
        scaled *= 10;
    }
    return scaled;
}

// `scaled` 10^-decimals as the shortest plain decimal: 65, 0.5, -1.25.
std::string decimalText(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals)) {
            // Pads with zeros so that a digit stands before the point: 5 with 2 decimals becomes
            // `005`, then `0.05`.
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
        // Trims only after a point has been put in, or a whole 100 would shrink to 1. 1200 with 2
        // decimals goes from `12.00` to `12.` to `12`.
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == '.') {
            digits.pop_back();
        }
    }
    return (negative && digits != "0" ? "-" : "") + digits;
}

}  // namespace

// Appends to `varied` without clearing it, so it should arrive empty. On failure it may already
// hold the parameter and some values, and is not to be used.
bool parseVary(const std::string& text, VariedParam& varied, std::string& error,
               const std::string& source) {
    const std::string quoted = source + " " + inQuotes(text, kFieldEchoLimit) + ": ";
    const std::size_t equals = text.find('=');
    // Each search starts at the separator before it, so the three are found in order.
    const std::size_t dots = text.find("..", equals == std::string::npos ? 0 : equals);
    const std::size_t colon = text.find(':', dots == std::string::npos ? 0 : dots);
    if (equals == std::string::npos) {
        error = quoted + "needs NAME=A..B:STEP";
        return false;
    }
    varied.param = findMotionParam(text.substr(0, equals));
    if (varied.param == nullptr) {
        error = quoted + "unknown parameter " + inQuotes(text.substr(0, equals), kFieldEchoLimit);
        return false;
    }
    // Catches a missing A, as in `x=..5:1`, and a missing B, as in `x=1..:1`; without a colon, B
    // ends with the text.
    if (dots == std::string::npos || dots == equals + 1 ||
        (colon == std::string::npos ? text.size() : colon) == dots + 2) {
        error = quoted + "the range is empty: it needs A..B:STEP";
        return false;
    }
    if (colon == std::string::npos || colon + 1 == text.size()) {
        error = quoted + "needs a step, as in A..B:STEP";
        return false;
    }
    const auto from = readDecimal(text.substr(equals + 1, dots - equals - 1));
    const auto to = readDecimal(text.substr(dots + 2, colon - dots - 2));
    const auto step = readDecimal(text.substr(colon + 1));
    if (!from || !to || !step) {
        error = quoted + "A, B and STEP must be plain decimal numbers";
        return false;
    }
    // The finest of the three sets the scale: 0..1:0.25 becomes 0, 100 and 25, which gives five
    // values.
    const int decimals = std::max({from->decimals, to->decimals, step->decimals});
    const std::int64_t first = rescaled(*from, decimals);
    const std::int64_t last = rescaled(*to, decimals);
    const std::int64_t stride = rescaled(*step, decimals);
    if (stride == 0) {
        error = quoted + "the step is zero";
        return false;
    }
    if (stride < 0) {
        error = quoted + "the step must be above zero";
        return false;
    }
    if (first > last) {
        error = quoted + "the range is reversed: A is above B";
        return false;
    }
    // The division gives one less than the number of values, so reaching the limit already means
    // one too many. Testing before the loop keeps the lists bounded.
    if ((last - first) / stride >= static_cast<std::int64_t>(kMostValues)) {
        error = quoted + "more than " + std::to_string(kMostValues) + " values";
        return false;
    }
    // B is tried only when a step lands on it: 0..1:0.3 ends at 0.9.
    for (std::int64_t value = first; value <= last; value += stride) {
        const std::string valueText = decimalText(value, decimals);
        KeyRun set{};
        std::string message;
        // One value that parseSet refuses rejects the whole range, with its message after the
        // quoted argument.
        if (!parseSet(varied.param->name, valueText, set, message)) {
            error = quoted + message;
            return false;
        }
        varied.texts.push_back(valueText);
        varied.sets.push_back(set);
    }
    return true;
}
