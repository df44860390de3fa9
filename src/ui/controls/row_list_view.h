#pragma once

#include <QListView>

// A list of rows drawn by a delegate (topics, findings, jobs): no frame, scrolled by pixel,
// never sideways, rows laid out in batches, hover followed for the delegate's highlight.
class RowListView : public QListView
{
    Q_OBJECT
public:
    explicit RowListView(const QString &accessibleName, QWidget *parent = nullptr);
};
