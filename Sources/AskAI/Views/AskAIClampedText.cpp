#include "AskAI/Views/AskAIClampedText.h"

#include "Theme/ElidedText.h"
#include "Theme/VORNThemeBinder.h"

#include <QTextLayout>

#include <algorithm>

AskAIClampedText::AskAIClampedText(const QFont& font, ThemeColor color, int maxLines, QWidget* parent)
    : QLabel(parent), color(std::move(color)), maxLines(maxLines)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    // Shift with an arrow, Home or End grows a selection made with the
    // pointer, as in an answer; the label takes no Tab stop and shows no caret.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyColor();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &AskAIClampedText::applyColor);
}

void AskAIClampedText::setFullText(const QString& text)
{
    if (text == full)
        return;
    full = text;
    lineCounts.clear();
    relayOut();
    updateGeometry();
}

QStringList AskAIClampedText::linesAt(int width) const
{
    QStringList result;
    if (full.isEmpty())
        return result;
    const QFontMetrics metrics(font());
    width = std::max(width, metrics.averageCharWidth() * 4);
    // Hard line breaks are lines of their own; each wraps at the width.
    const QStringList paragraphs = full.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (result.size() == maxLines - 1) {
                // The last allowed line takes the rest of the text, cut at its end.
                QStringList rest{paragraphs[p].mid(line.textStart())};
                rest += paragraphs.mid(p + 1);
                result.append(ElidedText::elided(rest.join(QLatin1Char(' ')).simplified(), metrics, Qt::ElideRight, width));
                layout.endLayout();
                return result;
            }
            result.append(paragraphs[p].mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return result;
}

int AskAIClampedText::heightForWidth(int width) const
{
    const auto lines = std::max<qsizetype>(1, lineCountAt(width));
    return int(lines) * QFontMetrics(font()).lineSpacing() + drawnExtra;
}

qsizetype AskAIClampedText::lineCountAt(int width) const
{
    for (const auto& [asked, count] : std::as_const(lineCounts))
        if (asked == width)
            return count;
    constexpr qsizetype kept = 4;
    if (lineCounts.size() == kept)
        lineCounts.removeFirst();
    lineCounts.append({width, linesAt(width).size()});
    return lineCounts.last().second;
}

void AskAIClampedText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        lineCounts.clear();
    QLabel::changeEvent(event);
}

QSize AskAIClampedText::sizeHint() const
{
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize AskAIClampedText::minimumSizeHint() const
{
    return {QFontMetrics(font()).averageCharWidth() * 6, QFontMetrics(font()).lineSpacing()};
}

void AskAIClampedText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    relayOut();
}

void AskAIClampedText::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    relayOut();
}

void AskAIClampedText::focusInEvent(QFocusEvent* event)
{
    // The label keeps its text control to itself: the caret that control
    // shows while the keyboard selects is hidden through the control's own
    // property, looked up each time the label takes the keyboard.
    for (QObject* child : children())
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0)
            child->setProperty("cursorWidth", 0);
    QLabel::focusInEvent(event);
}

void AskAIClampedText::relayOut()
{
    // Hidden (a folded reasoning that keeps streaming) it waits until shown.
    if (!isVisible())
        return;
    const QStringList lines = linesAt(width());
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown == text())
        return;
    setText(shown);
    // A selectable label draws through a text document, whose lines stand a
    // little further apart than the font's spacing: measured, so no line is cut.
    const int drawn = QLabel::sizeHint().height() - int(lines.size()) * QFontMetrics(font()).lineSpacing();
    if (!lines.isEmpty() && drawn != drawnExtra) {
        drawnExtra = std::max(0, drawn);
        updateGeometry();
    }
}

void AskAIClampedText::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color(vornTheme()));
    setPalette(palette);
}
