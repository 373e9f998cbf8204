/*
 * Draws a card whose header opens and closes an explanation of the two quantization methods. The
 * body does not exist while the card is closed: toggle builds it together with the divider and
 * deletes both on closing, so the body pointer doubles as the open state. The free functions above
 * the class are small builders that nest from texts through paragraphs and steps to whole
 * sections, and buildBody stacks the results. They return widgets without a parent, which the
 * layout or card they are put in takes over.
 */
#include "AppView/Screens/Quantization/QuantizationAboutCard.h"

#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The whole header is the hit area; its texts and chevron draw themselves.
class HeaderButton : public QAbstractButton {
public:
    // Tab focus lets the keyboard reach the header while a mouse click does not focus it, so
    // clicking the card does not bring up the focus ring.
    HeaderButton()
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so this override is required even though
    // there is little to draw. The ring is painted on the button itself and so lies beneath the
    // child texts and chevron.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), 6);
    }
};

// The divider under the header and the bar beside the quotes.
class Rule : public QWidget {
public:
    explicit Rule(Qt::Orientation orientation)
        : orientation(orientation)
    {
        // Only the thickness is fixed. The length comes from the layout, which is how the bar
        // beside the quotes grows to their height.
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The horizontal rule fills the upper half of its one pixel height, giving a hairline on
        // high-density displays, while the vertical one fills its full two pixels. The colour is
        // read while painting, so a repaint picks up the current theme.
        painter.fillRect(orientation == Qt::Horizontal ? QRectF(0, 0, width(), 0.5) : QRectF(rect()),
                         vornTheme().rowSep);
    }

private:
    Qt::Orientation orientation;
};

// Takes the colour as a pointer to a theme member and not as a finished QColor, so the choice of
// theme is left to themeColor. Compare inlineText, which copies a colour value.
ThemeText* text(const QString& content, const QFont& font, QColor VORNTheme::*color)
{
    return new ThemeText(content, font, themeColor(color));
}

ThemeText* heading(const QString& content) { return text(content, themeFont(13, QFont::DemiBold), &VORNTheme::text); }

// Returns a layout with no parent. The caller has to install it, through block, setLayout or
// addLayout, for it to gain an owner. The margins are zeroed so that nested stacks do not add up
// to an indent.
QVBoxLayout* stack(int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Turns a layout into a widget, for places that accept widgets only. setLayout hands the column to
// box and makes the widgets already in it children of box.
QWidget* block(QVBoxLayout* column)
{
    auto* box = new QWidget;
    box->setLayout(column);
    return box;
}

QWidget* section(const QString& title, const QString& body)
{
    QVBoxLayout* column = stack(7);
    column->addWidget(heading(title));
    column->addWidget(text(body, themeFont(11.5), &VORNTheme::textSecondary));
    return block(column);
}

// A title in semibold running into its body, as one wrapping paragraph.
QLabel* inlineText(const QString& title, const QString& body)
{
    // Title and body are escaped because the label reads its text as HTML. The two-argument arg
    // fills both places in one pass, so a "%2" inside a title would not be taken for a
    // placeholder. The gap between the parts comes from the localized " %1": title "Layer
    // sensitivity" and body "is measured" give "<b>Layer sensitivity</b> is measured", and a
    // translation can use another separator.
    auto* label = new QLabel(QStringLiteral("<b>%1</b>%2").arg(
        title.toHtmlEscaped(),
        localized("quant.about.inline_body", " %1", "A title followed by its body text").arg(body).toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setFont(themeFont(11.5));
    // A QLabel does not wrap by default; without this, one long paragraph would force the whole
    // card to its width.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The colour is copied into the palette here and does not change with the theme afterwards.
    // That is why the card rebuilds its open body when the theme changes.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, vornTheme().textSecondary);
    label->setPalette(colours);
    return label;
}

// Places a symbol or badge to the left of a paragraph. The fixed width makes the paragraphs of
// successive rows start at the same x position even if their symbols differ in width, and the top
// alignment keeps the mark level with the first line.
QWidget* leading(QWidget* mark, int width, QWidget* paragraph)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    mark->setFixedWidth(width);
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addWidget(paragraph, 1);
    return box;
}

QWidget* feature(const QString& icon, const QString& title, const QString& body)
{
    return leading(new SymbolView(icon, 13, themeColor(&VORNTheme::textTertiary)), 16, inlineText(title, body));
}

class StepBadge : public QWidget {
public:
    // The number goes through a localizable pattern once, at construction, so painting only has to
    // draw a finished string.
    explicit StepBadge(int number)
        : number(localized("quant.about.step_number", "%1", "Number of a calibration step").arg(number))
    {
        setFixedSize(20, 20);
        setFont(themeFont(10, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The order of pens matters: no pen for the disc, or it would get an outline, and then a
        // coloured pen for the number, which would not be drawn without one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(vornTheme().rowSep);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(vornTheme().textSecondary);
        painter.drawText(rect(), Qt::AlignCenter, number);
    }

private:
    QString number;
};

QWidget* step(int number, const QString& title, const QString& body)
{
    return leading(new StepBadge(number), 20, inlineText(title, body));
}

// Header cells differ from the others in both weight and colour but share the font size, so rows
// and columns keep an even look.
ThemeText* cell(const QString& content, bool header)
{
    return header ? text(content, themeFont(10.5, QFont::DemiBold), &VORNTheme::text)
                  : text(content, themeFont(10.5), &VORNTheme::textSecondary);
}

QWidget* comparisonTable()
{
    // Row 0 holds the column titles and column 0 the method names. The bounds are repeated in the
    // loops below, so a further row or column has to be added in both places.
    const QString cells[3][4] = {
        {localized("quant.about.table.header.path", "Path", "Column of the method"),
         localized("quant.about.table.header.bits", "Bit allocation", "Column of the bit allocation"),
         localized("quant.about.table.header.affine", "Affine quantization", "Column of the affine quantization"),
         localized("quant.about.table.header.use", "Best use", "Column of the best use")},
        {QStringLiteral("Zq"),
         localized("quant.about.table.zq.bits", "Layer-sensitivity mixed precision", "Zq's bit allocation"),
         localized("quant.about.table.zq.affine", "Standard min/max affine per group", "Zq's affine quantization"),
         localized("quant.about.table.zq.use", "Fast, deterministic conversion with strong baseline quality",
                   "Zq's best use")},
        {QStringLiteral("Zqe"), localized("quant.about.table.zqe.bits", "Same Zq plan", "Zqe's bit allocation"),
         localized("quant.about.table.zqe.affine", "imatrix-weighted clipping/search per group",
                   "Zqe's affine quantization"),
         localized("quant.about.table.zqe.use",
                   "Better low-bit retention, especially for MoE and activation-skewed layers", "Zqe's best use")},
    };
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Row 0 and column 0 count as headers, six of the twelve cells. For example,
            // cells[1][0], "Zq", is semibold, while cells[1][1] beside it is plain.
            ThemeText* shown = cell(cells[row][column], row == 0 || column == 0);
            // Keeps wrapping text from squeezing a column too far. Four columns of 72 and three
            // gaps of 8 make the table at least 312 wide.
            shown->setMinimumWidth(72);
            grid->addWidget(shown, row, column, Qt::AlignLeft | Qt::AlignTop);
        }
    }
    // Equal stretch shares the extra width evenly, so the column with the longest text does not
    // take it from the others.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    return box;
}

QWidget* introduction()
{
    QVBoxLayout* column = stack(10);
    column->addWidget(text(localized("quant.about.intro_title", "Zq: Vorn Universal Dynamic Quantization",
                                     "Heading of the method explainer"),
                           themeFont(16, QFont::Bold), &VORNTheme::text));
    // The quotes have a column of their own so that the bar runs beside them and not beside the
    // title.
    QVBoxLayout* quotes = stack(6);
    QFont quoteFont = themeFont(11.5, QFont::DemiBold);
    quoteFont.setItalic(true);
    for (const QString& quote :
         {localized("quant.about.quote.exclusive",
                    "Quantization should not be exclusive to any particular inference server.", "Explainer quote"),
          localized("quant.about.quote.works_everywhere",
                    "Zq produces standard mlx-lm models that work everywhere — Vorn, mlx-lm, and any app that "
                    "supports MLX safetensors format.",
                    "Explainer quote"),
          localized("quant.about.quote.no_loader", "No custom loader required.", "Explainer quote")})
        quotes->addWidget(text(quote, quoteFont, &VORNTheme::textSecondary));
    auto* panel = new QHBoxLayout;
    panel->setSpacing(14);
    // Added without an alignment, so the layout stretches the bar to the full height of the
    // quotes.
    panel->addWidget(new Rule(Qt::Vertical));
    panel->addLayout(quotes, 1);
    column->addLayout(panel);
    return block(column);
}

// Heading and features are spaced 12 apart in one column. The text of each feature continues its
// title as a sentence, so title and body have to be edited or translated together.
QWidget* standardFeatures()
{
    QVBoxLayout* column = stack(12);
    column->addWidget(heading(localized("quant.about.standard.heading", "What standard Zq does", "Explainer heading")));
    column->addWidget(feature(
        QStringLiteral("waveform.path.ecg"),
        localized("quant.about.standard.layer_sensitivity.title", "Layer sensitivity", "Explainer feature"),
        localized("quant.about.standard.layer_sensitivity.body",
                  "is measured with calibration prompts by comparing quantized-layer output error against the float "
                  "baseline.",
                  "Explainer feature")));
    column->addWidget(feature(
        QStringLiteral("slider.horizontal.3"),
        localized("quant.about.standard.mixed_precision.title", "Mixed precision", "Explainer feature"),
        localized("quant.about.standard.mixed_precision.body",
                  "allocates higher bits to sensitive layers and protected tensors while keeping the target "
                  "bits-per-weight budget under a hard cap.",
                  "Explainer feature")));
    column->addWidget(feature(
        QStringLiteral("point.bottomleft.forward.to.point.topright.scurvepath"),
        localized("quant.about.standard.architecture.title", "Architecture rules", "Explainer feature"),
        localized("quant.about.standard.architecture.body",
                  "keep MoE routers in fp16, protect shared experts and output-critical tensors, leave vision/audio "
                  "encoders unquantized, and preserve SSM state tensors.",
                  "Explainer feature")));
    return block(column);
}

// section() keeps its heading and paragraph 7 apart as one widget, while the table follows at the
// wider spacing of this column.
QWidget* enhanced()
{
    QVBoxLayout* column = stack(12);
    column->addWidget(section(
        localized("quant.about.zqe.heading", "What Zqe adds", "Explainer heading"),
        localized("quant.about.zqe.intro",
                  "Zqe uses the same Zq sensitivity planner, then adds an importance-matrix calibration step: "
                  "collect activation energy from representative prompts, then use that information so quantization "
                  "spends less error on the input channels that matter most.",
                  "Explainer paragraph")));
    column->addWidget(comparisonTable());
    return block(column);
}

// The step numbers are written out in the calls, not counted, so inserting or moving a step means
// renumbering those after it.
QWidget* calibration()
{
    QVBoxLayout* column = stack(12);
    column->addWidget(heading(localized("quant.about.zqe.how.heading", "How Zqe imatrix works", "Explainer heading")));
    column->addWidget(step(
        1, localized("quant.about.zqe.step.collect.title", "Collect activation energy.", "Explainer step"),
        localized("quant.about.zqe.step.collect.body",
                  "Zqe runs calibration samples through the model and records average input activation squared, "
                  "E[x^2], for each quantized Linear input channel.",
                  "Explainer step")));
    column->addWidget(step(
        2, localized("quant.about.zqe.step.experts.title", "Track experts separately.", "Explainer step"),
        localized("quant.about.zqe.step.experts.body",
                  "For MoE SwitchLinear layers, Zqe records one importance vector per expert using the "
                  "router-selected expert indices, so inactive or rarely active experts are visible in the coverage "
                  "report.",
                  "Explainer step")));
    column->addWidget(step(
        3, localized("quant.about.zqe.step.adapt.title", "Adapt sample count.", "Explainer step"),
        localized("quant.about.zqe.step.adapt.body",
                  "Calibration starts from the requested sample count and can continue up to the adaptive maximum "
                  "when MoE expert coverage is not sufficient.",
                  "Explainer step")));
    column->addWidget(step(
        4, localized("quant.about.zqe.step.weight.title", "Weight the quantization error.", "Explainer step"),
        localized("quant.about.zqe.step.weight.body",
                  "During affine quantization, Zqe chooses scale/bias candidates by minimizing sum(importance * "
                  "(weight - dequantized_weight)^2), not plain unweighted MSE.",
                  "Explainer step")));
    column->addWidget(text(localized("quant.about.zqe.fallback",
                                     "If a tensor has no matching imatrix entry, the default behavior is to fall back "
                                     "to standard Zq for that tensor. Enable strict coverage to fail instead.",
                                     "Explainer footnote"),
                           themeFont(10.5), &VORNTheme::textTertiary));
    return block(column);
}

}

// Builds the header and leaves the card closed, since neither the body nor the divider is created
// here. The explanation costs nothing until someone opens it.
QuantizationAboutCard::QuantizationAboutCard(QWidget* parent)
    : QWidget(parent)
{
    header = new HeaderButton;
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(14, 12, 14, 12);
    headerLine->setSpacing(12);
    QVBoxLayout* titles = stack(3);
    titles->addWidget(heading(localized("quant.about.title", "About Zq Quantization", "Heading of the explainer card")));
    titles->addWidget(text(localized("quant.about.subtitle",
                                     "Compare standard Zq with Zqe imatrix and how enhanced quantization works.",
                                     "Subtitle of the explainer card"),
                           themeFont(11.5), &VORNTheme::textSecondary));
    headerLine->addLayout(titles, 1);
    chevron = new SymbolView(QStringLiteral("chevron.down"), 11, themeColor(&VORNTheme::textTertiary));
    headerLine->addWidget(chevron);
    // QAbstractButton emits clicked for the keyboard as well as the mouse, so a focused header can
    // be opened with the space bar.
    connect(header, &QAbstractButton::clicked, this, &QuantizationAboutCard::toggle);

    card = new ListGroup({header});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(card);
    // Colours set at build time follow the theme by building the body anew.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        // The first toggle deletes the old body and the second builds one with the new colours. A
        // closed card is skipped: it has no body to recolour, and the next opening reads the theme
        // then in force. Passing this as the context ends the connection when the card is
        // destroyed.
        if (isOpen()) {
            toggle();
            toggle();
        }
    });
}

// Switches on the body pointer, which is set exactly while the card is open. Divider and body are
// created and deleted as a pair, so one check covers both.
void QuantizationAboutCard::toggle()
{
    if (body) {
        // Deleted at once and not with deleteLater, because a theme change reopens the card in the
        // same call; with a delayed delete, the old and new rows would be in the card together
        // until control returned to the event loop. Deleting a widget also takes it out of its
        // parent and layout.
        delete divider;
        delete body;
        // Clearing both pointers marks the card as closed. Left as they were, the next toggle
        // would take the closed card for open and delete the same widgets again.
        divider = body = nullptr;
        chevron->setSymbol(QStringLiteral("chevron.down"));
        return;
    }
    // The divider is added ahead of the body so that it lies between the header and the
    // explanation.
    divider = new Rule(Qt::Horizontal);
    card->addRow(divider);
    buildBody();
    chevron->setSymbol(QStringLiteral("chevron.up"));
}

// Creates the body and adds it to the card. It overwrites the pointer without looking at it, so it
// must be called only when no body exists; toggle makes sure of that.
void QuantizationAboutCard::buildBody()
{
    body = new QWidget;
    QVBoxLayout* column = stack(22);
    column->setContentsMargins(14, 14, 14, 14);
    // The parts in a braced list are evaluated from left to right, and their order here is the
    // order on screen. They have no parent while in the list and none from addWidget either, as
    // column is not yet installed on a widget.
    for (QWidget* part : {introduction(), section(localized("quant.about.mixed_precision.title",
                                                            "Zq and Zqe: MLX-native mixed precision",
                                                            "Explainer heading"),
                                                  localized("quant.about.mixed_precision.body",
                                                            "The quantizer streams tensors from safetensors, measures "
                                                            "layer sensitivity, and writes a byte-budgeted "
                                                            "mixed-precision checkpoint. Standard Zq focuses on "
                                                            "layer-level sensitivity and model-aware protection "
                                                            "rules. Zqe keeps that same Zq plan and adds "
                                                            "imatrix-weighted affine quantization.",
                                                            "Explainer paragraph")),
                          standardFeatures(), enhanced(), calibration()})
        column->addWidget(part);
    // Installing the layout makes the body the parent of the parts collected above, so that
    // deleting the body in toggle frees them too.
    body->setLayout(column);
    card->addRow(body);
}
