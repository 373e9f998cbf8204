// Quitting while a model's settings hold a value the checks refuse and other
// unsaved edits: an explicit quit asks first, as leaving the screen does; a
// quit nobody can be asked about says in the log what it dropped.
#include "AppDelegateHarness.h"

#include "AppView/Screens/ModelSettings/GenerationSection.h"
#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/GenerationSectionRows.h"
#include "Support/TestFiles.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/TextInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;

namespace {

// Starts the application on one model's settings, leaves a refused Top P and a valid context
// window unsaved, and then ends it in two ways. SetUp brings both tests to that state through the
// real fields, so the edits pass through the screen's own checks. An explicit quit must wait for
// the answer to a question, and a session's end must go through at once with a log line. Both read
// the outcome from launched->exited, which stays empty while the application is still running.
const QString modelID = QStringLiteral("org/plain");

// A message handler is a plain function and cannot capture, so the test hands it its list through
// this pointer; null means messages are discarded.
QStringList* logged = nullptr;

void keepLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (logged)
        logged->append(message);
}

class QuitWithARefusedValue : public testing::Test {
protected:
    void SetUp() override
    {
        configure(home, true);
        useDevelopmentScript(home);
        // The model's config is written before the launch, so the model is already on disk when
        // the application starts.
        TestFiles::writeText(QString::fromLocal8Bit(qgetenv("VORN_BASE_PATH")) + QStringLiteral("/models/") + modelID
                                 + QStringLiteral("/config.json"),
                             R"({"model_type": "llama"})");
        launched.emplace(AppSeams::standard());
        ASSERT_TRUE(launched->serverRuns());
        launched->delegate.presentAppView();
        AppServices& services = launched->delegate.services();
        services.setRequestedSection(AppSection::models);
        services.setModelDetailID(modelID);
        // The screen appears after the section change, and its model may be absent or another one
        // at first, so each is checked before the id is compared.
        ASSERT_TRUE(waitUntil([&] {
            ModelSettingsScreen* shown = screen();
            return shown && shown->viewModel().model() && shown->viewModel().model()->id == modelID;
        }, 20s));
        QApplication::setActiveWindow(launched->delegate.mainWindow());
        // Top P refused, the context window valid but held back with it.
        type(GenerationSectionRows::topP, QStringLiteral("1.5"));
        // 1.5 lies outside (0, 1], so an error has to show up. Waiting for it makes sure the
        // refusal stands before the second field is edited.
        ASSERT_TRUE(waitUntil([&] { return screen()->viewModel().lastError().has_value(); }));
        type(GenerationSectionRows::contextWindow, QStringLiteral("16384"));
    }

    // Looked up anew on each call and null while the window has no such screen, which is why SetUp
    // waits for it before using input().
    ModelSettingsScreen* screen() const { return launched->delegate.mainWindow()->findChild<ModelSettingsScreen*>(); }
    TextInput* input(const char* row) const
    {
        return screen()->topPage()->generationSection()->input(QLatin1String(row));
    }
    void type(const char* row, const QString& text)
    {
        QLineEdit* field = input(row)->field();
        field->setFocus(Qt::MouseFocusReason);
        // Selecting everything makes the typed keys replace the old value instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Declared before launched, so it is destroyed after it: the application goes away while its
    // home still exists.
    TempHome home;
    std::optional<Launched> launched;
};

TEST_F(QuitWithARefusedValue, AnExplicitQuitAsksAndKeepEditingShowsTheRefusedField)
{
    launched->delegate.quit();
    QMessageBox* question = screen()->leaveQuestionBox();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->informativeText().contains(QStringLiteral("Top P must be in (0, 1].")));
    EXPECT_EQ(DestructiveConfirmation::actionButton(question)->text(), QStringLiteral("Discard Changes"));
    EXPECT_EQ(DestructiveConfirmation::cancelButton(question)->text(), QStringLiteral("Keep Editing"));
    // The condition is never true, so this lets the full 800 ms pass and gives a quit that did not
    // wait the time to show itself.
    waitUntil([] { return false; }, 800ms);
    EXPECT_FALSE(launched->exited.has_value()) << "the quit waits for the answer";

    DestructiveConfirmation::cancelButton(question)->click();
    ASSERT_TRUE(waitUntil([&] { return !question->isVisible(); }));
    // Made active again after the box closes, so that the focus check below looks at the window
    // the user returns to.
    QApplication::setActiveWindow(launched->delegate.mainWindow());
    EXPECT_TRUE(launched->delegate.mainWindow()->isVisible());
    EXPECT_EQ(launched->delegate.mainWindow()->focusWidget(), input(GenerationSectionRows::topP)->field());
    // The valid edit must survive too: keeping the edits covers the whole screen, not just the
    // refused field.
    EXPECT_EQ(input(GenerationSectionRows::contextWindow)->text(), QStringLiteral("16384"));
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(launched->exited.has_value());

    // Asked again, the user lets the edits go: the quit goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the answered box goes
    launched->delegate.quit();
    question = screen()->leaveQuestionBox();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    DestructiveConfirmation::actionButton(question)->click();
    EXPECT_TRUE(waitUntil([&] { return launched->exited.has_value(); }, 20s));
}

TEST_F(QuitWithARefusedValue, AQuitAtTheSessionsEndLogsWhatItDropped)
{
    QStringList lines;
    // The pointer is set before the handler is installed and cleared only after the previous
    // handler is back, so keepLog never writes to a list that has gone out of scope.
    logged = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    launched->delegate.requestTermination(QuitGate::Reason::reallyLogOut);
    EXPECT_TRUE(waitUntil([&] { return launched->exited.has_value(); }, 20s));
    qInstallMessageHandler(previous);
    logged = nullptr;
    const QStringList dropped = lines.filter(QStringLiteral("unsaved settings changes of ") + modelID);
    // Exactly one line for this model: neither silence nor a repeat passes.
    ASSERT_EQ(dropped.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(dropped.first().contains(QStringLiteral("Top P must be in (0, 1].")));
}

}
