// The float constants angle arithmetic uses across the engine, so every file rounds them alike:
//
//   const float radians = degrees * kCCDegreesToRadians;
#pragma once

inline constexpr float kCCPi = 3.1415927f;
inline constexpr float kCCDegreesToRadians = 0.017453292f;
