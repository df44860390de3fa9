#pragma once

#include "export_bundle.h"

#include <QByteArray>

class DocxBuilder;

// Lays out an export bundle as a Word report: logo and title block, header table, summary
// line, introduction, the printed sections with their topics, then the findings and jobs, and
// the sign-off block when the template names who signs.
// What is included follows the bundle's scope and settings.
class DocxExporter
{
public:
    // The .docx bytes. Runs on the calling thread: the bundle's photos are prepared already.
    static QByteArray build(const ExportBundle &bundle);

private:
    static void writeSections(DocxBuilder &builder, const ExportBundle &bundle);
    static void writeTopic(DocxBuilder &builder, const ExportBundle &bundle, const TopicDef &topic);
    static void writeFindings(DocxBuilder &builder, const ExportBundle &bundle);
    static void writeJobs(DocxBuilder &builder, const ExportBundle &bundle);
    static void writeSignOff(DocxBuilder &builder, const ExportBundle &bundle);
};
