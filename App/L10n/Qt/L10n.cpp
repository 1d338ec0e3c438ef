// The shared localisation object over the plain language rules.
#include "App/L10n/Qt/L10n.hpp"

#include <utility>
#include <vector>

#include "App/L10n/Texts.hpp"

namespace orlix {

// Puts a Qt face on one Localisation, converting between QString and UTF-8 on the way in and out.
// The static look-ups read the language of shared(), whereas setLanguage changes the instance it
// is called on. Texts then fills placeholders or shortens a text where a caller asks for that.
L10n::L10n(PreferredLanguages preferred, QObject* parent) : QObject(parent), state_(std::move(preferred)) {}

L10n& L10n::shared() {
    // Never destroyed: views and the menu may still ask for texts while the application object goes.
    static L10n* instance = new L10n();
    return *instance;
}

void L10n::setLanguage(const QString& language) {
    // The new code is stored before the signal goes out, since directly connected slots run during
    // the emit and would otherwise fetch texts in the old language.
    state_.setLanguage(language.toStdString());
    emit codeChanged(code());
}

QString L10n::t(std::string_view key) { return QString::fromStdString(shared().state_.t(key)); }

std::optional<QString> L10n::tryT(std::string_view key) {
    auto text = shared().state_.tryT(key);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

icu::Locale L10n::locale() { return shared().state_.locale(); }

QString L10n::time(std::chrono::system_clock::time_point date) {
    return QString::fromStdString(shared().state_.time(date));
}

QString L10n::upper(const QString& text) { return QString::fromStdString(shared().state_.upper(text.toStdString())); }

QString L10n::t(std::string_view key, const QStringList& values) {
    std::vector<std::string> filled;
    filled.reserve(static_cast<std::size_t>(values.size()));
    for (const QString& v : values) filled.push_back(v.toStdString());
    return QString::fromStdString(Texts::fill(shared().state_.t(key), filled));
}

QString L10n::cut(const QString& text) {
    // Texts::cut returns a view into this string, so it must live until the head has been copied.
    const std::string whole = text.toStdString();
    return QString::fromStdString(std::string(Texts::cut(whole)));
}

QString L10n::separator() {
    static const QString text = QString::fromUtf8(Texts::separator.data(), qsizetype(Texts::separator.size()));
    return text;
}

QString L10n::none() {
    static const QString text = QString::fromUtf8(Texts::none.data(), qsizetype(Texts::none.size()));
    return text;
}

} // namespace orlix
