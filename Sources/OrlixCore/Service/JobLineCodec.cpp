// Encoding and decoding the lines of the job file.
#include "OrlixCore/Service/JobLineCodec.hpp"

#include "OrlixCore/Service/Foundation/JsonFields.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orlix::JobLineCodec {

std::optional<std::string> encode(const JobRecord& r) {
    if (!std::isfinite(r.created.secondsSince1970) || (r.finished && !std::isfinite(r.finished->secondsSince1970)))
        return std::nullopt;
    try {
        nlohmann::json json = {
            {"attempts", r.attempts},
            {"copies", r.copies},
            {"created", r.created.secondsSince1970},
            {"file", r.file},
            {"id", r.id},
            {"message", r.message},
            {"messageKey", r.messageKey},
            {"name", r.name},
            {"otherSize", r.otherSize},
            {"pages", r.pages},
            {"pagesPrinted", r.pagesPrinted},
            {"pagesSent", r.pagesSent},
            {"printer", r.printer},
            {"printerSerial", r.printerSerial},
            {"startAt", r.startAt},
            {"state", std::string(rawValue(r.state))},
        };
        if (r.finished) json["finished"] = r.finished->secondsSince1970;
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<JobRecord> decode(std::string_view line) {
    const auto json = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    using namespace JsonFields;
    const auto attempts = integer(json, "attempts");
    const auto copies = integer(json, "copies");
    const auto created = date(json, "created");
    const auto file = text(json, "file");
    const auto id = text(json, "id");
    const auto message = text(json, "message");
    const auto messageKey = text(json, "messageKey");
    const auto name = text(json, "name");
    const auto otherSize = boolean(json, "otherSize");
    const auto pages = integer(json, "pages");
    const auto pagesPrinted = integer(json, "pagesPrinted");
    const auto pagesSent = integer(json, "pagesSent");
    const auto printer = integer(json, "printer");
    const auto printerSerial = text(json, "printerSerial");
    const auto startAt = integer(json, "startAt");
    const auto stateText = text(json, "state");
    const auto state = stateText ? jobStateFromRaw(*stateText) : std::nullopt;
    if (!attempts || !copies || !created || !file || !id || !message || !messageKey || !name || !otherSize ||
        !pages || !pagesPrinted || !pagesSent || !printer || !printerSerial || !startAt || !state)
        return std::nullopt;
    std::optional<Date> finished;
    if (const auto it = json.find("finished"); it != json.end() && !it->is_null()) {
        finished = date(json, "finished");
        if (!finished) return std::nullopt;
    }
    JobRecord r;
    r.id = *id;
    r.name = *name;
    r.file = *file;
    r.created = *created;
    r.finished = finished;
    r.state = *state;
    r.pages = *pages;
    r.pagesPrinted = *pagesPrinted;
    r.pagesSent = *pagesSent;
    r.printer = *printer;
    r.printerSerial = *printerSerial;
    r.messageKey = *messageKey;
    r.message = *message;
    r.startAt = *startAt;
    r.otherSize = *otherSize;
    r.attempts = *attempts;
    r.copies = *copies;
    return r;
}

} // namespace orlix::JobLineCodec
