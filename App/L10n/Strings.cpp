// Table building and the code-to-list dispatch. The tables are function-local statics, so the first
// use builds each one exactly once even when two threads race.
#include "App/L10n/Strings.hpp"

#include <cstdio>
#include <cstdlib>

#include "App/L10n/StringsLists.hpp"

namespace orlix::Strings {

// Turns the fixed entry list of a language into a hash table for look-up by key. Each accessor,
// such as vi(), runs build over its list on first use and returns that same table afterwards,
// while list() gives the raw entries and builds nothing. The tables hold views, so the characters
// behind the lists must outlive them.
Table build(std::span<const Entry> entries, std::string_view code) {
    Table table;
    table.reserve(entries.size());
    for (const Entry& e : entries) {
        // emplace keeps the first entry and reports false for a repeated key, which would
        // otherwise drop the second text unnoticed.
        if (!table.emplace(e.key, e.text).second) {
            std::fprintf(stderr, "text table %.*s: key %.*s written twice\n", static_cast<int>(code.size()),
                         code.data(), static_cast<int>(e.key.size()), e.key.data());
            std::abort();
        }
    }
    return table;
}

const Table& en() {
    static const Table t = build(enList(), "en");
    return t;
}
const Table& vi() {
    static const Table t = build(viList(), "vi");
    return t;
}
const Table& zh() {
    static const Table t = build(zhList(), "zh");
    return t;
}
const Table& my() {
    static const Table t = build(myList(), "my");
    return t;
}
const Table& hi() {
    static const Table t = build(hiList(), "hi");
    return t;
}
const Table& ar() {
    static const Table t = build(arList(), "ar");
    return t;
}
const Table& th() {
    static const Table t = build(thList(), "th");
    return t;
}
const Table& lo() {
    static const Table t = build(loList(), "lo");
    return t;
}
const Table& km() {
    static const Table t = build(kmList(), "km");
    return t;
}

// Unlike Localisation::table, an unknown code gets an empty span here, not English, so a check
// cannot mistake one list for another.
std::span<const Entry> list(std::string_view code) {
    if (code == "en") return enList();
    if (code == "vi") return viList();
    if (code == "zh") return zhList();
    if (code == "my") return myList();
    if (code == "hi") return hiList();
    if (code == "ar") return arList();
    if (code == "th") return thList();
    if (code == "lo") return loList();
    if (code == "km") return kmList();
    return {};
}

} // namespace orlix::Strings
