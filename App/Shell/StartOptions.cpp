// Reading the launch's options. A command-line pair wins over the stored default, as an argument
// domain does over user defaults.
#include "App/Shell/StartOptions.hpp"

#include <climits>

#include "App/Shell/LoginItem.hpp"

namespace orlix {

namespace {

// Turns the argument list and the stored defaults into one StartOptions value, then answers which
// tab to open. read looks for each pair in the arguments first and falls back to the stored key.
// firstTab parses the kept text only when asked, so text that is no number counts the same as no
// start tab.
std::optional<QString> pairValue(const QStringList& arguments, const QString& name) {
    std::optional<QString> value;
    // Skips the program name and stops one short of the end, so a name given last, without a
    // value, is ignored. When a name is repeated, the last pair wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == name) value = arguments[i + 1];
    return value;
}

std::optional<QString> stored(QSettings& defaults, const QString& key) {
    const QVariant v = defaults.value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

} // namespace

StartOptions StartOptions::read(const QStringList& arguments, QSettings& defaults) {
    StartOptions o;
    o.startTab = pairValue(arguments, QStringLiteral("-startTab"));
    if (!o.startTab) o.startTab = stored(defaults, QStringLiteral("startTab"));
    auto snapshot = pairValue(arguments, QStringLiteral("-snapshot"));
    if (!snapshot) snapshot = stored(defaults, QStringLiteral("snapshot"));
    o.snapshot = snapshot.value_or(QString());
    o.tray = arguments.mid(1).contains(QStringLiteral("--tray"));
    o.login = LoginItem::launchedAtLogin(arguments.mid(1));
    return o;
}

StartOptions StartOptions::read(const QStringList& arguments) {
    QSettings defaults(QStringLiteral("Zavren"), QStringLiteral("Orlix"));
    return read(arguments, defaults);
}

std::optional<int> StartOptions::wholeNumber(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        // Stops growing once past INT_MAX, so long input cannot overflow, while later characters
        // are still checked: 99999999999 stays at 9999999999 and is clamped below.
        if (value <= INT_MAX) value = value * 10 + (c - u'0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

std::optional<int> StartOptions::firstTab() const {
    if (startTab)
        if (auto tab = wholeNumber(*startTab)) return tab;
    // Only an ordinary launch falls back to tab 0.
    if (!login && !tray) return 0;
    return std::nullopt;
}

} // namespace orlix
