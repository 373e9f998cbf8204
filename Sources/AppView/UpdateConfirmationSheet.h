#pragma once

#include "Updater/AvailableUpdate.h"

#include <QDialog>

#include <functional>

class QNetworkAccessManager;
class ThemeText;
class UpdateControlling;
class VORNButton;

// Asks to confirm the download and installation of an update: its version, the
// release notes (Markdown, with rows of screenshots), the download size or that
// it is downloaded, Later and the install button. Follows the controller's state
// and last error while open. Install is enabled only while the controller holds
// this very version (available or ready); otherwise a line says why.
class UpdateConfirmationSheet : public QDialog {
    Q_OBJECT
public:
    UpdateConfirmationSheet(const AvailableUpdate& update, UpdateControlling& updates, std::function<void()> onLater,
                            std::function<void()> onConfirm, QWidget* parent = nullptr);

    const AvailableUpdate& update() const { return offered; }
    VORNButton* installButton() const { return install; }
    VORNButton* laterButton() const { return later; }
    QString subtitleText() const;
    QString sizeLineText() const;
    QString errorText() const;
    QString unavailableText() const;

    static QString titleFor(const QString& version);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header();
    QWidget* notesArea();
    QWidget* footer();
    void refresh();

    AvailableUpdate offered;
    UpdateControlling& updates;
    QNetworkAccessManager* network;
    ThemeText* subtitle = nullptr;
    ThemeText* error = nullptr;
    ThemeText* sizeLine = nullptr;
    ThemeText* unavailable = nullptr;
    VORNButton* later = nullptr;
    VORNButton* install = nullptr;
};
