#include "check/check_run.h"
#include "check/finding_files.h"
#include "check/options.h"
#include "check/report.h"
#include "check/run_scripts.h"
#include "common/command_line.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/level_file.h"
#include "common/message.h"
#include "common/stop_signal.h"
#include "common/thread_failure.h"
#include "common/tool_start.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

constexpr auto kProgressInterval = std::chrono::seconds(1);
constexpr auto kWatchInterval = std::chrono::milliseconds(50);  // between looks at a stop

namespace {

// Passes a stop request (Ctrl+C, SIGTERM, SIGHUP) on to the check, and when standard error is
// a terminal writes how far the check has come there once a second, over one line, until
// `finished` is set; then clears the line.
void watchCheck(CheckProgress& progress, const std::atomic<bool>& finished, bool terminal) {
    static const char* const kStages[] = {"runs", "frames of every input", "failures shrunk"};
    auto next = std::chrono::steady_clock::now() + kProgressInterval;
    while (!finished) {
        std::this_thread::sleep_for(kWatchInterval);
        if (stopRequested()) {
            progress.stop = true;
        }
        if (!terminal || std::chrono::steady_clock::now() < next) {
            continue;
        }
        next += kProgressInterval;
        const std::int64_t total = progress.total;
        std::string line = "platform-check: " + withCommas(progress.done);
        line += total > 0 ? " of " + withCommas(total) : "";
        line += std::string(" ") + kStages[progress.stage];
        std::fprintf(stderr, "\r%-79s", line.c_str());
    }
    if (terminal) {
        std::fprintf(stderr, "\r%79s\r", "");
    }
}

// A finding's runs on one line: "5 -" or "14 L, 45 R, 2 JS".
std::string onOneLine(const Holds& holds) {
    std::string text;
    for (const Hold& hold : holds) {
        text += (text.empty() ? "" : ", ") + std::to_string(hold.count) + " " + keyNames(hold.keys);
    }
    return text;
}

bool printReport(const CheckOptions& options, unsigned properties, const CheckResult& result,
                 int& failed) {
    std::string text;
    failed = 0;
    int passed = 0;
    for (int p = 0; p < kPropertyCount; ++p) {
        if ((properties & (1u << p)) == 0) {
            continue;
        }
        const Property property = static_cast<Property>(p);
        const PropertyResult& checked = result.property[p];
        text += propertyLine(property, options.plan, checked) + "\n";
        for (std::size_t i = 0; i < checked.findings.size(); ++i) {
            const Finding& finding = checked.findings[i];
            text += "  " + std::string(propertyName(property)) + "-" + std::to_string(i + 1) +
                    ": " + std::to_string(framesOf(finding.holds)) + " frames (" +
                    onOneLine(finding.holds) + "): " + finding.at.at.what + "\n";
        }
        ++(checked.failed() ? failed : passed);
    }
    text += std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n";
    return std::fputs(text.c_str(), stdout) != EOF && std::fflush(stdout) == 0;
}

int checkMain(int argc, char** argv) {
    CheckOptions options;
    std::string error;
    if (!parseCheckOptions(argc, argv, options, error)) {
        return fail(kExitBadInput, error + " (see --help)");
    }
    if (options.help) {
        return printHelp(checkUsage());
    }
    if (options.version) {
        return printVersion();
    }
    std::optional<Level> level;
    Failure failure;
    if (!readLevelOption(options.level, level, failure)) {
        return fail(failure);
    }
    // The runs' scripts go into a folder of their own beside it, named when they are all
    // written; like the findings' folder it is made before the run, so that a long run never
    // ends unable to keep what it found.
    FramesFolder scripts(kRunScriptFiles);
    if (!options.keepScripts.empty() &&
        !scripts.open(options.keepScripts, options.plan.runs, error)) {
        return fail(kExitFailure, error);
    }
    bool madeFolder = false;
    if (!options.out.empty() && !makeFindingsFolder(options.out, madeFolder, error)) {
        return fail(kExitFailure, error);
    }
    // A check that ends without findings to write takes the folder it made away again.
    const auto unmakeFolder = [&] {
        if (madeFolder) {
            rmdir(options.out.c_str());
        }
    };

    MotionParams motion;
    for (const KeyRun& set : options.sets) {
        applySet(set, motion);
    }
    const unsigned properties = options.properties != 0 ? options.properties : kAllProperties;
    const CheckSetup setup(
        level ? checkLevel(levelName(options.level), std::move(*level)) : levelOneForCheck(),
        motion, properties);
    if (stopRequested()) {
        unmakeFolder();
        return fail(kExitInterrupted, "interrupted before the first run");
    }
    CheckProgress progress;
    std::atomic<bool> finished{false};
    ThreadFailure watching;  // the progress line's text, out of memory
    std::thread watcher([&, terminal = isatty(STDERR_FILENO) != 0] {
        watching.run([&] { watchCheck(progress, finished, terminal); });
    });
    std::optional<CheckResult> checked;
    try {
        checked.emplace(runCheck(setup, options.plan, &progress));
        finished = true;
        watcher.join();
        watching.rethrow();
    } catch (...) {
        // Out of memory on any of the check's threads: runTool says so, once the watcher has
        // ended and the folder made for the findings is gone.
        finished = true;
        if (watcher.joinable()) {
            watcher.join();
        }
        unmakeFolder();
        throw;
    }
    const CheckResult& result = *checked;
    if (result.stopped) {
        // A partial check would report properties as holding that were never checked in full.
        unmakeFolder();
        return fail(kExitInterrupted, "interrupted; nothing reported or written");
    }

    const FindingSource source{setup.level.name, options.level, options.sets, options.plan.seed};
    if (!options.keepScripts.empty()) {
        const bool kept = writeRunScripts(scripts, options.plan, source, error);
        if (!kept || !scripts.commit()) {
            unmakeFolder();
            if (kept) {
                error =
                    "cannot write " + inQuotes(options.keepScripts) + ": " + std::strerror(errno);
            }
            return fail(stopRequested() ? kExitInterrupted : kExitFailure, error);
        }
    }

    int failed = 0;
    if (!printReport(options, properties, result, failed)) {
        unmakeFolder();
        return fail(kExitFailure,
                    std::string("cannot write standard output: ") + std::strerror(errno));
    }
    if (!options.out.empty()) {
        if (!writeFindings(options.out, result, properties, setup.level, source, error)) {
            return fail(kExitFailure, error);
        }
    }
    return failed > 0 ? kExitNo : kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("platform-check", checkMain, argc, argv);
}
