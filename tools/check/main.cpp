#include "check_run.h"
#include "report.h"
#include "script.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    CheckPlan plan;
    MotionParams motion;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--runs") plan.runs = std::atoll(value.c_str());
        if (name == "--frames") plan.frames = std::atoll(value.c_str());
        if (name == "--seed") plan.seed = std::strtoull(value.c_str(), nullptr, 10);
        if (name == "--exhaustive") plan.depth = std::atoi(value.c_str());
        if (name == "--threads") plan.threads = std::atoi(value.c_str());
        if (name == "--set") {
            const auto eq = value.find('=');
            KeyRun run{};
            std::string message;
            if (!parseSet(value.substr(0, eq), value.substr(eq + 1), run, message)) {
                std::fprintf(stderr, "%s\n", message.c_str());
                return 2;
            }
            applySet(run, motion);
        }
    }
    const CheckSetup setup(levelOneForCheck(), motion, kAllProperties);
    const CheckResult result = runCheck(setup, plan);
    int failed = 0;
    for (int p = 0; p < kPropertyCount; ++p) {
        const Property property = static_cast<Property>(p);
        std::printf("%s\n", propertyLine(property, plan, result.property[p]).c_str());
        for (const Finding& finding : result.property[p].findings) {
            std::printf("  %lld frames: %s\n%s", static_cast<long long>(framesOf(finding.holds)),
                        finding.at.at.what.c_str(), holdLines(finding.holds).c_str());
        }
        failed += result.property[p].failed() ? 1 : 0;
    }
    std::printf("%d passed, %d failed\n", kPropertyCount - failed, failed);
    return failed > 0 ? 1 : 0;
}
