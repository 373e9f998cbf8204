/*
 * Builds a fixed-size modal sheet from three stacked parts, then keeps its changing texts and
 * buttons in step with the update controller. header(), notesArea() and footer() create the
 * widgets once from a copy of the update, and refresh() rewrites what depends on the controller's
 * state, error and notice. Three controller signals lead to that one method, which works
 * everything out anew each time. The sheet does not close itself or start the installation from
 * its buttons: they run the callbacks given by the caller.
 */
#include "AppView/UpdateConfirmationSheet.h"

#include "AppView/ReleaseNotesImageGroup.h"
#include "Shared/Localized.h"
#include "Theme/ReadableColor.h"
#include "Theme/ScrollAreaFocusRing.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Updater/UpdateControlling.h"
#include "Widgets/MarkdownView.h"
#include "Widgets/ReleaseNotesHTML.h"
#include "Widgets/ThinScrollBars.h"
#include "Widgets/WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

class Divider : public QWidget {
public:
    Divider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is read at each paint, so after a theme change a repaint is enough.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), vornTheme().separator); }
};

ThemeText* line(const QString& text, qreal size, QFont::Weight weight, const ThemeColor& color)
{
    return new ThemeText(text, themeFont(size, weight), color);
}

// Takes a pointer to a theme field, such as &VORNTheme::text, and wraps it with themeColor() for
// the overload above.
ThemeText* line(const QString& text, qreal size, QFont::Weight weight, QColor VORNTheme::*color)
{
    return line(text, size, weight, themeColor(color));
}

}

// The update is copied, but the controller is held by reference and must stay alive as long as
// refresh() can run.
UpdateConfirmationSheet::UpdateConfirmationSheet(const AvailableUpdate& update, UpdateControlling& updates,
                                                 std::function<void()> onLater, std::function<void()> onConfirm,
                                                 QWidget* parent)
    : QDialog(parent), offered(update), updates(updates), network(new QNetworkAccessManager(this))
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(680, 560);
    WindowPlacement::follow(this);
    setWindowTitle(titleFor(update.version));
    setObjectName(QStringLiteral("update-confirmation-sheet"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(new Divider);
    // The stretch of 1 gives the notes the height that header, footer and dividers leave free.
    column->addWidget(notesArea(), 1);
    column->addWidget(new Divider);
    column->addWidget(footer());

    // The buttons exist only once footer() has run, so these connections must come after the
    // column is filled. Both callbacks must be set, because calling an empty std::function throws.
    connect(later, &QAbstractButton::clicked, this, [onLater] { onLater(); });
    connect(install, &QAbstractButton::clicked, this, [onConfirm] { onConfirm(); });
    connect(&updates, &UpdateControlling::stateChanged, this, &UpdateConfirmationSheet::refresh);
    connect(&updates, &UpdateControlling::lastErrorChanged, this, &UpdateConfirmationSheet::refresh);
    connect(&updates, &UpdateControlling::noticeChanged, this, &UpdateConfirmationSheet::refresh);
    // This class has its own update(), which returns the offered update, so the repaint slot is
    // named through QWidget; qOverload<> picks its form without arguments.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
    // The subtitle, size line, error and install button are created without text; this first call
    // fills them before the sheet is shown.
    refresh();
}

QString UpdateConfirmationSheet::titleFor(const QString& version)
{
    // The version is put in after the lookup, so a translation can place it anywhere: with the
    // English text, "1.4.0" takes the place of %@.
    return localized("update.confirm.title", "Vorn %@ is available", "Update confirmation sheet title; placeholder is the version")
        .replace(QLatin1String("%@"), version);
}

QWidget* UpdateConfirmationSheet::header()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    row->addWidget(new Squircle(QStringLiteral("arrow.down.circle.fill"), 34, SquircleGradient::update()), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = line(titleFor(offered.version), 17, QFont::DemiBold, &VORNTheme::text);
    title->setObjectName(QStringLiteral("update-title"));
    // Kept in a member because its wording changes when the download becomes ready; the title
    // depends on the version alone and needs no later access.
    subtitle = line(QString(), 12, QFont::Normal, &VORNTheme::textSecondary);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // A local copy for the lambda, which then needs nothing from the sheet when it runs.
    const QUrl page = offered.htmlURL;
    auto* link = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                [page] { QDesktopServices::openUrl(page); });
    link->setToolTip(localized("update.confirm.view_release", "View release on GitHub",
                               "Tooltip for the release link button in the update confirmation sheet"));
    // The button has no text of its own, only a symbol laid out inside it, so a screen reader
    // needs this name.
    link->setAccessibleName(link->toolTip());
    link->setFixedSize(34, 26);
    auto* symbolRow = new QHBoxLayout(link);
    symbolRow->setContentsMargins(0, 0, 0, 0);
    symbolRow->addWidget(new SymbolView(QStringLiteral("arrow.up.right.square"), 13, themeColor(&VORNTheme::textSecondary)),
                         0, Qt::AlignCenter);
    // A page address that is invalid or that MarkdownView would not open leaves the button visible
    // but disabled.
    link->setEnabled(page.isValid() && MarkdownView::isOpenableLink(page));
    row->addWidget(link, 0, Qt::AlignVCenter);
    return box;
}

QWidget* UpdateConfirmationSheet::notesArea()
{
    // Notes made only of whitespace count as empty and get the placeholder instead of a blank
    // scroll area.
    const QString notes = offered.notes.trimmed();
    if (notes.isEmpty()) {
        auto* empty = new QWidget;
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(10);
        // This stretch and the equal one at the end keep the symbol and text in the vertical
        // middle.
        column->addStretch(1);
        column->addWidget(new SymbolView(QStringLiteral("doc.text.magnifyingglass"), 30, themeColor(&VORNTheme::textTertiary)),
                          0, Qt::AlignHCenter);
        column->addWidget(line(localized("update.confirm.empty_notes", "This release does not include detailed notes.",
                                         "Empty state when a GitHub release has no release notes"),
                               13, QFont::Normal, &VORNTheme::textSecondary),
                          0, Qt::AlignHCenter);
        column->addStretch(1);
        return empty;
    }
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("release-notes"));
    useVerticalScrolling(scroller);
    ScrollAreaFocusRing::attach(scroller);  // the notes are read by the arrow and page keys too
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // Blocks are added in the order they come in, so rows of images stay between the paragraphs
    // they were written between.
    for (const ReleaseNotesBlock& block : ReleaseNotesHTML::blocks(notes)) {
        if (block.kind == ReleaseNotesBlock::Kind::markdown) {
            auto* view = new MarkdownView(MarkdownStyle::documentation());
            view->setMarkdown(block.markdown);
            column->addWidget(view);
        } else {
            // The image groups share the sheet's one network manager, which is its child and is
            // deleted with it.
            column->addWidget(new ReleaseNotesImageGroup(block.images, network));
        }
    }
    // Takes up the spare height, so short notes stay at the top instead of being spread over the
    // area.
    column->addStretch(1);
    // setWidget() turns the content's background fill on; the column's surface shows through.
    scroller->setWidget(content);
    scroller->widget()->setAutoFillBackground(false);
    return scroller;
}

QWidget* UpdateConfirmationSheet::footer()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Starts without text and stays one label for both errors and notices; refresh() chooses which
    // of them it shows.
    error = line(QString(), 11, QFont::Normal, readableColor(&VORNTheme::redDot));
    error->setObjectName(QStringLiteral("update-error"));
    sizeLine = line(QString(), 11, QFont::Normal, &VORNTheme::textSecondary);
    unavailable = line(localized("update.confirm.unavailable", "Check for updates again to install this version.",
                                 "Footer line of the update confirmation sheet while the update cannot be installed"),
                       11, QFont::Normal, &VORNTheme::textSecondary);
    texts->addWidget(error);
    texts->addWidget(sizeLine);
    texts->addWidget(unavailable);
    texts->addWidget(line(localized("update.confirm.restart_notice", "Vorn will quit, install the update, and relaunch.",
                                    "Notice explaining what happens after confirming an update"),
                          11, QFont::Normal, &VORNTheme::textTertiary));
    row->addLayout(texts, 1);
    // No action is passed to either button here, since the constructor connects their clicked()
    // signals to the callbacks.
    later = new VORNButton(localized("update.confirm.later", "Later", "Dismiss button in the update confirmation sheet"),
                           {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::regular}, nullptr);
    install = new VORNButton(QString(), {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular}, nullptr);
    row->addWidget(later, 0, Qt::AlignVCenter);
    row->addWidget(install, 0, Qt::AlignVCenter);
    return box;
}

void UpdateConfirmationSheet::refresh()
{
    // Ready and installable are asked separately: the first picks the wording, the second, further
    // down, enables the button. An update that can be installed but is not yet downloaded
    // therefore has an enabled button that also speaks of downloading.
    const bool ready = updates.state().isReady(offered.version);
    subtitle->setText(ready ? localized("update.confirm.subtitle_ready",
                                        "The update is downloaded. Review the release notes before relaunching.",
                                        "Subtitle for the update confirmation sheet when the update is already downloaded")
                            : localized("update.confirm.subtitle", "Review the release notes before downloading and relaunching.",
                                        "Subtitle for the update confirmation sheet"));
    // The size matters only before the download. An update without a known size reads "Download
    // size: Unknown" in English.
    sizeLine->setText(ready ? localized("update.confirm.downloaded", "Downloaded and ready to install",
                                        "Update confirmation footer line when the update is already downloaded")
                            : localized("update.confirm.size", "Download size: %@",
                                        "Update confirmation download size line; placeholder is a formatted byte size or Unknown")
                                  .replace(QLatin1String("%@"), offered.sizeText.value_or(QStringLiteral("Unknown"))));
    install->setText(ready ? localized("update.confirm.install_ready", "Install & Relaunch",
                                       "Primary button when the update is already staged")
                           : localized("update.confirm.install", "Download, Install & Relaunch",
                                       "Primary button to download, install, and relaunch"));
    // The two labels differ in length, so the layout is told to ask for the button's size again.
    install->updateGeometry();
    const bool installable = updates.state().canInstall(offered.version);
    install->setEnabled(installable);
    // The hint is the exact opposite of the button's enabled state, so a disabled install button
    // always comes with its reason.
    unavailable->setVisible(!installable);
    // An error takes precedence over a notice; the notice is used only while no error is set.
    const std::optional<QString> shown = updates.lastError() ? updates.lastError() : updates.notice();
    error->setText(shown.value_or(QString()));
    // A hidden label takes no room in the layout, so without a message the footer has no gap above
    // the size line.
    error->setVisible(shown.has_value() && !shown->isEmpty());
}

QString UpdateConfirmationSheet::subtitleText() const
{
    return subtitle->text();
}

QString UpdateConfirmationSheet::sizeLineText() const
{
    return sizeLine->text();
}

QString UpdateConfirmationSheet::errorText() const
{
    // isVisibleTo() tells whether the label would show if the sheet did, so the result is also
    // right before the sheet is opened, when isVisible() would be false. A hidden line reads as an
    // empty string.
    return error->isVisibleTo(this) ? error->text() : QString();
}

QString UpdateConfirmationSheet::unavailableText() const
{
    return unavailable->isVisibleTo(this) ? unavailable->text() : QString();
}

void UpdateConfirmationSheet::paintEvent(QPaintEvent*)
{
    // Reads the theme at each paint, which is why the constructor connects themeChanged to a plain
    // repaint.
    QPainter(this).fillRect(rect(), vornTheme().windowBg);
}
