#pragma once

#include <QFrame>

class HullmarkApp;
class QLabel;

// The line above the home screen's lists when files of the data folder were left out
// because they could not be read (at start-up, or found later while the program runs): how
// many, a button that lists them with the reasons and one that opens the folder. The files
// themselves stay as they are. Hidden when there are none.
class DataFolderNotice : public QFrame
{
    Q_OBJECT
public:
    explicit DataFolderNotice(HullmarkApp &app, QWidget *parent = nullptr);

    // The text of the notice, such as "2 file(s) in the data folder could not be read".
    static QString text(qsizetype count);

private:
    void refresh();
    void showDetails();

    HullmarkApp &m_app;
    QLabel *m_text;
};
