/*
 * Holds one libzip handle from creation until close() succeeds or the destructor discards it; a
 * null handle means not open.
 */
#include "backup/zip_archive_writer.h"

#include <QFile>

ZipArchiveWriter::ZipArchiveWriter(const QString &path)
{
    int error = 0;
    // ZIP_EXCL makes this fail if the file exists, rather than change it.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!m_zip) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        m_openError = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
    }
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

QString ZipArchiveWriter::errorText() const
{
    return m_zip ? QString::fromUtf8(zip_strerror(m_zip)) : m_openError;
}

zip_source_t *ZipArchiveWriter::bytesSource(const QByteArray &bytes)
{
    return zip_source_buffer(m_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
}

bool ZipArchiveWriter::add(const QString &name, zip_source_t *source, zip_int32_t method, zip_uint32_t level)
{
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that was not added still belongs to this side; once added, the archive frees
        // it.
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(m_zip, zip_uint64_t(index), method, level) == 0;
}

bool ZipArchiveWriter::close()
{
    if (zip_close(m_zip) != 0)
        return false;
    // The successful close freed the handle. After a failed one it stays, for errorText() and the
    // destructor.
    m_zip = nullptr;
    return true;
}
