/*
 * Shows search results as rows in one column and reports picks, dismissals and card requests
 * through callbacks. setResults() rebuilds the rows when the answer changes, while hover is kept
 * by the list rather than by the rows: a row reports the pointer to the list, which then resets
 * every row and lights the matching one. Keys a row does not use travel up to the list, where
 * Escape is handled. Rows refer to the list and its callbacks, so they must not outlive it.
 */
#include "AppView/Screens/Downloads/DownloadsSearchList.h"

#include "AppView/Screens/Common/DownloadsParts.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One result: the pick area (symbol, id, details, count) and, while hovered,
// the model card button in place of the count.
class ResultRow : public QWidget {
public:
    // The model is copied, but the list and its callbacks are kept by reference. `actions` must
    // therefore be the list's own member, never a temporary.
    ResultRow(const HFModelInfo& model, bool divider, DownloadsSearchList& list,
              const DownloadsSearchList::Actions& actions)
        : model(model), divider(divider), list(list), actions(actions)
    {
        // Tab reaches a row but a click does not focus it, so picking with the mouse leaves the
        // keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the row when the pointer enters or leaves, which the hover fill needs.
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 0, 6);
        row->setSpacing(8);
        row->addWidget(new SymbolView(QStringLiteral("cube.transparent"), 11, themeColor(&VORNTheme::textTertiary)));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(DownloadsParts::line(model.repoId, themeFont(12, QFont::Normal, true),
                                              themeColor(&VORNTheme::text), Qt::ElideMiddle));
        if (const auto details = DownloadsText::searchSecondaryLine(model))
            texts->addWidget(DownloadsParts::line(*details, themeFont(10.5), themeColor(&VORNTheme::textTertiary)));
        row->addLayout(texts, 1);
        row->addSpacing(6);
        // An unknown count and a count of zero are both left out. `count` then stays null, which
        // is why setHovered() tests it.
        if (model.downloads && *model.downloads >= 1) {
            count = DownloadsParts::line(DownloadsText::countText(*model.downloads), themeFont(10.5, QFont::Normal, true),
                                         themeColor(&VORNTheme::textTertiary));
            row->addWidget(count);
            row->addSpacing(12);
        }
        card = DownloadsParts::symbolButton(
            QStringLiteral("info.circle"), 12, QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
            localized("downloads.button.show_card", "View model card", "Tooltip of the model card button"),
            [this] { this->actions.showCard(this->model.repoId); });
        // The symbol's 12 plus 12 on each side gives 36. The row has no right margin, so this
        // padding is what keeps the symbol off the edge.
        card->setFixedWidth(12 + 2 * 12);
        row->addWidget(card);
        setHovered(false);
    }

    void setHovered(bool on)
    {
        if (count)
            count->setVisible(!on);
        card->setVisible(on);
    }

protected:
    // The row does not switch itself; going through the list makes sure the previously hovered row
    // gives up its button.
    void enterEvent(QEnterEvent*) override { list.setHovered(model.repoId); }
    void leaveEvent(QEvent*) override { list.setHovered(QString()); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row abandons the click, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            actions.pick(model);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            actions.pick(model);
        else
            QWidget::keyPressEvent(event);
    }
    // The clip path is in the list's coordinates and is moved by minus the row's position to fit
    // the painter: for a row at y = 40 the list's outline starts at -40, so only rows near the
    // ends meet the rounded corners.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VORNTheme& theme = vornTheme();
        // The hover fill stays inside the list's rounded corners.
        painter.setClipPath(continuousRoundedRect(QRectF(list.rect()), theme.cornerRadius).translated(-pos()));
        // Keyboard focus gets the same fill as hover, so the row that Return would pick can be
        // seen.
        if (list.hoveredId() == model.repoId || hasFocus())
            painter.fillRect(rect(), theme.hoverBg);
        if (divider) {
            painter.setPen(QPen(withOpacity(theme.separator, 0.4), 0.5));
            painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
        }
    }

private:
    HFModelInfo model;
    bool divider;
    DownloadsSearchList& list;
    const DownloadsSearchList::Actions& actions;
    ThemeText* count = nullptr;
    VORNButton* card = nullptr;
};

}

DownloadsSearchList::DownloadsSearchList(Actions actions, QWidget* parent)
    : QWidget(parent)
    , actions(std::move(actions))
    , column(new QVBoxLayout(this))
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void DownloadsSearchList::setResults(const QList<HFModelInfo>& results, bool isLoading)
{
    // An unchanged answer leaves the rows alone, together with their hover and focus. An empty
    // column is never taken as up to date.
    if (results == shown && isLoading == loading && column->count() > 0)
        return;
    shown = results;
    loading = isLoading;
    hovered.clear();
    LayoutSlot::clear(column);
    // The placeholder appears only when there is nothing to show; results passed while a search is
    // still running stay visible as rows.
    if (results.isEmpty() && isLoading) {
        auto* searching = DownloadsParts::line(localized("downloads.search.loading", "Searching…", "While a search runs"),
                                               themeFont(11), themeColor(&VORNTheme::textTertiary));
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(12, 8, 12, 8);
        inset->addWidget(searching);
        column->addWidget(box);
        return;
    }
    // With 20 results, 8 rows are built and the first 7 get a divider; with one result there is no
    // divider at all.
    const qsizetype count = std::min<qsizetype>(results.size(), maxRows);
    for (qsizetype i = 0; i < count; ++i)
        column->addWidget(new ResultRow(results[i], i < count - 1, *this, this->actions));
}

// First turns every row off, then turns on the row with the given id; an empty id skips the second
// pass. The cast yields null for the box that holds the searching text.
void DownloadsSearchList::setHovered(const QString& repoId)
{
    hovered = repoId;
    for (int i = 0; i < column->count(); ++i) {
        if (auto* row = dynamic_cast<ResultRow*>(column->itemAt(i)->widget())) {
            row->setHovered(false);
            row->update();
        }
    }
    for (int i = 0; i < column->count() && !repoId.isEmpty(); ++i) {
        auto* row = dynamic_cast<ResultRow*>(column->itemAt(i)->widget());
        // Row i shows shown[i], because setResults() adds the rows in that order. Anything else
        // inserted into the column would break this match.
        if (row && i < shown.size() && shown[i].repoId == repoId)
            row->setHovered(true);
    }
}

void DownloadsSearchList::keyPressEvent(QKeyEvent* event)
{
    // Arrives here from a focused row too, since the row passes on keys other than Return, Enter
    // and Space.
    if (event->key() == Qt::Key_Escape) {
        actions.dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DownloadsSearchList::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), theme.cornerRadius);
    painter.fillPath(shape, theme.groupBg);
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.drawPath(shape);
}
