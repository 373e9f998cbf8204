#include "AppView/Screens/Server/ServerModelDirectoriesEditor.h"

#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A row's widget, deleted later: its own button may have asked for the change.
void discard(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

VORNButton* symbolButton(const char* symbol, VORNButtonStyle::Kind kind, const QString& help, std::function<void()> action)
{
    auto* button = new VORNButton(QString(), {kind, VORNButtonStyle::Size::small}, std::move(action));
    button->setSymbol(QString::fromLatin1(symbol));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

}

ServerModelDirectoriesEditor::ServerModelDirectoriesEditor(ServerScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new ThemeText(localized("server.row.models_directories", "Model Directories"),
                                    themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    titles->addWidget(new ThemeText(localized("server.row.models_directories.sub",
                                              "The first path is the download target. All paths are scanned for local models."),
                                    themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    header->addLayout(titles, 1);
    header->addSpacing(12);
    header->addWidget(symbolButton("plus", VORNButtonStyle::Kind::normal,
                                   localized("server.model_dirs.add.help", "Add model directory"),
                                   [this] { this->vm.addModelDirectory(QString()); }),
                      0, Qt::AlignTop);
    column->addLayout(header);

    rows = new QVBoxLayout;
    rows->setSpacing(7);
    column->addLayout(rows);
    refresh();
}

QString ServerModelDirectoriesEditor::badge(int index)
{
    return index == 0 ? localized("server.model_dirs.primary", "Primary", "Badge of the download folder")
                      : QStringLiteral("#%1").arg(index + 1);
}

void ServerModelDirectoriesEditor::refresh()
{
    const QStringList& dirs = vm.settings().modelDirTexts;
    if (dirs.size() != shownRows) {
        rebuildRows();
        return;
    }
    const QList<TextInput*> fields = findChildren<TextInput*>();
    for (TextInput* field : fields)
        if (field->isVisibleTo(this))
            field->setText(vm.modelDirText(field->property("row").toInt()));
}

void ServerModelDirectoriesEditor::rebuildRows()
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* inner = line->takeAt(0)) {
                discard(inner->widget());
                delete inner;
            }
        }
        delete item;
    }
    const int count = int(vm.settings().modelDirTexts.size());
    shownRows = count;
    for (int index = 0; index < count; ++index) {
        auto* line = new QHBoxLayout;
        line->setSpacing(7);
        auto* mark = new ThemeText(badge(index), themeFont(10, QFont::DemiBold, true),
                                   index == 0 ? readableColor(&VORNTheme::accent) : themeColor(&VORNTheme::textSecondary));
        mark->setLines(ThemeText::Lines::single);
        mark->setFixedWidth(52);
        line->addWidget(mark);
        TextInput::Options options;
        options.titleKey = localized("server.row.models_directories", "Model Directories");
        options.mono = true;
        options.width = 320;
        auto* field = new TextInput(vm.modelDirText(index), options,
                                    [this, index](const QString& text) { vm.setModelDirText(text, index); });
        field->setProperty("row", index);
        line->addWidget(field);
        line->addWidget(symbolButton("folder", VORNButtonStyle::Kind::plain,
                                     localized("server.model_dirs.browse.help", "Choose folder"),
                                     [this, index] { vm.browseModelDirectory(index); }));
        line->addWidget(symbolButton("trash", VORNButtonStyle::Kind::plain,
                                     localized("server.model_dirs.remove.help", "Remove model directory"),
                                     [this, index] { vm.removeModelDirectory(index); }));
        line->addStretch(1);
        rows->addLayout(line);
    }
}
