/*
 * Shows a window-modal sheet whose body is made anew from the view model's state. When the
 * outcome, the running flag or the error changes, rebuild() discards the body and makes one of
 * three: the recipe editor, the list of benchmark candidates or the applied result. The buttons
 * that apply or close only call the view model, and its signal brings the change back here. The
 * recipe text is kept in a member outside the body, so it survives each rebuild.
 */
#include "AppView/Screens/ModelSettings/SettingsApplySheet.h"

#include "AppView/Screens/ModelSettings/ProfileSurface.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Net/ErrorReason.h"
#include "Shared/Localized.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/WindowPlacement.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

ThemeText* text(const QString& content, qreal points, QFont::Weight weight, QColor VORNTheme::*color, bool mono = false)
{
    auto* view = new ThemeText(content, themeFont(points, weight, mono), themeColor(color));
    return view;
}

// A selectable text (errors and the applied settings can be copied).
QLabel* selectable(const QString& content, qreal points, QColor VORNTheme::*color, bool mono = false)
{
    auto* label = new QLabel(content);
    // Errors are the server's reply: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Selected by the pointer and copied by the keys; not a Tab stop, which would show nothing.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(themeFont(points, QFont::Normal, mono));
    QPalette palette = label->palette();
    // The theme is read as the label is made; each rebuild makes a new label and reads it again.
    palette.setColor(QPalette::WindowText, vornTheme().*color);
    label->setPalette(palette);
    return label;
}

// An error of the apply: the server's reason first, its whole reply in the tooltip.
QLabel* errorLabel(const QString& error)
{
    QLabel* label = selectable(errorReason(error), 12, &VORNTheme::redDot);
    label->setObjectName(QStringLiteral("apply-error"));
    label->setToolTip(plainToolTip(error));
    return label;
}

// The line comes back without a parent; the caller's addLayout takes it over.
QHBoxLayout* progressLine(const QString& what)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new Spinner(12), 0, Qt::AlignVCenter);
    line->addWidget(text(what, 12, QFont::Normal, &VORNTheme::textSecondary), 0, Qt::AlignVCenter);
    return line;
}

// Wraps content that may grow too tall. With fixed set the area always has this height; otherwise
// the height is an upper limit and shorter content takes less. The area owns the content from here
// on.
QScrollArea* scroller(QWidget* content, int height, bool fixed)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);  // Tab goes through its content, never stops on the area itself
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this fill on, so it can only be switched off after that call;
    // otherwise the content would cover the card's colour.
    content->setAutoFillBackground(false);
    if (fixed)
        area->setFixedHeight(height);
    else
        area->setMaximumHeight(height);
    return area;
}

}

SettingsApplySheet::SettingsApplySheet(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent)
    : QDialog(parent)
    , vm(vm)
    , client(std::move(client))
{
    WindowPlacement::follow(this);
    setObjectName(QStringLiteral("settings-apply-sheet"));
    setWindowModality(Qt::WindowModal);
    // The width is that of the body, 520, plus the two side margins of 20.
    setFixedWidth(560);
    // The sheet may hold the keys while no control can (an apply runs), but
    // Tab never stops on it: it shows no ring.
    setFocusPolicy(Qt::NoFocus);
    frame = new QVBoxLayout(this);
    frame->setContentsMargins(20, 20, 20, 20);
    // Ties the sheet's size to the layout's hint, so the height follows whichever body is shown.
    frame->setSizeConstraint(QLayout::SetFixedSize);
    // Other properties are ignored on purpose: a rebuild replaces the controls, and should happen
    // only for values that the body shows.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::applyOutcome || property == ModelSettingsProperty::isApplyingSettings
            || property == ModelSettingsProperty::applyError)
            rebuild();
    });
    rebuild();
}

QString SettingsApplySheet::siteHost()
{
    return QStringLiteral("bench.vorn.dev");
}

QUrl SettingsApplySheet::benchmarksURL()
{
    static const QUrl url(QStringLiteral("https://") + siteHost() + QStringLiteral("/benchmarks/performance"));
    return url;
}

// Finds a button by its shown text, or gives null. Several candidate rows have an Apply button,
// and then the first row's is returned. Link buttons are not in the list and so are never found.
VORNButton* SettingsApplySheet::button(const QString& text) const
{
    for (VORNButton* candidate : allButtons)
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QList<VORNButton*> SettingsApplySheet::buttons() const
{
    return allButtons;
}

// Collects the texts of the present body at any depth, or nothing before there is a body.
QStringList SettingsApplySheet::texts() const
{
    QStringList all;
    if (!body)
        return all;
    for (QWidget* child : body->findChildren<QWidget*>()) {
        // Asks about visibility relative to the body, because isVisible() would be false for
        // everything while the sheet itself is not on screen.
        if (!child->isVisibleTo(body))
            continue;
        if (auto* themed = qobject_cast<ThemeText*>(child))
            all << themed->text();
        else if (auto* label = qobject_cast<QLabel*>(child))
            all << label->text();
    }
    return all;
}

// Escape and the window's close button arrive here. While an apply runs they do nothing, so the
// sheet stays until it ends; otherwise the outcome is cleared before the dialog closes.
void SettingsApplySheet::reject()
{
    if (vm.isApplyingSettings())
        return;
    vm.setApplyOutcome(std::nullopt);
    QDialog::reject();
}

void SettingsApplySheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), vornTheme().windowBg);
}

// Replaces the whole body and picks its content from the outcome. The order matters: the caret is
// read while the old editor exists, and the lists and pointers into the old body are cleared
// before a builder fills them again.
void SettingsApplySheet::rebuild()
{
    // A failed apply shows the recipe again: its caret and selection stay where the user left them.
    std::optional<Caret> caret;
    if (editor)
        caret = Caret{editor->textCursor().anchor(), editor->textCursor().position()};
    if (body) {
        // A click on Apply can lead here through the view model's signal while that button is
        // still in its handler, so the old body is deleted later. Hiding it now takes it out of
        // the size reckoning at once.
        body->hide();
        body->deleteLater();
    }
    allButtons.clear();
    // Only buildRecipeInput sets this again, so the test further down tells whether the recipe is
    // on show.
    editor = nullptr;
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    body->setFixedWidth(520);

    const std::optional<SettingsApplyOutcome>& outcome = vm.applyOutcome();
    using Kind = SettingsApplyOutcome::Kind;
    // This kind needs no payload: without one, buildCandidates shows the error or the progress of
    // the fetch.
    if (outcome && outcome->kind == Kind::optimalCandidates) {
        shown = Content::candidates;
        buildCandidates(column, outcome->candidates);
    } else if (outcome && (outcome->kind == Kind::optimal || outcome->kind == Kind::recipe) && outcome->result) {
        shown = Content::result;
        buildResult(column, *outcome->result, outcome->kind == Kind::recipe);
    } else {
        // Takes everything else: no outcome at all, and an optimal or recipe outcome that has no
        // result. The editor therefore stays in view while a recipe is being applied and after it
        // failed.
        shown = Content::recipeInput;
        buildRecipeInput(column);
    }
    frame->addWidget(body);
    // The recipe editor takes the keys; other contents keep focus on the sheet, not on a link.
    if (editor) {
        // Set only when the previous body had an editor; on a first showing the caret keeps its
        // default place.
        if (caret)
            keepCaret(*caret);
        editor->setFocus(Qt::OtherFocusReason);
    }
    else
        setFocus(Qt::OtherFocusReason);
}

// Restores the selection in the new editor with its direction: anchor 5 and position 2 give a
// selection made backwards from 5 to 2. Needs a live editor.
void SettingsApplySheet::keepCaret(Caret caret)
{
    // The count includes the closing paragraph mark, so the last valid position is one less: "abc"
    // counts 4 and ends at 3, an empty text counts 1 and ends at 0. Both ends are held to this
    // limit, as setPosition refuses a place outside the document.
    const int end = editor->document()->characterCount() - 1;
    QTextCursor moved(editor->document());
    moved.setPosition(std::min(caret.anchor, end));
    moved.setPosition(std::min(caret.position, end), QTextCursor::KeepAnchor);
    editor->setTextCursor(moved);
}

void SettingsApplySheet::buildRecipeInput(QVBoxLayout* column)
{
    const bool applying = vm.isApplyingSettings();
    column->addWidget(text(localized("settings.apply.recipe.title", "Apply custom recipe", "Title of the recipe sheet"), 17,
                           QFont::DemiBold, &VORNTheme::text));
    column->addWidget(text(localized("settings.apply.recipe.hint",
                                     "Paste a recipe copied from the Recipe row of a benchmark detail page on %1.",
                                     "Hint of the recipe sheet; the benchmark site's host name")
                               .arg(siteHost()),
                           12, QFont::Normal, &VORNTheme::textSecondary));
    column->addWidget(linkButton(benchmarksURL(), localized("settings.apply.result.open_search", "Open community benchmarks")),
                      0, Qt::AlignLeft);

    auto* box = new ProfileSurface(themeColor(&VORNTheme::inputBg), themeColor(&VORNTheme::inputBorder), 6);
    auto* boxLine = new QVBoxLayout(box);
    boxLine->setContentsMargins(6, 6, 6, 6);
    // Starts from the kept text, and textChanged is connected only further down, so filling the
    // editor does not count as an edit.
    editor = new QPlainTextEdit(recipe);
    editor->setObjectName(QStringLiteral("recipe-editor"));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(themeFont(11, QFont::Normal, true));
    editor->setTabChangesFocus(true);  // a recipe holds no tabs; Tab reaches Cancel and Apply
    editor->viewport()->setAutoFillBackground(false);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // 110 for the editor and 6 + 6 for the margins around it.
    box->setFixedHeight(110 + 12);
    boxLine->addWidget(editor);
    column->addWidget(box);
    addErrorLine(column);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    if (applying)
        buttons->addLayout(progressLine(localized("settings.apply.recipe.applying", "Applying the recipe...")));
    buttons->addStretch(1);
    // Clears the outcome in the view model and does not close the dialog itself. It is disabled
    // during an apply, in line with reject().
    auto* cancel = new VORNButton(localized("common.cancel", "Cancel"),
                                  {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                  [this] { vm.setApplyOutcome(std::nullopt); });
    cancel->setEnabled(!applying);
    auto* apply = new VORNButton(localized("settings.apply.recipe.apply", "Apply"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                 [this] { vm.applyRecipe(recipe, client); });
    // Enables Apply only for a recipe with something besides white space and while no apply runs.
    // The flag is asked for at each call rather than taken from the local value. The closure is
    // copied into the connection below, so it holds the button's pointer and not a reference to a
    // local.
    const auto refreshApply = [this, apply] {
        apply->setEnabled(!recipe.trimmed().isEmpty() && !vm.isApplyingSettings());
    };
    // The button is the connection's context, so the connection ends with it.
    connect(editor, &QPlainTextEdit::textChanged, apply, [this, refreshApply] {
        // Stored before the check, because refreshApply reads the member and not the editor.
        recipe = editor->toPlainText();
        refreshApply();
    });
    refreshApply();
    allButtons << cancel << apply;
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);
}

// Without a payload the sheet shows an error if there is one, and otherwise a progress line for
// the fetch. With a payload it shows either the groups of candidates or a note that nothing
// matched, followed by an error from a failed apply. The Close button ends all of them.
void SettingsApplySheet::buildCandidates(QVBoxLayout* column, const std::optional<OptimalCandidatesDTO>& payload)
{
    const bool applying = vm.isApplyingSettings();
    column->addWidget(text(localized("settings.apply.result.title_optimal", "Optimal settings from %1",
                                     "Title of the optimal-settings sheet; the benchmark site's host name")
                               .arg(siteHost()),
                           17, QFont::DemiBold, &VORNTheme::text));
    if (payload) {
        if (payload->found) {
            column->addWidget(text(localized("settings.apply.choose.hint",
                                             "Pick a benchmark result to apply its settings. Rows are the best matches for "
                                             "this computer and model with the same or less memory, at a 4k prompt."),
                                   12, QFont::Normal, &VORNTheme::textSecondary));
            auto* list = new QWidget;
            auto* groups = new QVBoxLayout(list);
            groups->setContentsMargins(0, 0, 0, 0);
            groups->setSpacing(12);
            // Adds a heading and a card for each candidate; an empty list adds nothing, so no
            // heading stands alone. It runs before this function returns, which is why capturing
            // by reference is enough.
            const auto addGroup = [&](const QString& title, const QList<OptimalCandidateDTO>& candidates) {
                if (candidates.isEmpty())
                    return;
                auto* group = new QVBoxLayout;
                group->setSpacing(6);
                group->addWidget(text(title, 11, QFont::DemiBold, &VORNTheme::textSecondary));
                for (const OptimalCandidateDTO& candidate : candidates) {
                    auto* rowCard = new ProfileSurface(themeColor(&VORNTheme::groupBg), themeColor(&VORNTheme::groupBorder), 6);
                    auto* row = new QHBoxLayout(rowCard);
                    row->setContentsMargins(10, 10, 10, 10);
                    row->setSpacing(10);
                    auto* lines = new QVBoxLayout;
                    lines->setSpacing(3);
                    // The row shows the address as it was received but opens the parsed link.
                    // Dereferencing benchmarkUrl relies on benchmarkSiteLink giving a link only
                    // when there is an address. Without a link the plain id is shown instead.
                    if (const std::optional<QUrl> link = ModelSettingsScreenVM::benchmarkSiteLink(candidate.benchmarkUrl))
                        lines->addWidget(linkButton(*link, *candidate.benchmarkUrl), 0, Qt::AlignLeft);
                    else
                        lines->addWidget(text(candidate.benchmarkId, 11, QFont::Normal, &VORNTheme::text, true));
                    lines->addWidget(text(ModelSettingsScreenVM::candidateStats(candidate.ppTps, candidate.tgTps,
                                                                                candidate.memoryGb, candidate.quantization,
                                                                                candidate.vornVersion),
                                          11, QFont::Normal, &VORNTheme::textSecondary, true));
                    row->addLayout(lines, 1);
                    // The id is copied into the callback, since the candidate belongs to a payload
                    // that may be replaced before the click.
                    auto* apply = new VORNButton(localized("settings.apply.recipe.apply", "Apply"),
                                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                                 [this, id = candidate.benchmarkId] { vm.applyOptimalCandidate(id, client); });
                    // The running flag triggers a rebuild, so one click on Apply disables the
                    // buttons of all rows, and the end of the apply enables them again.
                    apply->setEnabled(!applying);
                    allButtons << apply;
                    row->addWidget(apply, 0, Qt::AlignVCenter);
                    group->addWidget(rowCard);
                }
                groups->addLayout(group);
            };
            addGroup(localized("settings.apply.choose.group_pp", "Best prompt processing (PP)"), payload->byPp);
            addGroup(localized("settings.apply.choose.group_tg", "Best token generation (TG)"), payload->byTg);
            // At most 360 high: a short list makes a shorter sheet, and a long one scrolls.
            column->addWidget(scroller(list, 360, false));
        } else {
            column->addWidget(text(localized("settings.apply.result.none_title",
                                             "No benchmark result matches this device and model."),
                                   13, QFont::Medium, &VORNTheme::text));
            column->addWidget(text(localized("settings.apply.result.none_body",
                                             "Find a similar model on the community benchmarks and apply its recipe with "
                                             "Apply custom recipe."),
                                   12, QFont::Normal, &VORNTheme::textSecondary));
            // Prefers the search link that came with the reply, and falls back to the general
            // benchmarks page when that gives no usable link.
            const QUrl search = ModelSettingsScreenVM::benchmarkSiteLink(payload->searchUrl).value_or(benchmarksURL());
            column->addWidget(linkButton(search, localized("settings.apply.result.open_search", "Open community benchmarks")),
                              0, Qt::AlignLeft);
        }
        // Placed under the content, so after a failed apply the candidates remain and another can
        // be tried.
        addErrorLine(column);
    } else if (vm.applyError()) {
        column->addWidget(errorLabel(*vm.applyError()));
    } else {
        auto* fetching = new QWidget;
        auto* line = new QVBoxLayout(fetching);
        line->setContentsMargins(0, 12, 0, 12);
        line->addLayout(progressLine(localized("settings.apply.optimal.loading", "Fetching the best benchmark results from %1...",
                                               "Progress of the optimal-settings sheet; the site's host name")
                                         .arg(siteHost())));
        column->addWidget(fetching);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    // The payload is required because the fetch has its own progress line above; without this test
    // two could show at once.
    if (applying && payload)
        bottom->addLayout(progressLine(localized("settings.apply.optimal.applying", "Applying the benchmark settings...")));
    bottom->addStretch(1);
    bottom->addWidget(closeButton());
    column->addLayout(bottom);
}

// Lays out, from the top, the title, what happened, the source, the skipped entries, the applied
// settings and the reload note. recipeWording changes only the title and the status line.
void SettingsApplySheet::buildResult(QVBoxLayout* column, const SettingsApplyResultDTO& result, bool recipeWording)
{
    column->addWidget(text(recipeWording ? localized("settings.apply.result.title_recipe", "Custom recipe applied")
                                         : localized("settings.apply.result.title_optimal", "Optimal settings from %1")
                                               .arg(siteHost()),
                           17, QFont::DemiBold, &VORNTheme::text));
    // Nothing changed comes first and wins for recipes as well; only a value equal to false counts
    // as that.
    const QString status = result.changed == false
        ? localized("settings.apply.result.no_change", "Settings already matched; nothing changed.")
        : recipeWording ? localized("settings.apply.result.done_recipe", "The settings below were applied from the recipe!")
                        : localized("settings.apply.result.done_optimal",
                                    "The settings below were applied from the selected benchmark!");
    column->addWidget(text(status, 13, QFont::Medium, &VORNTheme::text));
    // The figures are shown together with the link, so a result without one, such as a recipe that
    // names no benchmark, has neither.
    if (const std::optional<QUrl> link = ModelSettingsScreenVM::benchmarkSiteLink(result.benchmarkUrl)) {
        column->addWidget(linkButton(*link, *result.benchmarkUrl), 0, Qt::AlignLeft);
        column->addWidget(text(ModelSettingsScreenVM::candidateStats(result.ppTps, result.tgTps, std::nullopt,
                                                                     result.quantization, result.vornVersion),
                               11, QFont::Normal, &VORNTheme::textSecondary, true));
    }
    const QStringList skipped = ModelSettingsScreenVM::summarizeSkipped(result.skipped);
    // The warning box appears only if the summary has entries; an empty one would leave a coloured
    // strip.
    if (!skipped.isEmpty()) {
        auto* box = new ProfileSurface(themeColor(&VORNTheme::warningBg), themeColor(&VORNTheme::warningBg), 6);
        // A ProfileSurface starts with a 0.5 outline, so a plain block of colour has to switch it
        // off.
        box->setOutline(0);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(10, 10, 10, 10);
        lines->setSpacing(4);
        lines->addWidget(text(localized("settings.apply.result.skipped", "Skipped on this machine"), 12, QFont::DemiBold,
                              &VORNTheme::warningText));
        for (const QString& entry : skipped)
            lines->addWidget(text(entry, 12, QFont::Normal, &VORNTheme::warningText));
        column->addWidget(box);
    }
    column->addWidget(text(localized("settings.apply.result.applied", "Applied settings"), 11, QFont::Medium,
                           &VORNTheme::textSecondary));
    auto* code = new ProfileSurface(themeColor(&VORNTheme::codeBg), themeColor(&VORNTheme::codeBg), 6);
    code->setOutline(0);
    auto* codeLine = new QVBoxLayout(code);
    codeLine->setContentsMargins(8, 8, 8, 8);
    auto* applied = selectable(ModelSettingsScreenVM::appliedJSON(result.applied), 11, &VORNTheme::text, true);
    applied->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // 220 less the 8 + 8 of margins leaves 204 for the text and makes the whole block 220 high,
    // however long the settings are.
    codeLine->addWidget(scroller(applied, 220 - 16, true));
    column->addWidget(code);
    if (result.requiresReload == true)
        column->addWidget(text(localized("settings.apply.result.reload_note",
                                         "The model will use the new settings after its next load."),
                               12, QFont::Normal, &VORNTheme::textSecondary));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(closeButton());
    column->addLayout(bottom);
}

// Adds nothing when there is no error, so callers need not test for one.
void SettingsApplySheet::addErrorLine(QVBoxLayout* column)
{
    if (const std::optional<QString>& error = vm.applyError())
        column->addWidget(errorLabel(*error));
}

// Makes the Close button and enters it in allButtons, where button() looks for it. A click clears
// the outcome in the view model; like Cancel, it is disabled during an apply.
QWidget* SettingsApplySheet::closeButton()
{
    auto* close = new VORNButton(localized("common.close", "Close"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                 [this] { vm.setApplyOutcome(std::nullopt); });
    close->setEnabled(!vm.isApplyingSettings());
    allButtons << close;
    return close;
}

QWidget* SettingsApplySheet::linkButton(const QUrl& url, const QString& title)
{
    // The address is copied into the callback, because the caller's QUrl may be a local that is
    // gone by the time of the click.
    auto* link = new VORNButton(title, {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                [url] { QDesktopServices::openUrl(url); });
    link->setSymbol(QStringLiteral("arrow.up.right.square"));
    // The title can be words instead of an address, so the tooltip tells where the link leads.
    link->setToolTip(plainToolTip(url.toString()));
    // Keeps a long address from growing wider than the body's 520.
    link->setMaximumWidth(500);
    return link;
}
