// The web-search, external-engine and document-conversion sections of the
// Integrations screen, offscreen over the development server: what each
// control sends, the rows that follow the settings, and renders.
#include "IntegrationsShown.h"
#include "AppView/SublabelLines.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include "AppView/Screens/Integrations/IntegrationsEnginesSection.h"
#include "AppView/Screens/Integrations/IntegrationsMarkItDownSection.h"
#include "AppView/Screens/Integrations/IntegrationsWebSearchSection.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using IntegrationsTesting::choose;
using IntegrationsTesting::laidOutHeight;
using IntegrationsTesting::screenLooks;
using IntegrationsTesting::Shown;
using Form = IntegrationsScreenVM::WebSearchForm;

namespace {

// Gives the screen's window keyboard focus, so focus moves as it would for a user.
void activate(QWidget& screen)
{
    // A widget takes keyboard focus only while its window is active, so tests that rely on a save
    // when a field loses focus call this before they type.
    screen.activateWindow();
    QApplication::setActiveWindow(&screen);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
}

// Replaces the text through key events, as a user would, so the edit signals fire that a plain
// setText would not all send. The keys go straight to the field, so this also works in tests that
// do not call activate(). It does not press Return: the edit stays unsaved until the test commits
// it or moves away.
void retype(TextInput* input, const QString& text)
{
    QLineEdit* field = input->field();
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Makes the previously edited field lose focus, which is what commits its text. The explicit
// setFocus means the test does not depend on the simulated click alone to move focus.
void clickInto(TextInput* input)
{
    QTest::mouseClick(input->field(), Qt::LeftButton);
    input->field()->setFocus(Qt::MouseFocusReason);
}

// An empty result stands for no error, no error label and a footer of another kind alike, so
// callers wait for a non-empty text before they compare the message.
QString footerError(Shown& s)
{
    const auto* footer = qobject_cast<FooterBar*>(s.screen.footer());
    return footer && footer->errorText() ? footer->errorText()->text() : QString();
}

// Puts the launcher inside the server's own base directory and returns its path. The script holds
// nothing but its first line, so running it prints nothing, and the version the test expects
// cannot come from its output.
QString makeLauncher(Shown& s)
{
    const QString launcher = s.server.basePath() + "/bin/brumo";
    TestFiles::writeText(launcher, "#!/bin/sh\n");
    // Adds the owner's execute bit to the permissions the file already has, because a freshly
    // written text file is not executable.
    QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner);
    return launcher;
}

}

// The number of posts is the running tally here: 1 after the provider, 2 after the key, 4 after
// the second key and provider, 5 after the address. Each wait asks for an exact count, so a
// request too many breaks a later step.
TEST(IntegrationsSections, ABraveKeyTypedWithSpacesIsSentTrimmedWhenFocusMovesOn)
{
    Shown s;
    activate(s.screen);
    IntegrationsWebSearchSection& web = *s.screen.webSearch();
    EXPECT_TRUE(web.braveKeyRow()->isHidden());
    // choose() emits the popup's signal directly, so the row has to appear within this call,
    // before the server's answer can be handled.
    choose(web.providerChoice(), "brave");
    EXPECT_FALSE(web.braveKeyRow()->isHidden()) << "the key row follows the provider at once";
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 1; }));
    EXPECT_EQ(s.posts().first(), (QJsonObject {{"web_search_provider", "brave"}}));
    EXPECT_EQ(web.braveKeyInput()->field()->echoMode(), QLineEdit::Password);

    retype(web.braveKeyInput(), QStringLiteral("  bsk-42  "));
    // Lets pending events run, so that a save wrongly started by a keystroke has a chance to go
    // out before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.posts().size(), 1) << "typing sends nothing";
    clickInto(web.maxResultsInput());
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 2; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"web_search_brave_api_key", "bsk-42"}}));
    // The field is rewritten with the trimmed key once the save is through, so the text shown
    // matches what was sent.
    ASSERT_TRUE(waitUntil([&] { return web.braveKeyInput()->text() == "bsk-42"; }));

    // Leaving the results field unchanged sends nothing; choosing another
    // provider hides the key row and saves an unsaved edit of the key.
    retype(web.braveKeyInput(), QStringLiteral("bsk-43"));
    choose(web.providerChoice(), "searxng");
    EXPECT_TRUE(web.braveKeyRow()->isHidden());
    EXPECT_FALSE(web.searxngRow()->isHidden());
    // The key and the provider are saved by separate requests, taking the count from 2 to 4. Their
    // order is left open, so each body is looked up in the list instead of being compared with the
    // last one.
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 4; }));
    EXPECT_TRUE(s.posts().contains(QJsonObject {{"web_search_brave_api_key", "bsk-43"}}));
    EXPECT_TRUE(s.posts().contains(QJsonObject {{"web_search_provider", "searxng"}}));
    // choose() emits the signal even when the index stays the same, as when a user picks the
    // current entry again, so the section itself has to notice that nothing changed.
    choose(web.providerChoice(), "searxng");
    QCoreApplication::processEvents();
    EXPECT_EQ(s.posts().size(), 4) << "the chosen provider again sends nothing";

    // A section that goes away takes the typed address with it.
    retype(web.searxngInput(), QStringLiteral(" http://127.0.0.1:8888 "));
    // No Return and no click elsewhere comes before this, so hiding the screen has to trigger the
    // save. The spaces around the address are dropped on the way.
    s.screen.hide();
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 5; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"web_search_searxng_url", "http://127.0.0.1:8888"}}));
}

// Follows the message line through its states: hidden, running, success, failure, and hidden again
// after an edit. No field has to save on losing focus here, so the window is not activated.
TEST(IntegrationsSections, TheTestButtonShowsSearchOkWithTheCount)
{
    Shown s;
    IntegrationsWebSearchSection& web = *s.screen.webSearch();
    EXPECT_FALSE(web.testMessage()->isVisibleTo(&s.screen));
    // The height is taken from the row that holds the message while the message is still hidden,
    // to be compared once it shows.
    const QWidget& testRow = *web.testMessage()->parentWidget();
    const int rowHeight = laidOutHeight(testRow);
    // Holds back one answer so that the running state lasts while the label and the disabled
    // button are checked. The second test further down is not delayed.
    s.server.setFaults({{"POST /admin/api/web-search/test", QJsonObject {{"delay", 0.3}, {"times", 1}}}});
    web.testButton()->click();
    EXPECT_EQ(web.testButton()->text(), "Testing...");
    EXPECT_FALSE(web.testButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return web.testButton()->isEnabled(); }));
    EXPECT_EQ(web.testButton()->text(), "Test search");
    EXPECT_EQ(web.testMessage()->text(), "Search OK: 3 results");
    EXPECT_TRUE(web.testMessage()->isVisibleTo(&s.screen));
    EXPECT_EQ(laidOutHeight(testRow), rowHeight) << "the result's line moved the page below";
    EXPECT_EQ(web.testMessage()->currentColor(), vornTheme().successText);
    // posts() collects only bodies sent to the global settings, so an empty list means that
    // running a test saved no setting.
    EXPECT_TRUE(s.posts().isEmpty());

    // A failed test reads in the warning colour; an edit clears the line.
    choose(web.providerChoice(), "brave");
    // Waits until the provider choice can be used again, so the test below does not overlap with
    // the provider's save.
    ASSERT_TRUE(waitUntil([&] { return web.providerChoice()->isEnabled(); }));
    web.testButton()->click();
    // This works only if the earlier "Search OK" line is gone by now. Were it still visible, the
    // wait would end at once and the next check would read the old text.
    ASSERT_TRUE(waitUntil([&] { return web.testMessage()->isVisibleTo(&s.screen); }));
    EXPECT_EQ(web.testMessage()->text(), "Brave Search needs an API key");
    EXPECT_EQ(web.testMessage()->currentColor(), vornTheme().warningText);
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-websearch-brave-") + look.name);
    }
    // A single keystroke has to clear the result at once, with no save or answer in between, since
    // the old result no longer describes what is in the field.
    retype(web.braveKeyInput(), QStringLiteral("k"));
    EXPECT_FALSE(web.testMessage()->isVisibleTo(&s.screen));
}

// The length limit depends on two controls: it shows when the mode is "full" and truncation is on.
// Switching truncation off hides it again, even with an edit in progress.
TEST(IntegrationsSections, ContentRowsFollowTheModeAndSaveWhatDisappears)
{
    Shown s;
    activate(s.screen);
    IntegrationsWebSearchSection& web = *s.screen.webSearch();
    EXPECT_TRUE(web.truncateRow()->isHidden());
    EXPECT_TRUE(web.contentLimitRow()->isHidden());
    choose(web.contentModeChoice(), "full");
    EXPECT_FALSE(web.truncateRow()->isHidden());
    EXPECT_FALSE(web.contentLimitRow()->isHidden());

    // This edit is still unsaved when the next click hides its row, yet it must reach the server.
    // "+8000" is sent as the number 8000, without its sign.
    retype(web.contentLimitInput(), QStringLiteral("+8000"));
    web.truncateSwitch()->click();
    EXPECT_TRUE(web.contentLimitRow()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 3; }));
    // The three saves run at once, so the server may take them in any order.
    EXPECT_TRUE(s.posts().contains(QJsonObject {{"web_search_content_mode", "full"}}));
    EXPECT_TRUE(s.posts().contains(QJsonObject {{"web_search_content_max_chars", 8000}}));
    EXPECT_TRUE(s.posts().contains(QJsonObject {{"web_search_content_truncate", false}}));

    // Results per search: 12 and Return is refused in the footer; a step saves at once.
    retype(web.maxResultsInput(), QStringLiteral("12"));
    // 12 lies outside 1 to 10, so nothing is sent and the text stays for correction. The wait for
    // exactly four posts further down confirms that this attempt added none to the three above.
    QTest::keyClick(web.maxResultsInput()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !footerError(s).isEmpty(); }));
    EXPECT_EQ(footerError(s), "Enter a whole number between 1 and 10.");
    EXPECT_EQ(web.maxResultsInput()->text(), "12");
    EXPECT_TRUE(web.maxResultsInput()->isEnabled());
    retype(web.maxResultsInput(), QStringLiteral("3"));
    // The typed 3 is not saved yet, so the step counts from the text in the field: 3 becomes 4,
    // and a single request carries 4.
    web.maxResultsInput()->step(1);
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 4; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"web_search_max_results", 4}}));
    // A successful save also takes away the error left by the refused 12.
    ASSERT_TRUE(waitUntil([&] { return footerError(s).isEmpty(); }));
}

TEST(IntegrationsSections, CustomEnginesSaveOnEveryTick)
{
    Shown s;
    IntegrationsWebSearchSection& web = *s.screen.webSearch();
    EXPECT_TRUE(web.engineRow()->isHidden());
    choose(web.providerChoice(), "ddgs_custom");
    ASSERT_FALSE(web.engineRow()->isHidden());
    // The boxes are reached by index below, so a different number of them must stop the test here.
    ASSERT_EQ(web.engineChecks().size(), 7);
    for (QCheckBox* check : web.engineChecks())
        EXPECT_FALSE(check->isChecked());
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 1; }));
    web.engineChecks()[4]->click();
    // The row is disabled while a save runs, and click() does nothing on a disabled box. Without
    // waiting for the row, the next tick could be lost.
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 2 && web.engineRow()->isEnabled(); }));
    web.engineChecks()[0]->click();
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 3 && web.engineRow()->isEnabled(); }));
    // Each tick sends the whole list, with the new engine added at the end. Ticking box 4 and then
    // box 0 gives "wikipedia" and then "wikipedia,brave", so the order is that of ticking and not
    // that of the boxes.
    EXPECT_EQ(s.posts()[1], (QJsonObject {{"web_search_ddgs_backends", "wikipedia"}}));
    EXPECT_EQ(s.posts()[2], (QJsonObject {{"web_search_ddgs_backends", "wikipedia,brave"}}));
    EXPECT_TRUE(web.engineChecks()[0]->isChecked());
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-websearch-custom-") + look.name);
    }
}

// Walks the launcher row through its states in order: nothing found, path applied, editing after
// Change, back through Cancel, and finally detection with an empty path. Each state starts from
// what the step before left on the server.
TEST(IntegrationsSections, ApplyingALauncherPathShowsTheAvailablePillWithItsVersion)
{
    Shown s;
    IntegrationsEnginesSection& engine = *s.screen.engines();
    EXPECT_TRUE(engine.pathInput()->isVisibleTo(&s.screen));
    EXPECT_FALSE(engine.statusPill()->isVisibleTo(&s.screen));
    EXPECT_FALSE(engine.applyPathButton()->isEnabled());
    EXPECT_FALSE(engine.cancelButton()->isVisibleTo(&s.screen));
    EXPECT_EQ(engine.launcherRow()->sublabelText()->text(), "No Brumo launcher found on this machine.");
    EXPECT_TRUE(engine.modelRows().isEmpty());
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-engine-missing-") + look.name);
    }

    // A model assigned to the engine is served by it once it is available.
    runTask(s.services.client().updateModelSettings(QStringLiteral("Qwen3-8B"),
                                                    QMap<QString, AnyCodable> {{"external_engine", "brumo"}}));
    const QString launcher = makeLauncher(s);
    // Stands in for the file dialog and hands over the path at once, so the field is filled by the
    // time click() returns. The lambda holds `launcher` by reference, so that variable must
    // outlive the click.
    s.screen.viewModel().chooseLauncherFile = [&](std::function<void(const QString&)> chosen) { chosen(launcher); };
    engine.chooseButton()->click();
    EXPECT_EQ(engine.pathInput()->text(), launcher);
    EXPECT_TRUE(engine.applyPathButton()->isEnabled());
    engine.applyPathButton()->click();
    ASSERT_TRUE(waitUntil([&] { return engine.statusPill()->isVisibleTo(&s.screen); }));
    // The whole list is compared, which also shows that choosing a file sent nothing by itself:
    // the only request comes from Apply.
    EXPECT_EQ(s.posts(), (QList<QJsonObject> {QJsonObject {{"brumo_path", launcher}}}));
    EXPECT_EQ(engine.statusPill()->status().label, "Brumo 0.9.3");
    EXPECT_TRUE(engine.statusPill()->status().fillBg);
    EXPECT_EQ(engine.statusPill()->toolTip(), "Set by path");
    EXPECT_EQ(engine.launcherRow()->sublabelText()->text(), launcher);
    EXPECT_FALSE(engine.pathInput()->isVisibleTo(&s.screen));
    // Of the server's two models only Qwen3-8B was assigned to the engine, so there is one row,
    // and it is also the last. A missing row must stop the test, because first() needs a non-empty
    // list.
    ASSERT_EQ(engine.modelRows().size(), 1);
    EXPECT_EQ(engine.modelRows().first()->labelText()->text(), "Qwen3-8B");
    EXPECT_TRUE(engine.modelRows().first()->isLast());
    // The memory text is found as the last ThemeText among the row's children, so a text added
    // after it would break this check.
    EXPECT_EQ(engine.modelRows().first()->findChildren<ThemeText*>().last()->text(), "12.0 / 16.0 GB");
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-engine-available-") + look.name);
    }

    // At the width the screen gets in the main window, Change keeps the row's
    // height: nothing below it moves under the pointer.
    s.screen.resize(724, s.screen.height());
    // Measured after the resize, because wrapped text takes a different height at a different
    // width.
    const int detectedHeight = laidOutHeight(*engine.launcherRow());
    engine.changeButton()->click();
    EXPECT_EQ(laidOutHeight(*engine.launcherRow()), detectedHeight);
    EXPECT_TRUE(engine.pathInput()->isVisibleTo(&s.screen));
    EXPECT_TRUE(engine.cancelButton()->isVisibleTo(&s.screen));
    EXPECT_TRUE(engine.detectButton()->isVisibleTo(&s.screen));
    // Editing starts from the path in use, while the line under the label changes from that path
    // to a hint.
    EXPECT_EQ(engine.pathInput()->text(), launcher);
    EXPECT_EQ(engine.launcherRow()->sublabelText()->text(), "Path to the brumo or brumo-m1 launcher.");
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-engine-editing-") + look.name);
    }
    // The width the screen gets in the main window.
    s.screen.resize(724, s.screen.height());
    s.render(QStringLiteral("integrations-engine-editing-in-window"));
    expectSublabelsShowTheirLines(*engine.launcherRow(), "Brumo launcher");
    expectSublabelsShowTheirLines(s.screen, "Integrations");
    // Cancel brings the pill back without a request: the wait below expects the detection to be
    // the second post.
    engine.cancelButton()->click();
    EXPECT_TRUE(engine.statusPill()->isVisibleTo(&s.screen));

    engine.changeButton()->click();
    engine.detectButton()->click();
    // The server records the request before the screen has handled the answer, so the wait covers
    // both the post and the pill's disappearance.
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 2 && !engine.statusPill()->isVisibleTo(&s.screen); }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"brumo_path", ""}})) << "detecting sends an empty path, not null";
}

TEST(IntegrationsSections, EngineLimitsApplyBothTogether)
{
    Shown s;
    IntegrationsEnginesSection& engine = *s.screen.engines();
    EXPECT_FALSE(engine.applyLimitsButton()->isEnabled());
    retype(engine.ssdCacheInput(), QStringLiteral(" "));
    EXPECT_FALSE(engine.applyLimitsButton()->isEnabled()) << "blanks alone change nothing";
    // Zero is a value of its own and differs from the empty field, which means automatic. That is
    // enough to enable Apply, and the spaces around it do not matter.
    retype(engine.ssdCacheInput(), QStringLiteral(" 0 "));
    EXPECT_TRUE(engine.applyLimitsButton()->isEnabled());
    engine.applyLimitsButton()->click();
    // Apply goes back to disabled once the fields match what is stored, which serves here as the
    // sign that the save is done.
    ASSERT_TRUE(waitUntil([&] { return !engine.applyLimitsButton()->isEnabled(); }));
    EXPECT_EQ(s.posts(), (QList<QJsonObject> {QJsonObject {{"brumo_max_memory_gb", QJsonValue::Null},
                                                           {"brumo_ssd_cache_gb", 0}}}))
        << "the untouched empty memory limit goes as automatic beside the new SSD size";
    EXPECT_EQ(engine.ssdCacheInput()->text(), " 0 ") << "the field keeps the text as typed";

    // One bad field holds back both limits: 1.5 is not a whole number, so the valid SSD size is
    // not sent either and the count stays at 1. Apply stays enabled for another try.
    retype(engine.memoryInput(), QStringLiteral("1.5"));
    engine.applyLimitsButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !footerError(s).isEmpty(); }));
    EXPECT_EQ(footerError(s), "Enter whole gigabytes, or leave the field empty for automatic.");
    EXPECT_TRUE(engine.applyLimitsButton()->isEnabled());
    EXPECT_EQ(s.posts().size(), 1);

    // Each choice sends its own request, and "Auto" an explicit null.
    const struct {
        // Pairs a user action with the exact body it must send. The actions run later, in the
        // loop, and reach the section by reference.
        std::function<void()> act;
        QJsonObject body;
    } choices[] = {
        {[&] { choose(engine.concurrencyChoice(), "4"); }, {{"brumo_max_concurrent_requests", 4}}},
        {[&] { choose(engine.concurrencyChoice(), ""); }, {{"brumo_max_concurrent_requests", QJsonValue()}}},
        {[&] { choose(engine.kvFormatChoice(), "bf16"); }, {{"brumo_kv_format", "bf16"}}},
        {[&] { engine.prefillSwitch()->click(); }, {{"brumo_ane_prefill", false}}},
    };
    for (const auto& c : choices) {
        // Counting from the current size and waiting for one more post before the next action
        // makes sure that last() belongs to this action.
        const qsizetype before = s.posts().size();
        c.act();
        ASSERT_TRUE(waitUntil([&] { return s.posts().size() == before + 1; }));
        EXPECT_EQ(s.posts().last(), c.body);
    }
}

// Both switches start from the server's settings with the converter on and not yet shown as a
// model. The test turns on the second, then turns off the first, and follows the model list
// through both.
TEST(IntegrationsSections, ShowAsModelIsOffAndDisabledWhileTheConverterIsOff)
{
    Shown s;
    activate(s.screen);
    IntegrationsMarkItDownSection& converter = *s.screen.markItDown();
    EXPECT_TRUE(converter.enabledSwitch()->isOn());
    EXPECT_TRUE(converter.exposeSwitch()->isEnabled());
    converter.exposeSwitch()->click();
    EXPECT_FALSE(converter.enabledSwitch()->isEnabled()) << "the switches never save at the same time";
    ASSERT_TRUE(waitUntil([&] { return converter.enabledSwitch()->isEnabled(); }));
    EXPECT_TRUE(s.screen.viewModel().availableModels().contains("markitdown"))
        << "the converter is listed once shown as a model";
    // The dependent switch turns off on screen without a request of its own: the list compared
    // below holds just the two clicked changes, and none sets markitdown_expose_model to false.
    converter.enabledSwitch()->click();
    EXPECT_FALSE(converter.exposeSwitch()->isOn());
    EXPECT_FALSE(converter.exposeSwitch()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return converter.enabledSwitch()->isEnabled(); }));
    EXPECT_EQ(s.posts(), (QList<QJsonObject> {QJsonObject {{"markitdown_expose_model", true}},
                                              QJsonObject {{"markitdown_enabled", false}}}));
    EXPECT_FALSE(s.screen.viewModel().availableModels().contains("markitdown"));

    // The limits save on Return and on leaving the field.
    retype(converter.maxFileSizeInput(), QStringLiteral(" +40 "));
    QTest::keyClick(converter.maxFileSizeInput()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return converter.maxFileSizeInput()->text() == "40"; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"markitdown_max_file_size_mb", 40}}));
    retype(converter.maxFilesInput(), QStringLiteral("0"));
    // Moving to the other field commits the 0, which is refused because the limit must be above
    // zero. The count stays at 3: two switches and the size of 40.
    clickInto(converter.maxFileSizeInput());
    ASSERT_TRUE(waitUntil([&] { return !footerError(s).isEmpty(); }));
    EXPECT_EQ(s.posts().size(), 3);
    EXPECT_EQ(footerError(s), "Enter a whole number greater than zero.");
    EXPECT_EQ(converter.maxFilesInput()->text(), "0");

    EXPECT_EQ(converter.pdfEngineChoice()->count(), 1);
    EXPECT_EQ(converter.pdfEngineChoice()->currentText(), "MarkItDown");
    EXPECT_TRUE(converter.pdfEngineRow()->warningText()->text().startsWith("Scanned or image-only PDFs"));
    for (const auto& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-converter-off-") + look.name);
    }
}
