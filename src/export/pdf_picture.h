#pragma once

#include <QByteArray>
#include <QImage>

// A picture of the PDF report. A photo stays encoded until a page shows it, is decoded once
// for all its showings (so the writer, which knows an image by its identity, embeds it once)
// and is let go after its last showing, so that a report of many photos never holds them all
// decoded. Painting happens on one thread; the counting is not locked.
class PdfPicture
{
public:
    // Bytes in any format the image codec reads; undecodable bytes give a null image.
    explicit PdfPicture(QByteArray encoded);
    // An image that is kept for the whole document (the logo, shown on every page).
    explicit PdfPicture(QImage image);

    // Each block that will show the picture announces it once.
    void addShowing() { ++m_showings; }
    // The image for one showing.
    QImage show();

private:
    QByteArray m_encoded;
    QImage m_image;
    int m_showings = 0;
    bool m_keep = false;
};
