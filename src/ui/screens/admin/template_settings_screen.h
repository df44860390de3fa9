#pragma once

#include "ui/page.h"

#include <QFuture>
#include <QHash>

#include <functional>
#include <memory>

class PhotoThumb;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StepSlider;
class TemplateSaver;
class ToggleSwitch;
struct Template;

// The settings of one template and its logo: the jobs switch, whether unanswered topics are
// printed, the controlled-document texts and the introduction of the reports, and the paging of
// the section topics. Works on the template object the state holds and stores every change
// through the template's saver; there is no save button. Inspections keep the copy of the
// template they were started with, so a change applies to inspections started afterwards.
//
// The page is built once: the fields show what the user types, and the texts that follow a
// setting (the subtitles, the paging line, the logo row) change in place.
class TemplateSettingsScreen : public Page
{
    Q_OBJECT
public:
    static constexpr int maxTopicsPerPage = 20;

    TemplateSettingsScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl, QWidget *parent = nullptr);
    // Writes what is still pending.
    ~TemplateSettingsScreen() override;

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

private:
    QWidget *buildLogoCard();
    QWidget *buildJobsCard();
    QWidget *buildExportCard();
    QWidget *buildHeaderFooterCard();
    QWidget *buildPagingCard();
    // One labelled text field showing the text; every edit is written by the action into the
    // setting and stored after the typing pauses.
    QWidget *settingField(const QString &label, const QString &text,
                          const std::function<void(const QString &)> &write, int lines = 1);

    void showLogo();
    void showUnansweredSubtitle();
    void showPaging();
    void setJobsEnabled(bool on);
    void setIncludeUnanswered(bool on);
    void setTopicsPerPage(int count);
    QFuture<void> pickLogo();
    void removeLogo();

    std::shared_ptr<Template> m_template;
    std::shared_ptr<TemplateSaver> m_saver;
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
};
