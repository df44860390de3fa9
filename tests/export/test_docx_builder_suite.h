#pragma once

#include <QObject>

// The cases live in test_docx_builder.cpp, out of reach of moc, which cannot read the raw
// string literals that hold the expected XML.
class TestDocxBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packageWithHeaderAndFooter();
    void headerAndFooterParts();
    void headerAndFooterPresence_data();
    void headerAndFooterPresence();
    void paragraphsAndRuns_data();
    void paragraphsAndRuns();
    void spacerRuleAndTable();
    void labelColumn_data();
    void labelColumn();
    void pictureExtents_data();
    void pictureExtents();
    void pictureMarkupAndNumbering();
    void escaping_data();
    void escaping();
    void badCharactersNeverReachThePackage();
};
