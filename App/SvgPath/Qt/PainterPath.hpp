// A path of the path reader as a QPainterPath. Points that are not finite are left out (the reader
// keeps them where a text's numbers add up beyond the floating-point range).
#pragma once

#include <string_view>

#include <QPainterPath>

#include "App/SvgPath/SvgPath.hpp"

namespace orlix::SvgPath {

QPainterPath painterPath(const Path& path);
inline QPainterPath painterPath(std::string_view text) { return painterPath(parse(text)); }

} // namespace orlix::SvgPath
