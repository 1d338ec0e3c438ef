// Under ThreadSanitizer the service tests run oneTBB's band work on the thread that asks for it, for the
// whole process: the library is not built with the sanitizer, so the work of its own threads reads as
// races. The band work has tests of its own; here only the service is judged.
#if defined(__SANITIZE_THREAD__)
#include <oneapi/tbb/global_control.h>

namespace {
const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
} // namespace
#endif
