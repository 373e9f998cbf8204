/*
 * Publishes the text and any secrecy hint together as one clipboard entry.
 */
#include "Shared/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void copyToClipboard(const QString& text, ClipboardText kind)
{
    auto* data = new QMimeData;
    data->setText(text);
    if (kind == ClipboardText::secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
}
