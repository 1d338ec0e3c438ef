// Minutes from the rule, words from the language's table.
#include "App/Overlays/After.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/Rules/After.hpp"

namespace orlix {

std::optional<QString> after(double seconds) {
    const auto m = afterMinutes(seconds);
    if (!m) return std::nullopt;
    if (*m < 60) return L10n::t("dur.min", {QString::number(*m)});
    return L10n::t("dur.hmin", {QString::number(*m / 60), QString::number(*m % 60)});
}

} // namespace orlix
