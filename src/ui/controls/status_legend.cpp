/*
 * Builds the legend card: a small heading, then one row per status with its mark and an
 * explanation. The rows come from a local table and are laid out once, in the constructor.
 */
#include "ui/controls/status_legend.h"

#include "ui/controls/status_dot.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

StatusLegend::StatusLegend(QWidget *parent)
    : Card(parent)
{
    // With no spacing of its own the layout leaves the gaps to the code below: 10 pixels under the
    // heading and, from the rows' margins, 3 + 3 = 6 between two rows.
    content()->setSpacing(0);

    auto *title = new QLabel(QStringLiteral("TOPIC STATUS LEGEND"), this);
    QFont titleFont = appFont(11, 700);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(palette::brandNavy.name()));
    content()->addWidget(title);
    content()->addSpacing(10);

    const std::pair<TopicStatus, QString> rows[] = {
        {TopicStatus::answered, QStringLiteral("Answered")},
        {TopicStatus::issue, QStringLiteral("Answered (issue / with Finding or Job)")},
        {TopicStatus::notAnswered, QStringLiteral("Not answered")},
        {TopicStatus::skipped, QStringLiteral("Skipped / N/A")},
    };
    for (const auto &[status, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(10);
        row->addWidget(new StatusDot(status, 18, this));
        auto *label = new QLabel(text, this);
        label->setFont(appFont(13));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::bodyText.name()));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        content()->addLayout(row);
    }
}
