#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class QMimeData;

// An image attached to a question: a JPEG flattened on white whose longest
// side is at most the size it was made for, and a thumbnail of at most 160
// pixels that keeps its transparency. Equal when the ids are equal; the Qt
// members are shared, so copies are cheap.
struct AskAIImage {
    struct Source {
        enum class Kind { file, data };
        Kind kind = Kind::data;
        QString path;     // file
        QByteArray data;  // data: encoded bytes in any format Qt reads

        static Source file(QString path) { return {Kind::file, std::move(path), {}}; }
        static Source bytes(QByteArray data) { return {Kind::data, {}, std::move(data)}; }
    };

    static constexpr int thumbnailPixels = 160;

    QUuid id;
    QByteArray jpegData;
    QImage thumbnail;

    bool operator==(const AskAIImage& other) const { return id == other.id; }

    // Decodes and encodes on a worker thread; nothing when the source is no readable image.
    static QCoro::Task<std::optional<AskAIImage>> make(Source source, int maxPixelSize);
    // The same work on the calling thread.
    static std::optional<AskAIImage> makeNow(const Source& source, int maxPixelSize);

    // The images a paste or drop offers: local image files first; text wins
    // over raw image data; else the data of the first image type, if any.
    static QList<Source> sources(const QMimeData& mime);
    // The types a drop target accepts: file lists, then every image type Qt reads.
    static QStringList dropTypes();

    // "data:image/jpeg;base64,..." as the model API takes it.
    QString dataURL() const;
};
