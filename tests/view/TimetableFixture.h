/*
 * Turns a clock time into seconds since midnight: Hours(9, 30) is 34200.
 */
#pragma once
#include "common/TestDatabase.h"

#include <memory>

inline int Hours(int h, int m = 0) { return h * 3600 + m * 60; }
