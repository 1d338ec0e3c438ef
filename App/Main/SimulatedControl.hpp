// Test builds over the simulated printer only: lets a system test drive what a person would do in
// the window, which has no views to click yet, over the single-instance socket: "continue <job id>"
// continues a job, "hide" sends the window to the tray; and it logs whether the window shows after a
// second copy asked for it. Product builds have none of this.
#pragma once

#ifdef ORLIX_SIMULATED_USB

#include "App/Main/AppDelegate.hpp"
#include "App/Shell/SingleInstance.hpp"

namespace orlix::SimulatedControl {

void install(SingleInstance& instance, Model& model, AppDelegate& delegate);

} // namespace orlix::SimulatedControl

#endif
