// Typed reads of single JSON members for the stores. Each returns none when the value is missing,
// null or of another type, so a reader can fall back member by member; none of them can overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix::JsonFields {

// An integer that fits in 64 bits. An integral number written with a fraction part (3.0) counts; a
// real fraction (3.5), a number beyond 64 bits or anything not a number does not.
std::optional<int64_t> integer(const nlohmann::json& object, const char* key);

// Any finite number.
std::optional<double> number(const nlohmann::json& object, const char* key);

std::optional<bool> boolean(const nlohmann::json& object, const char* key);
std::optional<std::string> text(const nlohmann::json& object, const char* key);

// A date as seconds since 1970: any finite number.
std::optional<Date> date(const nlohmann::json& object, const char* key);

} // namespace orlix::JsonFields
