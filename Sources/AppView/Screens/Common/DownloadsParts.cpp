/*
 * Builds the small widgets of download rows and maps a task's status to the colour and label of
 * its pill. Creating a chip and updating one go through the same mapping, so both show a given
 * task alike. The widgets are created without a parent, so the caller has to place them in a
 * layout or otherwise own them.
 */
#include "AppView/Screens/Common/DownloadsParts.h"

#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Welcome/WelcomeSymbolButton.h"

#include <QLayout>
#include <QVBoxLayout>

namespace {

QColor statusColor(const HFTaskDTO& task, const VORNTheme& theme)
{
    // Empty when the task carries no recognised status; it then gets the same neutral colour as a
    // cancelled one.
    const auto status = task.statusValue();
    if (!status)
        return theme.textTertiary;
    switch (*status) {
    case HFTaskDTO::Status::pending:
    case HFTaskDTO::Status::paused:
        return theme.amberDot;
    case HFTaskDTO::Status::downloading:
        return theme.blueDot;
    case HFTaskDTO::Status::completed:
        return theme.greenDot;
    case HFTaskDTO::Status::failed:
        return theme.redDot;
    case HFTaskDTO::Status::cancelled:
        break;
    }
    return theme.textTertiary;
}

StatusPill::Status pillStatus(const HFTaskDTO& task)
{
    // The colour is resolved here against the current theme, not handed on as a ThemeColor, so
    // each later call to setStatus looks it up anew.
    return StatusPill::Status::custom(statusColor(task, vornTheme()), DownloadsText::statusLabel(task), true);
}

}

namespace DownloadsParts {

ThemeText* line(const QString& text, const QFont& font, ThemeColor color, Qt::TextElideMode elide)
{
    auto* label = new ThemeText(text, font, std::move(color));
    label->setLines(ThemeText::Lines::single);
    label->setElideMode(elide);
    return label;
}

VORNButton* symbolButton(const QString& symbol, qreal points, const QString& title, VORNButtonStyle style,
                         const QString& tooltip, std::function<void()> action)
{
    return new WelcomeSymbolButton(symbol, points, title, style, tooltip, std::move(action));
}

StatusPill* statusChip(const HFTaskDTO& task)
{
    return new StatusPill(pillStatus(task));
}

void setStatus(StatusPill* chip, const HFTaskDTO& task)
{
    chip->setStatus(pillStatus(task));
}

QWidget* section(QWidget* header, QWidget* content)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adding to the layout makes `box` the parent of both widgets, so they are deleted with it.
    column->addWidget(header);
    column->addWidget(content);
    return box;
}

}
