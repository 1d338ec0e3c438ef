// The tooltip: queue name, " - ", then the printer's state or the live job's state and name; long
// texts shortened at " – " and the whole cut to 127 user-perceived characters.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QTextBoundaryFinder>
#include <QTextDocument>

#include "App/Shell/TrayLook.hpp"

using namespace orlix;

namespace {

// The state titles with a spaced en dash have a part to be cut off, and those without one must
// come through whole.
const std::map<std::string, QString> texts = {
    {"state.ready", QStringLiteral("Ready \u2013 waiting for print jobs")},
    {"state.unplugged", QStringLiteral("Not plugged in")},
    {"state.paper", QStringLiteral("Out of paper \u2013 put paper in the tray")},
    {"job.printing", QStringLiteral("Printing")},
    {"job.queued", QStringLiteral("Queued")},
};

// A key without a text answers itself, which the last row of the rules table depends on. The
// length is passed along because a string_view need not end in a null character.
QString translate(std::string_view key) {
    const auto it = texts.find(std::string(key));
    return it == texts.end() ? QString::fromUtf8(key.data(), qsizetype(key.size())) : it->second;
}

// The selected printer of these tests. Its queue name is the part expected in the tooltip; the
// number and serial must not show up there.
PrinterEntry office() {
    PrinterEntry e;
    e.number = 2;
    e.queueName = "Office";
    e.serial = "ABC123";
    return e;
}

// Without a live job the tooltip speaks of the title key; with one, the job's own state and name
// take its place.
PrinterState state(HeroKind kind, std::string title, std::optional<JobRecord> live = std::nullopt) {
    PrinterState s;
    s.kind = kind;
    s.titleKey = std::move(title);
    s.live = std::move(live);
    return s;
}

// An empty state key makes the tooltip fall back to the text for the job's state, such as
// "job.printing" for JobState::printing.
JobRecord namedJob(JobState st, std::string stateKey, std::string name) {
    JobRecord j;
    j.id = "20260101000000000-abcdef";
    j.state = st;
    j.stateKey = std::move(stateKey);
    j.name = std::move(name);
    return j;
}

// Counts what a reader sees as characters, which QString::size() does not: it counts UTF-16 units.
// The finder starts at 0 and each step passes one character until it answers -1, so "abc" stops at
// 1, 2 and 3 and gives 3.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0) ++n;
    return n;
}

} // namespace

TEST(Tooltip, Rules) {
    struct Case {
        const char* what;
        std::optional<PrinterEntry> selected;
        PrinterState st;
        QString want;
    };
    // In the rows with a live job the title stays "state.ready", so a tooltip that used the title
    // instead of the job would read "Ready" and fail.
    const Case cases[] = {
        {"no printer: the base queue name", std::nullopt, state(HeroKind::offline, "state.unplugged"),
         QStringLiteral("Zavren Orlix - Not plugged in")},
        {"the title up to its dash", office(), state(HeroKind::ready, "state.ready"), QStringLiteral("Office - Ready")},
        {"a live job's state key, shortened, and its name", office(),
         state(HeroKind::attention, "state.ready", namedJob(JobState::queued, "state.paper", "Report.pdf")),
         QStringLiteral("Office - Out of paper: Report.pdf")},
        {"a live job without a state key: its state's text", office(),
         state(HeroKind::printing, "state.ready", namedJob(JobState::printing, "", "Report.pdf")),
         QStringLiteral("Office - Printing: Report.pdf")},
        {"a key missing from the tables shows as the key", office(), state(HeroKind::error, "state.unknownthing"),
         QStringLiteral("Office - state.unknownthing")},
    };
    // The row's description is printed on failure, since all rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(TrayLook::tooltip(c.selected, c.st, translate), c.want) << c.what;
}

TEST(Tooltip, CutTo127UserPerceivedCharacters) {
    // "Office - " is 9 characters: a title of 118 fits exactly, one of 119 loses its last character.
    const QString exact = TrayLook::tooltip(office(), state(HeroKind::ready, std::string(118, 'x')), translate);
    EXPECT_EQ(exact, QStringLiteral("Office - ") + QString(118, 'x'));
    // 9 + 117 + 2 makes 128 characters, one too many. The different last letters show which one
    // goes: "y" is kept as the 127th and "z" is dropped, with no ellipsis in its place.
    const QString over = TrayLook::tooltip(office(), state(HeroKind::ready, std::string(117, 'x') + "yz"), translate);
    EXPECT_EQ(over, QStringLiteral("Office - ") + QString(117, 'x') + 'y');

    // Letters with combining accents and emoji with modifiers count as one character each, and are never split.
    QString name;
    // Each turn adds two visible characters made of six UTF-16 units: "e" with its accent takes
    // two, the thumb with its skin tone four. The name thus has 200 characters but 600 units, and
    // a cut by units would come out far too short.
    for (int i = 0; i < 100; ++i) name += QStringLiteral("e\u0301\U0001F44D\U0001F3FD");
    const QString cut = TrayLook::tooltip(
        office(), state(HeroKind::printing, "s", namedJob(JobState::printing, "", name.toStdString())), translate);
    EXPECT_EQ(graphemes(cut), 127);
    // Makes sure that some of the name is left; an empty tail would pass the startsWith check
    // below without proving anything.
    EXPECT_TRUE(QStringLiteral("Office - Printing: ").size() < cut.size());
    const QString tail = cut.mid(QStringLiteral("Office - Printing: ").size());
    EXPECT_TRUE(name.startsWith(tail));
    // "Office - " is 9 characters and "Printing: " is 10, so 19 are taken and 108 remain for the
    // name.
    EXPECT_EQ(graphemes(tail), 127 - 19);
    // The tail must end on a whole pair of base and mark. Ending on a bare "e" or on a thumb
    // without its skin tone would mean that a character was split.
    EXPECT_TRUE(tail.endsWith(QStringLiteral("e\u0301")) || tail.endsWith(QStringLiteral("\U0001F44D\U0001F3FD")));
}

TEST(Tooltip, NamesAndTitlesShowAsTyped) {
    // What the tray shows of the tooltip it is given (Qt reads markup in a tooltip that looks like it).
    const auto seen = [](const QString& tip) {
        // Text that Qt does not take for markup is shown unchanged, so it must not go through the
        // HTML parser, which would decode entities and fold spaces.
        if (!Qt::mightBeRichText(tip)) return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    // The names mix tags, a line break, an entity and a link with one plain name, so both text
    // that needs protecting and text that must be left alone are tried.
    for (const std::string name : {"<b>Bold</b> report <img src=x>", "Line<br>break", "Fish &amp; chips",
                                   "<a href=\"http://example.invalid/\">link</a>", "Plain report"}) {
        PrinterEntry printer = office();
        // The same name goes into the queue name and the job name, because markup from either one
        // would affect how the whole tooltip is read.
        printer.queueName = "Office " + name;
        const PrinterState st = state(HeroKind::printing, "s", namedJob(JobState::printing, "", name));
        const QString plain = TrayLook::tooltip(printer, st, translate);
        // tooltip() gives the text as typed and shownTooltip() the form handed to the tray.
        // Reading the second the way Qt does must give back the first, character for character.
        EXPECT_EQ(seen(TrayLook::shownTooltip(printer, st, translate)), plain) << name;
        EXPECT_EQ(plain, QString::fromStdString("Office " + name + " - Printing: " + name));
    }
}
