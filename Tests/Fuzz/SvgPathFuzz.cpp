// libFuzzer target for the path-text reader: it never fails and reads whatever it can, so no text
// may crash it or reach undefined behaviour, and a text of n bytes gives a bounded number of steps.
// (Points need not be finite: relative steps of huge numbers can add up past the range, and the
// painter ignores such points.)
#include "App/SvgPath/SvgPath.hpp"

#include "Tests/Fuzz/FuzzTarget.hpp"

namespace orlix::fuzz {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    const SvgPath::Path path = SvgPath::parse(text);
    // Each command letter or number gives at most a few steps (an arc up to four curves, a close
    // and the move after it).
    require(path.size() <= 8 * (size + 1));
    for (const SvgPath::Element& e : path) {
        require(e.kind == SvgPath::Element::Kind::move || e.kind == SvgPath::Element::Kind::line ||
                e.kind == SvgPath::Element::Kind::cubic || e.kind == SvgPath::Element::Kind::close);
    }
}

} // namespace orlix::fuzz
