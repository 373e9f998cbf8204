#include "AppView/Screens/Common/IntegrationsCommandBlock.h"

#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A selectable command that wraps only when its line does not fit: it asks
// for one line at its full length, and the layout gives it the height the
// width it gets needs.
class CommandText : public QLabel {
public:
    explicit CommandText(const QString& command) : QLabel(command)
    {
        setFont(themeFont(12, QFont::Normal, true));
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, vornTheme().text);
        setPalette(colours);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 1, metrics.height()};
    }

protected:
    // Not every row above passes height-for-width on, so the wrapped height
    // is asked for as a minimum once the width is known.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

}

IntegrationsCommandBlock::IntegrationsCommandBlock(const QString& command, CopyIconButton::ValueLoader copyLoader,
                                                   const std::optional<QString>& caption, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const QString title = caption.value_or(localized("integrations.command.terminal_caption", "$ Terminal"));
    column->addWidget(new ThemeText(title.toUpper(), themeCapsFont(10, QFont::DemiBold, 0.6),
                                    themeColor(&VORNTheme::textTertiary)));
    text = new CommandText(command);
    column->addWidget(text);
    row->addLayout(column, 1);
    copy = new CopyIconButton(command, std::move(copyLoader),
                              localized("integrations.command.copy", "Copy command"));
    row->addWidget(copy, 0, Qt::AlignTop);
}

QString IntegrationsCommandBlock::command() const
{
    return text->text();
}

void IntegrationsCommandBlock::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25),
                                                     theme.cornerRadius);
    painter.fillPath(shape, theme.codeBg);
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.drawPath(shape);
}
