#pragma once

#include <chrono>

namespace dotwren {

// Every Bluetooth time-out, poll interval and pause is multiplied by this factor.
// It is 1 in the program; only tests shorten it, so that they never wait for the real time-outs.
double timeScale();
void setTimeScale(double factor);

// A duration given in seconds, scaled.
std::chrono::steady_clock::duration scaled(double seconds);

} // namespace dotwren
