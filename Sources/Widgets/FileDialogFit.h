#pragma once

#include <QObject>
#include <QTimer>

class QFileDialog;
class QTreeView;

// Qt's own file dialog (where no desktop portal offers the desktop's chooser)
// opened at a size where the columns of its detail view show whole, inside the
// available area of its screen: Size, Type and Date Modified as wide as their
// headings and what the folder lists, Name taking the rest. The columns are
// fitted again as a folder's entries arrive and when the dialog is resized.
class FileDialogFit : public QObject {
    Q_OBJECT
public:
    // Sizes `dialog` before it is shown and follows it; owned by the dialog.
    static void apply(QFileDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDialogFit(QFileDialog* dialog, QTreeView* details);
    void fitColumns();

    QTreeView* m_details;
    QTimer m_refit;
};
