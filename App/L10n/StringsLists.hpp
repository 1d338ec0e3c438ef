// The per-language lists, one source file each, so a translator edits one file in one script.
#pragma once

#include <span>

#include "App/L10n/Strings.hpp"

namespace orlix::Strings {

std::span<const Entry> enList();
std::span<const Entry> viList();
std::span<const Entry> zhList();
std::span<const Entry> myList();
std::span<const Entry> hiList();
std::span<const Entry> arList();
std::span<const Entry> thList();
std::span<const Entry> loList();
std::span<const Entry> kmList();

} // namespace orlix::Strings
