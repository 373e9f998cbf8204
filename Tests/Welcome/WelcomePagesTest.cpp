/*
 * The wizard's pages, footer and window are driven as a user would, with clicks, key events and
 * typed text, against test services and a test desktop. Actions change the view model, the view
 * follows its step, and the tests read the result back from the widgets, the model or a rendered
 * image. Some tests start a real server and wait for it with a time limit. Many checks need the
 * event loop to run first, because page changes and the close signal are not all finished when the
 * triggering call returns.
 */
#include "WelcomeTestServices.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Theme/Appearance.h"

#include "Theme/Components/TextInput.h"
#include "Welcome/WelcomeCTA.h"
#include "Welcome/WelcomeFooter.h"
#include "Welcome/WelcomeIcon.h"
#include "Welcome/WelcomeSetupBody.h"
#include "Welcome/WelcomeSymbolButton.h"
#include "Welcome/WelcomeText.h"
#include "Welcome/WelcomeView.h"
#include "Welcome/WelcomeViewModel.h"
#include "Welcome/WelcomeWindow.h"
#include "Welcome/WelcomeWindowController.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

using namespace std::chrono_literals;

namespace {

// The share of pixels that differ from the backdrop's (the top-left pixel).
double drawnShare(const QImage& image)
{
    // The image must not be empty, and it must be in a 32-bit format because the rows are read as
    // QRgb below. In a 10 by 10 image with 20 pixels unlike the corner, the result is 0.2.
    const QRgb backdrop = image.pixel(0, 0);
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        drawn += std::count_if(row, row + image.width(), [backdrop](QRgb pixel) { return pixel != backdrop; });
    }
    return static_cast<double>(drawn) / (static_cast<double>(image.width()) * image.height());
}

// The view at 1x and 2x, saved as <name>-<look>.png and <name>-<look>@2x.png.
void renderBoth(QWidget& view, const QString& name)
{
    view.show();
    QCoreApplication::processEvents();
    for (const int ratio : {1, 2}) {
        // The pixmap gets ratio times the pixels in each direction, and the device pixel ratio
        // keeps the logical coordinates the same. The 2x image therefore shows the same layout in
        // finer detail, not a larger view.
        QPixmap pixmap(view.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        view.render(&pixmap);
        // drawnShare depends on this conversion to 32 bits per pixel.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(VORN_WELCOME_RENDER_DIR));
        const QString file = QStringLiteral(VORN_WELCOME_RENDER_DIR "/%1%2.png").arg(name, ratio == 2 ? QStringLiteral("@2x") : QString());
        // A failed save leaves this helper only; the calling test goes on, marked as failed.
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(image.size(), QSize(WelcomeView::viewWidth, WelcomeView::viewHeight) * ratio) << name.toStdString();
        // The footer alone covers more than a tenth; a blank page would be little more.
        EXPECT_GT(drawnShare(image), 0.15) << name.toStdString() << " looks blank";
    }
}

// The view shown and active, on its setup page.
WelcomeSetupBody* showSetupPage(WelcomeView& view)
{
    view.show();
    view.activateWindow();
    // Keyboard focus only works in an active window, so the tests that send keys need this before
    // they look at the focus.
    QApplication::setActiveWindow(&view);
    view.footer()->primaryButton()->click();  // Get Started
    QCoreApplication::processEvents();
    // The cast gives null when the click did not lead to the setup page, so callers check the
    // result before using it.
    return qobject_cast<WelcomeSetupBody*>(view.page());
}

// The view model works on the services and the desktop, so it is declared after them and destroyed
// before them. Tests that change services.current build a model of their own afterwards.
struct Pages : ::testing::Test {
    TempHome home;
    WelcomeTestServices services;
    WelcomeTestDesktop desktop;
    WelcomeViewModel vm {services, nullptr, desktop};
};

}

TEST_F(Pages, EveryPageRendersInBothAppearances)
{
    services.current.modelDir.clear();
    const std::pair<Appearance::Scheme, const char*> looks[] = {{Appearance::Scheme::light, "light"},
                                                                {Appearance::Scheme::dark, "dark"}};
    for (const auto& [scheme, look] : looks) {
        Appearance appearance(scheme, false);
        // A new model for each look, because the previous one ends on the setup page with an error
        // and could not show the intro again.
        WelcomeViewModel model(services, nullptr, desktop);
        WelcomeView view(model);
        renderBoth(view, QStringLiteral("welcome-intro-%1").arg(QLatin1String(look)));
        model.getStarted();
        model.setApiKey(QStringLiteral("vorn-sk-preview"));
        renderBoth(view, QStringLiteral("welcome-setup-%1").arg(QLatin1String(look)));
        // "80a" is not a number, so validation fails and the error state can be drawn.
        model.setPortText(QStringLiteral("80a"));
        model.validateStorage();
        renderBoth(view, QStringLiteral("welcome-setup-error-%1").arg(QLatin1String(look)));
    }
}

TEST_F(Pages, TheCompletionPageRendersAfterARealStart)
{
    vm.setTiming({.settle = 50ms, .runningDeadline = 8s, .poll = 50ms});
    vm.getStarted();
    vm.setPortText(QString::number(freeLoopbackPort()));
    vm.setApiKey(QStringLiteral("abcd"));
    // One real start serves the whole test: the model stays on its completed step, and each view
    // below is built from it anew.
    ASSERT_TRUE(runTask(vm.startServer(), 30s)) << vm.lastError().value_or(QString()).toStdString();
    for (const auto& [scheme, look] : {std::pair {Appearance::Scheme::light, "light"}, std::pair {Appearance::Scheme::dark, "dark"}}) {
        Appearance appearance(scheme, false);
        WelcomeView view(vm);
        renderBoth(view, QStringLiteral("welcome-complete-%1").arg(QLatin1String(look)));
    }
    // With no browser, or one that failed, the page stays, says so in full and offers the address.
    for (const auto& [answer, name] : {std::pair {WelcomeDesktop::Opening::noBrowser, "no-browser"},
                                       std::pair {WelcomeDesktop::Opening::browserFailed, "browser-failed"}}) {
        // Decides what the test desktop reports when the dashboard is opened by the click below.
        desktop.answer = answer;
        Appearance appearance(Appearance::Scheme::light, false);
        WelcomeView view(vm);
        view.show();
        view.footer()->primaryButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(vm.step(), WelcomeStep::complete);
        EXPECT_TRUE(view.footer()->copyAddressButton()->isVisible());
        EXPECT_TRUE(view.footer()->copyAddressButton()->toolTip().contains(vm.unopenedDashboard()));
        const QStringList lines = view.footer()->errorText()->lines(view.footer()->errorText()->width());
        ASSERT_FALSE(lines.isEmpty());
        // U+2026 is the ellipsis that ends a text cut for lack of room, so a last line without it
        // means the message is shown whole.
        EXPECT_FALSE(lines.last().endsWith(QChar(0x2026))) << name << " is cut: " << lines.join(QLatin1Char('|')).toStdString();
        renderBoth(view, QStringLiteral("welcome-complete-%1-light").arg(QLatin1String(name)));
    }
}

TEST_F(Pages, RegenerateShowsTheNewKeyAndEveryVisitOfSetupStartsMasked)
{
    // The step changes before the view exists, so the view starts directly on the setup page.
    vm.getStarted();
    WelcomeView view(vm);
    auto* setup = qobject_cast<WelcomeSetupBody*>(view.page());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->keyField()->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(setup->showHideButton()->symbol(), QStringLiteral("eye"));

    setup->regenerateButton()->click();
    const QString first = vm.apiKey();
    // The eight characters of "vorn-sk-" and 24 more make 32.
    EXPECT_EQ(first.size(), 32);
    EXPECT_TRUE(first.startsWith(QStringLiteral("vorn-sk-")));
    EXPECT_EQ(setup->keyField()->text(), first);
    // A regenerated key is shown in plain text so that it can be read, and the button now offers
    // to hide it.
    EXPECT_EQ(setup->keyField()->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(setup->showHideButton()->symbol(), QStringLiteral("eye.slash"));
    EXPECT_EQ(setup->showHideButton()->toolTip(), QStringLiteral("Hide key"));
    setup->regenerateButton()->click();
    EXPECT_NE(vm.apiKey(), first);

    // Typing goes to the view model as it stands; nothing is filtered.
    setup->portField()->field()->selectAll();
    setup->portField()->field()->insert(QStringLiteral("80a"));
    EXPECT_EQ(vm.portText(), QStringLiteral("80a"));

    view.footer()->backButton()->click();
    EXPECT_EQ(vm.step(), WelcomeStep::intro);
    vm.getStarted();
    QCoreApplication::processEvents();
    auto* again = qobject_cast<WelcomeSetupBody*>(view.page());
    ASSERT_NE(again, nullptr);
    // Returning builds a new page instead of showing the old one again, which is why the key is
    // masked once more. The port text survives because it lives in the view model. The old pointer
    // is only compared here, not used.
    EXPECT_NE(again, setup);
    EXPECT_EQ(again->keyField()->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(again->portField()->text(), QStringLiteral("80a"));
}

TEST_F(Pages, TheFooterFollowsTheStep)
{
    WelcomeView view(vm);
    view.show();
    // The footer is one object through the steps, so this pointer stays good while the page above
    // it is replaced.
    WelcomeFooter* footer = view.footer();
    EXPECT_FALSE(footer->backButton()->isVisible());
    EXPECT_EQ(footer->primaryButton()->width(), 142);
    EXPECT_EQ(footer->primaryButton()->text(), QStringLiteral("Get Started"));
    footer->primaryButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.step(), WelcomeStep::setup);
    EXPECT_TRUE(footer->backButton()->isVisible());
    EXPECT_EQ(footer->primaryButton()->width(), 160);

    // A failed validation shows its message; a long one is cut after two lines at 320.
    footer->primaryButton()->click();
    EXPECT_TRUE(footer->errorText()->isVisible());
    EXPECT_EQ(footer->errorText()->text(), QStringLiteral("API key must be at least 4 characters."));
    // A space after every nine letters gives the text places to wrap: 400 letters make 44 groups
    // of nine and 4 left over, far more than two lines can hold.
    footer->errorText()->setText(QString(400, QLatin1Char('x')).replace(QRegularExpression(QStringLiteral("(x{9})")), QStringLiteral("\\1 ")));
    EXPECT_EQ(footer->errorText()->lines(320).size(), 2);
    EXPECT_TRUE(footer->errorText()->lines(320).last().endsWith(QChar(0x2026)));
}

TEST_F(Pages, TheModelPathShowsTheDefaultFolderAndTheIconItsCorners)
{
    services.current.basePath = QStringLiteral("/tmp/base/");
    services.current.modelDir.clear();
    WelcomeViewModel model(services, nullptr, desktop);
    model.getStarted();
    WelcomeSetupBody setup(model);
    // With no model folder set, "models" is appended to the base path, and the trailing slash of
    // "/tmp/base/" is not doubled.
    EXPECT_EQ(setup.modelPath()->text(), QStringLiteral("/tmp/base/models"));
    EXPECT_EQ(setup.modelPath()->width(), 232);
    // The folder the test desktop hands back when the browse button asks for one.
    desktop.nextFolder = QStringLiteral("/a/very/long/path/that/goes/on/and/on/through/many/folders/before/it/ends/models");
    setup.browseButton()->click();
    // The long path is shortened in the middle, so that both its root and its last folder can
    // still be read within 232 pixels.
    const QString shown = setup.modelPath()->lines(232).constFirst();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/a/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("models"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    // The radius is 22 percent of the side: 100 gives 22 and 70 gives 15.4.
    EXPECT_DOUBLE_EQ(WelcomeIcon(100).cornerRadius(), 22.0);
    EXPECT_DOUBLE_EQ(WelcomeIcon(70).cornerRadius(), 15.4);
}

TEST_F(Pages, TheWindowIsReusedAndSignalsItsCloseAfterwards)
{
    int finished = 0;
    WelcomeWindowController controller(services, nullptr, desktop, [&](const AppConfig&, ServerProcess*) { ++finished; });
    controller.show();
    WelcomeWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(680, 620));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Vorn"));
    controller.viewModel()->getStarted();
    controller.viewModel()->setPortText(QStringLiteral("9001"));
    // Showing again must not rebuild anything: the window is the same and the typed port is still
    // in the model.
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.viewModel()->portText(), QStringLiteral("9001"));
    // A later start brings back a minimised window too.
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    controller.show();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    int closes = 0;
    QObject::connect(&controller, &WelcomeWindowController::willClose, [&] { ++closes; });
    window->close();
    // The signal is held back until the event loop runs, so a receiver is not called in the middle
    // of the window's own close.
    EXPECT_EQ(closes, 0) << "signalled before the close finished";
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window);
    // Closing without a started server must not count as finishing the wizard.
    EXPECT_EQ(finished, 0);
}

TEST_F(Pages, ClosingMidStartIsRefusedSoTheServerIsNotLeftBehind)
{
    WelcomeWindowController controller(services, nullptr, desktop, {});
    controller.show();
    WelcomeViewModel& model = *controller.viewModel();
    model.setTiming({.settle = 50ms, .runningDeadline = 8s, .poll = 50ms});
    model.getStarted();
    model.setPortText(QString::number(freeLoopbackPort()));
    model.setApiKey(QStringLiteral("abcd"));
    int closes = 0;
    QObject::connect(&controller, &WelcomeWindowController::willClose, [&] { ++closes; });

    // The coroutine runs up to its first suspension during this call, so the model already reports
    // starting. The task is kept because it has to be driven to its end below.
    QCoro::Task<bool> starting = model.startServer();
    ASSERT_TRUE(model.isStarting());
    // Refusing the close is what keeps the starting server attached to a window that can still
    // hand it over or report its failure.
    EXPECT_FALSE(controller.window()->close());
    EXPECT_TRUE(controller.window()->isVisible());
    auto* footer = qobject_cast<WelcomeView*>(controller.window()->view())->footer();
    EXPECT_FALSE(footer->primaryButton()->isEnabled());
    EXPECT_TRUE(footer->primaryButton()->isBusy());
    EXPECT_FALSE(footer->backButton()->isEnabled());
    renderBoth(*controller.window()->view(), QStringLiteral("welcome-setup-starting-light"));
    // Ownership of the task passes to runTask, which runs the event loop until the start has
    // finished.
    ASSERT_TRUE(runTask(std::move(starting), 30s));
    EXPECT_TRUE(controller.window()->close());
    QCoreApplication::processEvents();
    // One signal for two close attempts: the refused one emitted nothing.
    EXPECT_EQ(closes, 1);
    ASSERT_EQ(services.servers.size(), 1u);
    EXPECT_EQ(services.servers.front()->state().kind, ServerProcess::State::Kind::running);
}

TEST(WelcomeCTA, ALongTitleShrinksBeforeItIsCutAndTheWidthStays)
{
    struct Case {
        QString title;
        bool shrinks;
    };
    const Case cases[] = {
        {QStringLiteral("Start Server"), false},
        {QStringLiteral("Servidor iniciar ahora"), true},
        {QStringLiteral("Den lokalen Server jetzt sofort starten"), true},
    };
    for (const Case& c : cases) {
        // The button is given a fixed width of 160, so a longer title has to give way through its
        // font.
        WelcomeCTA button(c.title, QStringLiteral("arrow.right"), false, 160, {});
        const qreal normal = button.font().pointSizeF();
        const qreal fitted = button.fittedFont().pointSizeF();
        EXPECT_EQ(button.width(), 160) << c.title.toStdString();
        EXPECT_EQ(fitted < normal, c.shrinks) << c.title.toStdString();
        // Shrinking stops at 86 percent of the normal size; a 10 point font goes no lower than
        // 8.6. The 0.01 allows for rounding.
        EXPECT_GE(fitted, normal * 0.86 - 0.01) << c.title.toStdString();
    }
}

// The page has a fixed height; every text on it must still get the lines it wraps to.
TEST_F(Pages, TheSetupPageFitsEveryTextItWraps)
{
    WelcomeView view(vm);
    vm.getStarted();
    vm.setApiKey(QStringLiteral("vorn-sk-preview"));
    // The second state adds the port's error to the page, which leaves less room for the other
    // texts.
    const std::pair<const char*, QString> states[] = {{"valid", QStringLiteral("8000")}, {"port error", QStringLiteral("80a")}};
    for (const auto& [state, portText] : states) {
        vm.setPortText(portText);
        vm.validateStorage();
        view.show();
        QCoreApplication::processEvents();
        auto* body = view.findChild<WelcomeSetupBody*>();
        ASSERT_NE(body, nullptr);
        for (const WelcomeText* text : body->findChildren<WelcomeText*>()) {
            // Hidden and empty texts take no part in the layout check, as nothing of them could be
            // cut.
            if (!text->isVisible() || text->text().isEmpty())
                continue;
            // heightForWidth is the height the wrapped text needs at its present width. If three
            // lines need 48 pixels and the label has 32, the last line would be lost.
            EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                << state << ": \"" << text->text().toStdString() << "\" is cut";
        }
    }
}

// Tab reaches the call to action: it shows the focus and Enter or Space presses it.
TEST(WelcomeCTA, AFocusedButtonShowsItAndTheKeyboardPressesIt)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    int presses = 0;
    auto* button = new WelcomeCTA(QStringLiteral("Get Started"), QStringLiteral("chevron.right"), false, 160, [&presses] { ++presses; }, &window);
    button->move(0, 40);
    window.show();
    window.activateWindow();
    // The line edit takes the focus first, so that the picture below shows the button without it
    // and the two can be compared.
    other->setFocus();
    QCoreApplication::processEvents();
    const QImage away = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    QCoreApplication::processEvents();
    EXPECT_NE(button->grab().toImage(), away);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(button, &down);
    }
    QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button, &spaceDown);
    QApplication::sendEvent(button, &spaceUp);
    // Return and Enter count on the key press alone, Space as a press and release pair, and each
    // triggers the action once: 1 + 1 + 1 = 3.
    EXPECT_EQ(presses, 3);
}

// Tab runs in reading order, the fields before Back and Start Server; Return
// in the key field is Start Server.
TEST_F(Pages, TabReachesTheFieldsFirstAndReturnInTheKeyFieldStarts)
{
    WelcomeView view(vm);
    WelcomeSetupBody* setup = showSetupPage(view);
    ASSERT_NE(setup, nullptr);
    // The first field appears again at the end, so the walk also proves that Tab wraps round from
    // the last button.
    QWidget* const expected[] = {setup->portField()->field(), setup->browseButton(), setup->keyField()->field(),
                                 setup->showHideButton(), setup->regenerateButton(), view.footer()->backButton(),
                                 view.footer()->primaryButton(), setup->portField()->field()};
    // The window's first focus (or its first Tab) is the first field.
    if (!QApplication::focusWidget()) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(&view, &tab);
    }
    QWidget* from = QApplication::focusWidget();
    ASSERT_EQ(from, expected[0]) << (from ? from->metaObject()->className() : "nothing") << " has the first focus";
    for (QWidget* next : std::span(expected).subspan(1)) {
        SCOPED_TRACE(from ? from->metaObject()->className() : "nothing");
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The key goes to whichever widget has the focus now. A wrong stop ends the test at once,
        // since the following steps would start from the wrong place. In the message, index 8
        // stands for a widget outside the list.
        QApplication::sendEvent(from, &tab);
        from = QApplication::focusWidget();
        ASSERT_EQ(from, next) << "Tab went to " << (from ? from->metaObject()->className() : "nothing") << " "
                              << std::find(std::begin(expected), std::end(expected), from) - std::begin(expected)
                              << " instead of " << std::find(std::begin(expected), std::end(expected), next) - std::begin(expected);
    }

    // An invalid form: Return says why and starts nothing.
    QLineEdit* key = setup->keyField()->field();
    // No key has been entered yet, so this first Return must fail validation.
    key->setFocus(Qt::TabFocusReason);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(key, &enter);
    EXPECT_EQ(vm.lastError(), QStringLiteral("API key must be at least 4 characters."));
    EXPECT_FALSE(vm.isStarting());

    vm.setPortText(QString::number(freeLoopbackPort()));
    vm.setApiKey(QStringLiteral("abcd"));
    // The same key press now meets a valid form. The start runs on after the event returns, hence
    // the wait.
    QApplication::sendEvent(key, &enter);
    EXPECT_TRUE(waitUntil([&] { return vm.step() == WelcomeStep::complete; }, 30s))
        << vm.lastError().value_or(QString()).toStdString();
}

// Return in either field of the setup page is Start Server; on the completion
// page, which has no field, "Open Web Dashboard" has the keys.
TEST_F(Pages, ReturnInEitherSetupFieldStartsAndOnTheLastPageOpensTheDashboard)
{
    for (const bool inPortField : {true, false}) {
        SCOPED_TRACE(inPortField ? "port field" : "key field");
        // Each round has its own model and so begins at the intro; a completed model would have no
        // setup page to type into.
        WelcomeViewModel model(services, nullptr, desktop);
        model.setTiming({.settle = 50ms, .runningDeadline = 8s, .poll = 50ms});
        WelcomeView view(model);
        WelcomeSetupBody* setup = showSetupPage(view);
        ASSERT_NE(setup, nullptr);
        model.setPortText(QString::number(freeLoopbackPort()));
        model.setApiKey(QStringLiteral("abcd"));
        QLineEdit* field = (inPortField ? setup->portField() : setup->keyField())->field();
        field->setFocus(Qt::TabFocusReason);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        ASSERT_TRUE(waitUntil([&] { return model.step() == WelcomeStep::complete; }, 30s))
            << model.lastError().value_or(QString()).toStdString();

        // The page change has to be processed before the focus can be expected on the new page's
        // button.
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, view.footer()->primaryButton())
            << "the keys are with " << (focused ? focused->metaObject()->className() : "nothing");
        // The desktop is shared by both rounds, so the count is compared with its value before the
        // key press: 0 to 1 in the first round, 1 to 2 in the second.
        const qsizetype openedBefore = desktop.opened.size();
        QApplication::sendEvent(focused, &enter);
        EXPECT_EQ(desktop.opened.size(), openedBefore + 1) << "Return did not open the dashboard";
    }
}
