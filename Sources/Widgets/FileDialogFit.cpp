#include "Widgets/FileDialogFit.h"

#include "Widgets/WindowPlacement.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

// Room for the sidebar, a long name and the other three columns at their widest.
constexpr QSize openingSize(900, 540);
// What the window manager's frame takes around the dialog, about.
constexpr QSize frameRoom(16, 48);

QScreen* screenOf(const QWidget* dialog)
{
    const QWidget* parent = dialog->parentWidget();
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

}

void FileDialogFit::apply(QFileDialog* dialog)
{
    auto* details = dialog->findChild<QTreeView*>();
    if (!details)
        return;
    const QSize room = screenOf(dialog) ? screenOf(dialog)->availableGeometry().size() - frameRoom : openingSize;
    dialog->resize(openingSize.boundedTo(room));
    WindowPlacement::follow(dialog);
    new FileDialogFit(dialog, details);
}

FileDialogFit::FileDialogFit(QFileDialog* dialog, QTreeView* details) : QObject(dialog), m_details(details)
{
    m_refit.setSingleShot(true);
    m_refit.setInterval(0);
    connect(&m_refit, &QTimer::timeout, this, &FileDialogFit::fitColumns);
    // A folder's entries arrive a while after it is entered, in batches.
    QAbstractItemModel* entries = details->model();
    connect(entries, &QAbstractItemModel::rowsInserted, &m_refit, qOverload<>(&QTimer::start));
    connect(entries, &QAbstractItemModel::layoutChanged, &m_refit, qOverload<>(&QTimer::start));
    connect(dialog, &QFileDialog::directoryEntered, &m_refit, qOverload<>(&QTimer::start));
    details->viewport()->installEventFilter(this);
}

bool FileDialogFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_details->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_refit.start();
    return QObject::eventFilter(watched, event);
}

// Every column after Name as wide as its heading and its widest shown entry;
// Name gets the rest of the view (never less than its heading), so no column
// runs past the view's edge while there is room.
void FileDialogFit::fitColumns()
{
    QHeaderView* header = m_details->header();
    const QAbstractItemView* view = m_details;  // the tree view's own measure, through its public face
    int others = 0;
    for (int section = 1; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const int needed = std::max(header->sectionSizeHint(section), view->sizeHintForColumn(section));
        header->resizeSection(section, needed);
        others += needed;
    }
    header->resizeSection(0, std::max(header->sectionSizeHint(0), header->viewport()->width() - others));
}
