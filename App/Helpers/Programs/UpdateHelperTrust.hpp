// What the update helper trusts. The installed helper's values are built in (UpdateHelperTrust.cpp);
// a test build links its own.
#pragma once

#include "App/Helpers/UpdateHelper.hpp"

namespace orlix::UpdateHelper {

Trust builtInTrust();

} // namespace orlix::UpdateHelper
