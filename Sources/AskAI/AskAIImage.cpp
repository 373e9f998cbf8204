/*
 * Turns a pasted or dropped image, given as a file path or encoded bytes, into the JPEG and
 * thumbnail of an attachment. The source is decoded twice, once for each size, and only the JPEG
 * copy is flattened on white. A failure in either decode or in the encoding gives no attachment at
 * all, so a half-filled one is never returned. The asynchronous entry runs the same synchronous
 * work on a thread pool.
 */
#include "AskAI/AskAIImage.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QtConcurrent>

#include <memory>

namespace {

constexpr int kJpegQuality = 90;

// For bytes, the reader keeps a pointer to the caller's buffer, so that buffer must outlive the
// reader; `decode` declares it first for this reason.
std::unique_ptr<QImageReader> readerOf(const AskAIImage::Source& source, QBuffer& buffer)
{
    if (source.kind == AskAIImage::Source::Kind::file)
        return std::make_unique<QImageReader>(source.path);
    buffer.setData(source.data);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<QImageReader>(&buffer);
}

// The first frame, upright, its longest side at most `maxPixelSize`; decoded
// straight at that size where the format allows it.
QImage decode(const AskAIImage::Source& source, int maxPixelSize)
{
    QBuffer buffer;
    const std::unique_ptr<QImageReader> reader = readerOf(source, buffer);
    reader->setAutoTransform(true);
    const QSize size = reader->size();
    // Smaller images are never enlarged. With a limit of 1000, 4000 x 3000 is read as 1000 x 750;
    // the square bound still holds after the upright transform swaps the sides.
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixelSize)
        reader->setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    return reader->read();
}

// JPEG has no alpha channel, so transparent parts need a defined colour before encoding.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

QByteArray jpeg(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    // An empty array stands for a failed write, and `makeNow` tests for it.
    return writer.write(image) ? data : QByteArray();
}

bool isImageType(const QMimeType& type)
{
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

}

std::optional<AskAIImage> AskAIImage::makeNow(const Source& source, int maxPixelSize)
{
    const QImage decoded = decode(source, maxPixelSize);
    if (decoded.isNull())
        return std::nullopt;
    QImage thumbnail = decode(source, thumbnailPixels);
    QByteArray encoded = jpeg(onWhite(decoded));
    if (thumbnail.isNull() || encoded.isEmpty())
        return std::nullopt;
    return AskAIImage{QUuid::createUuid(), std::move(encoded), std::move(thumbnail)};
}

QCoro::Task<std::optional<AskAIImage>> AskAIImage::make(Source source, int maxPixelSize)
{
    // The task owns its source, so the worker does not depend on the coroutine's parameter.
    auto work = QtConcurrent::run([source = std::move(source), maxPixelSize] { return makeNow(source, maxPixelSize); });
    std::optional<AskAIImage> image = co_await work;
    co_return image;
}

QList<AskAIImage::Source> AskAIImage::sources(const QMimeData& mime)
{
    const QMimeDatabase types;
    QList<Source> files;
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile() && isImageType(types.mimeTypeForFile(url.toLocalFile())))
            files.append(Source::file(url.toLocalFile()));
    // Text without image files gives an empty list, even if raw image data is also present.
    if (!files.isEmpty() || mime.hasText())
        return files;
    for (const QString& format : mime.formats()) {
        if (!isImageType(types.mimeTypeForName(format)))
            continue;
        QByteArray data = mime.data(format);
        if (data.isEmpty())
            return {};
        return {Source::bytes(std::move(data))};
    }
    return {};
}

QStringList AskAIImage::dropTypes()
{
    QStringList types{QStringLiteral("text/uri-list")};
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types.append(QString::fromLatin1(type));
    return types;
}

QString AskAIImage::dataURL() const
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpegData.toBase64());
}
