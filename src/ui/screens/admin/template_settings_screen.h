#pragma once

#include "ui/kit/page.h"

#include <QFuture>
#include <QHash>

#include <memory>

class LineField;
class PhotoThumb;
class ReorderList;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StepSlider;
class TemplateEditor;
class ToggleSwitch;
struct Template;
struct TemplateSettings;

// The settings of one template and its logo: the jobs switch, whether unanswered topics are
// printed, the controlled-document texts and the introduction of the reports, the roles that
// sign the reports, and the paging of the section topics. Every change goes through the template's editor and
// is stored as it is made; there is no save button. Inspections keep the copy of the template they were
// started with, so a change applies to inspections started afterwards.
//
// The page is built once: the fields show what the user types, and the switches, the slider
// and the texts that follow a setting (the subtitles, the paging line, the logo row) are
// refreshed in place from the template.
class TemplateSettingsScreen : public Page
{
    Q_OBJECT
public:
    static constexpr int maxTopicsPerPage = 20;

    TemplateSettingsScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent = nullptr);

    static QString titleFor(const QString &templateName);
    // "Whole section" at 0, else the number.
    static QString bubbleText(int topicsPerPage);
    // The grey line of the paging card.
    static QString pagingText(int topicsPerPage);

    // The text field of the label (a QLineEdit, or a QPlainTextEdit for the introduction).
    QWidget *field(const QString &label) const { return m_fields.value(label); }
    ToggleSwitch *jobsSwitch() const { return m_jobs; }
    ToggleSwitch *unansweredSwitch() const { return m_unanswered; }
    StepSlider *topicsSlider() const { return m_slider; }
    // The sign-off roles (rows with "Edit" and "Delete", reordered by drag) and the field
    // that adds one.
    ReorderList *signOffList() const { return m_signOffList; }
    LineField *signOffField() const { return m_signOffField; }
    enum { editRoleButton = 0, deleteRoleButton = 1 };

protected:
    void rebuild() override;

private:
    QWidget *buildLogoCard();
    QWidget *buildJobsCard();
    QWidget *buildExportCard();
    QWidget *buildHeaderFooterCard();
    QWidget *buildPagingCard();
    QWidget *buildSignOffCard();
    void addSignOffRole();
    QFuture<void> editSignOffRole(int row);
    void showSignOffRoles();
    // One labelled text field showing the text setting; every edit is typed into it.
    QWidget *settingField(const QString &label, QString TemplateSettings::*setting, int lines = 1);

    const TemplateSettings &settings() const;
    void showLogo();
    // The paging line for the count, the bubble for the slider's position.
    void showPaging(int count);
    QFuture<void> pickLogo();

    TemplateEditor *m_editor;
    QHash<QString, QWidget *> m_fields; // by label
    QHBoxLayout *m_logoRow = nullptr;
    PhotoThumb *m_logoThumb = nullptr;
    QPushButton *m_removeLogo = nullptr;
    QPushButton *m_pickLogo = nullptr;
    ToggleSwitch *m_jobs = nullptr;
    ToggleSwitch *m_unanswered = nullptr;
    QLabel *m_unansweredSubtitle = nullptr;
    QLabel *m_pagingLine = nullptr;
    QLabel *m_bubble = nullptr;
    StepSlider *m_slider = nullptr;
    ReorderList *m_signOffList = nullptr;
    QLabel *m_signOffEmpty = nullptr;
    LineField *m_signOffField = nullptr;
};
