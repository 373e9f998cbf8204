/*
 * Opens the chooser once for a file and once for a folder, and checks the mode, modality and texts
 * of the QFileDialog that appears among the parent's children. It then raises the dialog's
 * fileSelected signal by hand, so no user has to pick, and reads what the callback collected.
 */
#include "AppView/Screens/Common/PathChooser.h"

#include "Support/RunTask.h"

#include <QFileDialog>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PathChooser, OpensWindowModalForTheKindAskedAndPassesOnlyARealPick)
{
    const struct {
        PathChooser::Pick pick;
        QFileDialog::FileMode mode;
    } cases[] = {{PathChooser::Pick::file, QFileDialog::ExistingFile}, {PathChooser::Pick::folder, QFileDialog::Directory}};
    for (const auto& c : cases) {
        QWidget parent;
        QStringList picked;
        PathChooser::open(&parent, c.pick, QStringLiteral("Select"), QStringLiteral("Choose one"),
                          [&picked](const QString& path) { picked << path; });
        // Where a session bus runs, the dialog opens once no portal has answered.
        ASSERT_TRUE(waitUntil([&parent] { return parent.findChild<QFileDialog*>() != nullptr; }));
        auto* dialog = parent.findChild<QFileDialog*>();
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), c.pick == PathChooser::Pick::folder);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Select"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose one"));
        // The empty selection goes first and must be dropped: the list then holds just
        // /opt/models, not two entries.
        emit dialog->fileSelected(QString());
        emit dialog->fileSelected(QStringLiteral("/opt/models"));
        EXPECT_EQ(picked, QStringList{QStringLiteral("/opt/models")});
        dialog->reject();
    }
}
