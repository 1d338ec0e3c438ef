// A layout's members in JSON, for the header line and the job file.
#include "SpoolWire/LayoutJson.hpp"

#include <algorithm>

namespace orlix::SpoolWire {

namespace {

// The returned view points into the string held by `object`, so it is good only while that member
// stays unchanged. A missing key and a value of another type both give an empty view.
std::string_view textIn(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get_ref<const std::string&>();
}

} // namespace

// Members at their default are skipped, not erased, so a value already in `object` under such a
// key stays.
void putLayout(nlohmann::json& object, const Layout& layout) {
    if (!layout.pageRanges.empty()) object["pageRanges"] = layout.pageRanges;
    if (layout.pageSet != PageSet::all) object["pageSet"] = std::string(pageSetText(layout.pageSet));
    if (!layout.paper.empty()) object["paper"] = layout.paper;
    if (layout.reverse) object["reverse"] = true;
    if (layout.scaling != Scaling::automatic) object["scaling"] = std::string(scalingText(layout.scaling));
}

Layout layoutIn(const nlohmann::json& object) {
    Layout layout;
    if (!object.is_object()) return layout;
    const std::string_view paper = textIn(object, "paper");
    // The match is exact: "A4" is kept, while "a4" leaves the paper empty.
    if (std::find(paperNames.begin(), paperNames.end(), paper) != paperNames.end()) layout.paper = std::string(paper);
    layout.scaling = scalingFromText(textIn(object, "scaling")).value_or(Scaling::automatic);
    const std::string_view ranges = textIn(object, "pageRanges");
    // The parse serves only as a check; the layout keeps the text as it was written.
    if (pageRanges(ranges)) layout.pageRanges = std::string(ranges);
    layout.pageSet = pageSetFromText(textIn(object, "pageSet")).value_or(PageSet::all);
    const auto reverse = object.find("reverse");
    // The type test must come first, since get<bool>() throws on a value that is not a boolean.
    layout.reverse = reverse != object.end() && reverse->is_boolean() && reverse->get<bool>();
    return layout;
}

} // namespace orlix::SpoolWire
