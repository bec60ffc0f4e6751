#include "check/check_run.h"

#include "check/parallel.h"
#include "check/search.h"
#include "check/shrink.h"

#include <algorithm>
#include <memory>

constexpr std::int64_t kRunBlock = 16;  // runs a thread takes at a time

namespace {

// What one thread found along the runs it played.
struct RunTally {
    std::int64_t frames[kPropertyCount] = {};
    std::int64_t failedRuns[kPropertyCount] = {};
    // The first failing runs it played, in their order, with their breaking frame.
    std::vector<std::pair<std::int64_t, std::int64_t>> failing[kPropertyCount];
};

// A failing script to shrink, and for which property.
struct ShrinkTask {
    int property;
    Holds holds;
};

Judge& judgeOf(std::vector<std::unique_ptr<Judge>>& judges, int thread, const CheckSetup& setup) {
    if (!judges[static_cast<std::size_t>(thread)]) {
        judges[static_cast<std::size_t>(thread)] = std::make_unique<Judge>(setup);
    }
    return *judges[static_cast<std::size_t>(thread)];
}

}  // namespace

std::uint64_t runBytes(const CheckPlan& plan) {
    const std::uint64_t threads =
        static_cast<std::uint64_t>(std::min<std::int64_t>(plan.threads, plan.runs));
    return static_cast<std::uint64_t>(plan.frames) * kRunBytesPerFrame * threads;
}

PlannedRun plannedRun(const CheckPlan& plan, std::int64_t index) {
    Rng rng(runSeed(plan.seed, index));
    PlannedRun run;
    run.holds = randomHolds(rng, plan.frames);
    run.rewindAfter = static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(plan.frames)));
    run.sampleAfter = static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(plan.frames)));
    return run;
}

CheckResult runCheck(const CheckSetup& setup, const CheckPlan& plan, CheckProgress* progress) {
    CheckProgress unwatched;
    CheckProgress& watch = progress != nullptr ? *progress : unwatched;
    const auto startStage = [&](int stage, std::int64_t total) {
        watch.done = 0;
        watch.total = total;
        watch.stage = stage;
    };
    startStage(0, plan.runs);
    CheckResult result;
    std::vector<std::unique_ptr<Judge>> judges(static_cast<std::size_t>(plan.threads));
    std::vector<RunTally> tallies(static_cast<std::size_t>(plan.threads));
    std::vector<SearchStart> starts(plan.depth > 0 ? static_cast<std::size_t>(plan.runs) : 0);

    inParallel(
        plan.threads, plan.runs, kRunBlock,
        [&](int thread, std::int64_t begin, std::int64_t end) {
            Judge& judge = judgeOf(judges, thread, setup);
            RunTally& tally = tallies[static_cast<std::size_t>(thread)];
            for (std::int64_t index = begin; index < end && !watch.stop; ++index) {
                const PlannedRun run = plannedRun(plan, index);
                FirstBreaks breaks;
                Sample* sample = nullptr;
                if (plan.depth > 0) {
                    starts[static_cast<std::size_t>(index)].run = index;
                    sample = &starts[static_cast<std::size_t>(index)].sample;
                }
                judge.play(run.holds, run.rewindAfter, breaks,
                           plan.depth > 0 ? run.sampleAfter : -1, sample);
                ++watch.done;
                for (int p = 0; p < kPropertyCount; ++p) {
                    const bool rewind = p == static_cast<int>(Property::kRewind);
                    tally.frames[p] += rewind ? plan.frames - run.rewindAfter : plan.frames;
                    if (breaks.frame[p] == 0) {
                        continue;
                    }
                    ++tally.failedRuns[p];
                    if (tally.failing[p].size() < kFindingsPerProperty) {
                        tally.failing[p].emplace_back(index, breaks.frame[p]);
                    }
                }
            }
        },
        &watch.stop);

    if (watch.stop) {
        result.stopped = true;
        return result;
    }
    std::vector<ShrinkTask> tasks;
    for (int p = 0; p < kPropertyCount; ++p) {
        PropertyResult& property = result.property[p];
        if ((setup.wanted & (1u << p)) == 0) {
            continue;
        }
        std::vector<std::pair<std::int64_t, std::int64_t>> failing;
        for (const RunTally& tally : tallies) {
            property.frames += tally.frames[p];
            property.failedRuns += tally.failedRuns[p];
            failing.insert(failing.end(), tally.failing[p].begin(), tally.failing[p].end());
        }
        std::sort(failing.begin(), failing.end());
        failing.resize(std::min<std::size_t>(failing.size(), kFindingsPerProperty));
        for (const auto& [run, frame] : failing) {
            tasks.push_back(ShrinkTask{p, firstFrames(plannedRun(plan, run).holds, frame)});
        }
    }

    if (plan.depth > 0) {
        startStage(1, 0);
        const SearchResult search = searchFromStarts(
            setup, std::move(starts), plan.depth, plan.threads, judges, &watch.done, &watch.stop);
        if (watch.stop) {
            result.stopped = true;
            return result;
        }
        result.searchStates = search.states;
        for (int p = 0; p < kPropertyCount; ++p) {
            result.property[p].searchFrames = search.frames[p];
            result.property[p].searchFailed = search.failed[p];
            if (search.failingRun[p] < 0) {
                continue;
            }
            const PlannedRun run = plannedRun(plan, search.failingRun[p]);
            Holds holds = firstFrames(run.holds, run.sampleAfter);
            holds.insert(holds.end(), search.failingInputs[p].begin(),
                         search.failingInputs[p].end());
            tasks.push_back(ShrinkTask{p, joined(holds)});
        }
    }

    startStage(2, static_cast<std::int64_t>(tasks.size()));
    std::vector<Finding> shrunk(tasks.size());
    inParallel(
        plan.threads, static_cast<std::int64_t>(tasks.size()), 1,
        [&](int thread, std::int64_t begin, std::int64_t end) {
            Judge& judge = judgeOf(judges, thread, setup);
            for (std::int64_t i = begin; i < end && !watch.stop; ++i) {
                const ShrinkTask& task = tasks[static_cast<std::size_t>(i)];
                const Property property = static_cast<Property>(task.property);
                Finding& finding = shrunk[static_cast<std::size_t>(i)];
                finding.holds = shrink(judge, property, task.holds);
                finding.at = judge.describe(finding.holds, property);
                ++watch.done;
            }
        },
        &watch.stop);
    if (watch.stop) {
        result.stopped = true;
        return result;
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        std::vector<Finding>& findings = result.property[tasks[i].property].findings;
        const bool known = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return !smaller(f.holds, shrunk[i].holds) && !smaller(shrunk[i].holds, f.holds);
        });
        if (!known) {
            findings.push_back(std::move(shrunk[i]));
        }
    }
    for (PropertyResult& property : result.property) {
        std::sort(property.findings.begin(), property.findings.end(),
                  [](const Finding& a, const Finding& b) { return smaller(a.holds, b.holds); });
        if (property.findings.size() > kFindingsPerProperty) {
            property.findings.resize(kFindingsPerProperty);
        }
    }
    return result;
}
