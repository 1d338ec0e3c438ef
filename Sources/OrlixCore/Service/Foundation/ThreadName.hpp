// Names the calling thread as debuggers and `top -H` show it. Linux keeps at most 15 bytes of a name,
// and refuses longer ones outright, so longer names are cut rather than lost.
#pragma once

#include <string>

namespace orlix {

void nameThisThread(const std::string& name);

} // namespace orlix
