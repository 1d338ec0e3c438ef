// libFuzzer target for the path-text reader: it never fails and reads whatever it can, so no text
// may crash it, and every point it gives is a finite number.
#include "App/SvgPath/SvgPath.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool finite(const orlix::SvgPath::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const SvgPath::Element& e : SvgPath::parse(text)) {
        require(finite(e.to));
        if (e.kind == SvgPath::Element::Kind::cubic) require(finite(e.c1) && finite(e.c2));
    }
    return 0;
}
