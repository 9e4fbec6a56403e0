// What the kernel counts for a program under measurement (started as a Child), for the
// benchmarks' figures and the tests' bounds, and the clock the figures are taken on.
#pragma once

#include <sys/types.h>

#include <cstdint>

// CPU time of all the process's threads so far, user and system, from their schedstat.
int64_t CpuNanoseconds(pid_t pid);
// The process's peak resident memory (VmHWM) in kilobytes; 0 when it can't be read.
int64_t PeakKilobytes(pid_t pid);

double SteadySeconds();
