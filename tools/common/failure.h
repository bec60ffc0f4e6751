#pragma once

#include <string>

// Why a step of a tool failed: the exit status it ends with and the one line it prints.
struct Failure {
    int status = 0;
    std::string message;
};

// Names the program in every message. The first name given stays: a program's main gives it
// before anything can fail, and a part that belongs to one program (the lab) gives that
// program's name for when it runs inside another, a test or a benchmark.
void setProgramName(const char* name);
// The name setProgramName gave, or null before it.
const char* programName();

// Writes "PROGRAM: MESSAGE" and a line end to standard error; returns `status`.
int fail(int status, const std::string& message);
int fail(const Failure& failure);
