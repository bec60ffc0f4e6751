#include "check/run_scripts.h"

#include "common/message.h"
#include "common/output_file.h"
#include "common/stop_signal.h"

std::string runScript(const CheckPlan& plan, std::int64_t index, const FindingSource& source) {
    const PlannedRun run = plannedRun(plan, index);
    const std::string levelOption =
        source.levelFile.empty() ? "" : " --level " + echoed(source.levelFile);
    std::string text = "# platform-check run " + std::to_string(index + 1) + " of --seed " +
                       std::to_string(source.seed) + " on " + source.level + ", " +
                       std::to_string(framesOf(run.holds)) + " frames, rewound after frame " +
                       std::to_string(run.rewindAfter) + "\n# platform-replay" + levelOption +
                       " plays the same frames\n";
    return text + setLines(source.sets) + holdLines(run.holds);
}

bool writeRunScripts(FramesFolder& folder, const CheckPlan& plan, const FindingSource& source,
                     std::string& error) {
    for (std::int64_t index = 0; index < plan.runs; ++index) {
        if (stopRequested()) {
            error = "interrupted while writing the runs' scripts";
            return false;
        }
        const std::string text = runScript(plan, index, source);
        OutputFile file;
        if (!file.open(folder.tempPath(index + 1)) || !file.write(text.data(), text.size()) ||
            !file.commit()) {
            file.discard();
            // Named as it is called once the folder is complete, not in the temporary folder.
            error = "cannot write " + inQuotes(folder.finalPath(index + 1)) + ": " + file.reason();
            return false;
        }
    }
    return true;
}
