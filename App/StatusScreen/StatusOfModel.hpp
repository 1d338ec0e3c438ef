// The status tab's rules (Rules/StatusModel) over what the model reads now of the selected printer,
// in the window's language.
#pragma once

#include "App/StatusScreen/Rules/StatusModel.hpp"

namespace orlix {

class Model;

StatusModel statusOf(const Model& m);

} // namespace orlix
