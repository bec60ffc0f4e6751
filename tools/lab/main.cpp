#include "lab.h"
#include "lab_main.h"
#include "tool_start.h"

int main(int argc, char** argv) {
    return runTool(kLabProgram, labMain, argc, argv);
}
