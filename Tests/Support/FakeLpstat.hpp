// A shell script that stands in for lpstat: "-e" lists the lines of the file "list" in its folder,
// "-l -p QUEUE" prints the file "desc-QUEUE", "-r" says the scheduler runs unless the file "down"
// exists; every call's arguments go to the file "calls".
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace orlix::test {

// Writes the script into `folder` (which must exist) and returns its path.
inline std::filesystem::path writeFakeLpstat(const std::filesystem::path& folder) {
    const auto script = folder / "lpstat";
    {
        std::ofstream out(script);
        const std::string cups = folder.string();
        out << "#!/bin/sh\n"
            << "echo \"$*\" >> '" << cups << "/calls'\n"
            << "if [ \"$1\" = -e ]; then cat '" << cups << "/list' 2>/dev/null; exit 0; fi\n"
            << "if [ \"$1\" = -r ]; then if [ -e '" << cups << "/down' ]; then echo 'scheduler is not running'; "
            << "else echo 'scheduler is running'; fi; exit 0; fi\n"
            << "cat \"" << cups << "/desc-$3\" 2>/dev/null\n";
    }
    ::chmod(script.c_str(), 0755);
    return script;
}

} // namespace orlix::test
