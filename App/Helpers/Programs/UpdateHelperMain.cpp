// zavren-orlix-update-helper: see App/Helpers/UpdateHelper.hpp.
#include "App/Helpers/Raised.hpp"
#include "App/Helpers/UpdateHelper.hpp"
#include "Programs/UpdateHelperTrust.hpp"

#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char** argv) {
    ::umask(077);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    orlix::UpdateHelper::Tools tools;
    // The user pkexec names, who must then own the package, manifest and signature files; none
    // when run directly, and then run() checks no owner.
    tools.caller = orlix::Raised::by();
    return orlix::UpdateHelper::run(args, orlix::UpdateHelper::builtInTrust(), tools, std::cout, std::cerr);
}
