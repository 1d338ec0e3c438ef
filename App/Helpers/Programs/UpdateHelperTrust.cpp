// The installed update helper's trust: the update signing key of the build (the same setting the
// application verifies manifests with), the version and the name of the package it comes in.
#include "Programs/UpdateHelperTrust.hpp"

#include "OrlixCore/Update/AppManifest.hpp"

#ifndef ORLIX_APP_VERSION
#error "ORLIX_APP_VERSION must be the version of the build"
#endif
#ifndef ORLIX_PACKAGE_NAME
#error "ORLIX_PACKAGE_NAME must be the name of the package"
#endif

namespace orlix::UpdateHelper {

Trust builtInTrust() { return {AppManifest::publicKeyHex, ORLIX_APP_VERSION, ORLIX_PACKAGE_NAME}; }

} // namespace orlix::UpdateHelper
