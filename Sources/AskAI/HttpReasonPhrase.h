#pragma once

#include <QString>

// The standard reason phrase of an HTTP status, localised, without the number.
namespace HttpReasonPhrase {

QString of(int status);

}
