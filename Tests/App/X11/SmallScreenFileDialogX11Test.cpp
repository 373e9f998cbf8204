// Qt's own file dialog, opened as the application opens it where no desktop
// portal answers, on a netbook's 1024x600 screen under openbox: framed inside
// the screen's available area, every column of its opening view with a heading
// that fits and the whole column in view, light and dark, and a screenshot of
// each for review.
#include "App/X11/SmallScreenChecks.h"
#include "AppView/Screens/Common/PathChooser.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Welcome/SystemWelcomeDesktop.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace SmallScreenChecks;

namespace {

struct DialogCase {
    const char* name;
    // Opens the dialog over `parent`; `shown` gets it while it is open.
    std::function<void(QWidget* parent, const std::function<void(QFileDialog*)>& shown)> open;
};

void openFromScreen(PathChooser::Pick pick, QWidget* parent, const std::function<void(QFileDialog*)>& shown)
{
    // The test's session has no portal on its bus (nor, mostly, a bus).
    PathChooser::open(parent, pick, QStringLiteral("Select"),
                      QStringLiteral("Choose the brumo or brumo-m1 launcher."), [](const QString&) {});
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = parent->findChild<QFileDialog*>()) && dialog->isVisible(); }));
    shown(dialog);
    dialog->reject();
}

// The first-run window's folder dialog is modal with its own loop.
void openFromWelcome(QWidget* parent, const std::function<void(QFileDialog*)>& shown)
{
    SystemWelcomeDesktop desktop;
    desktop.setDialogParent(parent);
    QTimer::singleShot(0, parent, [parent, shown] {
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = parent->findChild<QFileDialog*>()) && dialog->isVisible(); }));
        shown(dialog);
        dialog->reject();
    });
    desktop.chooseFolder(QStringLiteral("Select"), QStringLiteral("Choose the folder that holds your models."),
                         QDir::homePath());
}

const DialogCase dialogCases[] = {
    {"launcher", [](QWidget* p, const auto& shown) { openFromScreen(PathChooser::Pick::file, p, shown); }},
    {"folder", [](QWidget* p, const auto& shown) { openFromScreen(PathChooser::Pick::folder, p, shown); }},
    {"welcome", openFromWelcome},
};

void expectWholeColumns(QFileDialog* dialog)
{
    QTreeView* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible()) << "the dialog opens in its detail view";
    const QHeaderView* header = details->header();
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        ++columns;
        const QString heading = header->model()->headerData(section, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section)) << heading.toStdString() << " is cut";
        EXPECT_GE(header->sectionViewportPosition(section), 0) << heading.toStdString();
        EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section), header->viewport()->width())
            << heading.toStdString() << " runs past the view";
    }
    EXPECT_EQ(columns, 4) << "Name, Size, Type and Date Modified";
}

TEST(SmallScreenFileDialog, OpensInsideTheScreenWithEveryColumnWhole)
{
    // Files to list, with a long name, so the columns have something to show.
    TestFiles::writeText(QDir::homePath() + QStringLiteral("/models/a-model-with-a-rather-long-folder-name/config.json"),
                         "{}");
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        const QString lookName = scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const DialogCase& c : dialogCases) {
            SCOPED_TRACE(std::string(c.name) + " " + lookName.toStdString());
            QWidget window;
            window.resize(920, 600);
            window.show();
            ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10s));
            c.open(&window, [&](QFileDialog* dialog) {
                const QRect framed = framedInside(dialog);
                EXPECT_TRUE(available().contains(framed)) << describe(framed).toStdString();
                // The folder's entries arrive from the file system a while after it opens.
                const QTreeView* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(details, nullptr);
                ASSERT_TRUE(waitUntil([&] { return details->model()->rowCount(details->rootIndex()) > 0; }, 10s));
                QTest::qWait(100);  // the columns are fitted on the turn after the entries
                expectWholeColumns(dialog);
                saveScreenshot(framed, QStringLiteral("file-dialog-%1-%2.png").arg(QString::fromLatin1(c.name), lookName));
            });
        }
    }
}

}
