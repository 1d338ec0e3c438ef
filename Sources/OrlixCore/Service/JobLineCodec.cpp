// Encoding and decoding the lines of the job file.
#include "OrlixCore/Service/JobLineCodec.hpp"

#include "OrlixCore/Service/Foundation/JsonFields.hpp"
#include "SpoolWire/LayoutJson.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orlix::JobLineCodec {

namespace {

// The record's plain fields by their names in the file: one table serves writing and reading.
struct IntegerField {
    const char* key;
    // A pointer to member, so r.*member reaches the field in whichever record is being written or
    // read.
    int64_t JobRecord::*member;
};
struct TextField {
    const char* key;
    std::string JobRecord::*member;
};

// decode() requires each key listed here, so adding an entry makes lines written without it
// unreadable; a field that may be missing has to be handled apart, as layout and finished are.
constexpr IntegerField integerFields[] = {
    {"attempts", &JobRecord::attempts},         {"copies", &JobRecord::copies},       {"pages", &JobRecord::pages},
    {"pagesPrinted", &JobRecord::pagesPrinted}, {"pagesSent", &JobRecord::pagesSent}, {"printer", &JobRecord::printer},
    {"startAt", &JobRecord::startAt},
};

constexpr TextField textFields[] = {
    {"file", &JobRecord::file},       {"id", &JobRecord::id},
    {"message", &JobRecord::message}, {"messageKey", &JobRecord::messageKey},
    {"name", &JobRecord::name},       {"printerSerial", &JobRecord::printerSerial},
};

} // namespace

std::optional<std::string> encode(const JobRecord& r) {
    // JSON has no NaN or infinity and the library would write null instead, so a non-finite
    // finished date would read back as a job that has not ended.
    if (!std::isfinite(r.created.secondsSince1970) || (r.finished && !std::isfinite(r.finished->secondsSince1970)))
        return std::nullopt;
    // dump() throws on text that is not valid UTF-8; the catch turns that into no line.
    try {
        nlohmann::json json = nlohmann::json::object();
        for (const auto& field : integerFields) json[field.key] = r.*field.member;
        for (const auto& field : textFields) json[field.key] = r.*field.member;
        json["created"] = r.created.secondsSince1970;
        json["otherSize"] = r.otherSize;
        json["state"] = std::string(rawValue(r.state));
        if (r.finished) json["finished"] = r.finished->secondsSince1970;
        // Only a job printed with options carries its layout; lines without one read as the default.
        if (!r.layout.isDefault()) {
            nlohmann::json layout = nlohmann::json::object();
            SpoolWire::putLayout(layout, r.layout);
            json["layout"] = std::move(layout);
        }
        // Without an indent argument dump() puts no line breaks between members and escapes those
        // inside texts, so a title with an LF still gives one line.
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<JobRecord> decode(std::string_view line) {
    // The last argument turns exceptions off: broken JSON, such as a half-written line, comes back
    // as a discarded value.
    const auto json = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    using namespace JsonFields;
    JobRecord r;
    for (const auto& field : integerFields) {
        const auto value = integer(json, field.key);
        if (!value) return std::nullopt;
        r.*field.member = *value;
    }
    for (const auto& field : textFields) {
        auto value = text(json, field.key);
        if (!value) return std::nullopt;
        r.*field.member = std::move(*value);
    }
    const auto created = date(json, "created");
    const auto otherSize = boolean(json, "otherSize");
    const auto stateText = text(json, "state");
    // A state name that is not known rejects the whole line rather than falling back to queued.
    const auto state = stateText ? jobStateFromRaw(*stateText) : std::nullopt;
    if (!created || !otherSize || !state) return std::nullopt;
    r.created = *created;
    r.otherSize = *otherSize;
    r.state = *state;
    // A missing layout is no error: r.layout keeps its default, matching encode(), which leaves a
    // default one out.
    if (const auto it = json.find("layout"); it != json.end()) r.layout = SpoolWire::layoutIn(*it);
    // Missing and null both mean not ended, but a finished member that is present and not a date
    // rejects the line.
    if (const auto it = json.find("finished"); it != json.end() && !it->is_null()) {
        r.finished = date(json, "finished");
        if (!r.finished) return std::nullopt;
    }
    return r;
}

} // namespace orlix::JobLineCodec
