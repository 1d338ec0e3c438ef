// The application's one localisation object: the current language as an observable property, so
// every view that shows text redraws when the person picks another language.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>

#include <QObject>
#include <QString>
#include <QStringList>

#include "App/L10n/Localisation.hpp"

namespace orlix {

class L10n : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)

public:
    // The application uses shared(); other instances exist for tests with their own language source.
    explicit L10n(PreferredLanguages preferred = environmentLanguages, QObject* parent = nullptr);

    // The only instance the application uses, made at first use on the main thread.
    static L10n& shared();

    // The nine languages in the order of the language panel, each named in itself.
    static std::span<const Language> languages() { return Localisation::languages(); }

    QString code() const { return QString::fromStdString(state_.code()); }
    const Localisation& state() const { return state_; }

    // Applies a language choice ("" follows the system) and always announces it, even when the code
    // stays the same, so every view redraws.
    void setLanguage(const QString& language);

    // Look-ups in the shared object's language.
    static QString t(std::string_view key);
    static std::optional<QString> tryT(std::string_view key);
    static icu::Locale locale();
    static QString time(std::chrono::system_clock::time_point date);
    // Capitals by the current language's locale.
    static QString upper(const QString& text);
    // The table text of a key with its placeholders filled in one pass (see Texts::fill).
    static QString t(std::string_view key, const QStringList& values);
    // A text's head before the first " – ", for one-line places.
    static QString cut(const QString& text);
    // The separator of the parts of one line, and the text of a value that is not there (Texts).
    static QString separator();
    static QString none();

signals:
    void codeChanged(const QString& code);

private:
    Localisation state_; // the current language and its look-ups
};

} // namespace orlix
