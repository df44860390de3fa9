#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

// A zip archive written with libzip: entries are added from sources, which libzip reads when the
// archive closes and is written out; until it closes, nothing is written and the archive is
// discarded at destruction. Failures are for the caller to word: errorText() gives libzip's.
class ZipArchiveWriter
{
public:
    // Starts a new archive for the path, where no file may be yet; isOpen() tells whether it could.
    explicit ZipArchiveWriter(const QString &path);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter &) = delete;
    ZipArchiveWriter &operator=(const ZipArchiveWriter &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    zip_t *get() const { return m_zip; }
    // libzip's words for the last failure (while not open, why it could not be opened).
    QString errorText() const;

    // A source of the bytes, which must stay as they are until the archive closes; null on failure.
    zip_source_t *bytesSource(const QByteArray &bytes);

    // A source that libzip reads through the object's open(), read(data, length) and close()
    // (which also comes when the source is freed), each returning a negative number after setting
    // its member zip_error_t error on failure, and stat(zip_stat_t &), which describes the bytes
    // (their size at least). The object must outlive the archive. Null on failure.
    template<typename Reader> zip_source_t *readerSource(Reader &reader)
    {
        return zip_source_function(m_zip, &readerCallback<Reader>, &reader);
    }

    // Adds the source, which the archive owns from here on (a null one fails), under the name,
    // with the compression method and level as libzip takes them. False on failure.
    bool add(const QString &name, zip_source_t *source, zip_int32_t method, zip_uint32_t level);

    // Writes the archive out; false when that failed.
    bool close();

private:
    template<typename Reader>
    static zip_int64_t readerCallback(void *userdata, void *data, zip_uint64_t length,
                                      zip_source_cmd_t command)
    {
        auto *reader = static_cast<Reader *>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return reader->open();
        case ZIP_SOURCE_READ:
            return reader->read(data, length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            reader->close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *stat = static_cast<zip_stat_t *>(data);
            zip_stat_init(stat);
            reader->stat(*stat);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&reader->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_t *m_zip = nullptr;
    QString m_openError;
};
