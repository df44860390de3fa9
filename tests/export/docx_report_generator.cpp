// Writes the full Word report of the sample inspection to the file named on the command line,
// for checks by other readers of .docx files; with --signed, that of the signed sample.

#include "export/docx_exporter.h"
#include "export_fixture.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool signedOff = argc == 3 && QByteArray(argv[1]) == "--signed";
    if (argc != 2 && !signedOff) {
        std::fprintf(stderr, "usage: docx_report_generator [--signed] <output.docx>\n");
        return 2;
    }
    exportfixture::PhotoStore store;
    store.putSamplePhotos();
    store.putSignatures();
    const Inspection inspection
        = signedOff ? exportfixture::signedInspection() : exportfixture::sampleInspection();
    QFuture<ExportBundle> bundle = ExportBundle::build(store.repository(), inspection, ExportScope::full);
    bundle.waitForFinished();
    const QByteArray docx = DocxExporter::build(bundle.result());
    QFile file(QString::fromLocal8Bit(argv[argc - 1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(docx) != docx.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
