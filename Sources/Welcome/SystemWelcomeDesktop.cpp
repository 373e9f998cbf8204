#include "Welcome/SystemWelcomeDesktop.h"

#include "Widgets/FileDialogFit.h"

#include <QDesktopServices>
#include <QFileDialog>

std::optional<QString> SystemWelcomeDesktop::chooseFolder(const QString& prompt, const QString& message,
                                                          const QString& startFolder)
{
    QFileDialog dialog(dialogParent, message, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    FileDialogFit::apply(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool SystemWelcomeDesktop::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
