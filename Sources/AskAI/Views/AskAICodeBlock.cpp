/*
 * Builds the tile round a code label handed in by the Markdown view and keeps it exactly as tall
 * as the code it holds. The constructor assembles header, hairline and scroll area; showCode later
 * refreshes the copy value and the size when the same label has new text. Both end in fitArea,
 * which the event filter also runs when the scroll bar or the viewport changes. The language is
 * set once, at construction, so a block can take new code but not a new language.
 */
#include "AskAI/Views/AskAICodeBlock.h"

#include "Shared/Localized.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownBlockView.h"
#include "Widgets/ThinScrollBars.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 8;
constexpr int codePadding = 12;

// The hairline under the header.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Half a unit high inside a widget of one: on a display scaled by two that is a single
        // device pixel.
        painter.fillRect(QRectF(0, 0, width(), 0.5), vornTheme().separator);
    }
};

}

AskAICodeBlock::AskAICodeBlock(const MarkdownCodeBlock& configuration, QWidget* parent)
    : QWidget(parent)
    , languageText(languageLabel(configuration.info))
    , copy(new CopyIconButton(copyValue(configuration.content), {}, localized("askai.copy.block", "Copy", "Copy button of a code block or quote"), this))
    , area(new QScrollArea(this))
    , code(new QWidget)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(codePadding, 2, 4, 2);
    header->setSpacing(6);
    auto* label = new ThemeText(languageText, themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary), this);
    label->setLines(ThemeText::Lines::single);
    header->addWidget(label, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(copy, 0, Qt::AlignVCenter);

    // The rendered code keeps its natural width inside padding; the area scrolls it.
    auto* padded = new QVBoxLayout(code);
    padded->setContentsMargins(codePadding, codePadding, codePadding, codePadding);
    // The layout makes the label a child of `code`, so it lives as long as this block, and
    // showCode has no text to set.
    padded->addWidget(configuration.label);
    area->setWidget(code);
    // The area fills the widget it holds with the window colour; the code sits
    // on the tile instead. (A see-through flag alone would leave that region
    // unpainted: the tile is not drawn under a widget that claims to fill itself.)
    code->setAutoFillBackground(false);
    // The area leaves `code` at its own size, so the code keeps its width; in return adjustSize
    // has to be called by hand after every change of the text.
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // Ignored sideways, so that a long line does not widen the block; the fixed height comes from
    // fitArea.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    useThinScrollBars(area, Qt::Horizontal);
    // The bar coming or going and the viewport changing width can each alter the height fitArea
    // works out, so both are watched.
    area->horizontalScrollBar()->installEventFilter(this);
    area->viewport()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider(this));
    column->addWidget(area);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    code->adjustSize();
    fitArea();
}

QString AskAICodeBlock::languageLabel(const QString& info)
{
    const QString trimmed = info.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("text") : trimmed;
}

QString AskAICodeBlock::copyValue(const QString& content)
{
    QString value = content;
    while (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    return value;
}

bool AskAICodeBlock::showCode(const MarkdownCodeBlock& configuration)
{
    // Checked before anything changes, so a refused block is left as it was. Both sides went
    // through languageLabel: " cpp " matches "cpp", and a blank info matches "text".
    if (languageLabel(configuration.info) != languageText)
        return false;
    copy->setValue(copyValue(configuration.content));
    code->adjustSize();
    fitArea();
    return true;
}

void AskAICodeBlock::fitArea()
{
    // As tall as the code, plus the bar while the code is wider than the block.
    const int codeHeight = code->sizeHint().height();
    // A viewport without width counts as not scrolling. With code 600 wide and 80 high in a
    // viewport of 400, and a bar 8 high, the area becomes 88 high; in a viewport of 700 it is 80.
    const bool scrolls = code->sizeHint().width() > area->viewport()->width() && area->viewport()->width() > 0;
    const int bar = scrolls ? area->horizontalScrollBar()->sizeHint().height() : 0;
    // Setting the height resizes the viewport, which leads back here through the event filter; the
    // comparison ends that round trip.
    if (area->height() != codeHeight + bar)
        area->setFixedHeight(codeHeight + bar);
}

bool AskAICodeBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide)
        fitArea();
    return QWidget::eventFilter(watched, event);
}

void AskAICodeBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(vornTheme().codeBg);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
