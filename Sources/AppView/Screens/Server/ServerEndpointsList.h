#pragma once

#include "Theme/Components/ListGroup.h"

#include <QList>

class CodeChip;

// The addresses at which outside clients reach the running server, each in a
// chip that copies it.
class ServerEndpointsList : public ListGroup {
    Q_OBJECT

public:
    explicit ServerEndpointsList(QWidget* parent = nullptr);
    void setEndpoint(const QString& host, qint64 port);
    QStringList addresses() const;

private:
    QList<CodeChip*> chips;
};
