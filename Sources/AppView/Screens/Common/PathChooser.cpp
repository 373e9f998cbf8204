#include "AppView/Screens/Common/PathChooser.h"

#include <QFileDialog>

namespace PathChooser {

void open(QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen)
{
    // The dialog opens where the platform puts it.
    auto* dialog = new QFileDialog(parent);
    if (pick == Pick::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

}
