#include "check/shrink.h"

#include <bitset>
#include <cstddef>
#include <tuple>

namespace {

int keysHeld(const Holds& holds) {
    int held = 0;
    for (const Hold& hold : holds) {
        held += static_cast<int>(std::bitset<8>(hold.keys).count());
    }
    return held;
}

class Shrinker {
  public:
    Shrinker(Judge& judge, Property property, Holds failing)
        : judge(judge), property(property), best(std::move(failing)) {}

    Holds run() {
        // The failing script itself, cut at its first break.
        const std::int64_t first = judge.firstBreak(best, property);
        if (first == 0) {
            return best;
        }
        best = joined(firstFrames(best, first));
        bool changed = true;
        while (changed) {
            changed = dropRuns();
            changed = shortenRuns() || changed;
            changed = joinRuns() || changed;
            changed = changeKeys() || changed;
            changed = holdOtherKeys() || changed;
        }
        return best;
    }

  private:
    Judge& judge;
    Property property;
    Holds best;

    // Takes the candidate if it still breaks the property and, cut at that frame, is smaller.
    bool tryCandidate(const Holds& candidate) {
        const std::int64_t first = judge.firstBreak(candidate, property);
        if (first == 0) {
            return false;
        }
        Holds cut = joined(firstFrames(candidate, first));
        if (!smaller(cut, best)) {
            return false;
        }
        best = std::move(cut);
        return true;
    }

    // Drops runs in chunks, halving the chunk down to one run.
    bool dropRuns() {
        bool changed = false;
        for (std::size_t chunk = (best.size() + 1) / 2; chunk >= 1; chunk /= 2) {
            for (std::size_t at = 0; at < best.size();) {
                Holds candidate(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(at));
                const std::size_t end = at + chunk < best.size() ? at + chunk : best.size();
                candidate.insert(candidate.end(), best.begin() + static_cast<std::ptrdiff_t>(end),
                                 best.end());
                if (!candidate.empty() && tryCandidate(candidate)) {
                    changed = true;
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1) {
                break;
            }
        }
        return changed;
    }

    // Takes frames off each run, halving what is taken down to one frame.
    bool shortenRuns() {
        bool changed = false;
        for (std::size_t at = 0; at < best.size(); ++at) {
            std::int64_t take = best[at].count / 2 > 0 ? best[at].count / 2 : 1;
            while (take >= 1 && at < best.size()) {
                Holds candidate = best;
                candidate[at].count -= take;
                if (tryCandidate(candidate)) {
                    changed = true;
                    take = at < best.size() && best[at].count / 2 > 0 ? best[at].count / 2 : 1;
                } else {
                    take /= 2;
                }
            }
        }
        return changed;
    }

    // Holds other keys in each run: fewer keys, or keys that break the property sooner.
    bool changeKeys() {
        bool changed = false;
        for (std::size_t at = 0; at < best.size(); ++at) {
            for (const unsigned keys : kInputs) {
                if (at >= best.size() || keys == best[at].keys) {
                    continue;
                }
                Holds candidate = best;
                candidate[at].keys = keys;
                changed = tryCandidate(candidate) || changed;
            }
        }
        return changed;
    }

    // Holds another input over the first or the last frames of a run, a power of two of them:
    // a script that breaks the property sooner may hold more keys, or in more runs.
    bool holdOtherKeys() {
        bool changed = false;
        for (std::size_t at = 0; at < best.size(); ++at) {
            for (std::int64_t frames = 1; at < best.size() && frames < best[at].count;
                 frames *= 2) {
                for (const unsigned keys : kInputs) {
                    if (at >= best.size() || keys == best[at].keys || frames >= best[at].count) {
                        break;
                    }
                    const Hold rest{best[at].count - frames, best[at].keys};
                    const Hold other{frames, keys};
                    for (const bool first : {true, false}) {
                        Holds candidate(best.begin(),
                                        best.begin() + static_cast<std::ptrdiff_t>(at));
                        candidate.push_back(first ? other : rest);
                        candidate.push_back(first ? rest : other);
                        candidate.insert(candidate.end(),
                                         best.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                         best.end());
                        if (tryCandidate(candidate)) {
                            changed = true;
                            break;
                        }
                    }
                }
            }
        }
        return changed;
    }

    // Makes neighbouring runs one, with any one input held through them all.
    bool joinRuns() {
        bool changed = false;
        for (std::size_t first = 0; first + 1 < best.size(); ++first) {
            for (std::size_t last = best.size() - 1; last > first && last < best.size(); --last) {
                for (const unsigned keys : kInputs) {
                    if (last >= best.size()) {
                        break;
                    }
                    Holds candidate = best;
                    for (std::size_t i = first; i <= last; ++i) {
                        candidate[i].keys = keys;
                    }
                    if (tryCandidate(candidate)) {
                        changed = true;
                        break;
                    }
                }
            }
        }
        return changed;
    }
};

}  // namespace

bool smaller(const Holds& a, const Holds& b) {
    const auto measure = [](const Holds& h) {
        return std::make_tuple(framesOf(h), h.size(), keysHeld(h));
    };
    if (measure(a) != measure(b)) {
        return measure(a) < measure(b);
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].keys != b[i].keys) {
            return a[i].keys < b[i].keys;
        }
        if (a[i].count != b[i].count) {
            return a[i].count < b[i].count;
        }
    }
    return false;
}

Holds shrink(Judge& judge, Property property, const Holds& failing) {
    return Shrinker(judge, property, failing).run();
}
