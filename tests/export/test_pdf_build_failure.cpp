// A PDF build that fails hands its reason to the future as itself. Run without a GUI
// application, so that loading the report fonts fails, as a missing font does.

#include "export/export_bundle.h"
#include "export/pdf_exporter.h"
#include "export_fixture.h"

#include <QTest>

#include <stdexcept>

class TestPdfBuildFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasonReachesTheFuture()
    {
        const ExportBundle bundle(exportfixture::sampleInspection(), ExportScope::full, {});
        QFuture<QByteArray> future = PdfExporter::build(bundle);
        QString reason;
        try {
            future.waitForFinished();
        } catch (const std::runtime_error &error) {
            reason = QString::fromUtf8(error.what());
        }
        QCOMPARE(reason, QStringLiteral("The report fonts need the application to be running."));

        // The same through a continuation, as the export page awaits it.
        QFuture<QString> failed
            = PdfExporter::build(bundle)
                  .then([](const QByteArray &) { return QString(); })
                  .onFailed([](const std::runtime_error &error) { return QString::fromUtf8(error.what()); });
        QCOMPARE(failed.result(), QStringLiteral("The report fonts need the application to be running."));
    }
};

QTEST_GUILESS_MAIN(TestPdfBuildFailure)
#include "test_pdf_build_failure.moc"
