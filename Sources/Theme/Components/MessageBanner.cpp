/*
 * Turns an error and a success text into tinted boxes, discarding the old boxes and making new
 * ones on each change. Both setters store their value, hand it to the link, which may post it to a
 * PinnedBanner, and then rebuild. The link also triggers a rebuild when the messages become pinned
 * or stop being so, and while they are pinned the column stays empty.
 */
#include "Theme/Components/MessageBanner.h"

#include "Net/ErrorReason.h"
#include "Shared/Localized.h"
#include "Theme/Components/PinnedBannerLink.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/FirstBaseline.h"
#include "Theme/SymbolView.h"
#include "Theme/OptionalText.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal symbolSize = 11;

// One message: symbol and wrapping text on the message colour at 8%.
class MessageBox : public QWidget {
public:
    MessageBox(const QString& icon, const QString& text, ThemeColor color, QWidget* parent)
        : QWidget(parent), color(color)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(8);
        // Errors and successes both pass through here; the tooltip is set only where the shown
        // text differs from the full one.
        const QString shown = errorReason(text);
        auto* message = new ThemeText(shown, themeFont(11.5), themeColor(&VORNTheme::text));
        message->setObjectName(QStringLiteral("messageText"));
        // The symbol stays level with the first line of a text of several lines.
        const int symbolTop = symbolTopOnFirstLine(message->font(), symbolSize);
        // The symbol and the text take the same offset with opposite signs, so the two calls must
        // change together.
        addLowered(line, new SymbolView(icon, symbolSize, color), symbolTop, 0, Qt::AlignLeft);
        addLowered(line, message, -symbolTop, 1, Qt::AlignLeft);
        if (shown != text)
            setToolTip(plainToolTip(text));
        setObjectName(QStringLiteral("messageBox"));
    }

    void addDismiss(std::function<void()> dismiss)
    {
        auto* button = new VORNButton(localized("common.dismiss", "Dismiss", "Hides an error message"),
                                      {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, std::move(dismiss));
        button->setObjectName(QStringLiteral("messageDismiss"));
        // The cast relies on the constructor having installed a QHBoxLayout. The button lands
        // after the text, level with the top of the box.
        static_cast<QHBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up in the theme at each paint, not stored as a fixed value.
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), withOpacity(color(vornTheme()), 0.08));
    }

private:
    ThemeColor color;
};

}

MessageBanner::MessageBanner(const std::optional<QString>& error, const std::optional<QString>& success, QWidget* parent)
    : QWidget(parent), column(new QVBoxLayout(this)), link(new PinnedBannerLink(this, [this](bool) { rebuild(); }))
{
    column->setSpacing(6);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMessages(error, success);
}

void MessageBanner::setMessages(const std::optional<QString>& newError, const std::optional<QString>& newSuccess,
                                const QString& errorField)
{
    // Stored before the link is told: on a visible banner the link may attach at once and call
    // rebuild from inside its setMessages, which must find the new texts.
    error = newError;
    success = newSuccess;
    link->setMessages({error, success, errorField});
    rebuild();
}

void MessageBanner::setDismiss(std::function<void()> action)
{
    // Copied here because the link takes the original by move below. An empty action removes the
    // button at the rebuild.
    dismiss = action;
    // Pinned, the error ends the same way from the frame's banner.
    link->setDismiss(std::move(action));
    rebuild();
}

void MessageBanner::rebuild()
{
    // Deleting a box also takes its item out of the column; boxes() returns a separate list, so
    // the loop is not disturbed by that.
    for (QWidget* box : boxes())
        delete box;
    const bool shown = !link->isPinned() && (hasText(error) || hasText(success));
    // The top margin goes too when nothing is shown, or an empty banner would still take 6 points.
    // An empty error with the success "Saved" counts as shown and gives one box.
    column->setContentsMargins(14, shown ? 6 : 0, 14, 0);
    if (!shown) {
        updateGeometry();
        return;
    }
    if (hasText(error)) {
        auto* box = new MessageBox(QStringLiteral("exclamationmark.triangle.fill"), *error,
                                   themeColor(&VORNTheme::redDot), this);
        // Only the error box can be dismissed; a success box never gets the button.
        if (dismiss)
            box->addDismiss(dismiss);
        column->addWidget(box);
    }
    if (hasText(success))
        column->addWidget(new MessageBox(QStringLiteral("checkmark.circle.fill"), *success,
                                         themeColor(&VORNTheme::greenDot), this));
    updateGeometry();
}

// Empty while the messages are pinned, as rebuild then leaves no box in the column.
QList<QWidget*> MessageBanner::boxes() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* box = column->itemAt(i)->widget())
            shown.append(box);
    return shown;
}
