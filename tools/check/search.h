#pragma once

#include "check/holds.h"
#include "check/judge.h"
#include "check/properties.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// A state along a run to search from: the run and the frame after which it was sampled.
struct SearchStart {
    Sample sample;
    std::int64_t run;
};

struct SearchResult {
    std::int64_t states = 0;  // distinct states searched from, the starts included
    std::int64_t frames[kPropertyCount] = {};
    std::int64_t failed[kPropertyCount] = {};
    // The first failing frame found for each property, in the search's order: the run it
    // starts from and the inputs from its sampled state; run -1 for none.
    std::int64_t failingRun[kPropertyCount];
    Holds failingInputs[kPropertyCount];
};

// Every input sequence of `depth` frames from each start, breadth first, each distinct exact
// state expanded once: a state reached again, in the same frame or an earlier one, is not
// searched from again. Frames are judged on every property `setup` wants but rewind. The order
// of the search, and so its result, is the same for any number of threads: the starts in their
// runs' order, then each state's inputs in kInputs's order.
// `framesDone`, when given, counts the frames of every input done so far; `stop`, when given
// and set, ends the search early, its result partial.
SearchResult searchFromStarts(const CheckSetup& setup, std::vector<SearchStart> starts, int depth,
                              int threads, std::vector<std::unique_ptr<Judge>>& judges,
                              std::atomic<std::int64_t>* framesDone = nullptr,
                              const std::atomic<bool>* stop = nullptr);
