#include "common/float_text.h"

#include <cstdint>
#include <cstring>

namespace {

// Wide enough for a float's value times the power of 5 that scales it to nine digits, in all
// but the smallest floats (those take two parts, below).
__extension__ typedef unsigned __int128 Wide;

constexpr int kDigits = 9;                        // significant digits, as %.9g prints
constexpr std::uint64_t kNineDigits = 100000000;  // 10^8, the smallest nine-digit number
constexpr std::uint64_t kTenDigits = 1000000000;  // 10^9
constexpr int kFractionBits = 23;                 // a float's stored significand
constexpr int kExponentBias = 150;                // 127 and the 23 fraction bits
constexpr int kMaxPowerOf5 = 55;                  // 5^55 < 2^128; a float needs at most 5^54
constexpr int kLowestFixedExponent = -4;          // %g's fixed form: from 10^-4 to below 10^9

struct PowersOf5 {
    Wide of[kMaxPowerOf5 + 1];
};

constexpr PowersOf5 makePowersOf5() {
    PowersOf5 powers{};
    powers.of[0] = 1;
    for (int i = 1; i <= kMaxPowerOf5; ++i) {
        powers.of[i] = powers.of[i - 1] * 5;
    }
    return powers;
}

constexpr PowersOf5 kPowersOf5 = makePowersOf5();

// How what is cut off below the digits compares with half of their last place.
enum class Rest { kBelowHalf, kHalf, kAboveHalf };

struct Digits {
    std::uint64_t value;  // the digits kept, cut off (not rounded)
    Rest rest;
    bool restIsZero;
};

Rest compareWithHalf(Wide rest, Wide half) {
    return rest < half ? Rest::kBelowHalf : rest == half ? Rest::kHalf : Rest::kAboveHalf;
}

// m * 2^e * 10^scale cut to an integer, and what was cut off. The value is exact: a float is
// m * 2^e, and 10^scale is 5^scale * 2^scale, so everything is a product of integers and a
// shift, or for large floats a quotient.
Digits scaledDigits(std::uint32_t m, int e, int scale) {
    if (scale < 0) {
        // m * 2^(e - t) / 5^t with t = -scale: here the float is at least 10^8, so e > t.
        const Wide divisor = kPowersOf5.of[-scale];
        const Wide numerator = static_cast<Wide>(m) << (e + scale);
        const Wide rest = numerator % divisor;
        // The divisor is odd, so the rest is never exactly half.
        return {static_cast<std::uint64_t>(numerator / divisor),
                2 * rest < divisor ? Rest::kBelowHalf : Rest::kAboveHalf, rest == 0};
    }
    const Wide power = kPowersOf5.of[scale];
    const int shift = e + scale;  // the product is m * 5^scale * 2^shift
    // The product in two parts, high and low 64 bits, since it may pass 128 bits.
    const Wide low = static_cast<Wide>(m) * static_cast<std::uint64_t>(power);
    const Wide high = static_cast<Wide>(m) * static_cast<std::uint64_t>(power >> 64) + (low >> 64);
    const std::uint64_t lowBits = static_cast<std::uint64_t>(low);
    if (shift >= 0) {
        // A whole number, small enough for the digits: nothing is cut off.
        return {lowBits << shift, Rest::kBelowHalf, true};
    }
    const int cut = -shift;
    if ((high >> 64) == 0) {
        const Wide product = (high << 64) | lowBits;
        const Wide rest = product & ((static_cast<Wide>(1) << cut) - 1);
        return {static_cast<std::uint64_t>(product >> cut),
                compareWithHalf(rest, static_cast<Wide>(1) << (cut - 1)), rest == 0};
    }
    // Past 128 bits only for the smallest floats, which cut off more than 64 bits: the low
    // part lies wholly in what is cut off.
    const int highCut = cut - 64;
    const Wide highRest = high & ((static_cast<Wide>(1) << highCut) - 1);
    const Wide highHalf = static_cast<Wide>(1) << (highCut - 1);
    Rest rest = compareWithHalf(highRest, highHalf);
    if (rest == Rest::kHalf && lowBits != 0) {
        rest = Rest::kAboveHalf;
    }
    return {static_cast<std::uint64_t>(high >> highCut), rest, highRest == 0 && lowBits == 0};
}

// The digits of a ten-digit cut, less its last digit, which joins what is cut off.
Digits dropDigit(const Digits& digits) {
    const std::uint64_t last = digits.value % 10;
    Rest rest = Rest::kAboveHalf;
    if (last < 5) {
        rest = Rest::kBelowHalf;
    } else if (last == 5 && digits.restIsZero) {
        rest = Rest::kHalf;
    }
    return {digits.value / 10, rest, last == 0 && digits.restIsZero};
}

char* put(char* at, const char* text, std::size_t length) {
    std::memcpy(at, text, length);
    return at + length;
}

// The nine digits of `value` (10^8 <= value < 10^9) as text.
void nineDigits(std::uint32_t value, char* text) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    text[0] = static_cast<char>('0' + value / kNineDigits);
    value %= kNineDigits;
    for (int i = 7; i >= 1; i -= 2) {
        std::memcpy(text + i, kPairs + 2 * (value % 100), 2);
        value /= 100;
    }
}

}  // namespace

char* formatFloat(float value, char* buffer) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char* at = buffer;
    if ((bits >> 31) != 0) {
        *at++ = '-';
    }
    const int exponentField = static_cast<int>((bits >> kFractionBits) & 0xff);
    std::uint32_t m = bits & ((1u << kFractionBits) - 1);
    if (exponentField == 0xff) {
        return m == 0 ? put(at, "inf", 3) : put(at, "nan", 3);
    }
    if (exponentField == 0 && m == 0) {
        *at++ = '0';
        return at;
    }
    int e = 1 - kExponentBias;  // subnormal
    if (exponentField != 0) {
        m |= 1u << kFractionBits;
        e = exponentField - kExponentBias;
    }

    // The decimal exponent, from the binary one; one too low at most, or one too high for a
    // few negative ones, both put right below.
    const int binaryExponent = e + 31 - __builtin_clz(m);
    int exponent = binaryExponent >= 0 ? (binaryExponent * 78913) >> 18
                                       : -((-binaryExponent * 78913 + (1 << 18) - 1) >> 18);
    Digits digits = scaledDigits(m, e, kDigits - 1 - exponent);
    while (digits.value < kNineDigits) {
        --exponent;
        digits = scaledDigits(m, e, kDigits - 1 - exponent);
    }
    if (digits.value >= kTenDigits) {
        ++exponent;
        digits = dropDigit(digits);
    }
    // Rounded to nearest, a tie to the even digit, as printf rounds.
    if (digits.rest == Rest::kAboveHalf ||
        (digits.rest == Rest::kHalf && (digits.value & 1) != 0)) {
        ++digits.value;
        if (digits.value == kTenDigits) {
            digits.value = kNineDigits;
            ++exponent;
        }
    }

    char text[kDigits];
    nineDigits(static_cast<std::uint32_t>(digits.value), text);
    int significant = kDigits;
    while (text[significant - 1] == '0') {
        --significant;
    }
    if (exponent < kLowestFixedExponent || exponent >= kDigits) {
        *at++ = text[0];
        if (significant > 1) {
            *at++ = '.';
            at = put(at, text + 1, static_cast<std::size_t>(significant - 1));
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        *at++ = static_cast<char>('0' + magnitude / 10);
        *at++ = static_cast<char>('0' + magnitude % 10);
        return at;
    }
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > exponent; --i) {
            *at++ = '0';
        }
        return put(at, text, static_cast<std::size_t>(significant));
    }
    const int whole = exponent + 1;
    at = put(at, text, static_cast<std::size_t>(whole));
    if (significant > whole) {
        *at++ = '.';
        at = put(at, text + whole, static_cast<std::size_t>(significant - whole));
    }
    return at;
}
