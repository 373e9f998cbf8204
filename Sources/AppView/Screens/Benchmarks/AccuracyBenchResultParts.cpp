/*
 * Draws and builds the pieces that AccuracyBenchResults puts into a result card. The pill paints
 * itself from a text and a colour function, so its size hints and its paintEvent must agree on
 * font and padding. The upload row and the category table are built in their constructors from the
 * data they are given; new data needs a new widget. The table's constructor also records its row
 * widgets, whose laid-out positions its paintEvent reads to place the separators.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchResultParts.h"

#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPillPadding = 6;

ThemeText* oneLine(const QString& text, ThemeColor color, Qt::TextElideMode elide = Qt::ElideRight)
{
    auto* line = new ThemeText(text, themeFont(11), std::move(color));
    line->setLines(ThemeText::Lines::single);
    line->setElideMode(elide);
    return line;
}

}

AccuracyBenchPill::AccuracyBenchPill(const QString& label, ThemeColor color, QWidget* parent)
    : QWidget(parent), text(label), color(std::move(color))
{
    // The font is set on the widget because the size hints measure with font() and paintEvent
    // draws with it.
    setFont(themeFont(10, QFont::Medium));
    // The tooltip keeps the whole label readable when painting shortens it.
    setToolTip(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AccuracyBenchPill::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A label 50 pixels wide asks for 50 + 12 + 1 = 63; paintEvent takes the 12 off again and has
    // 51 left, so a pill at its hinted width shows the label uncut.
    return {metrics.horizontalAdvance(text) + 2 * kPillPadding + 1, metrics.height() + 2};
}

QSize AccuracyBenchPill::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The sample text sets how far a long label may shrink. The min keeps a short label from
    // getting a minimum wider than its own hint.
    return {std::min(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("abc…xyz")) + 2 * kPillPadding),
            sizeHint().height()};
}

void AccuracyBenchPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    // The colour is asked for at each paint, so a repaint is enough to follow a theme change.
    const QColor tint = color(theme);
    const QColor fill = withOpacity(tint, 0.12);
    const QRectF box(rect());
    painter.fillPath(continuousRoundedRect(box, box.height() / 2), fill);
    painter.setPen(theme.readableOn(tint, fill));
    painter.setFont(font());
    const QRect inside = rect().adjusted(kPillPadding, 0, -kPillPadding, 0);
    painter.drawText(inside, Qt::AlignCenter, ElidedText::elided(text, QFontMetrics(font()), Qt::ElideMiddle, inside.width()));
}

QString AccuracyBenchUploadRow::siteName()
{
    return QStringLiteral("Vorn Community");
}

AccuracyBenchUploadRow::AccuracyBenchUploadRow(const AccuracyUploadDTO& upload, QWidget* parent) : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const auto symbol = [&](const char* name, QColor VORNTheme::*color) {
        line->addWidget(new SymbolView(QString::fromLatin1(name), 11, themeColor(color)), 0, Qt::AlignVCenter);
    };
    switch (upload.outcome()) {
    case AccuracyUploadDTO::Outcome::skipped:
        symbol("info.circle", &VORNTheme::textTertiary);
        line->addWidget(oneLine(localized("bench.accuracy.upload.skipped_min", "Not uploaded (needs at least 100 questions)",
                                          "Accuracy result card status when the run was below the community upload minimum"),
                                themeColor(&VORNTheme::textTertiary)));
        break;
    case AccuracyUploadDTO::Outcome::failed:
        symbol("xmark.circle.fill", &VORNTheme::redDot);
        line->addWidget(oneLine(localized("bench.accuracy.upload.failed", "Community upload failed",
                                          "Accuracy result card status when the upload to the community site failed"),
                                readableColor(&VORNTheme::redDot)));
        // The error is read without a check, so a failed outcome must come with an error text.
        line->addWidget(oneLine(*upload.error, themeColor(&VORNTheme::textTertiary)), 1);
        break;
    case AccuracyUploadDTO::Outcome::alreadyPresent:
    case AccuracyUploadDTO::Outcome::uploaded: {
        const bool already = upload.outcome() == AccuracyUploadDTO::Outcome::alreadyPresent;
        if (already)
            symbol("document.on.document", &VORNTheme::textTertiary);
        else
            symbol("checkmark.circle.fill", &VORNTheme::greenDot);
        const QString text = already
            ? localized("bench.accuracy.upload.already", "Already on %1",
                        "Accuracy result card status when the leaderboard already has this result")
            : localized("bench.accuracy.upload.submitted", "Uploaded to %1",
                        "Accuracy result card status after a successful community upload");
        line->addWidget(oneLine(text.arg(siteName()), themeColor(&VORNTheme::textSecondary)));
        line->addStretch(1);
        // openableUrl() must hold a value for both outcomes, as it is read without a check. The
        // button keeps its own copy of the address, because upload is only a reference to the
        // caller's object.
        auto* open = new VORNButton(localized("common.open", "Open", "Generic Open button label"),
                                    {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                    [url = *upload.openableUrl()] { QDesktopServices::openUrl(url); });
        open->setSymbol(QStringLiteral("arrow.up.right.square"));
        line->addWidget(open);
        // Returns past the closing stretch: a second one after the button would take part of the
        // spare width and pull the button off the right edge.
        return;
    }
    case AccuracyUploadDTO::Outcome::none:
        break;
    }
    line->addStretch(1);
}

AccuracyBenchCategories::AccuracyBenchCategories(const QMap<QString, double>& scores, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [category, score] : AccuracyBenchText::categoriesByScore(scores)) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 5, 10, 5);
        line->setSpacing(10);
        line->addWidget(oneLine(category, themeColor(&VORNTheme::textSecondary)), 1);
        line->addSpacing(8);
        auto* value = new ThemeText(AccuracyBenchText::percent(score), themeFont(11, QFont::Normal, true),
                                    themeColor(&VORNTheme::text));
        value->setLines(ThemeText::Lines::single);
        line->addWidget(value);
        column->addWidget(row);
        // Kept in the order shown, since paintEvent leaves out the line of the last entry.
        rows.append(row);
    }
}

void AccuracyBenchCategories::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), theme.codeBg);
    // A hairline under every row but the last.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        // bottom() is the last pixel row inside, so one more gives the edge: a row at 0 with
        // height 24 has bottom() 23 and edge 24, and its line fills 23.5 to 24.
        const qreal bottom = rows[i]->geometry().bottom() + 1;
        painter.fillRect(QRectF(10, bottom - 0.5, width() - 10, 0.5), theme.rowSep);
    }
}
