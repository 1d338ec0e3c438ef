// zavren-orlix-setup-helper: see App/Helpers/SetupHelper.hpp.
#include "App/Helpers/Raised.hpp"
#include "App/Helpers/SetupHelper.hpp"

#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef ORLIX_PPD_PATH
#error "ORLIX_PPD_PATH must be the PPD path of the build"
#endif

int main(int argc, char** argv) {
    ::umask(022);
    // Skips the program name; with argc 0 both ends are argv itself, so the list is empty.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    orlix::SetupHelper::Settings settings;
    settings.ppdPath = ORLIX_PPD_PATH;
    // Decides whether run() takes the path options; Settings starts with true, the stricter value.
    settings.elevated = orlix::Raised::elevated();
    return orlix::SetupHelper::run(args, settings, std::cout, std::cerr);
}
