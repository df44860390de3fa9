/*
 * Decodes photos on demand and frees them by a countdown that kept images bypass.
 */
#include "export/pdf_picture.h"

PdfPicture::PdfPicture(QByteArray encoded)
    : m_encoded(std::move(encoded))
{ }

PdfPicture::PdfPicture(QImage image)
    : m_image(std::move(image))
    , m_keep(true)
{ }

QImage PdfPicture::show()
{
    if (m_keep)
        return m_image;
    if (m_image.isNull() && !m_encoded.isEmpty())
        m_image = QImage::fromData(m_encoded);
    const QImage image = m_image; // shares the pixels, and with them the identity
    // After two announced showings the second call reaches 0; the returned copy keeps the pixels
    // alive.
    if (--m_showings <= 0)
        m_image = QImage();
    return image;
}
