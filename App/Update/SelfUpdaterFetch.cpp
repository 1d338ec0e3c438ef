// One HTTP GET with a size limit, and the fetch of the signed manifest built on it.
#include "App/Update/SelfUpdater.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "OrlixCore/Update/UpdateCrypto.hpp"

namespace orlix {

namespace {

// The manifest is a few hundred bytes; its signature 64. Anything far larger is not what we asked
// for, and is never held whole.
constexpr qint64 manifestLimit = 64 * 1024;
constexpr qint64 signatureLimit = 1024;

} // namespace

// Long on purpose: the request, the bounded drain and the one answer share the transfer's state
// through the reply's two callbacks; the order in which `finished` judges status, cut body and error
// decides what a person is told, and reads best in one place.
void SelfUpdater::get(const std::string& address, qint64 limit, Got done) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || (scheme != "https" && scheme != "http")) {
        done(Failure{"the update address '" + address + "' is not usable", std::nullopt}, {});
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString::fromStdString("Zavren-Orlix-Linux/" + config_.currentVersion));
    request.setTransferTimeout(static_cast<int>(config_.timing.requestTimeout.count()));

    QNetworkReply* reply = network_->get(request);
    struct Transfer {
        Body body;
        bool finished = false;
    };
    auto transfer = std::make_shared<Transfer>();
    const auto status = [reply]() -> std::optional<int> {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return std::nullopt;
        return code.toInt();
    };
    // Takes what has arrived, up to the limit; true when the body went past it.
    const auto drain = [reply, transfer, status, limit] {
        if (transfer->body.cut || !reply->isOpen()) return false;
        if (status() != 200) {
            reply->readAll(); // an error page: only its status matters
            return false;
        }
        while (reply->bytesAvailable() > 0) {
            const qint64 room = limit - transfer->body.bytes.size();
            const QByteArray chunk = reply->read(room + 1);
            if (chunk.size() > room) {
                transfer->body.bytes.append(chunk.constData(), room);
                transfer->body.cut = true;
                return true;
            }
            transfer->body.bytes.append(chunk);
        }
        return false;
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, transfer, drain] {
        if (transfer->finished) return;
        if (drain()) reply->abort(); // stop receiving: the rest is never read
    });
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, status, drain, done = std::move(done)] {
        reply->deleteLater();
        if (transfer->finished) return;
        drain();
        transfer->finished = true;
        const std::optional<int> code = status();
        if (code && *code != 200) {
            const HttpStatus http{*code};
            done(Failure{http.description(), http}, {});
            return;
        }
        if (transfer->body.cut) {
            done(std::nullopt, std::move(transfer->body));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(Failure{reply->errorString().toStdString(), std::nullopt}, {});
            return;
        }
        if (!code) {
            const HttpStatus http{0};
            done(Failure{http.description(), http}, {});
            return;
        }
        done(std::nullopt, std::move(transfer->body));
    });
}

void SelfUpdater::fetch(std::function<void(std::optional<Failure>, std::optional<AppManifest>)> done, int tries) {
    const std::string address = base() + std::string(AppManifest::manifestName);
    get(address, manifestLimit, [this, address, done, tries](std::optional<Failure> failure, Body manifest) {
        if (failure) return done(std::move(failure), std::nullopt);
        if (manifest.cut) {
            return done(Failure{"the manifest is larger than " + std::to_string(manifestLimit) + " B", std::nullopt},
                        std::nullopt);
        }
        get(address + ".sig", signatureLimit,
            [this, done, tries, manifest = std::move(manifest)](std::optional<Failure> failure, Body signature) {
                if (failure) return done(std::move(failure), std::nullopt);
                const std::vector<uint8_t> key = AppManifest::hex(config_.publicKeyHex);
                if (key.size() != UpdateCrypto::publicKeyBytes) {
                    return done(Failure{"the update signing key is not a valid Ed25519 key", std::nullopt},
                                std::nullopt);
                }
                const std::string_view message(manifest.bytes.constData(), static_cast<size_t>(manifest.bytes.size()));
                const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(signature.bytes.constData()),
                                                   static_cast<size_t>(signature.bytes.size()));
                if (!signature.cut && UpdateCrypto::verifies(raw, message, key)) {
                    try {
                        AppManifest parsed = AppManifest::parse(message);
                        // Kept with the manifest they prove: the root helper checks them again itself.
                        manifestBytes_.assign(message);
                        manifestSignature_.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
                        return done(std::nullopt, std::move(parsed));
                    } catch (const AppManifest::Invalid& invalid) {
                        return done(Failure{invalid.description(), std::nullopt}, std::nullopt);
                    }
                }
                if (tries >= 1) return done(Failure{"manifest signature does not verify", std::nullopt}, std::nullopt);
                fetch(done, 1);
            });
    });
}

} // namespace orlix
