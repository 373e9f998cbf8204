#pragma once

#include "Theme/Components/RowBase.h"

#include <QUrl>

// A clickable row that opens a web address in the user's default application:
// icon, title, a description line (at most two lines) and an outward arrow.
class LinkRow : public RowBase {
    Q_OBJECT
public:
    LinkRow(const QString& label, const QString& sublabel, const QUrl& url, bool isLast, QWidget* iconView,
            QWidget* parent = nullptr);

    QUrl url() const { return address; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void activate() override;

private:
    QUrl address;
};
