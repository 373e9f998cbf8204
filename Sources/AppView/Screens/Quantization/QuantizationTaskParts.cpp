/*
 * Helpers from which the task rows are put together: status chips, progress figures, the
 * replaceable content column and the lines inside it. A status is first turned into a label and a
 * theme colour, then into a chip, with a dash for a status that is absent. The number helpers
 * accept not-a-number and out-of-range input, so a row can pass on a task's values as they are. A
 * row calls replaceBody() first and then fills the column it returns; the lines come back without
 * a parent and must be added to that column.
 */
#include "AppView/Screens/Quantization/QuantizationTaskParts.h"

#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Common/DownloadsParts.h"
#include "Shared/Localized.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"

#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The colour is a pointer to a member of the theme, not a colour value: it says which theme colour
// to use and leaves looking it up to the code that draws the chip.
struct ChipLook {
    QString label;
    QColor VORNTheme::*color;
};

CapsuleText* chip(const ChipLook& look)
{
    return new CapsuleText(look.label, themeFont(10, QFont::DemiBold),
                           CapsuleText::tinted(look.color, QMargins(6, 1, 6, 1)));
}

// A status this program does not name still gets a chip.
ChipLook unknownStatus() { return {QStringLiteral("—"), &VORNTheme::textTertiary}; }

ChipLook lookOf(std::optional<ZQTaskDTO::Status> status)
{
    using S = ZQTaskDTO::Status;
    if (!status)
        return unknownStatus();
    // Without a default branch a compiler can warn when a new status is added but not handled
    // here. The return after the switch covers a value outside the enumerators.
    switch (*status) {
    case S::pending: return {localized("quant.status.pending", "Pending", "Status of a queued quant task"), &VORNTheme::textTertiary};
    case S::loading: return {localized("quant.status.loading", "Loading", "Status of a quant task loading its model"), &VORNTheme::blueDot};
    case S::quantizing: return {localized("quant.status.quantizing", "Quantizing", "Status of a running quant task"), &VORNTheme::blueDot};
    case S::saving: return {localized("quant.status.saving", "Saving", "Status of a quant task writing its output"), &VORNTheme::blueDot};
    case S::completed: return {localized("quant.status.completed", "Completed", "Status of a finished quant task"), &VORNTheme::greenDot};
    case S::failed: return {localized("quant.status.failed", "Failed", "Status of a failed quant task"), &VORNTheme::redDot};
    case S::cancelled: return {localized("quant.status.cancelled", "Cancelled", "Status of a cancelled quant task"), &VORNTheme::textTertiary};
    }
    return unknownStatus();
}

ChipLook lookOf(std::optional<HFUploadTaskDTO::Status> status)
{
    using S = HFUploadTaskDTO::Status;
    if (!status)
        return unknownStatus();
    // Built like the switch for quantization tasks, with the upload's own text keys, so the two
    // kinds of task can be translated separately.
    switch (*status) {
    case S::pending: return {localized("quant.upload_status.pending", "Pending", "Status of a queued upload"), &VORNTheme::textTertiary};
    case S::uploading: return {localized("quant.upload_status.uploading", "Uploading", "Status of a running upload"), &VORNTheme::blueDot};
    case S::completed: return {localized("quant.upload_status.completed", "Completed", "Status of a finished upload"), &VORNTheme::greenDot};
    case S::failed: return {localized("quant.upload_status.failed", "Failed", "Status of a failed upload"), &VORNTheme::redDot};
    case S::cancelled: return {localized("quant.upload_status.cancelled", "Cancelled", "Status of a cancelled upload"), &VORNTheme::textTertiary};
    }
    return unknownStatus();
}

// Whole numbers beyond 64 bits are shown at the nearest end of the range.
qint64 wholeNumber(double value)
{
    // Must come before the clamp, which lets not-a-number through; std::llround has no defined
    // result for it.
    if (std::isnan(value))
        return 0;
    // A little below 2^63, which is about 9.223e18, so the clamped value fits into 64 bits after
    // rounding.
    constexpr double limit = 9.2e18;
    return std::llround(std::clamp(value, -limit, limit));
}

}

namespace QuantizationTaskParts {

double progressFraction(double percent)
{
    // Without this test std::min(1.0, percent / 100.0) would return 1.0 for not-a-number, and the
    // bar would look full.
    if (std::isnan(percent))
        return 0;
    // 38 gives 0.38, 150 gives 1 and -5 gives 0.
    return std::max(0.0, std::min(1.0, percent / 100.0));
}

qint64 roundedPercent(double percent) { return wholeNumber(percent); }

QString elapsedText(double seconds)
{
    // The fraction is cut off before rounding, so 59.9 seconds stay "59s" and do not become "1m
    // 0s". Negative and not-a-number durations count as 0; 125.7 becomes "2m 5s".
    const qint64 whole = std::isnan(seconds) || seconds < 0 ? 0 : wholeNumber(std::trunc(seconds));
    if (whole < 60)
        return QStringLiteral("%1s").arg(whole);
    return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
}

CapsuleText* quantizationChip(const ZQTaskDTO& task) { return chip(lookOf(task.statusValue())); }

CapsuleText* uploadChip(const HFUploadTaskDTO& task) { return chip(lookOf(task.statusValue())); }

ProgressBar* progressBar(double percent)
{
    return new ProgressBar(progressFraction(percent), QList<QColor>{QColor(0xFF, 0x2D, 0x55), QColor(0xAF, 0x52, 0xDE)});
}

QVBoxLayout* replaceBody(QWidget* row, QWidget*& body)
{
    // The old content is hidden at once, as it lives on until the event loop deletes it and would
    // otherwise show beside the new one. Pointers the caller keeps to widgets inside it must be
    // replaced.
    if (body) {
        body->hide();
        body->deleteLater();
    }
    body = new QWidget;
    // The row needs a layout before the first call. Adding the new widget to it also makes the row
    // its parent, which owns it from then on.
    row->layout()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

QHBoxLayout* headLine(const QString& symbol, const QString& name, CapsuleText* chip)
{
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new SymbolView(symbol, 12, themeColor(&VORNTheme::blueDot)));
    ThemeText* title =
        DownloadsParts::line(name, themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text), Qt::ElideMiddle);
    // The visible name may be cut in the middle, so the tooltip carries the full one.
    title->setToolTip(plainToolTip(name));
    head->addWidget(title, 1);
    head->addWidget(chip);
    head->addSpacing(4);
    return head;
}

QHBoxLayout* progressLine(QWidget* leading, const QString& percent)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    // Either the leading widget or an empty stretch takes the spare width, which keeps the
    // percentage at the right edge in both cases.
    if (leading)
        line->addWidget(leading, 1);
    else
        line->addStretch(1);
    line->addWidget(DownloadsParts::line(percent, themeFont(11, QFont::Normal, true),
                                         themeColor(&VORNTheme::textTertiary)));
    return line;
}

void addError(QVBoxLayout* column, const QString& error)
{
    if (error.isEmpty())
        return;
    auto* text = new ThemeText(error, themeFont(10.5, QFont::Normal, true), readableColor(&VORNTheme::redDot));
    text->setLines(ThemeText::Lines::wrap, 3);
    column->addWidget(text);
}

VORNButton* closeButton(const QString& tooltip, std::function<void()> action)
{
    return DownloadsParts::symbolButton(QStringLiteral("xmark"), 11, QString(),
                                        {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small}, tooltip,
                                        std::move(action));
}

}
