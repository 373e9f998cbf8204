/*
 * Gives a short phrase for an HTTP status code, to be used inside a sentence of the interface. The
 * exact code is searched in a constant table first, and a code without a row falls back to a
 * phrase for its hundred. Both ways pass a key and an English text to localized(), so any integer
 * gets an answer from one of them.
 */
#include "AskAI/HttpReasonPhrase.h"

#include "Shared/Localized.h"

namespace HttpReasonPhrase {

namespace {

// The key repeats the status number, so a new row has to carry the same number in both places.
struct Phrase {
    int status;
    const char* key;
    const char* text;
};

// Lower case, as the phrases read inside a sentence of the interface.
constexpr Phrase kPhrases[] = {
    {100, "http.status.100", "continue"},
    {101, "http.status.101", "switching protocols"},
    {200, "http.status.200", "no error"},
    {201, "http.status.201", "created"},
    {202, "http.status.202", "accepted"},
    {203, "http.status.203", "non-authoritative information"},
    {204, "http.status.204", "no content"},
    {205, "http.status.205", "reset content"},
    {206, "http.status.206", "partial content"},
    {300, "http.status.300", "multiple choices"},
    {301, "http.status.301", "moved permanently"},
    {302, "http.status.302", "found"},
    {303, "http.status.303", "see other"},
    {304, "http.status.304", "unmodified"},
    {305, "http.status.305", "needs proxy"},
    {307, "http.status.307", "temporarily redirected"},
    {308, "http.status.308", "permanently redirected"},
    {400, "http.status.400", "bad request"},
    {401, "http.status.401", "unauthorized"},
    {402, "http.status.402", "payment required"},
    {403, "http.status.403", "forbidden"},
    {404, "http.status.404", "not found"},
    {405, "http.status.405", "method not allowed"},
    {406, "http.status.406", "unacceptable"},
    {407, "http.status.407", "proxy authentication required"},
    {408, "http.status.408", "request timed out"},
    {409, "http.status.409", "conflict"},
    {410, "http.status.410", "no longer exists"},
    {411, "http.status.411", "length required"},
    {412, "http.status.412", "precondition failed"},
    {413, "http.status.413", "request too large"},
    {414, "http.status.414", "requested URL too long"},
    {415, "http.status.415", "unsupported media type"},
    {416, "http.status.416", "requested range not satisfiable"},
    {417, "http.status.417", "expectation failed"},
    {422, "http.status.422", "unprocessable entity"},
    {429, "http.status.429", "too many requests"},
    {500, "http.status.500", "internal server error"},
    {501, "http.status.501", "unimplemented"},
    {502, "http.status.502", "bad gateway"},
    {503, "http.status.503", "service unavailable"},
    {504, "http.status.504", "gateway timed out"},
    {505, "http.status.505", "unsupported version"},
};

// A status without a phrase of its own is named by its class.
QString classPhrase(int status)
{
    // Integer division keeps only the hundreds: 418 has no row, 418 / 100 is 4, and it becomes
    // "client error".
    switch (status / 100) {
    case 1: return localized("http.status.1xx", "informational");
    case 2: return localized("http.status.2xx", "success");
    case 3: return localized("http.status.3xx", "redirected");
    case 4: return localized("http.status.4xx", "client error");
    case 5: return localized("http.status.5xx", "server error");
    // Takes what lies outside 100 to 599, such as 0, 99, 600 or a negative number.
    default: return localized("http.status.other", "unknown status");
    }
}

}

QString of(int status)
{
    // The table goes before the class, so 404 reads "not found" and not "client error". The first
    // row with the status wins, and a second row for the same status would never be reached. The
    // search is linear, so the order of rows matters only for duplicates.
    for (const Phrase& phrase : kPhrases)
        if (phrase.status == status)
            return localized(phrase.key, phrase.text, "Standard reason phrase of an HTTP status");
    return classPhrase(status);
}

}
