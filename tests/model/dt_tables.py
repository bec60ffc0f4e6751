"""The frame timer's tables: counter values rounded once to float32, and steps between two
readings, written from the timer's rules.

Differences and quotients of two float32 values are formed in doubles and rounded to float32;
with 53 bits against 24 that double rounding gives the correctly rounded float32 result.
"""

from f32 import f32, float_literal

CAP = f32(0.15)  # seconds

COUNTS = [0, 1, 16777216, 16777217, 16777219, 123456789, 1000000000, 5016666667,
          0x1000001000000001, 0x8000000000000000, 0x8000008000000000, 0x8000008000000001,
          0xFFFFFF7FFFFFFFFF, 0xFFFFFFFFFFFFFFFF]

# (what, previous reading, latest reading, frequency)
STEPS = [
    ("a 60 Hz frame from zero", 0, 16666667, 1000000000),
    ("both readings rounded at 5 s", 5000000000, 5016666667, 1000000000),
    ("a 144 Hz frame, 10 MHz counter", 123456789, 123526233, 10000000),
    ("same float at 2^40", 2**40, 2**40 + 30000, 1000000000),
    ("one float step at 2^40", 2**40, 2**40 + 100000, 1000000000),
    ("a 60 Hz frame at 2^40, coarse", 2**40, 2**40 + 16666667, 1000000000),
    ("0.2 s, capped", 0, 200000000, 1000000000),
    ("0.15 s rounds to the cap", 0, 150000000, 1000000000),
    # Read as signed, the latest reading would be negative and the step a large negative number.
    ("across the top bit", 0x7FFFFF8000000000, 0x8000010000000000, 1000000000),
]


def counter_to_float(count):
    """The unsigned 64-bit `count` rounded once to float32 (ties to even), in whole integers."""
    shift = max(0, count.bit_length() - 24)
    if shift == 0:
        return float(count)
    kept, dropped = divmod(count, 1 << shift)
    half = 1 << (shift - 1)
    if dropped > half or (dropped == half and kept % 2 == 1):
        kept += 1
    return float(kept << shift)


def step(prev, last, frequency):
    seconds = f32(f32(last - prev) / frequency)
    return CAP if seconds > CAP else seconds


def count_literal(count):
    """Counts below 2^40 in decimal, larger ones in hex, where their bits are what matters."""
    return ("%dULL" if count < 2**40 else "0x%XULL") % count


def counter_cases():
    lines = ["const CounterCase kCounterCases[] = {"]
    for count in COUNTS:
        lines.append("    {%s, %s}," % (count_literal(count), float_literal(counter_to_float(count))))
    lines.append("};")
    return lines


def step_cases():
    lines = ["const StepCase kStepCases[] = {"]
    for what, prev, last, frequency in STEPS:
        seconds = step(counter_to_float(prev), counter_to_float(last), counter_to_float(frequency))
        lines.append('    {"%s", %s, %s, %s, %s},' % (
            what, count_literal(prev), count_literal(last), count_literal(frequency),
            float_literal(seconds)))
    lines.append("};")
    return lines


def dt_tables():
    return counter_cases() + step_cases()
