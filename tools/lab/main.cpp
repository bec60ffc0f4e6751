#include "lab_main.h"

int main(int argc, char** argv) {
    return labMain(argc, argv);
}
