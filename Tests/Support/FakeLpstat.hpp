// Shell scripts that stand in for lpstat. The usual one answers from files in its folder: "-e" lists
// the lines of the file "list", "-l -p QUEUE" prints the file "desc-QUEUE", "-r" says the scheduler
// runs unless the file "down" exists; every call's arguments go to the file "calls". A test that
// needs another behaviour (a stuck or failing lister) writes its own body with writeLister.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace orlix::test {

// Writes an executable shell script `name` running `body` into `folder` (which must exist); its path.
inline std::filesystem::path writeLister(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& body) {
    const auto script = folder / name;
    std::ofstream(script) << "#!/bin/sh\n" << body;
    ::chmod(script.c_str(), 0755);
    return script;
}

// Writes the usual stand-in as "lpstat" into `folder` (which must exist) and returns its path.
inline std::filesystem::path writeFakeLpstat(const std::filesystem::path& folder) {
    const std::string cups = folder.string();
    return writeLister(folder, "lpstat",
                       "echo \"$*\" >> '" + cups + "/calls'\n" + "if [ \"$1\" = -e ]; then cat '" + cups +
                           "/list' 2>/dev/null; exit 0; fi\n" + "if [ \"$1\" = -r ]; then if [ -e '" + cups +
                           "/down' ]; then echo 'scheduler is not running'; " +
                           "else echo 'scheduler is running'; fi; exit 0; fi\n" + "cat \"" + cups +
                           "/desc-$3\" 2>/dev/null\n");
}

} // namespace orlix::test
