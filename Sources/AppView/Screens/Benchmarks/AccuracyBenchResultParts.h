#pragma once

#include "Net/DTO/AccuracyUploadDTO.h"
#include "Theme/ThemeColor.h"

#include <QMap>
#include <QWidget>

// The small parts of an accuracy result card.

// A label on a capsule of its own colour at low opacity; a long label is
// shortened in the middle.
class AccuracyBenchPill : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchPill(const QString& label, ThemeColor color, QWidget* parent = nullptr);
    QString label() const { return text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text;
    ThemeColor color;
};

// Where the result stands with the community results site: skipped, failed,
// already there or uploaded (with a button that opens its page), or nothing.
class AccuracyBenchUploadRow : public QWidget {
    Q_OBJECT
public:
    // The community site named in the row.
    static QString siteName();

    explicit AccuracyBenchUploadRow(const AccuracyUploadDTO& upload, QWidget* parent = nullptr);
};

// The score of each category, highest first, on a code-coloured table.
class AccuracyBenchCategories : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyBenchCategories(const QMap<QString, double>& scores, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> rows;
};
