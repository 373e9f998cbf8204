// A user typing in a model's settings through the X server (XTest on the
// test's own desktop with openbox): they type, pause past the autosave, are
// interrupted (another application's window, a context menu, Tab away) and
// type on; the development server ends with exactly what they typed.
#include "AppView/ModelSettings/ModelSettingsScreenFixture.h"

#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/BasicSection.h"
#include "AppView/Screens/ModelSettings/ChatTemplateKwargsEditor.h"
#include "AppView/Screens/ModelSettings/EntryEditor.h"
#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/GrammarEditor.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/TextInput.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// caseName() uses these values as indexes into its list of names, so a new interruption has to
// take the same place there. It also needs a branch in interrupt() and an entry in allCases().
enum class Interruption { windowSwitch, contextMenu, tabAway };

// One row of the table. The widget is given as a function because each test opens its own screen,
// so no widget exists yet when the table is built.
struct FieldCase {
    const char* name;
    const char* stored;  // the model's settings before the test
    std::optional<ModelSettingsPage> page;  // none: the top page
    std::function<QWidget*(ModelSettingsScreen&)> field;
    // When false, the test goes straight from typing to the interruption without waiting for
    // anything to be stored.
    bool autosaves;       // typing saves after a pause (else leaving the field does)
    QString first;        // typed at the end of the field's text before the pause
    QString second;       // typed after the interruption
    const char* key;
    // This is the value in the server's form, which can be shorter than the typed text: "1." is
    // held as 1.0, and the grammar loses its trailing space.
    QJsonValue firstStored;  // what the server holds after the first part
    // Compared only when Tab ended the editing, where "1." has to turn into "1.0" and "1234." into
    // "1234".
    QString firstShown;      // the field once the saved value is shown (after Tab away)
    // Both parts joined as typed: "1." and "5" give 1.5. Had the saved "1.0" replaced the text in
    // between, the same keys at its end would give 1.05.
    QJsonValue finalStored;  // after both parts
};

struct InterruptionCase {
    FieldCase field;
    Interruption interruption;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const InterruptionCase& c, std::ostream* os) { *os << c.field.name; }

QWidget* lineEdit(TextInput* input) { return input->field(); }

// In the three autosaving rows the first part ends in a character that the stored value drops: the
// point of "1.", the space after "MAYBE", the point of "1234.". Writing the saved value into the
// field too early therefore changes what the second part is appended to, and the final value shows
// it.
const QList<FieldCase> fields = {
    {"text_field", "{}", std::nullopt,
     [](ModelSettingsScreen& screen) { return lineEdit(screen.topPage()->basicSection()->aliasInput()); }, false,
     QStringLiteral("my-"), QStringLiteral("alias"), "model_alias", QStringLiteral("my-"), QStringLiteral("my-"),
     QStringLiteral("my-alias")},
    {"number_field", "{}", std::nullopt,
     [](ModelSettingsScreen& screen) {
         return lineEdit(screen.topPage()->generationSection()->input(QLatin1String(GenerationSectionRows::temperature)));
     },
     true, QStringLiteral("1."), QStringLiteral("5"), "temperature", 1.0, QStringLiteral("1.0"), 1.5},
    {"grammar", R"({"guided_grammar_enabled": true, "guided_grammar": "root ::= \"YES\"\n| \"NO\""})",
     ModelSettingsPage::advanced,
     [](ModelSettingsScreen& screen) {
         return static_cast<QWidget*>(qobject_cast<AdvancedPage*>(screen.page())->grammarEditor()->editor());
     },
     true, QStringLiteral("\n| \"MAYBE\" "), QStringLiteral("X"), "guided_grammar",
     QStringLiteral("root ::= \"YES\"\n| \"NO\"\n| \"MAYBE\""), QStringLiteral("root ::= \"YES\"\n| \"NO\"\n| \"MAYBE\""),
     QStringLiteral("root ::= \"YES\"\n| \"NO\"\n| \"MAYBE\" X")},
    {"keyword_value", R"({"chat_template_kwargs": {"scale": 1234}})", ModelSettingsPage::advanced,
     [](ModelSettingsScreen& screen) {
         // The stored settings hold a single keyword, so the first editor is the one for "scale".
         return lineEdit(qobject_cast<AdvancedPage*>(screen.page())->chatTemplateEditor()->editors().first()->valueInput());
     },
     true, QStringLiteral("."), QStringLiteral("5"), "chat_template_kwargs", QJsonObject{{"scale", 1234}},
     QStringLiteral("1234"), QJsonObject{{"scale", 1234.5}}},
};

// Pairs each field with each interruption: 4 fields and 3 interruptions make 12 cases.
QList<InterruptionCase> allCases()
{
    QList<InterruptionCase> cases;
    for (const FieldCase& field : fields)
        for (Interruption interruption : {Interruption::windowSwitch, Interruption::contextMenu, Interruption::tabAway})
            cases.append({field, interruption});
    return cases;
}

// Builds names such as "number_field_tab_away". GoogleTest needs them unique and made of letters,
// digits and underscores.
std::string caseName(const testing::TestParamInfo<InterruptionCase>& info)
{
    static const char* const names[] = {"window_switch", "context_menu", "tab_away"};
    return std::string(info.param.field.name) + "_" + names[int(info.param.interruption)];
}

// Whatever is not a line edit is taken to be a plain text edit, so a field added to the table must
// be one of the two.
QString shownText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    return qobject_cast<const QPlainTextEdit*>(field)->toPlainText();
}

// Types `text`, a line break as the Return key.
void typeKeys(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Return goes between the pieces. The grammar's first part starts with a line break, so
        // its first piece is empty: nothing is typed for it, then comes Return, then the rest.
        if (i > 0)
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!lines[i].isEmpty())
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), lines[i]});
    }
}

// A point inside the field, after its text.
QPoint endOfText(QWidget* field)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        // The caret has to be at the end before its rectangle is read. That rectangle is in
        // viewport coordinates, hence the mapping through the viewport and not the editor.
        plain->moveCursor(QTextCursor::End);
        const QRect caret = plain->cursorRect();
        return plain->viewport()->mapToGlobal(caret.center() + QPoint(8, 0));
    }
    return field->mapToGlobal(QPoint(field->width() - 12, field->height() / 2));
}

void clickAt(QPoint global, const char* button)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    xdotool({QStringLiteral("click"), QLatin1String(button)});
}

class TypingThroughInterruptions : public testing::TestWithParam<InterruptionCase> {
protected:
    ModelSettingsScreenFixture rig;

    // A key that is not stored yet reads as an undefined value, which equals none of the expected
    // ones, so a wait simply goes on.
    QJsonValue stored(const char* key) { return rig.fixture.storedSettings(ModelSettingsServer::plain).value(QLatin1String(key)); }

    bool activate(QWidget& window)
    {
        // The window manager carries out the request in its own time, so the result is awaited
        // from Qt's side.
        xdotool({QStringLiteral("windowactivate"), QString::number(window.winId())});
        return waitUntil([&] { return window.isActiveWindow(); });
    }

    void interrupt(Interruption interruption, ModelSettingsScreen& screen, QWidget* field)
    {
        switch (interruption) {
        case Interruption::windowSwitch: {
            // Lives until the end of this branch, so its window is still there when the screen is
            // activated again.
            CountingClient other;
            ASSERT_TRUE(other.started());
            ASSERT_TRUE(other.tookTheKeyboard());
            // Without this wait, activate() could still see the old active state and return before
            // the switch had happened.
            ASSERT_TRUE(waitUntil([&] { return !screen.isActiveWindow(); }));
            ASSERT_TRUE(activate(screen));
            break;
        }
        case Interruption::contextMenu:
            closePopupWithEscape([field] { clickAt(endOfText(field), "3"); });
            break;
        case Interruption::tabAway:
            xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
            // A focus widget must exist as well, so that focus has moved on to another widget and
            // not merely been lost.
            ASSERT_TRUE(waitUntil([&] { return !field->hasFocus() && QApplication::focusWidget(); }));
            break;
        }
    }
};

TEST_P(TypingThroughInterruptions, TheServerEndsWithWhatWasTyped)
{
    const FieldCase& c = GetParam().field;
    rig.fixture.storeSettings(ModelSettingsServer::plain, c.stored);
    rig.services->setModelDetailPage(c.page);
    auto screen = rig.open(ModelSettingsServer::plain);
    screen->resize(760, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    ASSERT_TRUE(activate(*screen));
    ModelSettingsScreenVM& vm = screen->viewModel();
    QWidget* field = c.field(*screen);
    screen->scrollArea()->ensureWidgetVisible(field, 40, 80);
    // The click position below is mapped from the field's place on the desktop, so scrolling has
    // to be finished first.
    ModelSettingsScreenFixture::settle();

    clickAt(field->mapToGlobal(field->rect().center()), "1");
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // The click may have put the caret in the middle of the stored text, while both parts belong
    // at its end.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    typeKeys(c.first);
    if (c.autosaves) {
        // The autosave runs and its reload brings the value back in the server's form.
        ASSERT_TRUE(waitUntil([&] { return stored(c.key) == c.firstStored; })) << shownText(field).toStdString();
        ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && !vm.isAutoSavePending(); }));
        spin(400);
    }
    interrupt(GetParam().interruption, *screen, field);
    // A failed ASSERT inside interrupt() only leaves that function, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;

    if (GetParam().interruption == Interruption::tabAway) {
        // Editing ended: the field shows the saved value.
        EXPECT_TRUE(waitUntil([&] { return stored(c.key) == c.firstStored; }));
        EXPECT_TRUE(waitUntil([&] { return shownText(field) == c.firstShown; }))
            << shownText(field).toStdString() << " / " << rig.fixture.settingsPutTexts(ModelSettingsServer::plain).size();
        return;
    }
    // Nothing clicks the field again: the focus must come back by itself after the other window or
    // the menu.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    typeKeys(c.second);
    // Leaving the field also saves the one that does not autosave.
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    EXPECT_TRUE(waitUntil([&] { return stored(c.key) == c.finalStored; }))
        << shownText(field).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !vm.profileDirty() && !vm.isAutoSavePending(); }));
    // The value is read once more after a pause, so a late save or reload that changes it is
    // noticed.
    spin(300);
    EXPECT_EQ(stored(c.key), c.finalStored);
}

INSTANTIATE_TEST_SUITE_P(ModelSettings, TypingThroughInterruptions, testing::ValuesIn(allCases()), caseName);

}
