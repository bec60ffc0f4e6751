"""32-bit float rounding, truncation, and the C++ lines the tables are written in."""

import math
import struct

INT_MIN = -(2**31)
INT_MAX = 2**31 - 1


def f32(value):
    """The float32 nearest `value` (ties to even), as a Python float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def trunc(value):
    """Truncation toward zero, as every real-to-integer conversion of the game does."""
    return int(math.trunc(value))


def to_int32(value):
    """Truncation toward zero, held at the ends of the 32-bit int range."""
    return max(INT_MIN, min(INT_MAX, trunc(value)))


def float_literal(value):
    """A C++ float literal that names `value` exactly: 0x1.99999ap+3f."""
    if value == 0.0:
        return "-0.0f" if math.copysign(1.0, value) < 0 else "0.0f"
    text = float.hex(value)  # '-0x1.99999a0000000p+3'
    sign = "-" if text.startswith("-") else ""
    mantissa, exponent = text.lstrip("-")[2:].split("p")
    whole, _, fraction = mantissa.partition(".")
    fraction = fraction.rstrip("0")
    digits = whole + ("." + fraction if fraction else "")
    return "%s0x%sp%sf" % (sign, digits, exponent)


def bool_literal(value):
    return "true" if value else "false"


def int_line(name, value, why):
    return "constexpr int %s = %d;  // %s" % (name, value, why)


def float_line(name, value, why):
    return "constexpr float %s = %s;  // %s" % (name, float_literal(value), why)


def int_array(name, values, why):
    return "constexpr int %s[] = {%s};  // %s" % (name, ", ".join(str(v) for v in values), why)
