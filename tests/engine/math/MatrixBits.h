// Matrices compared bit for bit (a -0 differs from 0).
#pragma once

#include <cstring>

#include "math/kmMat4.h"

inline bool sameBits(const kmMat4& a, const kmMat4& b) { return std::memcmp(a.mat, b.mat, sizeof(a.mat)) == 0; }
