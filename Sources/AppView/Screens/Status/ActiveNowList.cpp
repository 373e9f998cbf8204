/*
 * Turns a list of models into one group of rows and replaces that whole group whenever its input
 * changes. The constructor and setModels store the list in current and then call rebuild, which
 * reads the list only from there; a theme change calls rebuild as well, with the list as it
 * stands. For a model's row, trailing builds the right-hand end and takes its pill from
 * modelStateBadge.
 */
#include "AppView/Screens/Status/ActiveNowList.h"

#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* idleLine()
{
    auto* text = new ThemeText(localized("status.active_now.empty", "Server idle — no models loaded",
                                         "Shown in Active Now while the server holds no model"),
                               themeFont(12), themeColor(&VORNTheme::textTertiary));
    text->setAlignment(Qt::AlignHCenter);
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 12, 0, 12);
    box->addWidget(text);
    return holder;
}

// The badge, then the size right-aligned in a column at least 60 points wide.
QWidget* trailing(const ActiveModelDTO& model)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new StatusPill(ActiveNowList::modelStateBadge(model, vornTheme())), 0, Qt::AlignVCenter);
    // A model without an estimated size shows a dash, so its row keeps the size column.
    auto* size = new ThemeText(model.estimatedSizeFormatted.value_or(QStringLiteral("\u2014")),
                               themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    size->setLines(ThemeText::Lines::single);
    size->setElideMode(Qt::ElideNone);
    size->setAlignment(Qt::AlignRight);
    // The text is never elided, so the minimum must also cover its own width: a 42-point text gets
    // 60 and lines up with its neighbours, a 75-point one gets 75.
    size->setMinimumWidth(std::max(60, size->sizeHint().width()));
    row->addWidget(size, 0, Qt::AlignVCenter);
    return holder;
}

}

ActiveNowList::ActiveNowList(const QList<ActiveModelDTO>& models, QWidget* parent)
    : QWidget(parent)
    , current(models)
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
    // The badges' custom colours are the palette's at the time they were made.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &ActiveNowList::rebuild);
}

void ActiveNowList::setModels(const QList<ActiveModelDTO>& models)
{
    // An equal list changes nothing, so repeated statistics with the same models do not tear down
    // and remake the rows.
    if (models == current)
        return;
    current = models;
    rebuild();
}

void ActiveNowList::rebuild()
{
    // Deletion waits for the event loop, and leaving the layout does not hide a widget. Without
    // the hide the old group could still be drawn beside its successor.
    if (group) {
        column->removeWidget(group);
        group->hide();
        group->deleteLater();
    }
    auto* list = new ListGroup;
    if (current.isEmpty())
        list->addRow(new FreeRow(true, 10, idleLine()));
    for (qsizetype i = 0; i < current.size(); ++i)
        list->addRow(new Row(current[i].id, std::nullopt, std::nullopt, i == current.size() - 1, trailing(current[i])));
    group = list;
    column->addWidget(group);
}

// The first test that holds wins, and a missing value counts as false or 0. A model with 1 active
// and 3 waiting requests reads Generating; with 0 and 3 it reads Waiting; while it loads, neither
// count matters.
StatusPill::Status ActiveNowList::modelStateBadge(const ActiveModelDTO& model, const VORNTheme& theme)
{
    if (model.isLoading.value_or(false))
        return StatusPill::Status::starting();
    if (model.activeRequests.value_or(0) >= 1)
        return StatusPill::Status::custom(theme.greenDot, localized("status.active_now.badge.generating", "Generating",
                                                                    "Badge of a model serving requests"),
                                          true);
    if (model.waitingRequests.value_or(0) >= 1)
        return StatusPill::Status::custom(theme.amberDot, localized("status.active_now.badge.waiting", "Waiting",
                                                                    "Badge of a model with queued requests"),
                                          true);
    return StatusPill::Status::custom(theme.textTertiary, localized("status.active_now.badge.loaded", "Loaded",
                                                                    "Badge of a loaded, idle model"),
                                      true);
}
