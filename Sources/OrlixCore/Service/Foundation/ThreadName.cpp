// Thread names through pthread_setname_np, cut to the kernel's 15 bytes.
#include "OrlixCore/Service/Foundation/ThreadName.hpp"

#include <pthread.h>

namespace orlix {

void nameThisThread(const std::string& name) {
    const std::string cut = name.substr(0, 15);
    ::pthread_setname_np(::pthread_self(), cut.c_str());
}

} // namespace orlix
