// The update helper: the root program that installs an update package. It trusts nothing its caller
// says. It copies the signed manifest, its signature and the package into a fresh folder only root
// can reach, and from those copies alone checks that the manifest is signed by the update key built
// into the helper, that the package has the manifest's size and SHA-256, that it is this product's
// package (its Package field) of the manifest's version, and that this version is newer than the
// installed one; only then does it install that same copy.
//
//   zavren-orlix-update-helper [--check-only] PACKAGE MANIFEST SIGNATURE
//
// PACKAGE, MANIFEST and SIGNATURE are absolute paths of regular files (the caller's downloads, owned
// by the user who raised the helper).
// --check-only stops just before installing.
//
// Exit status: 0 installed (or checked); 1 the installation failed; 2 the arguments or files were
// refused; 3 the update was refused. Never 126 or 127, which are pkexec's.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <sys/types.h>

namespace orlix::UpdateHelper {

inline constexpr const char* name = "zavren-orlix-update-helper";

// What the helper believes: built into it, never read from outside.
struct Trust {
    std::string publicKeyHex;     // the Ed25519 key that signs manifests (64 hex digits)
    std::string installedVersion; // the version of the package the helper came with
    std::string packageName;      // the product's package name
};

// The programs and the folder it uses (fixed in the installed helper).
struct Tools {
    std::string packageTool = "/usr/bin/dpkg-deb";
    std::string aptGet = "/usr/bin/apt-get";
    std::string dpkg = "/usr/bin/dpkg";
    std::string workRoot = "/tmp";
    std::optional<uid_t> caller; // the user who raised the helper through pkexec; their files only
};

// Runs the helper with its arguments (without the program name); returns the exit status.
int run(std::span<const std::string> args, const Trust& trust, const Tools& tools, std::ostream& out,
        std::ostream& err);

} // namespace orlix::UpdateHelper
