/*
 * Pairs one date text with a list of token counts.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

struct UsageDayDTO {
    QString date;
    QList<qint64> tokens;

    VORN_RECORD(UsageDayDTO, date, tokens)
};
