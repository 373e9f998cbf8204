// The Security screen over the development server: its sections with a key and
// sub-keys, the warning before key-less inference (Cancel sends nothing, "I
// Understand" sends the switch), the open create form and the footer error;
// rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"

#include "AppView/AppView.h"
#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Security/SecurityIconButton.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/ViewModels/Security/SecurityAPIKeyEditorVM.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

// The server is started with this key and the client signs in with it, so the two agree before a
// test begins.
const QString key = QStringLiteral("vorn-sk-screenKey1234");

// Gathers the labels from the object tree, which includes hidden ones. A match shows that a label
// with this text exists, not that a user can see it.
QStringList texts(const QWidget& screen)
{
    QStringList found;
    for (const ThemeText* text : screen.findChildren<ThemeText*>())
        found << text->text();
    return found;
}

// The constructor body reads the server's port, so it relies on both members below being built by
// then. Host, port and key are also set on the client itself, so the tests do not depend on
// setConfig passing them on.
class SecurityScreenTest : public ::testing::Test {
protected:
    SecurityScreenTest()
    {
        // Works on a copy and hands it back whole, so the settings not named here keep the
        // fixture's values.
        AppConfig config = app.services->config();
        config.port = server.port();
        config.apiKey = key;
        app.services->setConfig(config);
        VORNClient& client = app.services->client();
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(server.port());
        client.setApiKey(key);
    }

    // Shown (which loads) and settled.
    void shown(SecurityScreen& screen)
    {
        screen.show();
        // The key flag comes with the loaded settings, so it marks the end of the load. A timeout
        // leaves this helper but not the test that called it, because ASSERT macros return from
        // the function they stand in.
        ASSERT_TRUE(waitUntil([&] { return screen.viewModel().apiKeySet(); }));
    }

    // Holds the global-settings updates alone; requests about sub-keys do not show up here. The
    // list grows until clearRequests() is called.
    QList<QJsonObject> patches() { return settingsPatches(server); }

    // Declared before the server and so destroyed after it.
    AppViewFixture app;
    DevServer server{DevServer::Options{.apiKey = key}};
};

}

TEST_F(SecurityScreenTest, ShowsTheKeyTheSwitchesAndTheSubKeys)
{
    // Both sub-keys are created through the client before a screen exists, so the screen's own
    // load has to bring them. The second has an empty name and must appear as "(unnamed)".
    auto created = app.services->client().createSubKey(QStringLiteral("vorn-sk-sub-laptop"), QStringLiteral("Claude Code on laptop"));
    runTask(std::move(created));
    auto unnamed = app.services->client().createSubKey(QStringLiteral("vorn-sk-sub-ci"), QString());
    runTask(std::move(unnamed));
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        // Declared before the screen, so the scheme is in force when the screen is built and still
        // there when it is destroyed.
        Appearance appearance(look.scheme, false);
        SecurityScreen screen(*app.services);
        shown(screen);
        // shown() waits for the key flag alone, so the two sub-keys are awaited separately before
        // the texts are read.
        ASSERT_TRUE(waitUntil([&] { return screen.viewModel().subKeys().size() == 2; }));
        const QStringList shownTexts = texts(screen);
        EXPECT_TRUE(shownTexts.contains(QStringLiteral("Claude Code on laptop")));
        EXPECT_TRUE(shownTexts.contains(QStringLiteral("(unnamed)")));
        // One mask for each of the two sub-keys. The count takes whole labels equal to the mask,
        // while the joined search below would also find the key as part of a longer label.
        EXPECT_EQ(shownTexts.count(QStringLiteral("••••••••")), 2);
        EXPECT_FALSE(shownTexts.join(u' ').contains(QStringLiteral("vorn-sk-sub-laptop")));
        renderScreen(screen, QSize(760, 640), QStringLiteral("security-") + look.name);

        // Brings the open form, a generated draft and the footer error together in one picture,
        // which is 140 px higher than the first to hold them. The error is set directly, so no
        // request has to fail.
        screen.subKeyForm().open();
        screen.keyEditor().generate();
        screen.viewModel().setLastError(QStringLiteral("The server refused the request."));
        renderScreen(screen, QSize(760, 780), QStringLiteral("security-editing-") + look.name);
    }
}

// Both switches loosen the server's protection, so they are red when on.
TEST_F(SecurityScreenTest, TheAuthenticationSwitchesAreRedWhenOn)
{
    SecurityScreen screen(*app.services);
    shown(screen);
    for (RowSwitch* toggle : {screen.skipVerificationSwitch(), screen.keylessSwitch()}) {
        // Set directly and not clicked, because a click on the key-less switch opens the warning
        // and leaves the switch off.
        toggle->setOn(true);
        // Samples a single pixel, 6 in from the left edge at half height, where the track's own
        // colour is expected.
        const QColor track = toggle->grab().toImage().pixelColor(6, toggle->height() / 2);
        const QColor red = vornTheme().redDot;
        // Adds up the differences of the three channels and allows 6 in total: 2 off in each
        // channel passes, while 3, 2 and 2 make 7 and fail.
        EXPECT_LE(std::abs(track.red() - red.red()) + std::abs(track.green() - red.green())
                      + std::abs(track.blue() - red.blue()), 6)
            << track.name().toStdString() << " instead of " << red.name().toStdString();
    }
    renderScreen(screen, QSize(760, 640), QStringLiteral("security-switches-on"));
}

// A sub-key that could not travel intact is refused with the reason under the
// key's field; nothing is sent.
TEST_F(SecurityScreenTest, AnUnsendableSubKeySaysWhyUnderItsField)
{
    // The messages are spelled out here instead of being read from the form, so a change of
    // wording fails the test.
    const QString blanks = QStringLiteral("A key cannot hold spaces, tabs, line breaks or other control characters.");
    const QString tooShort = QStringLiteral("A key needs at least 4 characters.");
    const auto invisible = [](const char* point) {
        return QStringLiteral("A key cannot hold invisible characters, and this one holds %1.").arg(QLatin1String(point));
    };
    // No message does not mean the key can be sent: the empty key has none either, since an
    // untouched field should not complain, yet it cannot be created.
    const struct {
        const char* key;
        std::optional<QString> message;
    } cases[] = {
        {"my sub key", blanks}, {" padded-key", blanks}, {"line\nbreak", blanks}, {"tab\tkey", blanks},
        {"abc", tooShort},      {"", std::nullopt},      {"my-sub-key", std::nullopt},
        // A user who sees no space is told there is a character they cannot see.
        {"zw\u200bkey-abc", invisible("U+200B")}, {"bom\ufeffkey-abc", invisible("U+FEFF")},
        {"soft\u00adhyphen", invisible("U+00AD")}, {"rtl\u202ekey-abc", invisible("U+202E")},
    };
    SecurityScreen screen(*app.services);
    shown(screen);
    screen.subKeyForm().open();
    // Drops the requests made by the load, so what the server holds at the end comes from the
    // steps below.
    server.clearRequests();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        screen.subKeyForm().setNewKey(QString::fromUtf8(c.key));
        EXPECT_EQ(screen.subKeyForm().keyProblem(), c.message);
        QStringList shownMessages;
        // The expected messages all begin with "A key ", so this finds whichever one is visible. A
        // message left over from the case before would show up as a wrong or second entry.
        for (const ThemeText* text : screen.findChildren<ThemeText*>())
            if (text->isVisibleTo(&screen) && text->text().startsWith(QStringLiteral("A key ")))
                shownMessages << text->text();
        EXPECT_EQ(shownMessages, c.message ? QStringList {*c.message} : QStringList {});
        // *c.key is the first byte, which is zero for the empty string. So "my-sub-key" must be
        // creatable, "abc" is stopped by its message, and "" is stopped although it has none.
        EXPECT_EQ(screen.subKeyForm().canCreate(), !c.message && *c.key);
    }
    // Calls create() directly, past the Create button, so the form itself has to refuse the key.
    screen.subKeyForm().setNewKey(QStringLiteral("my sub key"));
    runTask(screen.subKeyForm().create(app.services->client()));
    EXPECT_TRUE(requestsTo(server, QStringLiteral("POST"), QStringLiteral("/admin/api/sub-keys")).isEmpty());
    // The form still holds "my sub key", so both pictures show the message about blanks. The
    // screen already exists when the scheme changes and has to follow it.
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        renderScreen(screen, QSize(760, 780), QStringLiteral("security-subkey-refused-") + look.name);
    }
}

TEST_F(SecurityScreenTest, KeylessInferenceAsksFirstAndCancelSendsNothing)
{
    SecurityScreen screen(*app.services);
    shown(screen);
    // From here on patches() counts what the switch sends and nothing from the load.
    server.clearRequests();
    screen.keylessSwitch()->click();
    // The warning can be read as soon as click() returns, so it has to open without blocking. A
    // nested exec() would hold the test at the click.
    QMessageBox* warning = screen.keylessWarning();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QStringLiteral("Allow inference without an API key?"));
    // Lowering security is never the default: Enter and Escape both mean Cancel.
    EXPECT_EQ(warning->defaultButton(), DestructiveConfirmation::cancelButton(warning));
    EXPECT_EQ(warning->escapeButton(), DestructiveConfirmation::cancelButton(warning));
    EXPECT_EQ(warning->buttonRole(DestructiveConfirmation::actionButton(warning)), QMessageBox::DestructiveRole);
    // The click alone must not turn the switch on; it stays off while the question is open.
    EXPECT_FALSE(screen.keylessSwitch()->isOn());
    warning->reject();
    EXPECT_TRUE(patches().isEmpty());
    EXPECT_FALSE(screen.viewModel().allowUnauthenticatedInference());

    screen.keylessSwitch()->click();
    // Fetched again, because the pointer from the first click belongs to the warning that was
    // rejected.
    warning = screen.keylessWarning();
    ASSERT_NE(warning, nullptr);
    // The button is found by its label. If the label changed, nothing would be clicked and the
    // wait below would time out.
    for (QAbstractButton* button : warning->buttons()) {
        if (button->text() == QLatin1String("I Understand"))
            button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return patches().size() == 1; }));
    // The whole body is compared, so an update that carried further settings along would fail.
    EXPECT_EQ(patches().first(), (QJsonObject{{"allow_unauthenticated_inference", true}}));
    EXPECT_TRUE(screen.keylessSwitch()->isOn());

    // Turning it off again needs no confirmation.
    screen.keylessSwitch()->click();
    EXPECT_EQ(screen.keylessWarning(), nullptr);
    // The list was not cleared in between, so the second entry is the switch going off and the
    // first is still the one that turned it on.
    ASSERT_TRUE(waitUntil([&] { return patches().size() == 2; }));
    EXPECT_EQ(patches().last(), (QJsonObject{{"allow_unauthenticated_inference", false}}));
}

TEST_F(SecurityScreenTest, RefusedDisableAuthenticationShowsTheErrorAndTheSwitchReturns)
{
    SecurityScreen screen(*app.services);
    shown(screen);
    // Set after the load and for this one method and path, so the screen loads normally and the
    // update is what fails.
    server.setFaults({{"POST /admin/api/global-settings", QJsonObject{{"status", 500}}}});
    screen.skipVerificationSwitch()->click();
    // The footer bar appears with the error, which marks that the refusal has arrived. Checked
    // earlier, the switch could still show the value the click gave it.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<FooterBar*>() != nullptr; }));
    EXPECT_FALSE(screen.skipVerificationSwitch()->isOn());
    EXPECT_FALSE(screen.viewModel().skipApiKeyVerification());
}

namespace {

// The Security screen in the main window, where the window's first control is the sidebar's search.
class SecurityKeyboardTest : public SecurityScreenTest {
protected:
    // Reaches the section by way of the services, as a request to show it, and waits for the load.
    // It returns null if the screen was not built. ASSERT macros cannot be used in a function that
    // returns a value, so callers must check the result themselves.
    SecurityScreen* open()
    {
        window.resize(980, 900);
        window.show();
        // Focus counts for the application only in the active window; without this, setFocus()
        // would just note which widget is to get the keys later.
        QApplication::setActiveWindow(&window);
        app.services->setRequestedSection(AppSection::security);
        QCoreApplication::processEvents();
        auto* screen = window.findChild<SecurityScreen*>();
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(waitUntil([&] { return screen->viewModel().apiKeySet(); }));
        }
        return screen;
    }

    // Skips hidden buttons with the same text, so a button in a closed form is not returned. Gives
    // null when no visible button matches.
    VORNButton* button(const QWidget* screen, const QString& text)
    {
        for (VORNButton* candidate : screen->findChildren<VORNButton*>())
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // The keys stayed on the screen: a typed letter does not go into the search.
    void expectKeysOn(const QWidget* screen)
    {
        // Handling one posted event can post another, so a single pass may end before the focus
        // has settled.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        // The window's focus widget: where its keys go whenever it is the active window.
        QWidget* focused = window.focusWidget();
        // Ends the helper here, because the lines below use the pointer.
        ASSERT_NE(focused, nullptr);
        // A shown control of the screen that takes the keys, not the screen itself.
        EXPECT_TRUE(screen->isAncestorOf(focused)) << focused->metaObject()->className();
        // Tests one bit of the policy: Qt::StrongFocus (11) contains Qt::TabFocus (1) and passes,
        // Qt::ClickFocus (2) and Qt::NoFocus (0) do not.
        EXPECT_TRUE(focused->isVisible() && (focused->focusPolicy() & Qt::TabFocus)) << focused->metaObject()->className();
        // A key the control ignores is passed on to its parents and can reach the window, so the
        // search is checked even though the key went to another widget.
        QTest::keyClick(focused, Qt::Key_X);
        EXPECT_EQ(window.searchField()->text(), QString());
    }

    // A member of the derived class, so it is built after the base constructor has set up the
    // services and is destroyed before them.
    AppView window{*app.services};
};

}

// A server key the rule refuses keeps Save disabled and sends nothing; the
// sublabel, cut at the window's width, holds the whole rule as its tooltip.
TEST_F(SecurityKeyboardTest, ARefusedServerKeyLeavesTheWholeRuleInTheSublabelsTooltip)
{
    SecurityScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    // Narrower than the 980 px open() uses, so that the sublabel no longer fits and is cut;
    // isCut() below confirms it.
    window.resize(920, 600);
    QCoreApplication::processEvents();
    const QString rule = QStringLiteral("Used to authenticate /v1 and admin requests. ≥ 4 printable chars, no whitespace.");
    ThemeText* sublabel = screen->apiKeyRow()->sublabelText();
    // text() has to return the full rule even while a shortened one is drawn, otherwise this
    // comparison could not hold at this width.
    ASSERT_EQ(sublabel->text(), rule);
    // The first four hold a character that draws nothing, the last two an ordinary space and a
    // tab.
    const char* const refused[] = {"zw\u200bkey-abc", "bom\ufeffkey-abc", "soft\u00adhyphen", "rtl\u202ekey-abc",
                                   "space key-abc", "tab\tkey-abc"};
    for (const char* key : refused) {
        SCOPED_TRACE(key);
        server.clearRequests();
        QLineEdit* field = screen->apiKeyField()->field();
        // Selecting everything first makes the paste replace the key of the case before instead of
        // adding to it.
        field->setFocus();
        field->selectAll();
        // Pasted, as a key copied from elsewhere comes.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(key));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // The field must keep the odd character. If it were dropped in pasting, the remaining key
        // would be acceptable and the checks below would prove nothing.
        EXPECT_EQ(screen->keyEditor().fieldText(), QString::fromUtf8(key));
        EXPECT_FALSE(screen->apiKeySaveButton()->isEnabled());
        // Return is a second way to save beside the button, so it has to refuse the key too.
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Reading requests may still arrive, so the check is for the absence of a POST and not for
        // an empty list.
        for (const QJsonValue& request : server.requests())
            EXPECT_NE(request.toObject().value(QStringLiteral("method")).toString(), QStringLiteral("POST"))
                << request.toObject().value(QStringLiteral("path")).toString().toStdString();
        EXPECT_TRUE(sublabel->isCut()) << "the rule fits at " << sublabel->width() << " px: widen nothing here";
        EXPECT_EQ(sublabel->toolTip(), rule);
    }
    // The field still holds the last refused key, so that state is what the pictures show.
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        renderScreen(window, window.size(), QStringLiteral("security-refused-key-920-") + look.name);
    }
}

TEST_F(SecurityKeyboardTest, CreatingASubKeyByKeyboardLeavesTheKeysOnTheScreen)
{
    SecurityScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->subKeyForm().open();
    // Lets the opened form be laid out and shown, because button() below takes visible buttons
    // alone.
    QCoreApplication::processEvents();
    screen->subKeyForm().setNewName(QStringLiteral("laptop"));
    screen->subKeyForm().setNewKey(QStringLiteral("my-sub-key-1"));
    QCoreApplication::processEvents();
    VORNButton* create = button(screen, QStringLiteral("Create"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    // Focus comes as it would by Tab, and Space presses the button. When the form closes, the
    // focused button goes with it, and the keys must then land on another control of the screen.
    create->setFocus(Qt::TabFocusReason);
    QTest::keyClick(create, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !screen->subKeyForm().showCreate(); }));
    expectKeysOn(screen);
}

TEST_F(SecurityKeyboardTest, ClosingTheKeylessWarningLeavesTheKeysOnTheScreen)
{
    SecurityScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    RowSwitch* keyless = screen->keylessSwitch();
    // By keyboard the keys go back to the switch; by pointer (the switch takes no click focus) to a control of the screen.
    for (const bool byKeyboard : {true, false}) {
        SCOPED_TRACE(byKeyboard ? "keyboard" : "pointer");
        if (byKeyboard) {
            keyless->setFocus(Qt::TabFocusReason);
            QTest::keyClick(keyless, Qt::Key_Space);
        } else {
            // Takes the focus off the switch, where the keyboard round left it. Otherwise the
            // pointer round could pass on that leftover focus.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            QTest::mouseClick(keyless, Qt::LeftButton);
        }
        QMessageBox* warning = screen->keylessWarning();
        ASSERT_NE(warning, nullptr);
        // Activates the warning by hand, and the main window again after it closes, so the test
        // does not wait for the window system to do so.
        QApplication::setActiveWindow(warning);
        // The button does not use Escape itself, so the key passes up to the dialog, which takes
        // it as Cancel.
        QTest::keyClick(DestructiveConfirmation::cancelButton(warning), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return screen->keylessWarning() == nullptr; }));
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        if (byKeyboard) {
            EXPECT_EQ(window.focusWidget(), keyless);
        }
        expectKeysOn(screen);
    }
}

// Generate makes the key dirty and shows Save: the field and its icons stay
// where they were, so a click aimed at Copy still lands on Copy.
TEST_F(SecurityScreenTest, GenerateShowsSaveWithoutMovingTheKeysControls)
{
    SecurityScreen screen(*app.services);
    screen.resize(720, 640);
    shown(screen);
    QList<QWidget*> controls;
    for (TextInput* input : screen.findChildren<TextInput*>())
        if (input->fieldKey() == SecurityScreenVM::apiKeyField())
            controls << input;
    for (SecurityIconButton* button : screen.findChildren<SecurityIconButton*>())
        controls << button;
    // Without this, a search that found nothing would compare two empty lists and pass.
    ASSERT_GE(controls.size(), 4);
    // Handles pending events first, so a layout change still waiting is applied before measuring.
    // The order of the controls is fixed, so the lists compare control by control.
    const auto places = [&] {
        QCoreApplication::processEvents();
        QList<QPoint> at;
        for (QWidget* control : controls)
            at << control->mapTo(&screen, QPoint(0, 0));
        return at;
    };
    const QList<QPoint> before = places();
    screen.keyEditor().generate();
    // Save appears for a dirty key, so the comparison below means something only in this state.
    ASSERT_TRUE(screen.keyEditor().isDirty());
    EXPECT_EQ(places(), before);
    bool saveShown = false;
    for (VORNButton* button : screen.findChildren<VORNButton*>())
        saveShown = saveShown || (button->text() == QStringLiteral("Save") && button->isVisibleTo(&screen));
    EXPECT_TRUE(saveShown);
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        renderScreen(screen, QSize(720, 640), QStringLiteral("security-generated-") + look.name);
    }
}

// The line under the sub-key field that says why a key cannot be sent comes and
// goes as the user types: Create and the field stay where they were, so a click
// aimed at Create lands on it whatever the key holds. In the window at the size
// it opens at, where the column the window gives the screen wraps the longest
// warning to two lines; the keys are typed into the field.
TEST_F(SecurityScreenTest, TheSubKeyWarningLineMovesNeitherCreateNorTheField)
{
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        SCOPED_TRACE(look.name);
        Appearance appearance(look.scheme, false);
        // Built anew for each scheme, after the appearance, so a form left open in the light round
        // does not carry over into the dark one.
        AppView window(*app.services);
        window.resize(920, 600);
        window.show();
        window.activateWindow();
        // The typing below depends on real focus, which a field gets only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.viewModel().select(AppSection::security);
        SecurityScreen* screen = nullptr;
        // The cast gives null while another section's screen is in place, so the wait goes on
        // until the right one is there and has loaded. On success the captured pointer is set.
        ASSERT_TRUE(waitUntil([&] {
            screen = qobject_cast<SecurityScreen*>(window.scaffold()->screen());
            return screen && screen->viewModel().apiKeySet();
        }));
        screen->subKeyForm().open();
        QCoreApplication::processEvents();
        QWidget* create = nullptr;
        for (VORNButton* button : screen->findChildren<VORNButton*>())
            if (button->text() == QStringLiteral("Create"))
                create = button;
        ASSERT_NE(create, nullptr);
        // The server key's input is a TextInput as well; the end of the placeholder tells the two
        // apart.
        TextInput* field = nullptr;
        for (TextInput* input : screen->findChildren<TextInput*>())
            if (input->isVisibleTo(screen) && input->field()->placeholderText().endsWith(QStringLiteral("sub-…")))
                field = input;  // the new sub-key's own
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field->field(), Qt::LeftButton, Qt::NoModifier, field->field()->rect().center());
        ASSERT_TRUE(waitUntil([&] { return field->field()->hasFocus(); }));
        // Select all and Backspace clear the field first. For an empty text keyClicks() types
        // nothing, so the field is left empty.
        const auto typeKey = [&](const QString& typed) {
            QTest::keyClick(field->field(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field->field(), Qt::Key_Backspace);
            QTest::keyClicks(field->field(), typed);
            QCoreApplication::processEvents();
        };
        // Measured against the window, not the screen, so a shift of the whole screen inside the
        // window would be noticed too.
        const auto places = [&] {
            QCoreApplication::processEvents();
            return QList<QPoint>{create->mapTo(&window, QPoint(0, 0)), field->mapTo(&window, QPoint(0, 0))};
        };
        // Taken while the field is empty and no warning shows, as the position the others must
        // match.
        const QList<QPoint> without = places();
        // The warning appears with "abc", changes its text with "my key", goes with the empty
        // field, stays away for a good key and comes back. The last key leaves it in place for the
        // check after the loop.
        for (const char* typed : {"abc", "my key", "", "my-sub-key", "my key"}) {
            SCOPED_TRACE(typed);
            typeKey(QString::fromUtf8(typed));
            ASSERT_EQ(screen->subKeyForm().newKey(), QString::fromUtf8(typed));
            EXPECT_EQ(places(), without);
        }
        // The premise: at this width the warning for a key with a space takes two lines.
        const ThemeText* warning = nullptr;
        for (const ThemeText* text : screen->findChildren<ThemeText*>())
            if (text->isVisible() && text->text() == screen->subKeyForm().keyProblem())
                warning = text;
        ASSERT_NE(warning, nullptr);
        // Line spacing is height plus leading, and the last line needs no leading after it. With a
        // height of 16 and a leading of 2, two lines take 2 * 18 - 2 = 34.
        EXPECT_GE(warning->heightForWidth(warning->width()), 2 * warning->fontMetrics().lineSpacing() - warning->fontMetrics().leading());
        renderScreen(window, QSize(920, 600), QStringLiteral("security-subkey-warning-") + look.name);
    }
}
