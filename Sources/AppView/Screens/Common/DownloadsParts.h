#pragma once

#include "Net/DTO/HFTaskDTO.h"
#include "Theme/Components/VORNButtonStyle.h"
#include "Theme/ThemeColor.h"

#include <QFont>
#include <QString>

#include <functional>

class QLayout;
class QWidget;
class StatusPill;
class ThemeText;
class VORNButton;

// Small pieces the Downloads screen and the model card build their rows from.
namespace DownloadsParts {

// One line of text in a theme colour, cut where `elide` says when it does not fit.
ThemeText* line(const QString& text, const QFont& font, ThemeColor color, Qt::TextElideMode elide = Qt::ElideRight);
// A button of the interface's styles with a symbol and, when given, a title.
VORNButton* symbolButton(const QString& symbol, qreal points, const QString& title, VORNButtonStyle style,
                         const QString& tooltip, std::function<void()> action);
// The coloured status pill of a download task.
StatusPill* statusChip(const HFTaskDTO& task);
void setStatus(StatusPill* chip, const HFTaskDTO& task);
// A section: its header over its content, without gaps.
QWidget* section(QWidget* header, QWidget* content);

}
