// The paper sizes the printer takes. The raw text is what logs and stored records carry.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orlix {

enum class PaperKind { A4, A5, B5, Letter, Legal };

inline constexpr std::array<PaperKind, 5> allPaperKinds{PaperKind::A4, PaperKind::A5, PaperKind::B5, PaperKind::Letter,
                                                        PaperKind::Legal};

// "A4", "A5", "B5", "Letter" or "Legal".
std::string_view rawValue(PaperKind kind);

// The kind whose raw text is exactly `raw` (case-sensitive); none otherwise.
std::optional<PaperKind> paperKindFromRaw(std::string_view raw);

} // namespace orlix
