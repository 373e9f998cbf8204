/*
 * Picks between two ways to ask for a path: the desktop's portal, when there is a connected bus
 * and a parent, and otherwise Qt's own dialog. The portal also gets a fallback that opens the Qt
 * dialog if it turns out to be unavailable, so both ways end in the same callback.
 */
#include "AppView/Screens/Common/PathChooser.h"

#include "AppView/Screens/Common/PortalFileChooser.h"
#include "Widgets/FileDialogFit.h"

#include <QDBusConnection>
#include <QFileDialog>
#include <QPointer>

namespace PathChooser {

namespace {

void openDialog(QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
                std::function<void(const QString&)> chosen)
{
    // The dialog opens where the platform puts it, in no folder chosen by us.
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
    FileDialogFit::apply(dialog);
    // The dialog holds the callback and is the connection's context, so both go when it deletes
    // itself on closing.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

}

void open(QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen)
{
    open(QDBusConnection::sessionBus(), parent, pick, acceptLabel, title, std::move(chosen));
}

void open(const QDBusConnection& bus, QWidget* parent, Pick pick, const QString& acceptLabel, const QString& title,
          std::function<void(const QString&)> chosen)
{
    if (!bus.isConnected() || !parent) {
        openDialog(parent, pick, acceptLabel, title, std::move(chosen));
        return;
    }
    // The parent may be destroyed before the portal answers; the pointer then turns null and no
    // dialog is opened.
    const QPointer<QWidget> owner = parent;
    // Copies the callback, so it must be made before the original is moved into the request below.
    auto fallback = [owner, pick, acceptLabel, title, chosen] {
        if (owner)
            openDialog(owner, pick, acceptLabel, title, chosen);
    };
    PortalFileChooser::open(bus, parent,
                            {pick == Pick::folder, acceptLabel, title, std::move(chosen), std::move(fallback)});
}

}
