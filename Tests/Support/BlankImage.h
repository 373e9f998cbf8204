#pragma once

#include <QHash>
#include <QImage>

#include <algorithm>
#include <vector>

// The share of a picture's pixels that differ from its background (its most
// common colour; a corner may be a border or a shade): none for a picture
// that shows nothing.
inline double inkOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 0;
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    const qint64 background = *std::max_element(counts.cbegin(), counts.cend());
    const qint64 all = qint64(image.width()) * image.height();
    return double(all - background) / double(all);
}

// The share of a picture's pixels that differ from the most common colour of
// their own row: what is written, on the background or on a tile. A filled
// area (a code tile, a quote's bar, a table's shading) counts only for what is
// written on it, so a frame whose text scrolled off a tile is not read as
// holding more than one that shows the same text on the background.
inline double writtenInkOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return 0;
    qint64 written = 0;
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        counts.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
        written += image.width() - *std::max_element(counts.cbegin(), counts.cend());
    }
    return double(written) / (double(image.width()) * image.height());
}

// A picture of a viewport that shows text has more than one colour: one that
// shows nothing but its background is blank.
inline bool isBlank(const QImage& picture) { return inkOf(picture) == 0; }

// The samples of a viewport that stays full of text. A sample is blank when it
// shows nothing but its background, and also when far less is written on it
// than on the samples before it usually was: a heading over an empty area is as
// blank to the reader as an empty one.
class BlankSamples {
public:
    // Counts the sample; true when it is blank.
    bool add(const QImage& picture)
    {
        const double ink = writtenInkOf(picture);
        const bool blank = isBlank(picture) || (m_inks.size() >= kSettled && ink < usual() * kFarUnder);
        ++m_samples;
        m_blanks += blank ? 1 : 0;
        if (!blank)
            m_inks.push_back(ink);
        return blank;
    }

    int samples() const { return m_samples; }
    int blanks() const { return m_blanks; }

private:
    static constexpr std::size_t kSettled = 5;  // samples before "usual" means anything
    static constexpr double kFarUnder = 0.25;

    // The median ink of the samples that were not blank.
    double usual() const
    {
        std::vector<double> inks = m_inks;
        const auto middle = inks.begin() + std::ptrdiff_t(inks.size() / 2);
        std::nth_element(inks.begin(), middle, inks.end());
        return *middle;
    }

    std::vector<double> m_inks;
    int m_samples = 0;
    int m_blanks = 0;
};
