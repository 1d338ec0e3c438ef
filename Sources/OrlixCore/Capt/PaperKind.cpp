// Raw texts of the paper kinds; a stored or logged name must read back to the same kind.
#include "OrlixCore/Capt/PaperKind.hpp"

namespace orlix {

std::string_view rawValue(PaperKind kind) {
    switch (kind) {
    case PaperKind::A4: return "A4";
    case PaperKind::A5: return "A5";
    case PaperKind::B5: return "B5";
    case PaperKind::Letter: return "Letter";
    case PaperKind::Legal: return "Legal";
    }
    return "A4"; // unreachable for a valid enumerator
}

std::optional<PaperKind> paperKindFromRaw(std::string_view raw) {
    for (PaperKind kind : allPaperKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

} // namespace orlix
