/*
 * Shows a stored preset as up to three lines of text with an edit and a delete button beside them.
 * presetContent() builds the widgets and wires the two callbacks, and the constructor hands the
 * result to FreeRow, then looks the buttons up by object name.
 */
#include "AppView/Screens/AskAISettings/AskAIPresetRow.h"

#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A free function because the content has to exist before the FreeRow base is constructed, when
// the row has no members yet to store the buttons in.
QWidget* presetContent(const AskAIPreset& preset, std::function<void()> onEdit, std::function<void()> onDelete)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* command = new ThemeText(u'/' + preset.command, themeFont(13, QFont::Medium, true),
                                  themeColor(&VORNTheme::text));
    command->setLines(ThemeText::Lines::single);
    texts->addWidget(command);
    auto* detail = new ThemeText(AskAIPresetsVM::detail(preset), themeFont(11), themeColor(&VORNTheme::textSecondary));
    detail->setLines(ThemeText::Lines::single);
    // Cutting in the middle keeps both ends of a long summary readable.
    detail->setElideMode(Qt::ElideMiddle);
    texts->addWidget(detail);
    const QString preview = preset.promptPreview();
    // A preset without a preview gets two lines instead of a blank third one.
    if (!preview.isEmpty()) {
        auto* prompt = new ThemeText(preview, themeFont(11), themeColor(&VORNTheme::textTertiary));
        prompt->setLines(ThemeText::Lines::single);
        texts->addWidget(prompt);
    }
    // The texts take the spare width, which holds the buttons at the trailing edge.
    line->addLayout(texts, 1);
    line->addSpacing(8);

    const VORNButtonStyle quiet{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};
    auto* edit = new VORNButton(QString(), quiet, std::move(onEdit));
    // The constructor finds the button by this name; if the two strings differ, editButton()
    // returns null. The delete button's name works the same way.
    edit->setObjectName(QStringLiteral("preset-edit"));
    edit->setSymbol(QStringLiteral("pencil"));
    edit->setToolTip(localized("askai.presets.edit", "Edit"));
    // The button has a symbol and no label, so assistive tools need the tooltip's text as its
    // name.
    edit->setAccessibleName(edit->toolTip());
    auto* remove = new VORNButton(QString(), quiet, std::move(onDelete));
    remove->setObjectName(QStringLiteral("preset-delete"));
    remove->setSymbol(QStringLiteral("trash"));
    remove->setLabelColor(readableColor(&VORNTheme::redDot));
    remove->setToolTip(localized("askai.presets.delete", "Delete"));
    remove->setAccessibleName(remove->toolTip());
    line->addWidget(edit, 0, Qt::AlignVCenter);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return content;
}

}

// The base is initialised before the members, so the content is already in place when findChild()
// searches the row for the buttons.
AskAIPresetRow::AskAIPresetRow(const AskAIPreset& preset, bool isLast, bool isLocked, std::function<void()> onEdit,
                               std::function<void()> onDelete, QWidget* parent)
    : FreeRow(isLast, 10, presetContent(preset, std::move(onEdit), std::move(onDelete)), parent)
    , edit(findChild<VORNButton*>(QStringLiteral("preset-edit")))
    , remove(findChild<VORNButton*>(QStringLiteral("preset-delete")))
{
    // Disabling a widget disables its children too, so this one call covers both buttons.
    setEnabled(!isLocked);
}
