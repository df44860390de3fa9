// Writes the full Word report of the sample inspection to the file named on the command line,
// for checks by other readers of .docx files.

#include "export/docx_exporter.h"
#include "export_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: docx_report_generator <output.docx>\n");
        return 2;
    }
    exportfixture::PhotoStore store;
    store.putSamplePhotos();
    QFuture<ExportBundle> bundle
        = ExportBundle::build(store.repository(), exportfixture::sampleInspection(), ExportScope::full);
    bundle.waitForFinished();
    const QByteArray docx = DocxExporter::build(bundle.result());
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(docx) != docx.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
