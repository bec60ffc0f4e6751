#include "common/tool_start.h"
#include "lab/lab.h"
#include "lab/lab_main.h"

int main(int argc, char** argv) {
    return runTool(kLabProgram, labMain, argc, argv);
}
