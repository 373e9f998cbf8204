// The focus keeper of an area that rebuilds itself: whatever happens to the
// control that had the keys, they end on a control of the area that shows the
// focus, never on the area itself nor on the window's search field.
#include "Theme/FocusKeeper.h"

#include "Support/RunTask.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

// A window with a search field before the area, as the main window's sidebar has.
struct Window {
    Window()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QLineEdit(QStringLiteral("search")));
        area = new QWidget;
        rows = new QVBoxLayout(area);
        acting = new QPushButton(QStringLiteral("Apply"));
        rows->addWidget(acting);
        column->addWidget(area);
        new FocusKeeper(area);
        window.show();
        QApplication::setActiveWindow(&window);
        acting->setFocus(Qt::TabFocusReason);
    }
    // The area rebuilds its controls: the acting one goes at once, the new ones arrive a little later.
    void rebuildLater(const QString& newLabel)
    {
        acting->hide();
        acting->deleteLater();
        QTimer::singleShot(100, area, [this, newLabel] { rows->addWidget(new QPushButton(newLabel)); });
    }

    QWidget window;
    QWidget* area = nullptr;
    QVBoxLayout* rows = nullptr;
    QPushButton* acting = nullptr;
};

struct Case {
    const char* name;
    std::function<void(Window&)> act;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FocusKeeperRebuilds : public testing::TestWithParam<Case> {};

TEST_P(FocusKeeperRebuilds, TheKeysEndOnAControlOfTheArea)
{
    Window shown;
    ASSERT_TRUE(shown.acting->hasFocus());  // the acting control goes with the rebuild (its address may be reused)
    GetParam().act(shown);
    // The rebuilt control takes the keys once it is there.
    EXPECT_TRUE(waitUntil([&] {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        return focused && focused->text() != QStringLiteral("Apply") && focused->isVisible() && shown.area->isAncestorOf(focused);
    }, 3s)) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
             << (qobject_cast<QPushButton*>(QApplication::focusWidget()) ? qobject_cast<QPushButton*>(QApplication::focusWidget())->text().toStdString() : "");
}

INSTANTIATE_TEST_SUITE_P(
    Theme, FocusKeeperRebuilds,
    testing::Values(
        Case{"rebuilt_after_a_reply", [](Window& shown) { shown.rebuildLater(QStringLiteral("Applied")); }},
        Case{"rebuilt_while_a_dialog_was_open",
             [](Window& shown) {
                 auto* dialog = new QDialog(shown.area);
                 dialog->setAttribute(Qt::WA_DeleteOnClose);
                 auto* field = new QLineEdit(dialog);
                 dialog->show();
                 QApplication::setActiveWindow(dialog);
                 field->setFocus(Qt::OtherFocusReason);
                 QCoreApplication::processEvents();
                 shown.rebuildLater(QStringLiteral("Created"));
                 waitUntil([] { return false; }, 300ms);
                 dialog->close();
                 QApplication::setActiveWindow(&shown.window);
             }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}

// The Tab order in reading order, with a control that is off when the order is
// made: Tab passes it by while it is off and reaches it in its place once it is
// on; the enabled controls keep their order either way.
TEST(FocusKeeperTabOrder, ADisabledControlKeepsItsPlace)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* download = new QPushButton(QStringLiteral("Download"));
    auto* configure = new QPushButton(QStringLiteral("Configure"));
    column->addWidget(field);
    column->addWidget(download);
    column->addWidget(configure);
    download->setEnabled(false);
    FocusKeeper::orderTabs(&window);
    window.show();
    QApplication::setActiveWindow(&window);

    struct Row {
        bool downloadOn;
        QWidget* afterField;
        QWidget* afterDownload;  // what follows Download, or the field's next when it is off
    };
    const Row rows[] = {{false, configure, configure}, {true, download, configure}};
    for (const Row& row : rows) {
        download->setEnabled(row.downloadOn);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        QWidget* next = field->nextInFocusChain();
        while (!next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, row.afterField) << "Download " << (row.downloadOn ? "on" : "off");
        if (row.downloadOn) {
            EXPECT_EQ(download->nextInFocusChain(), row.afterDownload);
        }
    }
}
