#include "AppView/Screens/Server/ServerAdvancedSection.h"

#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using S = ServerScreenVM::Settings;

// The section's header: a chevron that points down while open, and the title
// in small capitals; the whole line takes the click.
class Disclosure : public QAbstractButton {
public:
    Disclosure()
    {
        setText(localized("server.section.advanced", "Advanced"));
        setAccessibleName(text());
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        QFont font = themeFont(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        font.setCapitalization(QFont::AllUppercase);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 22 + QFontMetrics(font()).height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int line = QFontMetrics(font()).height();
        const QRectF row(28, 22, width() - 56, line);
        const qreal icon = 10;
        painter.save();
        painter.translate(row.left() + icon / 2, row.center().y());
        if (isChecked())
            painter.rotate(90);
        SymbolIcon::paint(painter, QStringLiteral("chevron.right"), QRectF(-icon / 2, -icon / 2, icon, icon),
                          theme.textSecondary);
        painter.restore();
        painter.setPen(theme.textSecondary);
        painter.setFont(font());
        painter.drawText(row.adjusted(icon + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}

ServerAdvancedSection::ServerAdvancedSection(ServerScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    disclosure = new Disclosure;
    connect(disclosure, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded); });
    column->addWidget(disclosure);

    TextInput::Options sizeOptions;
    sizeOptions.titleKey = localized("server.advanced.max_audio_upload_size", "Maximum Audio Upload Size");
    sizeOptions.placeholder = QStringLiteral("100MB");
    sizeOptions.mono = true;
    sizeOptions.width = 130;
    sizeOptions.field = ServerScreenVM::settingKey(&S::maxAudioUploadSizeText);
    uploadSize = new TextInput(vm.settings().maxAudioUploadSizeText, sizeOptions,
                               [this](const QString& text) { this->vm.edit(&S::maxAudioUploadSizeText, text); });
    keepalive = new Popup(vm.settings().sseKeepaliveMode, localized("server.advanced.sse_keepalive", "SSE Keep-Alive Mode"),
                          {{QStringLiteral("chunk"), localized("server.advanced.sse_keepalive.chunk", "Chunk")},
                           {QStringLiteral("comment"), localized("server.advanced.sse_keepalive.comment", "Comment")},
                           {QStringLiteral("off"), localized("server.advanced.sse_keepalive.off", "Off")}},
                          [this](const QVariant& value) {
                              this->vm.bind(&S::sseKeepaliveMode, value.toString(),
                                            [this] { this->vm.saveSseKeepaliveMode(); });
                          },
                          130);
    TextInput::Options aliasOptions;
    aliasOptions.titleKey = localized("server.advanced.aliases", "Server Aliases");
    aliasOptions.placeholder = QStringLiteral("studio.local, vorn.lan");
    aliasOptions.mono = true;
    aliasOptions.width = 320;
    aliases = new TextInput(vm.settings().serverAliasesText, aliasOptions,
                            [this](const QString& text) { this->vm.edit(&S::serverAliasesText, text); });

    group = new ListGroup;
    group->addRow(new Row(sizeOptions.titleKey,
                          localized("server.advanced.max_audio_upload_size.sub",
                                    "Maximum file size accepted by audio transcription and processing endpoints. "
                                    "Higher values can increase memory use for concurrent requests."),
                          std::nullopt, false, uploadSize));
    group->addRow(new Row(localized("server.advanced.sse_keepalive", "SSE Keep-Alive Mode"),
                          localized("server.advanced.sse_keepalive.sub",
                                    "How the server keeps long-lived SSE streams open. \"chunk\" emits an empty data "
                                    "line, \"comment\" emits `: ping`, \"off\" disables."),
                          std::nullopt, false, keepalive));
    group->addRow(new Row(aliasOptions.titleKey,
                          localized("server.advanced.aliases.sub",
                                    "Extra host names the server identifies as. Comma-separated. Used for cookie / "
                                    "Host header matching."),
                          std::nullopt, true, aliases));
    group->setVisible(false);
    column->addWidget(group);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

void ServerAdvancedSection::setExpanded(bool on)
{
    expanded = on;
    static_cast<QAbstractButton*>(disclosure)->setChecked(on);
    group->setVisible(on);
}

void ServerAdvancedSection::refresh()
{
    uploadSize->setText(vm.settings().maxAudioUploadSizeText);
    keepalive->setSelection(vm.settings().sseKeepaliveMode);
    aliases->setText(vm.settings().serverAliasesText);
}
