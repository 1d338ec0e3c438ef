// The trust of the update helper built for the tests: the test key, version 1.1.0 installed.
#include "Programs/UpdateHelperTrust.hpp"
#include "TestKey.hpp"

namespace orlix::UpdateHelper {

Trust builtInTrust() { return {testkey::publicKeyHex, testkey::installedVersion, testkey::packageName}; }

} // namespace orlix::UpdateHelper
