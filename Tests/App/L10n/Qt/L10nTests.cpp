// The observable language: every choice is announced, the shared look-ups follow it, and the
// layout direction of a window follows Arabic; the text font is Noto.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QWidget>

#include "App/L10n/Qt/L10n.hpp"
#include "App/L10n/Qt/LanguageDirection.hpp"
#include "App/L10n/Qt/TextFont.hpp"

using namespace orlix;

namespace {

// Checks the Qt side of the language choice: the change signal, the static look-ups on one shared
// L10n, a window's layout direction and the application font. Tests with their own L10n hand it a
// fixed system language, so the machine's settings play no part. Widget and font tests call app()
// first, because Qt needs a QApplication before any widget exists. It is built once, and argc and
// argv are static because it keeps using them.
QApplication& app() {
    static int argc = 1;
    static char name[] = "OrlixL10nTests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

PreferredLanguages systemSays(std::string first) {
    return [first] { return std::vector<std::string>{first}; };
}

} // namespace

TEST(L10nObject, EveryChoiceIsAnnouncedEvenWhenTheCodeStays) {
    L10n l(systemSays("vi-VN"));
    QSignalSpy spy(&l, &L10n::codeChanged);
    // The system's "vi-VN" does not count yet: until a choice is made the code is "en".
    EXPECT_EQ(l.code(), "en");
    l.setLanguage("vi");
    l.setLanguage("vi");
    l.setLanguage("");
    l.setLanguage("fr-FR");
    // The repeated "vi" is announced too. The empty choice follows the system and gives "vi"
    // again, while "fr-FR" has no table and ends at "en".
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toString(), "vi");
    EXPECT_EQ(spy.at(2).at(0).toString(), "vi");
    EXPECT_EQ(spy.at(3).at(0).toString(), "en");
    EXPECT_EQ(l.property("code").toString(), "en");
}

TEST(L10nObject, SharedLookupsFollowTheSharedLanguage) {
    L10n& shared = L10n::shared();
    EXPECT_EQ(&shared, &L10n::shared());
    shared.setLanguage("zh-Hant-TW");
    EXPECT_EQ(shared.code(), "zh");
    EXPECT_EQ(L10n::t("tray.open"), QString::fromUtf8("打开"));
    // A missing key comes back as its own text from t(), while tryT() lets the caller tell that
    // nothing was found.
    EXPECT_EQ(L10n::t("no.such.key"), "no.such.key");
    EXPECT_EQ(L10n::tryT("no.such.key"), std::nullopt);
    EXPECT_EQ(
        L10n::tryT("hint.job.linklost"),
        QString::fromUtf8(Strings::zh().at("hint.job.linklost").data(), Strings::zh().at("hint.job.linklost").size()));
    shared.setLanguage("my");
    // QString counts UTF-16 units and each Burmese digit is one, so two digits, a colon and two
    // digits make 5.
    EXPECT_EQ(L10n::time(std::chrono::system_clock::time_point{}).size(), 5);
    EXPECT_STREQ(L10n::locale().getLanguage(), "my");
    shared.setLanguage("en");
    EXPECT_EQ(L10n::t("tray.exit"), "Exit");
    EXPECT_EQ(L10n::languages().size(), 9u);
}

TEST(LanguageDirectionTest, ArabicLaysTheWindowOutRightToLeftAndBack) {
    app();
    L10n l(systemSays("ar"));
    QWidget window;
    QWidget child(&window);
    LanguageDirection::apply(window, l);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    l.setLanguage("AR");
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child.layoutDirection(), Qt::RightToLeft); // the content follows its root
    l.setLanguage("th");
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    // An empty choice goes back to the system's language, here Arabic, so the window turns again.
    l.setLanguage("");
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    l.setLanguage("en");
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
}

TEST(LanguageDirectionTest, AWidgetAlreadyGoneIsLeftAlone) {
    app();
    L10n l(systemSays("en"));
    l.setLanguage("ar");
    auto sheet = std::make_unique<QWidget>();
    LanguageDirection::apply(*sheet, l);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft); // starts in the current direction
    sheet.reset();
    l.setLanguage("en"); // must not touch the destroyed sheet
    EXPECT_EQ(LanguageDirection::of("ar"), Qt::RightToLeft);
    EXPECT_EQ(LanguageDirection::of("km"), Qt::LeftToRight);
}

TEST(TextFontTest, NotoSansComesFirstAndEveryScriptHasItsFace) {
    app();
    const QFont before = QGuiApplication::font();
    TextFont::apply();
    const QFont font = QGuiApplication::font();
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), "Noto Sans");
    EXPECT_EQ(font.pointSizeF(), before.pointSizeF()); // only the families change
    for (const char* face : {"Arabic", "Devanagari", "Myanmar", "Thai", "Lao", "Khmer", "CJK SC"})
        EXPECT_TRUE(font.families().contains(QString("Noto Sans ") + face)) << face;
    // With the fonts the install script brings, Noto Sans is what text is drawn with.
    if (!QFontDatabase::hasFamily("Noto Sans")) GTEST_SKIP() << "Noto Sans is not installed here";
    // QFont holds only what was asked for; QFontInfo tells which family was really matched, so
    // this holds only where the font is installed.
    EXPECT_EQ(QFontInfo(font).family(), "Noto Sans");
}
