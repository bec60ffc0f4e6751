#pragma once

// The whole lab: reads the options and the script, runs the window until it is closed and
// writes the outputs. Returns the exit status. Its main runs it through runTool.
int labMain(int argc, char** argv);
