// The shell-path alert as a real widget: its texts and buttons in order, above
// other windows, and each button's answer, while the main loop keeps running.
#include "App/CLIPathPromptAlert.h"

#include "Support/RunTask.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Choice = CLISetupPrompt::Choice;

QMessageBox* shownAlert()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// The buttons from left to right as laid out, joined with " | ".
std::string buttonTextsInOrder(QMessageBox& box)
{
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts.join(QStringLiteral(" | ")).toStdString();
}

QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

}

TEST(CLIPathPromptAlert, showsTheQuestionAndReportsTheButtonPressed)
{
    const struct {
        QString button;
        Choice choice;
    } cases[] = {
        {QStringLiteral("Update Shell File"), Choice::confirm},
        {QStringLiteral("Dismiss Now"), Choice::dismissNow},
        {QStringLiteral("Don't Ask Again"), Choice::dontAskAgain},
    };
    for (const auto& pressed : cases) {
        SCOPED_TRACE(pressed.button.toStdString());
        CLIPathPromptAlert alert;
        QCoro::Task<Choice> asking = alert.promptForCLIPathChange(
            QStringLiteral("Enable `vorn` in Terminal?"), QStringLiteral("Message\n\nNote"),
            QStringLiteral("Update Shell File"));

        // The call came back with the alert on screen: no nested loop waits for it.
        ASSERT_NE(shownAlert(), nullptr);
        QMessageBox& box = *shownAlert();
        EXPECT_EQ(box.text(), QStringLiteral("Enable `vorn` in Terminal?"));
        EXPECT_EQ(box.informativeText(), QStringLiteral("Message\n\nNote"));
        EXPECT_EQ(buttonTextsInOrder(box), "Update Shell File | Dismiss Now | Don't Ask Again");
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);

        QAbstractButton* button = buttonNamed(box, pressed.button);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(runTask(std::move(asking)), pressed.choice);
        EXPECT_EQ(shownAlert(), nullptr);
    }
}
